// The restore record: what a colour restore reads and writes over one cell of
// the work, the samples as this run has written them so far (colour channels
// then the mask), the host document's own colour, and the action's difference
// buffer, each with its cursor at the cell's top-left while the cell is
// locked. The colour-restore fill carries it at its front, and the
// whole-image restore and the magic fill build the same record and lock it
// cell by cell the same way. TRestoreFillContext holds 8-bit samples,
// TSRestoreFillContext 16-bit ones.
#pragma once

#include "core/image/BufferImage.h"
#include "core/image/DepthOps.h"
#include "core/image/OfflineImage.h"
#include "core/image/WholeCellRead.h"

#include <cstdint>

template <class Depth>
struct TRestoreFillContextOf {
  using Sample = typename Depth::Sample;
  using Buffer = TBufferImageOf<Depth>;
  static constexpr uint32_t kFull = Depth::k16Bit ? 32768 : 255;

  // The template record: the two images, the colour channel range
  // [0, host colour's channel count) and the full fill value; no destination.
  TRestoreFillContextOf(IOfflineImage& currentImage, IOfflineImage& hostColourImage)
      : current(&currentImage), hostColour(&hostColourImage), colourEnd(hostColourImage.channelCount) {}
  // The working record: the template's images, range and value, the given
  // destination, every cursor cleared.
  TRestoreFillContextOf(const TRestoreFillContextOf& from, Buffer& destinationBuffer)
      : current(from.current),
        hostColour(from.hostColour),
        firstColour(from.firstColour),
        colourEnd(from.colourEnd),
        fillValue(from.fillValue),
        destination(&destinationBuffer) {}
  TRestoreFillContextOf& operator=(const TRestoreFillContextOf&) = delete;

  IOfflineImage* current;
  VPixelLock currentCursor{nullptr, 0, 0};
  IOfflineImage* hostColour;
  VPixelLock hostColourCursor{nullptr, 0, 0};
  int32_t firstColour = 0;
  int32_t colourEnd;
  Sample fillValue = Sample(kFull);
  Buffer* destination = nullptr;
  VPixelLock destinationCursor{nullptr, 0, 0};
  // What the current and host colour cursors hold while a cell is locked.
  TWholeCellRead<Depth> currentRead, hostColourRead;
};

using TRestoreFillContext = TRestoreFillContextOf<TDepthOps8>;
using TSRestoreFillContext = TRestoreFillContextOf<TDepthOps16>;

// Locks the destination, then current, then host colour over the cell, each
// with allocation, and stores the three cursors; current and host colour
// cover the whole cell also where the host reads it in pieces. A lock that
// fails releases the ones before it and the exception goes on.
void LockRestoreTileRows(TRestoreFillContext& record, const VRect& cell);
void LockRestoreSTileRows(TSRestoreFillContext& record, const VRect& cell);
// Compacts the destination over the cell and releases all three locks
// (each one that is held, whatever the others meet), every cursor cleared;
// the first failure goes on once all are released.
void UnlockRestoreTileRows(TRestoreFillContext& record, const VRect& cell);
void UnlockRestoreSTileRows(TSRestoreFillContext& record, const VRect& cell);
