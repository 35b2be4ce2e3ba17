// A preference palette of a fixed size that keeps only its place and
// visibility: the small record (WindowPlacement.h: TPaletteCorner) under
// its palette id. The keep/drop detail palette and the tool tips palette
// are made of it; everything else is FPreferencePaletteWindow's.
#pragma once

#include "core/framework/win/PaletteWindow.h"

class FCornerPaletteWindow : public FPreferencePaletteWindow {
 public:
  // A 6-byte record with the palette's id: the client area's top-left moved
  // to its corner (kept on screen), hidden, and marked to be shown when the
  // load ends exactly when its visible byte is set. Anything else is not ours.
  void ReadRecord(uint32_t key, uint32_t length, const uint8_t* payload, bool workspace) override;
  // The record: visible when shown or hidden by Tab, the client area's
  // top-left in screen coordinates.
  void WriteRecords() override;
};
