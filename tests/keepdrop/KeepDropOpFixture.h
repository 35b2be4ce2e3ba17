// A run of the run time over a mini host document, with the helpers the
// keep/drop operator tests share: colours sampled into the lists, the mode
// set on the toolbox state, the thresholds, and images that only carry a
// channel count (all an acquisition reads of them).
#pragma once

#include "base/RunTime.h"
#include "core/framework/SettingsParameters.h"
#include "core/framework/ToolboxState.h"
#include "keepdrop/KeepDropColourLists.h"
#include "keepdrop/KeepDropOp.h"
#include "tests/keepdrop/AreaHost.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace keepdroptest {

class TShapeImage : public IOfflineImage {
 public:
  explicit TShapeImage(int32_t channels) : IOfflineImage(channels, 1, VRect{0, 0, 0, 0}) {}
  uint32_t MemorySize() const override { return 0; }
  VPixelLock& Lock8(VPixelLock& lock, VRect&, bool) override { return lock = {nullptr, 0, 0}; }
  VPixelLock& Lock16(VPixelLock& lock, VRect&, bool) override { return lock = {nullptr, 0, 0}; }
  void Unlock8(const VRect&) override {}
  VPoint TileSize() const override { return {1, 1}; }
};

// Erase, restore or dual, with a magic tool current or the brush.
inline void SetToolMode(int32_t mode, bool magic = true) {
  ToolboxState.currentTool = magic ? kMagicBrushToolId : 3240;
  ToolboxState.restore = mode != kEraseMode;
  ToolboxState.dual = mode == kDualMode;
}

inline void SetThresholds(int32_t low, int32_t high) {
  ThresholdTransition->value = low;
  ThresholdTransition->high = high;
}

// A new entry holding these pixels (each a colour of up to four channels).
inline void AddColour(TKeepDropList& list, std::initializer_list<std::initializer_list<uint16_t>> pixels) {
  list.NewColour();
  for (auto pixel : pixels) {
    uint16_t value[4] = {0, 0, 0, 0};
    int32_t c = 0;
    for (uint16_t s : pixel) value[c++] = s;
    list.Selection()->AddPixel(value);
  }
}
inline void AddColour(TKeepDropList& list, std::initializer_list<uint16_t> pixel) { AddColour(list, {pixel}); }
inline void AddColourOf(TKeepDropList& list, const std::vector<uint16_t>& pixel) {
  list.NewColour();
  uint16_t value[4] = {0, 0, 0, 0};
  for (size_t c = 0; c < pixel.size() && c < 4; ++c) value[c] = pixel[c];
  list.Selection()->AddPixel(value);
}

struct TOpRun {
  TAreaHost area;
  explicit TOpRun(int32_t depth = 8, int32_t mode = host::plugInModeRGBColor, int32_t height = 40,
                  int32_t width = 70, host::HVPoint tile = {16, 32})
      : area(height, width, depth, mode, tile) {
    TRunTime::Start();
    ToolboxState = TToolboxState();
    SetToolMode(kEraseMode);
  }
  ~TOpRun() {
    TRunTime::Stop();
    ToolboxState = TToolboxState();
  }
};

}  // namespace keepdroptest
