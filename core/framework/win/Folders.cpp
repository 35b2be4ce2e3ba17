#include "core/framework/File.h"
#include "core/framework/Messages.h"

#include <windows.h>
#include <shlobj.h>

std::string GetUserDataFolder() {
  char path[MAX_PATH] = {};
  SHGetSpecialFolderPathA(nullptr, path, CSIDL_APPDATA, TRUE);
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
