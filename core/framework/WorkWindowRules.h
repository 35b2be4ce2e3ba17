// The work window's decisions, free of the window system: the layout of its
// children from the scroll-bar metrics, the fit of the window to the image,
// the palettes at the screen edges, the first placement, which popups the
// View menu gets, the re-keying of the accelerator rows of the "~" key, and
// the window's title.
#pragma once

#include "core/image/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

// ---- Accelerators ----

// Flags of an accelerator entry, the system's values.
constexpr uint8_t kAccelVirtKey = 0x01, kAccelNoInvert = 0x02, kAccelShift = 0x04,
                  kAccelCtrl = 0x08, kAccelAlt = 0x10;
// The key code that marks a row of the key at scan code 0x29 (the character "~").
constexpr uint16_t kAccelTildeKey = 126;

struct TAcceleratorEntry {
  uint8_t flags;
  uint16_t key;
  uint16_t command;
  friend bool operator==(const TAcceleratorEntry&, const TAcceleratorEntry&) = default;
};

// Every marked row gets the layout's key as a virtual key; the count of rows
// changed. Rows that already name a key stay as they are.
int32_t RekeyTildeAccelerators(std::vector<TAcceleratorEntry>& entries, int32_t tildeKey);

// ---- Layout ----

// Child windows of the work window in client coordinates, {top, left, bottom, right}.
struct TWorkWindowLayout {
  VRect sizeGrip, bottomBar, hScrollBar, rightBar, vScrollBar, view;
};
// The bottom bar's width: six buttons of the scroll bar's width and the
// 120-pixel opacity slider.
constexpr int32_t BottomBarWidth(int32_t sw) { return 6 * sw + 120; }
// The right bar's height: nothing for one colour channel, else one button
// per channel and one for all of them, each a pixel less than the bar's width.
constexpr int32_t RightBarHeight(int32_t channels, int32_t sh) {
  return channels <= 1 ? 0 : (channels + 1) * (sh - 1);
}
// cx, cy the client size; sw, sh the vertical bar's width and the horizontal
// bar's height. The horizontal bar's width can come out zero or negative on
// a narrow window; it is passed on as it is.
TWorkWindowLayout LayoutWorkWindow(int32_t cx, int32_t cy, int32_t sw, int32_t sh,
                                   int32_t channels);

// ---- Placement and fit ----

// The first placement in a work area: 4 pixels in from its top-left, up to
// its right and bottom. Measured from the area's own corner, so an area that
// does not start at 0 (a taskbar at the top or left, a second monitor) holds
// the whole window.
VRect FirstPlacement(const VShortRect& workArea);

// The fit area less the palettes shown at its left or right edge: a palette
// that overlaps the area and starts within 8 pixels of its left edge moves
// the left to the palette's right, one that ends within 8 pixels of the right
// edge moves the right to its left. Each test looks at the area passed in,
// so a later palette replaces an earlier one's edge; top and bottom stay.
VShortRect ExcludeEdgePalettes(const VShortRect& area, const std::vector<VShortRect>& shownPalettes);

struct TFitPlan {
  double zoom;       // the exact quotient; the view snaps it at the run's start
  VShortRect area;   // the area less its 2-pixel margin
};
// The zoom that shows the whole document in the area: the smaller of the
// available width over the document's width and the available height over its
// height. A window that is not maximized also gives up its frame (dv, dh: its
// outer size less the view's).
TFitPlan PlanFitToImage(const VShortRect& area, bool maximized, int32_t dv, int32_t dh,
                        VPoint documentSize);

// ---- Menus ----

struct TViewMenuPlan {
  int32_t viewModePopup;   // 1911 filter, 1912 selection
  bool dropComposite;      // no background layer: item 32906 goes
  int32_t channelPopup;    // 1903, 1904, 1909, or 0: item 1900 goes
};
// The pixel-map mode of the document's image mode picks the channel popup
// (3 RGB, 4 CMYK, 9 Lab; none for the others).
TViewMenuPlan PlanViewMenu(bool filter, int32_t pixelMapMode, bool hasBackgroundLayer);

// ---- Title ----

// "<product> - <document name> @ <zoom>%": the name after the title's last
// backslash, the zoom with 3 significant digits below 10 times and 4 above.
std::string WorkWindowTitle(const std::string& product, const std::string& documentTitle,
                            double zoom);
