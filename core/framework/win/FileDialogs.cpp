/*
 * Runs the system's open and save dialogs through one shared routine that turns the filter into
 * the system's form, finds an owner window and fills in the request. The caller's path is both the
 * initial name and the result.
 */
#include "core/framework/File.h"

#include "core/framework/Application.h"

#include <windows.h>
#include <commdlg.h>

#include <vector>

namespace {
// "a|b||" with the bars as the separators of the system's filter list.
std::vector<char> SystemFilter(const std::string& filter) {
  // "a|b||" becomes a, 0, b, 0, 0, and then the two zeros added below; these end the list even
  // when the filter lacks its closing bars.
  std::vector<char> f(filter.begin(), filter.end());
  for (char& c : f)
    if (c == '|') c = '\0';
  f.push_back('\0');
  f.push_back('\0');
  return f;
}

bool RunDialog(bool save, const std::string& filter, std::string& path, void* parent) {
  std::vector<char> sysFilter = SystemFilter(filter);
  char file[MAX_PATH] = {};
  // Cuts a longer path to 259 characters plus the terminator, so the buffer is not overrun.
  lstrcpynA(file, path.c_str(), MAX_PATH);
  std::string ext = save ? DefaultExtensionOfFilter(filter) : std::string();
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  HWND owner = static_cast<HWND>(parent);
  if (!owner && TheApplication) owner = static_cast<HWND>(TheApplication->MainWindow());
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = sysFilter.data();
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  // Null when opening, so a typed name without an extension stays as typed.
  ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
  ofn.Flags = OFN_EXPLORER | (save ? 0x20006u : 0x21804u);
  BOOL ok = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
  if (!ok) {
    (void)CommDlgExtendedError();  // queried and discarded, as a cancel
    // The caller's path is still unchanged here, after a cancel as well as a failure.
    return false;
  }
  path = file;
  return true;
}
}  // namespace

bool RunSaveFileDialog(const std::string& filter, std::string& path, void* parent) {
  return RunDialog(true, filter, path, parent);
}

bool RunOpenFileDialog(const std::string& filter, std::string& path, void* parent) {
  return RunDialog(false, filter, path, parent);
}
