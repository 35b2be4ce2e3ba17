/*
 * Words the reports and hands them to ShowMessage, with a separate path for failed allocations,
 * where building the text may itself fail.
 */
#include "core/framework/Messages.h"

#include "base/RunTime.h"

#include <cstring>
#include <new>

namespace {
// Kept for the whole run, so the out-of-memory report needs no memory.
std::string* gOutOfMemoryText = nullptr;

const std::string& OutOfMemoryText() {
  if (!gOutOfMemoryText) {
    gOutOfMemoryText = new std::string(LoadResString(15003, 0));
    // Clearing the pointer as well lets a later call load the text again instead of using a
    // deleted string.
    TRunTime::AtStop([] {
      delete gOutOfMemoryText;
      gOutOfMemoryText = nullptr;
    });
  }
  return *gOutOfMemoryText;
}
}  // namespace

bool IsAllocationFailure(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e)) return true;
  const char* text = e.what();
  // The text comparison catches a failure that the type test does not recognise.
  return text && (std::strcmp(text, "bad allocation") == 0 || std::strcmp(text, "std::bad_alloc") == 0);
}

void ReportException(const std::exception& e, int32_t kind) {
  if (IsAllocationFailure(e)) {
    std::string text;
    try {
      // Loading or copying may throw as well; the box is then shown with an empty text.
      text = OutOfMemoryText();
    } catch (...) {
    }
    ShowMessage(text, kind);
    return;
  }
  ShowMessage(e.what(), kind);
}

void ReportUnknownException() { ShowMessage(LoadResString(15002, 0), kMessageInformation); }

void ShowMessageText(int32_t id, int32_t kind) { ShowMessage(LoadResString(id, 0), kind); }

std::string ReplaceTilde(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  char tilde = 0;
  bool known = false;
  for (char c : text) {
    if (c != '~') {
      out += c;
      continue;
    }
    // The keyboard is asked at the first "~" and at most once per text.
    if (!known) {
      tilde = KeyCharacter(GetTildeKey(), 0);
      known = true;
    }
    // Without a character the tilde is dropped: "a~b" becomes "ab".
    if (tilde) out += tilde;
  }
  return out;
}
