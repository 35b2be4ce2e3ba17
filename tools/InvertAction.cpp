/*
 * Inverts the mask in place without a difference buffer, since inverting a piece twice restores
 * it. Apply picks the sample depth, InvertMask walks the tile pieces and counts the finished ones,
 * and InvertPiece locks, inverts and unlocks one piece. On a failure that count tells the rollback
 * how many pieces to invert again.
 */
#include "tools/InvertAction.h"

#include "core/framework/Document.h"
#include "base/Exceptions.h"
#include "core/framework/Progress.h"
#include "core/host/DocumentChannels.h"
#include "core/host/HostImages.h"
#include "core/image/AreaIterator.h"
#include "core/image/RasterRows.h"
#include "tools/HostActions.h"

#include <limits>

namespace {

// ERROR_BUSY: the host would not give the samples.
constexpr int32_t kHostBusy = 170;

template <class Depth>
void InvertPiece(IOfflineImage& mask, const XRect& piece) {
  VPixelLock lock{};
  // Only the lock is repeated, while no sample has changed yet. The sixteenth cancelled attempt
  // throws error 170; any other exception leaves at once.
  for (int32_t attempt = 1;; ++attempt) {
    try {
      lock = Depth::Lock(mask, piece, true);
      break;
    } catch (const XCancel&) {
      if (attempt >= kApplyReadAttempts) throw XOSError(kHostBusy);
    }
  }
  try {
    if constexpr (Depth::k16Bit)
      InvertRows16(RowsOf(lock), piece.Height(), piece.Width());
    else
      InvertRows8(RowsOf(lock), piece.Height(), piece.Width());
  } catch (...) {
    // The piece is unlocked after a failed inversion too. A second exception from Unlock is
    // swallowed so that the first one reaches the caller.
    try {
      Depth::Unlock(mask, piece);
    } catch (...) {
    }
    throw;
  }
  Depth::Unlock(mask, piece);
}

template <class Depth>
void InvertMask(FDocument& document) {
  TOutOpacityHostImage mask;
  const XRect bounds = mask;
  TProgressWindowScope bar;
  const int64_t area = bounds.IsEmpty() ? 0 : int64_t(bounds.Width()) * bounds.Height();
  // The bar counts in 32 bits: 50000 by 50000 pixels would be 2500000000, so the maximum is held
  // at 2147483647 and count is clipped to it below.
  const int32_t maximum = area > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                                     : int32_t(area);
  TProgress progress = StartProgress(kInvertingProgressKind, 0, maximum, false);
  int64_t finished = 0, count = 0;
  ITileRectIterator pieces(bounds, mask.TileSize());
  try {
    while (pieces.Next()) {
      const XRect piece = pieces;
      InvertPiece<Depth>(mask, piece);
      ++finished;
      count += int64_t(piece.Width()) * piece.Height();
      // Esc is not heard: the mask and the history must agree.
      PollProgress(progress, count > maximum ? maximum : int32_t(count));
    }
  } catch (...) {
    // Inverting again takes the finished pieces back.
    ITileRectIterator again(bounds, mask.TileSize());
    // Same bounds and tile size, so the same pieces come in the same order; the piece that threw
    // was not counted.
    for (int64_t i = 0; i < finished && again.Next(); ++i) {
      try {
        InvertPiece<Depth>(mask, XRect(again));
      } catch (...) {
      }
    }
    throw;
  }
  const VPoint size = document.GetSize();
  document.InvalidateRect(VRect{0, 0, size.v, size.h});
}

}  // namespace

FAction* TInvertAction::Apply(FDocument& document) {
  if (!GetMaskChannel()) return this;
  if (Is16Bit())
    InvertMask<TDepthOps16>(document);
  else
    InvertMask<TDepthOps8>(document);
  return this;
}
