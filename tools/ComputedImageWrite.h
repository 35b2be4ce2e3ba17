// Turning a computed opacity into an opacity action's difference: for every
// pixel of the buffer's bounds, computed XOR current, except where the pixel
// is painted as keep, which keeps its opacity whatever was computed. The
// blur and chisel actions compute their new opacity as an image of its own
// and finish with this write; the revert walks the same way with the host's
// own samples as the computed image.
#pragma once

#include "core/image/BufferImage.h"
#include "core/image/DepthOps.h"
#include "core/image/OfflineImage.h"
#include "tools/HostActions.h"

#include <cstdint>

class TKeepDropArea;

// The progress text while the undo information is made (string 1214).
constexpr int32_t kUndoInformationProgressKind = 4;

// The buffer's bounds cell by cell on its tile grid (cut again on the
// computed image's grid where that differs): a pixel kept in the area (none:
// no pixel) stays 0, any other takes channels [0, the smaller channel count)
// of the computed pixel XOR every sample of the current one. Where the
// computed image does not reach, it reads as 0. Each finished cell is
// compacted. With a progress kind of 0 or more the bar shows it and Esc
// throws XCancel after the cell in hand; below 0 nothing shows and nothing
// cancels. Every lock of a cell is released on every way out.
template <class Depth>
void WriteThroughTileCursors(TBufferImageOf<Depth>& buffer, IOfflineImage& current, IOfflineImage& computed,
                             const TKeepDropArea* keep, int32_t progressKind);

// The action's buffer from the computed image over the buffer's bounds, the
// keep highlight (GetKeepArea) protected; progress "creating the undo
// information", Esc cancels.
void WriteComputedImage8(THostOpacityAction& action, IOfflineImage& current, IOfflineImage& computed);
void WriteComputedImage16(THostSOpacityAction& action, IOfflineImage& current, IOfflineImage& computed);

extern template void WriteThroughTileCursors<TDepthOps8>(TBufferImage&, IOfflineImage&, IOfflineImage&,
                                                         const TKeepDropArea*, int32_t);
extern template void WriteThroughTileCursors<TDepthOps16>(TSBufferImage&, IOfflineImage&, IOfflineImage&,
                                                          const TKeepDropArea*, int32_t);
