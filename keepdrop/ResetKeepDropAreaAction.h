// The undoable reset of a keep or drop area. The action holds a second,
// cleared port and an empty seed array; applying it exchanges them with the
// area's, so the first apply empties the area and keeps its content, and the
// next apply (undo) puts it back exactly. The document's modified state is
// left alone: highlighting is no change to the mask.
#pragma once

#include "core/framework/Action.h"
#include "core/host/ChannelImage.h"
#include "keepdrop/KeepDropArea.h"

#include <cstdint>
#include <memory>
#include <vector>

class TResetKeepDropAreaAction : public FAction {
 public:
  // A new cleared port over the current FilterRect.
  explicit TResetKeepDropAreaAction(TKeepDropArea& area);
  ~TResetKeepDropAreaAction() override;

  // Tells the area's listeners and the document's views of the whole
  // FilterRect. The caches stay: an area without seeds makes no map, and the
  // maps of the seeds an undo brings back still hold for them.
  FAction* Apply(FDocument& document) override;
  // A bit a pixel of FilterRect and a word, counted in 64 bits (a large
  // document's pixel count does not fit 32) and held to what 32 bits report.
  uint32_t MemorySize() const override;

 private:
  TKeepDropArea& fArea;
  std::unique_ptr<TChannelPort> fPort;
  std::vector<TKeepDropSeed> fSeeds;  // by column
};
