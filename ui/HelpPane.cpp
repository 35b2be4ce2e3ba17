/*
 * Keeps the run's help panes in one static array and resolves an index or a tool to its pane. A
 * click on a pane's movie picture or text goes from OnMessage to OpenMovieLink, which builds a
 * path under the program-files folder and sends the web palette there.
 */
#include "ui/HelpPane.h"

#include "base/RunTime.h"
#include "core/framework/HelpPaneRules.h"
#include "core/framework/Messages.h"
#include "ui/PaletteRegistry.h"
#include "ui/WebPalette.h"

#include <shlobj.h>

#include <array>
#include <utility>

namespace {

// Expands to CHelpPane(0), CHelpPane(1) and so on, so each pane's index equals its place in the
// array.
template <size_t... I>
std::array<CHelpPane, sizeof...(I)> MakePanes(std::index_sequence<I...>) {
  return {CHelpPane(int32_t(I))...};
}

struct THelpPanes {
  std::array<CHelpPane, kHelpPaneCount> panes = MakePanes(std::make_index_sequence<kHelpPaneCount>());
};
TStatic<THelpPanes> gPanes;

}  // namespace

int32_t CHelpPane::Template() const { return HelpPaneTemplate(fIndex); }
int32_t CHelpPane::MovieRow() const { return HelpPaneMovieRow(fIndex); }

bool CHelpPane::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  if (message != WM_COMMAND || HIWORD(wParam) != STN_CLICKED) return false;
  const int32_t control = LOWORD(wParam);
  if (control != kMovieLinkPicture && control != kMovieLinkText) return false;
  // On a pane without a movie row the click still counts as handled; it just opens nothing.
  if (const int32_t row = MovieRow()) OpenMovieLink(row);
  result = 0;
  return true;
}

void ConstructHelpPanes() { gPanes.Construct(); }

CHelpPane& HelpPane(int32_t index) {
  if (!gPanes.Live()) gPanes.Construct();
  return gPanes->panes[size_t(index)];
}

CHelpPane* TTPaneForTool(bool shortcuts, int32_t toolId) {
  const int32_t index = HelpPaneIndex(shortcuts, toolId);
  return index < 0 ? nullptr : &HelpPane(index);
}

std::string GetProgramFilesPath(int32_t id) {
  char folder[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, folder))) return {};
  return ProgramFilesPath(folder, LoadResString(id, 0));
}

void OpenMovieLink(int32_t row) {
  // The cast of a null pointer is null, so a missing palette and one of another type both end at
  // the next line.
  auto* web = dynamic_cast<TWebPalette*>(FindPalette(kWebPalette));
  if (!web) return;
  const std::string page = GetProgramFilesPath(row);
  if (page.empty()) return;
  web->Navigate(page);
}
