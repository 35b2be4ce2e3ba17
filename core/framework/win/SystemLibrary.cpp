#include "core/framework/win/SystemLibrary.h"

#include <cstring>

HMODULE LoadSystemLibrary(const char* file) noexcept {
  // A fixed buffer: callers load between error-mode changes and must not throw.
  char path[MAX_PATH + 64];
  const UINT n = GetSystemDirectoryA(path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  size_t length = n;
  if (path[length - 1] != '\\') path[length++] = '\\';
  const size_t name = std::strlen(file);
  if (length + name >= sizeof path) return nullptr;
  std::memcpy(path + length, file, name + 1);
  // The library's own imports are looked for beside it first, not in the
  // host's folder.
  return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
