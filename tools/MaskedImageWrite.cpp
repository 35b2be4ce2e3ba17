/*
 * Fills an undo buffer with the XOR between the current opacity and the masked result. The public
 * functions choose the sample depth, pass on the keep area and say whether the blend starts from a
 * separate base image. The shared template then walks the buffer in cells of the mask's tile size,
 * locks the images for each cell and computes pixel by pixel inside the buffer itself. The
 * current, computed, mask and base images are only read.
 */
#include "tools/MaskedImageWrite.h"

#include "keepdrop/KeepDropArea.h"
#include "tools/CellWalk.h"
#include "tools/ComputedImageWrite.h"
#include "tools/TileCursors.h"

#include <algorithm>

namespace {

template <class Depth>
typename Depth::Sample* SampleAt(const VPixelLock& lock) {
  return static_cast<typename Depth::Sample*>(lock.data);
}
template <class Depth>
VPixelLock Moved(const VPixelLock& lock, intptr_t samples) {
  // The offset counts samples, not bytes, and is scaled here: 100 samples of 16 bits move the
  // pointer by 200 bytes.
  return VPixelLock{OffsetPointer(lock.data, samples * intptr_t(sizeof(typename Depth::Sample))), lock.columnStep,
                    lock.rowStep};
}

template <class Depth>
struct TMaskedCell {
  // A reference, so the record must outlive the guard that calls EndTile.
  TTileCursors4Of<Depth>& record;
  void EndTile(const VRect& cell) { UnlockTileRows4(record, cell); }
};

template <class Depth>
typename Depth::Sample Blend(uint32_t current, uint32_t computed, uint32_t m) {
  if constexpr (Depth::k16Bit)
    return MaskedBlend16(current, computed, m);
  else
    return MaskedBlend8(current, computed, m);
}

}  // namespace

template <class Depth>
void WriteMaskedThroughTileCursors(TBufferImageOf<Depth>& out, IOfflineImage& current, IOfflineImage& computed,
                                   IOfflineImage& mask, IOfflineImage* base, const TKeepDropArea* keep) {
  using Sample = typename Depth::Sample;
  TTileCursors4Of<Depth> r;
  r.current.image = &current;
  r.computed.image = &computed;
  r.firstChannel = 0;
  r.endChannel = std::min(current.channelCount, computed.channelCount);
  r.mask.image = &mask;
  // Only channel 0 goes through the mask; further channels take the computed value as it is.
  r.blendChannels = 1;
  r.buffer.image = &out;
  r.base.image = base;
  TMaskedCell<Depth> tearDown{r};
  const int32_t samples = out.channelCount;
  const int32_t first = r.firstChannel, end = std::min(r.endChannel, samples);
  const int32_t blend = std::min(r.blendChannels, samples);
  TCellProgress progress(kUndoInformationProgressKind, out);
  ForEachCell(out, mask.TileSize(), [&](const XRect& cell) {
    const TCellKeep kept(keep, cell);
    // A wholly kept cell is passed over before any lock, leaving its buffer untouched, but still
    // counts as progress.
    if (kept.All()) {
      progress.CellDone(cell);
      return;
    }
    // Set up before the locks are taken, so that a throw from here on still reaches the unlock.
    TCellGuard<TMaskedCell<Depth>> guard(tearDown, cell);
    LockTileRows4(r, cell);
    VPixelLock o = r.buffer.lock, c = r.current.lock, s = r.computed.lock, m = r.mask.lock;
    // Without a base the blend starts from the current image; the XOR further down uses the
    // current image in both cases.
    VPixelLock b = base ? r.base.lock : r.current.lock;
    const int32_t width = cell.Width();
    for (int32_t row = 0; row < cell.Height(); ++row) {
      Sample* op = SampleAt<Depth>(o);
      const Sample* cp = SampleAt<Depth>(c);
      const Sample* sp = SampleAt<Depth>(s);
      const Sample* mp = SampleAt<Depth>(m);
      const Sample* bp = SampleAt<Depth>(b);
      // The row pointers above already hold this row, so the locks can move on to the next one
      // here.
      o = Moved<Depth>(o, o.rowStep);
      c = Moved<Depth>(c, c.rowStep);
      s = Moved<Depth>(s, s.rowStep);
      m = Moved<Depth>(m, m.rowStep);
      b = Moved<Depth>(b, b.rowStep);
      const uint32_t* keepRow = kept.Any() ? kept.Row(row) : nullptr;
      for (int32_t i = 0; i < width;
           ++i, op += o.columnStep, cp += c.columnStep, sp += s.columnStep, mp += m.columnStep, bp += b.columnStep) {
        // The buffer pixel stays as it was, while the loop header still advances all five
        // pointers.
        if (keepRow && TCellKeep::Kept(keepRow, i)) continue;
        // The buffer pixel is the scratch space, so the order of these three loops matters:
        // computed value, blend, XOR. In 8 bits, with base and current 100, computed 200 and mask
        // 128, it holds 200, then 150, then 150 ^ 100 = 242; 242 ^ 100 gives 150 back.
        for (int32_t ch = first; ch < end; ++ch) op[ch] = sp[ch];
        for (int32_t ch = 0; ch < blend; ++ch) op[ch] = Blend<Depth>(bp[ch], op[ch], *mp);
        for (int32_t ch = 0; ch < samples; ++ch) op[ch] = Sample(op[ch] ^ cp[ch]);
      }
    }
    // Esc throws from here with the cell complete and its locks still held; the guard then
    // releases them.
    progress.CellDone(cell);
    guard.Finish();
  });
}

void WriteMaskedImage8(THostOpacityAction& action, IOfflineImage& current, IOfflineImage& computed,
                       IOfflineImage& mask) {
  WriteMaskedThroughTileCursors<TDepthOps8>(*action.buffer, current, computed, mask, nullptr, &GetKeepArea());
}
void WriteMaskedImage8(THostOpacityAction& action, IOfflineImage& current, IOfflineImage& computed,
                       IOfflineImage& mask, IOfflineImage& base) {
  WriteMaskedThroughTileCursors<TDepthOps8>(*action.buffer, current, computed, mask, &base, &GetKeepArea());
}

void WriteMaskedImage16(THostSOpacityAction& action, IOfflineImage& current, IOfflineImage& computed,
                        IOfflineImage& mask) {
  // In 16 bits full is 32768: mask 16384 moves 0 toward 32768 to 16384.
  WriteMaskedThroughTileCursors<TDepthOps16>(*action.buffer, current, computed, mask, nullptr, &GetKeepArea());
}
void WriteMaskedImage16(THostSOpacityAction& action, IOfflineImage& current, IOfflineImage& computed,
                        IOfflineImage& mask, IOfflineImage& base) {
  WriteMaskedThroughTileCursors<TDepthOps16>(*action.buffer, current, computed, mask, &base, &GetKeepArea());
}

// The template's body is visible only here and the header declares these two instances extern, so
// another depth needs its own line here to link.
template void WriteMaskedThroughTileCursors<TDepthOps8>(TBufferImage&, IOfflineImage&, IOfflineImage&,
                                                        IOfflineImage&, IOfflineImage*, const TKeepDropArea*);
template void WriteMaskedThroughTileCursors<TDepthOps16>(TSBufferImage&, IOfflineImage&, IOfflineImage&,
                                                         IOfflineImage&, IOfflineImage*, const TKeepDropArea*);
