/*
 * Keeps a module path, an opener and a question box in file-wide variables that callers can
 * replace; by default an open is appended to a list and a question to the message log.
 * ModuleHelpPath works from the current path at each call, so a later SetNativeModulePath changes
 * its answer. The setters of the two handlers return the previous one, which lets a caller put it
 * back.
 */
#include "core/framework/Shell.h"

#include "core/framework/Messages.h"
#include "core/framework/posix/NativeMessages.h"
#include "core/framework/posix/NativeShell.h"

#include <sys/stat.h>

namespace {
std::string gModulePath = "Tessary.8bf";

void RecordOpen(const std::string& path, const std::string& verb, void* parent) {
  NativeShellOpens().push_back({path, verb, parent});
}
TShellOpener gOpener = &RecordOpen;

int32_t NativeQuestionBox(const std::string& text) {
  NativeMessageLog().push_back({text, kMessageWarning});
  return 0;
}
TQuestionBox gQuestionBox = &NativeQuestionBox;
}  // namespace

void SetNativeModulePath(const std::string& path) { gModulePath = path; }

std::vector<TNativeShellOpen>& NativeShellOpens() {
  static std::vector<TNativeShellOpen> opens;
  return opens;
}

std::string ModulePath() { return gModulePath; }

std::string ModuleHelpPath() {
  std::string p = gModulePath;
  size_t dot = p.rfind('.');
  size_t slash = p.find_last_of("\\/");
  // A dot counts as an extension only after the last separator: "a.b/Tool" gives "a.b/Tool.HLP",
  // while "Tessary.8bf" gives "Tessary.HLP".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.erase(dot);
  return p + ".HLP";
}

bool FileExists(const std::string& path) {
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  struct stat s {};
  return stat(p.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

TShellOpener SetShellOpener(TShellOpener opener) {
  TShellOpener before = gOpener;
  // Null restores the recording default, so ShellOpen can call gOpener without a check.
  gOpener = opener ? opener : &RecordOpen;
  return before;
}

void ShellOpen(const std::string& path, const std::string& verb, void* parent) {
  gOpener(path, verb, parent);
}

TQuestionBox SetQuestionBox(TQuestionBox box) {
  TQuestionBox before = gQuestionBox;
  gQuestionBox = box ? box : &NativeQuestionBox;
  return before;
}

int32_t AskYesNoCancel(const std::string& text) { return gQuestionBox(text); }
