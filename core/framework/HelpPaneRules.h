// The tool tips palette's decisions: which of its 32 help panes belongs to a
// tool on either tab, which pane to hide and which to show when the tool or
// the tab changes, the movie page an overview pane links to, and the
// palette's size and default place.
#pragma once

#include "core/framework/KeepDropPaletteRules.h"

#include <cstddef>
#include <cstdint>
#include <string>

enum : int32_t {
  kTipsTabControl = 559,
  kOverviewTabText = 1081,
  kShortcutsTabText = 1082,
  kMovieLinkPicture = 541,
  kMovieLinkText = 542,
  kMoviePictureBitmap = 4050,
  kHelpBulletBitmap = 4051,
  kFirstHelpPaneTemplate = 236,
  kHelpPaneCount = 32,
  kFirstShownHelpTool = 3310,  // the airbrush, until the first tool change
};

// One tool's pair of panes, and the string row of its movie page (0: none).
struct THelpPaneRow {
  int32_t tool;
  int32_t overviewTemplate, shortcutTemplate;
  int32_t movieRow;
};
// The sixteen rows, in the panes' creation order (templates ascending).
const THelpPaneRow* HelpPaneRows();
constexpr size_t kHelpPaneRowCount = 16;

// The pane's index in creation order (its template less 236): the overview
// pane of row r is 2r, its shortcut pane 2r + 1. -1 for a tool without panes.
int32_t HelpPaneIndex(bool shortcuts, int32_t toolId);
inline int32_t HelpPaneTemplate(int32_t index) { return kFirstHelpPaneTemplate + index; }
// The movie page row of the pane at index, 0 when it has no link.
int32_t HelpPaneMovieRow(int32_t index);

// The pane to hide and the pane to show (-1: none) for one change.
struct THelpPaneSwitch {
  int32_t hide = -1, show = -1;
  friend bool operator==(const THelpPaneSwitch&, const THelpPaneSwitch&) = default;
};

// The shown tool and the chosen tab, from the palette's construction on.
class THelpPaneState {
 public:
  int32_t ShownTool() const { return fShownTool; }
  bool Shortcuts() const { return fShortcuts; }
  int32_t ShownPane() const { return HelpPaneIndex(fShortcuts, fShownTool); }
  // The tool became current: nothing when its pane is the shown one (so the
  // shown tool stays), else the shown pane goes and the tool's comes.
  THelpPaneSwitch Follow(int32_t currentTool);
  // The other tab: the shown tool's pane there replaces the one here.
  THelpPaneSwitch SwitchTab();

 private:
  int32_t fShownTool = kFirstShownHelpTool;
  bool fShortcuts = false;
};

// The palette's window size from the largest right and bottom edges of the
// panes' controls, measured from the window's top-left corner: 7 pixels
// wider and 12 taller than those.
struct TPaletteSize {
  int32_t width, height;
  friend bool operator==(const TPaletteSize&, const TPaletteSize&) = default;
};
TPaletteSize TipsPaletteSize(int32_t largestRight, int32_t largestBottom);

// Where the default place puts the window's top-left before it is kept on
// screen: 2 pixels below the fit area's top, 2 left of its right edge (so
// keeping it on screen brings it against the right edge).
struct TPalettePoint {
  int32_t x, y;
  friend bool operator==(const TPalettePoint&, const TPalettePoint&) = default;
};
TPalettePoint TipsPaletteDefaultTopLeft(const TPaletteRect& fit);

// A movie page's address: the program-files folder followed by the row's
// text as it stands (it starts with its own backslash). Empty when either is
// missing, so that a link without a page loads nothing.
std::string ProgramFilesPath(const std::string& folder, const std::string& row);
