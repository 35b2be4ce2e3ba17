#include "tools/TileCursors.h"

#include "tools/FirstFailure.h"

namespace {

template <class Depth, class Image>
void LockCursor(TImageCursorOf<Image>& cursor, const VRect& cell) {
  if (!cursor.image) return;  // the caller points the cursor itself
  cursor.lock = Depth::Lock(*cursor.image, cell, true);
}

template <class Depth, class Image>
void UnlockCursor(TImageCursorOf<Image>& cursor, const VRect& cell) {
  const bool locked = cursor.lock.data && cursor.image;
  cursor.lock = VPixelLock{nullptr, 0, 0};
  if (locked) Depth::Unlock(*cursor.image, cell);
}

template <class Depth>
void Lock(TTileCursors3Of<Depth>& r, const VRect& cell) {
  LockCursor<Depth>(r.buffer, cell);
  try {
    LockCursor<Depth>(r.current, cell);
    LockCursor<Depth>(r.computed, cell);
  } catch (...) {
    try {
      UnlockCursor<Depth>(r.current, cell);
    } catch (...) {
    }
    try {
      UnlockCursor<Depth>(r.buffer, cell);
    } catch (...) {
    }
    throw;
  }
}

template <class Depth>
void Unlock(TTileCursors3Of<Depth>& r, const VRect& cell) {
  TFirstFailure failure;
  if (r.buffer.lock.data) {
    // Released before the compaction, so no tile storage goes while locked.
    failure.Attempt([&] { UnlockCursor<Depth>(r.buffer, cell); });
    failure.Attempt([&] { r.buffer.image->Compact(cell); });
  }
  failure.Attempt([&] { UnlockCursor<Depth>(r.current, cell); });
  failure.Attempt([&] { UnlockCursor<Depth>(r.computed, cell); });
  failure.Rethrow();
}

}  // namespace

void LockTileRows3(TTileCursors3& record, const VRect& cell) { Lock(record, cell); }
void LockTileRows3(TSTileCursors3& record, const VRect& cell) { Lock(record, cell); }
void UnlockTileRows3(TTileCursors3& record, const VRect& cell) { Unlock(record, cell); }
void UnlockTileRows3(TSTileCursors3& record, const VRect& cell) { Unlock(record, cell); }
