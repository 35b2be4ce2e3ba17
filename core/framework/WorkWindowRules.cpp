/*
 * Calculates the work window's layout, zoom, menu choices and title from plain values. Nothing is
 * kept between calls and no window or menu is touched; the results are returned to the caller, and
 * only the accelerator rows are changed in place.
 */
#include "core/framework/WorkWindowRules.h"

#include <algorithm>
#include <sstream>

int32_t RekeyTildeAccelerators(std::vector<TAcceleratorEntry>& entries, int32_t tildeKey) {
  int32_t changed = 0;
  for (TAcceleratorEntry& e : entries) {
    if (e.key != kAccelTildeKey) continue;
    e.key = uint16_t(tildeKey);
    // Without this bit the system would read the key as a character code. The other bits stay, so
    // Shift, Ctrl and Alt still count.
    e.flags = uint8_t(e.flags | kAccelVirtKey);
    ++changed;
  }
  return changed;
}

TWorkWindowLayout LayoutWorkWindow(int32_t cx, int32_t cy, int32_t sw, int32_t sh,
                                   int32_t channels) {
  // A client of 800 by 600 with 17-pixel bars and 3 channels gives a bottom bar 222 wide and a
  // right bar 64 high; the scroll bars run from there to the size grip at 783, 583.
  const int32_t bar = BottomBarWidth(sw);
  const int32_t r = RightBarHeight(channels, sh);
  TWorkWindowLayout l;
  l.sizeGrip = {cy - sh, cx - sw, cy, cx};
  l.bottomBar = {cy - sh, 0, cy, bar};
  l.hScrollBar = {cy - sh, bar, cy, cx - sw};
  l.rightBar = {0, cx - sw, r, cx};
  l.vScrollBar = {r, cx - sw, cy - sh, cx};
  l.view = {0, 0, cy - sh, cx - sw};
  return l;
}

VRect FirstPlacement(const VShortRect& a) {
  return VRect{a.top + 4, a.left + 4, int32_t(a.bottom), int32_t(a.right)};
}

VShortRect ExcludeEdgePalettes(const VShortRect& a, const std::vector<VShortRect>& palettes) {
  VShortRect result = a;
  for (const VShortRect& p : palettes) {
    // Overlap is tested against the area as cut so far, the distance to the edge against the
    // original. A palette inside a strip already removed is skipped, so an edge only ever moves
    // inward.
    const bool overlaps = std::max(p.top, result.top) < std::min(p.bottom, result.bottom) &&
                          std::max(p.left, result.left) < std::min(p.right, result.right);
    if (!overlaps) continue;
    if (p.left < a.left + 8) result.left = p.right;
    if (p.right > a.right - 8) result.right = p.left;
  }
  return result;
}

TFitPlan PlanFitToImage(const VShortRect& area, bool maximized, int32_t dv, int32_t dh,
                        VPoint documentSize) {
  TFitPlan plan;
  plan.area = VShortRect{int16_t(area.top + 2), int16_t(area.left + 2), int16_t(area.bottom - 2),
                         int16_t(area.right - 2)};
  double height = double(plan.area.bottom) - plan.area.top;
  double width = double(plan.area.right) - plan.area.left;
  if (!maximized) {
    height -= dv;
    width -= dh;
  }
  // An empty document counts as one pixel, which avoids a division by zero.
  const double v = documentSize.v > 0 ? documentSize.v : 1;
  const double h = documentSize.h > 0 ? documentSize.h : 1;
  // 980 by 756 available for a document 1960 wide and 1000 high gives 0.5 and 0.756; the smaller,
  // 0.5, fits both ways.
  plan.zoom = std::min(width / h, height / v);
  return plan;
}

TViewMenuPlan PlanViewMenu(bool filter, int32_t pixelMapMode, bool hasBackgroundLayer) {
  TViewMenuPlan plan;
  plan.viewModePopup = filter ? 1911 : 1912;
  plan.dropComposite = !hasBackgroundLayer;
  switch (pixelMapMode) {
    case 3: plan.channelPopup = 1903; break;
    case 4: plan.channelPopup = 1904; break;
    case 9: plan.channelPopup = 1909; break;
    default: plan.channelPopup = 0; break;
  }
  return plan;
}

std::string WorkWindowTitle(const std::string& product, const std::string& documentTitle,
                            double zoom) {
  const size_t slash = documentTitle.find_last_of('\\');
  const std::string name =
      slash == std::string::npos ? documentTitle : documentTitle.substr(slash + 1);
  // The stream's default notation: 1/3 gives 33.3, 12.5 gives 1250. A zoom
  // just under 10 rounds to 1000 in three digits, which that notation writes
  // as 1e+03; one digit more keeps it a plain number.
  auto written = [&](int digits) {
    std::ostringstream percent;
    percent.precision(digits);
    percent << zoom * 100;
    return percent.str();
  };
  std::string percent = written(zoom < 10 ? 3 : 4);
  // Zoom 9.996 is 999.6 percent: three digits give 1e+03, the second try gives 999.6.
  if (percent.find('e') != std::string::npos) percent = written(4);
  return product + " - " + name + " @ " + percent + "%";
}
