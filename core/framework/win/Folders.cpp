#include "core/framework/File.h"
#include "core/framework/Messages.h"

#include <windows.h>
#include <shlobj.h>

std::string GetUserDataFolder() {
  char path[MAX_PATH] = {};
  // Without the per-user folder the files would land at the drive's root.
  if (!SHGetSpecialFolderPathA(nullptr, path, CSIDL_APPDATA, TRUE) || !path[0]) {
    DWORD code = GetLastError();
    throw XFileError(code ? int32_t(code) : ERROR_PATH_NOT_FOUND);
  }
  std::string folder = std::string(path) + "\\" + LoadResString(1031, 0) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);  // failure ignored: the open reports it
  return folder;
}

std::string GetWorkspaceFolder() {
  std::string folder = GetUserDataFolder() + LoadResString(1021, 0);
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

char FolderSeparator() { return '\\'; }
