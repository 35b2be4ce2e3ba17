/*
 * The system's text is looked up at each what() call; a lookup that throws yields an empty string
 * instead.
 */
#include "base/Exceptions.h"

#include "base/SystemText.h"

#include <string>

namespace {
std::string& SharedMessageText() {
  static std::string text;  // lives until the process ends
  return text;
}
}  // namespace

const char* XOSError::what() const noexcept {
  std::string& shared = SharedMessageText();
  try {
    shared = SystemErrorText(fCode);
  } catch (...) {
    shared.clear();
  }
  return shared.c_str();
}
