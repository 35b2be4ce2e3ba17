// The stroke form of a computed opacity's write: every pixel not kept
// takes the current opacity moved toward the computed one by the stroke
// mask's value (255, or 32768, writes the computed value), and the action's
// buffer takes that XOR the current opacity.
#pragma once

#include "core/image/OfflineImage.h"
#include "tools/HostActions.h"

#include <cstdint>

class TKeepDropArea;

// The blends of one sample, current toward computed by the mask m.
constexpr uint8_t MaskedBlend8(uint32_t current, uint32_t computed, uint32_t m) {
  return uint8_t((((255u - m) * current + m * computed + 127u) * 65793u) >> 24);
}
constexpr uint16_t MaskedBlend16(uint32_t current, uint32_t computed, uint32_t m) {
  return uint16_t(((32768u - m) * current + m * computed + 16384u) >> 15);
}

// The buffer's bounds cell by cell; the computed image and the mask must
// cover them. A mask tile without storage reads as its one value. Progress
// "creating the undo information", Esc throws XCancel after the cell in
// hand; every lock of a cell is released on every way out.
void WriteMaskedImage8(THostOpacityAction& action, IOfflineImage& current, IOfflineImage& computed,
                       IOfflineImage& mask);
void WriteMaskedImage16(THostSOpacityAction& action, IOfflineImage& current, IOfflineImage& computed,
                        IOfflineImage& mask);
// As above, the blend starting from a stroke's start image, which must
// cover the buffer's bounds.
void WriteMaskedImage8(THostOpacityAction& action, IOfflineImage& current, IOfflineImage& computed,
                       IOfflineImage& mask, IOfflineImage& base);
void WriteMaskedImage16(THostSOpacityAction& action, IOfflineImage& current, IOfflineImage& computed,
                        IOfflineImage& mask, IOfflineImage& base);

// The same with the keep area given (none: no pixel kept) and the blend
// starting from base instead of the current image when given; the
// difference is always taken against the current image.
template <class Depth>
void WriteMaskedThroughTileCursors(TBufferImageOf<Depth>& buffer, IOfflineImage& current, IOfflineImage& computed,
                                   IOfflineImage& mask, IOfflineImage* base, const TKeepDropArea* keep);

extern template void WriteMaskedThroughTileCursors<TDepthOps8>(TBufferImage&, IOfflineImage&, IOfflineImage&,
                                                               IOfflineImage&, IOfflineImage*,
                                                               const TKeepDropArea*);
extern template void WriteMaskedThroughTileCursors<TDepthOps16>(TSBufferImage&, IOfflineImage&, IOfflineImage&,
                                                                IOfflineImage&, IOfflineImage*,
                                                                const TKeepDropArea*);
