// The record that walks three images in step over one cell of a difference
// buffer's tile grid: the samples as this run has written them so far, the
// image the new samples come from, and the buffer that takes new XOR
// current. Each cursor holds its image's lock of the cell while the cell is
// open, and nothing (all fields 0) otherwise. TTileCursors3 holds 8-bit
// samples, TSTileCursors3 16-bit ones.
#pragma once

#include "core/image/BufferImage.h"
#include "core/image/DepthOps.h"
#include "core/image/OfflineImage.h"
#include "core/image/WholeCellRead.h"

#include <cstdint>

// One image of a tile loop and its lock of the cell in hand; the image is
// not owned. Steps count bytes in 8-bit images and samples in 16-bit ones.
template <class Image = IOfflineImage>
struct TImageCursorOf {
  Image* image = nullptr;
  VPixelLock lock{nullptr, 0, 0};
};
using TImageCursor = TImageCursorOf<>;

template <class Depth>
struct TTileCursors3Of {
  using Sample = typename Depth::Sample;
  using Buffer = TBufferImageOf<Depth>;

  TImageCursor current;
  TImageCursor computed;
  // The channels copied from a computed pixel: [firstChannel, endChannel),
  // end the smaller of the current and computed channel counts.
  int32_t firstChannel = 0;
  int32_t endChannel = 0;
  TImageCursorOf<Buffer> buffer;
  // What the current and computed cursors hold while a cell is locked: the
  // whole cell, also where the host reads it in pieces.
  TWholeCellRead<Depth> currentRead, computedRead;
};

using TTileCursors3 = TTileCursors3Of<TDepthOps8>;
using TSTileCursors3 = TTileCursors3Of<TDepthOps16>;

// Locks the cell of the buffer (allocating), of the current and of the
// computed image, and stores the three locks; a cursor without an image is
// left as the caller pointed it. A lock that fails gives back
// the ones before it and the exception goes on.
void LockTileRows3(TTileCursors3& record, const VRect& cell);
void LockTileRows3(TSTileCursors3& record, const VRect& cell);
// Unlocks the buffer and compacts it over the cell (tiles that came out
// uniform give their storage back), then unlocks the current and the
// computed image: each lock that is held, whatever the others meet, every
// cursor cleared; the first failure goes on once all are released.
void UnlockTileRows3(TTileCursors3& record, const VRect& cell);
void UnlockTileRows3(TSTileCursors3& record, const VRect& cell);

// The masked write's record: as the three cursors, with the mask that
// weighs the computed samples against the current ones. Where the mask has
// no storage under the cell the mask cursor points at maskValue with steps
// of 0, so every pixel of the cell reads the tile's one value.
template <class Depth>
struct TTileCursors4Of {
  using Sample = typename Depth::Sample;
  using Buffer = TBufferImageOf<Depth>;

  TImageCursor current;
  TImageCursor computed;
  int32_t firstChannel = 0;
  int32_t endChannel = 0;
  TImageCursor mask;
  Sample maskValue = 0;
  // The channels blended by the mask.
  int32_t blendChannels = 1;
  TImageCursorOf<Buffer> buffer;
  // Where the blend starts from when not the current image (none: the
  // current one): a stroke's start, so that its steps do not choke again
  // what an earlier step of it has choked.
  TImageCursor base;
  // The mask cursor holds a lock of the mask (not its uniform value).
  bool maskLocked = false;
  // What the current, computed and base cursors hold while a cell is
  // locked: the whole cell, also where the host reads it in pieces.
  TWholeCellRead<Depth> currentRead, computedRead, baseRead;
};

using TTileCursors4 = TTileCursors4Of<TDepthOps8>;
using TSTileCursors4 = TTileCursors4Of<TDepthOps16>;

// Locks the mask without allocating (a tile without storage gives its one
// value), then the buffer (allocating), the current, the computed and the
// base image.
// A lock that fails gives back the ones before it and the exception goes on.
void LockTileRows4(TTileCursors4& record, const VRect& cell);
void LockTileRows4(TSTileCursors4& record, const VRect& cell);
// As UnlockTileRows3, and the mask where it was locked.
void UnlockTileRows4(TTileCursors4& record, const VRect& cell);
void UnlockTileRows4(TSTileCursors4& record, const VRect& cell);
