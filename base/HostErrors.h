// Host result codes and suite error codes turned into exceptions.
#pragma once

#include "base/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <new>

// A host result code mapped to an operating-system error code.
class XPlugInError : public XOSError {
 public:
  explicit XPlugInError(int16_t hostCode);
  XPlugInError(const XPlugInError&) = default;
};

struct THostErrorMapping {
  int16_t hostCode;
  int32_t osCode;
};
// Searched from the start; a code that is not listed stays itself.
extern const THostErrorMapping HostErrorTable[12];

// 0 returns; -128 throws XCancel; -108 std::bad_alloc; anything else XPlugInError.
void CheckHostResult(int16_t code);

namespace suites {

// Base of the suite exceptions: the suite's 32-bit error code.
class exception {
 public:
  explicit exception(int32_t code) : fCode(code) {}
  virtual ~exception() = default;
  int32_t Code() const { return fCode; }

 private:
  int32_t fCode;
};

class generic_exception : public exception, public std::exception {
 public:
  explicit generic_exception(int32_t code) : suites::exception(code) {}
  const char* what() const noexcept override;
};

class user_canceled : public generic_exception {
 public:
  user_canceled();
};

class bad_alloc : public exception, public std::bad_alloc {
 public:
  bad_alloc() : suites::exception(-148) {}
  const char* what() const noexcept override { return "bad allocation"; }
};

}  // namespace suites

// 0 returns; -148 suites::bad_alloc; 'STOP' or 'stop' suites::user_canceled;
// anything else suites::generic_exception.
void CheckSuiteError(int32_t error);
