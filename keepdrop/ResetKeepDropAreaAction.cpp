/*
 * Empties a keep or drop area and, applied again, refills it, by swapping the port and the seed
 * arrays with the action's own. The action stores its seeds by column only and sorts a by-row copy
 * on each apply.
 */
#include "keepdrop/ResetKeepDropAreaAction.h"

#include "core/framework/Document.h"
#include "core/host/PlugIn.h"

#include <algorithm>
#include <limits>
#include <utility>

TResetKeepDropAreaAction::TResetKeepDropAreaAction(TKeepDropArea& area)
    : fArea(area), fPort(std::make_unique<TChannelPort>(FilterRect)) {
  newStep = true;
  modifiedState = kLeaveModified;
  ClearBitPort(fPort->Port());
}

TResetKeepDropAreaAction::~TResetKeepDropAreaAction() = default;

FAction* TResetKeepDropAreaAction::Apply(FDocument& document) {
  // The one step that can fail comes first, so a failure changes nothing.
  std::vector<TKeepDropSeed> byRow = fSeeds;
  std::sort(byRow.begin(), byRow.end(), &SeedBeforeByRow);
  // Listeners are told after all three swaps, so they find the port and both seed orders in step.
  fArea.fPort.swap(fPort);
  fArea.fSeeds.byColumn.swap(fSeeds);
  fArea.fSeeds.byRow.swap(byRow);
  fArea.NotifyListeners(FilterRect);
  document.InvalidateRect(FilterRect);
  return this;
}

uint32_t TResetKeepDropAreaAction::MemorySize() const {
  const int64_t pixels = int64_t(FilterRect.right - FilterRect.left) *
                         int64_t(FilterRect.bottom - FilterRect.top);
  // 100 x 80 pixels report 8000 / 8 + 4 = 1004 bytes.
  const int64_t size = std::max<int64_t>(pixels / 8 + 4, 0);
  return size > int64_t(std::numeric_limits<uint32_t>::max()) ? std::numeric_limits<uint32_t>::max()
                                                               : uint32_t(size);
}
