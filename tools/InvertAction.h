// Invert Mask: every sample of the mask channel inverted in place, 8-bit
// 255 - v, 16-bit by the 16-bit rule (0 and 32768 trade places, any other v
// becomes v XOR 0x7FFF). Applying it again inverts again, so one object
// does, undoes and redoes.
#pragma once

#include "core/framework/Action.h"

#include <cstdint>

// The progress text while the mask is inverted (string 1223).
constexpr int32_t kInvertingProgressKind = 13;

class TInvertAction final : public FAction {
 public:
  TInvertAction() {
    newStep = true;
    modifiedState = kModified;
  }
  // Piece by piece on the mask channel's tile grid, then the whole document
  // invalidated. The bar shows and is polled, but nothing stops it half-way:
  // a half-inverted mask would disagree with the history. A host read that
  // is cancelled is asked again; when the host keeps failing, the pieces
  // already inverted are inverted back and the failure goes on.
  FAction* Apply(FDocument& document) override;
  uint32_t MemorySize() const override { return 12; }
};
