/*
 * Maps a tool and a tab to a pane index through one fixed table, and derives pane switches from
 * it. THelpPaneState keeps only the tool and the tab; its methods compute the index before and
 * after a change and return the pair to hide and show.
 */
#include "core/framework/HelpPaneRules.h"

namespace {

// The drop highlighter's overview carries the link as the keep highlighter's
// does and opens the same page: the two share one movie.
const THelpPaneRow kRows[kHelpPaneRowCount] = {
    {3320, 236, 237, 0},     {3315, 238, 239, 0},     {3290, 240, 241, 0},
    {3300, 242, 243, 12417}, {3375, 244, 245, 0},     {3376, 246, 247, 12412},
    {3280, 248, 249, 12416}, {3360, 250, 251, 0},     {3310, 252, 253, 0},
    {3260, 254, 255, 12415}, {3340, 256, 257, 12414}, {3350, 258, 259, 12414},
    {3270, 260, 261, 0},     {3330, 262, 263, 12413}, {3220, 264, 265, 0},
    {3240, 266, 267, 0},
};

}  // namespace

const THelpPaneRow* HelpPaneRows() { return kRows; }

int32_t HelpPaneIndex(bool shortcuts, int32_t toolId) {
  // The index comes from the row's place, so the row order must match the templates: tool 3300 in
  // row 3 gives 6 or 7, templates 242 and 243.
  for (size_t r = 0; r < kHelpPaneRowCount; ++r)
    if (kRows[r].tool == toolId) return int32_t(2 * r) + (shortcuts ? 1 : 0);
  return -1;
}

int32_t HelpPaneMovieRow(int32_t index) {
  if (index < 0 || index >= kHelpPaneCount || index % 2 != 0) return 0;
  return kRows[index / 2].movieRow;
}

THelpPaneSwitch THelpPaneState::Follow(int32_t currentTool) {
  const int32_t old = HelpPaneIndex(fShortcuts, fShownTool);
  const int32_t now = HelpPaneIndex(fShortcuts, currentTool);
  // Panes are compared, not tools: two tools without panes both give -1, and nothing changes.
  if (old == now) return {};
  fShownTool = currentTool;
  return {old, now};
}

THelpPaneSwitch THelpPaneState::SwitchTab() {
  // Taken before the flag flips; for tool 3310 the first switch returns 16 to hide and 17 to show.
  const int32_t old = HelpPaneIndex(fShortcuts, fShownTool);
  fShortcuts = !fShortcuts;
  return {old, HelpPaneIndex(fShortcuts, fShownTool)};
}

TPaletteSize TipsPaletteSize(int32_t largestRight, int32_t largestBottom) {
  return {largestRight + 7, largestBottom + 12};
}

TPalettePoint TipsPaletteDefaultTopLeft(const TPaletteRect& fit) { return {fit.right - 2, fit.top + 2}; }

std::string ProgramFilesPath(const std::string& folder, const std::string& row) {
  if (folder.empty() || row.empty()) return {};
  return folder + row;
}
