// Watches the message boxes the code under test shows. While a watch lives,
// every box is recorded and closed (under Wine the real box is captured from
// the window system); a box that the test did not take fails the test.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TShownBox {
  std::string text;
  int32_t kind;  // 0 error, 1 warning, 2 information
};

class TBoxWatch {
 public:
  TBoxWatch();
  ~TBoxWatch();
  TBoxWatch(const TBoxWatch&) = delete;
  TBoxWatch& operator=(const TBoxWatch&) = delete;

  // The boxes shown since the last Take, which the test now accounts for.
  std::vector<TShownBox> Take();
#if defined(_WIN32)
  // The next box is answered with this button (IDYES, IDNO, ...); without
  // one, a box gets the answer that changes least. Answers queue up.
  void AnswerNext(int32_t button);
#endif

 private:
  struct Impl;
  std::unique_ptr<Impl> fImpl;
};
