/*
 * Wraps services of the system: the module's path and that of its help file, a file test, opening
 * a document and a three-way question. Opening and asking go through function pointers that a
 * setter can replace; null puts the system version back, and the setter returns the previous
 * function so that the caller can restore it.
 */
#include "core/framework/Shell.h"

#include "core/framework/Application.h"
#include "core/framework/Messages.h"
#include "core/host/PlugIn.h"

#include <windows.h>
#include <shellapi.h>

namespace {
void SystemShellOpen(const std::string& path, const std::string& verb, void* parent) {
  // An empty verb is passed as null, which asks for the file type's default action.
  ShellExecuteA(static_cast<HWND>(parent), verb.empty() ? nullptr : verb.c_str(), path.c_str(),
                nullptr, nullptr, SW_SHOWNORMAL);
}
TShellOpener gOpener = &SystemShellOpen;
}  // namespace

std::string ModulePath() {
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(static_cast<HMODULE>(ModuleHandle), path, MAX_PATH);
  // A length of MAX_PATH means the path was cut off, so the result is empty rather than a wrong
  // path.
  if (n == 0 || n >= MAX_PATH) return std::string();
  return std::string(path, n);
}

std::string ModuleHelpPath() {
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(static_cast<HMODULE>(ModuleHandle), path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::string();
  std::string p(path, n);
  size_t dot = p.rfind('.');
  size_t slash = p.rfind('\\');
  // Only a dot after the last backslash starts an extension: C:\a.b\plug becomes C:\a.b\plug.HLP,
  // and C:\a\plug.dll becomes C:\a\plug.HLP.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.erase(dot);
  return p + ".HLP";
}

bool FileExists(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

TShellOpener SetShellOpener(TShellOpener opener) {
  TShellOpener before = gOpener;
  gOpener = opener ? opener : &SystemShellOpen;
  return before;
}

void ShellOpen(const std::string& path, const std::string& verb, void* parent) {
  gOpener(path, verb, parent);
}

namespace {
int32_t SystemQuestionBox(const std::string& text) {
  HWND owner = TheApplication ? static_cast<HWND>(TheApplication->MainWindow()) : nullptr;
  const std::string caption = LoadResString(1031, 0);
  TReserveReleased reserve;  // as for every box: room to show it when memory ran out
  return MessageBoxA(owner, text.c_str(), caption.c_str(), MB_YESNOCANCEL | MB_ICONEXCLAMATION);
}
TQuestionBox gQuestionBox = &SystemQuestionBox;
}  // namespace

TQuestionBox SetQuestionBox(TQuestionBox box) {
  TQuestionBox before = gQuestionBox;
  gQuestionBox = box ? box : &SystemQuestionBox;
  return before;
}

int32_t AskYesNoCancel(const std::string& text) { return gQuestionBox(text); }
