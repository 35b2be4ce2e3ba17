// Native folders: the per-user data folder lies under $TESSARY_APPDATA when
// set (tests point it at a scratch folder), else under $HOME/.local/share.
#include "core/framework/File.h"
#include "core/framework/Messages.h"

#include <cstdlib>
#include <sys/stat.h>

namespace {
std::string WithSlash(std::string s) {
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}
}  // namespace

std::string GetUserDataFolder() {
  const char* base = std::getenv("TESSARY_APPDATA");
  std::string root;
  if (base && *base) {
    root = base;
  } else {
    const char* home = std::getenv("HOME");
    root = std::string(home ? home : ".") + "/.local/share";
  }
  ::mkdir(root.c_str(), 0755);
  std::string folder = root + "/" + LoadResString(1031, 0) + "/";
  ::mkdir(folder.c_str(), 0755);
  return folder;
}

std::string GetWorkspaceFolder() {
  std::string folder = GetUserDataFolder() + WithSlash(LoadResString(1021, 0));
  ::mkdir(folder.c_str(), 0755);
  return folder;
}

char FolderSeparator() { return '/'; }

// No file dialogs natively: they answer as if cancelled.
bool RunSaveFileDialog(const std::string&, std::string&, void*) { return false; }
bool RunOpenFileDialog(const std::string&, std::string&, void*) { return false; }
