#include "core/framework/win/SystemLibrary.h"

#include <string>

HMODULE LoadSystemLibrary(const char* file) {
  char folder[MAX_PATH];
  const UINT n = GetSystemDirectoryA(folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  std::string path(folder, n);
  if (path.back() != '\\') path += '\\';
  path += file;
  return LoadLibraryA(path.c_str());
}
