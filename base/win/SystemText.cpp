/*
 * Asks Windows for the text and copies it into a string, which stays empty when there is none.
 */
#include "base/SystemText.h"

#include <windows.h>

std::string SystemErrorText(int32_t code) {
  char* buffer = nullptr;
  // With ALLOCATE_BUFFER the system stores its own buffer's address in `buffer`, and 1024 is a
  // minimum size.
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                               FORMAT_MESSAGE_FROM_SYSTEM,
                           nullptr, DWORD(code), 1024, reinterpret_cast<char*>(&buffer), 0, nullptr);
  // The system's buffer goes back also when the copy throws.
  struct TLocalBuffer {
    char* p;
    ~TLocalBuffer() {
      if (p) LocalFree(p);
    }
  } owned{buffer};
  std::string text;
  if (n != 0 && buffer) text.assign(buffer, n);
  return text;
}
