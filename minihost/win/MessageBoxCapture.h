// Captures every message box shown on this thread while it lives: records its
// text and kind (0 error, 1 warning, 2 information, -1 no icon) and closes it
// with the answer the test chose or else the one that changes least (OK,
// else Cancel, No, Yes), so that no
// test and no demo run waits on a modal box.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace minihost {

struct TCapturedBox {
  std::string text;
  std::string title;
  int32_t kind;
};

class TMessageBoxCapture {
 public:
  TMessageBoxCapture();
  ~TMessageBoxCapture();
  TMessageBoxCapture(const TMessageBoxCapture&) = delete;
  TMessageBoxCapture& operator=(const TMessageBoxCapture&) = delete;

  const std::vector<TCapturedBox>& Boxes() const { return fBoxes; }
  void Clear() { fBoxes.clear(); }
  // The next box is answered with this button (IDYES, IDNO, ...) when it has
  // it, instead of the answer that changes least; answers queue up.
  void AnswerNext(int32_t button) { fAnswers.push_back(button); }
  // Dialogs that are not message boxes (a file dialog, say) go here; without a
  // handler they are cancelled.
  std::function<void(void* dialog)> otherDialog;

  static TMessageBoxCapture* Current();
  void OnActivate(void* window);

 private:
  void* fHook = nullptr;
  TMessageBoxCapture* fPrevious = nullptr;
  std::vector<TCapturedBox> fBoxes;
  std::deque<int32_t> fAnswers;
};

}  // namespace minihost
