/*
 * Opens and closes one cell for a tile loop: the buffer is locked with allocation through its
 * depth's own calls, the images that are only read through the whole-cell readers kept in the
 * record, and the locks land in the cursors. Opening either completes or gives back what it took
 * before the exception goes on; closing runs its steps whatever fails and then rethrows the first
 * failure. A cursor with null data counts as not held, so the same helpers serve rollback and
 * closing.
 */
#include "tools/TileCursors.h"

#include "tools/FirstFailure.h"
#include "base/Exceptions.h"

#include <exception>

namespace {

template <class Depth, class Image>
void LockCursor(TImageCursorOf<Image>& cursor, const VRect& cell) {
  if (!cursor.image) return;  // the caller points the cursor itself
  cursor.lock = Depth::Lock(*cursor.image, cell, true);
}

template <class Depth, class Image>
void UnlockCursor(TImageCursorOf<Image>& cursor, const VRect& cell) {
  // Read before the cursor is cleared, and the cursor is cleared before the unlock: if the unlock
  // throws, no stale pointer stays behind and a second call does nothing. A cursor the caller
  // pointed itself is only cleared.
  const bool locked = cursor.lock.data && cursor.image;
  cursor.lock = VPixelLock{nullptr, 0, 0};
  if (locked) Depth::Unlock(*cursor.image, cell);
}

template <class Depth>
void LockWhole(TImageCursor& cursor, TWholeCellRead<Depth>& read, const VRect& cell) {
  if (!cursor.image) return;  // the caller points the cursor itself
  cursor.lock = read.Lock(*cursor.image, cell);
}

template <class Depth>
void UnlockWhole(TImageCursor& cursor, TWholeCellRead<Depth>& read, const VRect& cell) {
  const bool locked = cursor.lock.data && cursor.image;
  cursor.lock = VPixelLock{nullptr, 0, 0};
  if (locked) read.Unlock(*cursor.image, cell);
}

template <class Depth>
void Lock(TTileCursors3Of<Depth>& r, const VRect& cell) {
  LockCursor<Depth>(r.buffer, cell);
  try {
    LockWhole(r.current, r.currentRead, cell);
    // Last in the order, so it needs no rollback: when it throws, its cursor was not assigned.
    LockWhole(r.computed, r.computedRead, cell);
  } catch (...) {
    // Each release has its own try, so that a second failure neither skips the next release nor
    // replaces the exception being handled.
    try {
      UnlockWhole(r.current, r.currentRead, cell);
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
  failure.Attempt([&] { UnlockWhole(r.current, r.currentRead, cell); });
  failure.Attempt([&] { UnlockWhole(r.computed, r.computedRead, cell); });
  failure.Rethrow();
}

template <class Depth>
void Lock(TTileCursors4Of<Depth>& r, const VRect& cell) {
  r.maskLocked = false;
  try {
    r.mask.lock = Depth::Lock(*r.mask.image, cell, false);
    r.maskLocked = true;
  } catch (const XUnmapped& unmapped) {
    r.maskValue = typename Depth::Sample(unmapped.Value(0));
    // The cursor points into the record itself, so the record must stay where it is until the cell
    // is closed.
    r.mask.lock = VPixelLock{&r.maskValue, 0, 0};
  }
  try {
    LockCursor<Depth>(r.buffer, cell);
    try {
      LockWhole(r.current, r.currentRead, cell);
      LockWhole(r.computed, r.computedRead, cell);
      LockWhole(r.base, r.baseRead, cell);
    } catch (...) {
      try {
        UnlockWhole(r.computed, r.computedRead, cell);
      } catch (...) {
      }
      try {
        UnlockWhole(r.current, r.currentRead, cell);
      } catch (...) {
      }
      try {
        UnlockCursor<Depth>(r.buffer, cell);
      } catch (...) {
      }
      throw;
    }
  } catch (...) {
    // Only the flag tells whether there is a lock to return: the data pointer is non-null for the
    // uniform value too.
    const bool locked = r.maskLocked;
    r.maskLocked = false;
    r.mask.lock = VPixelLock{nullptr, 0, 0};
    try {
      if (locked) Depth::Unlock(*r.mask.image, cell);
    } catch (...) {
    }
    throw;
  }
}

template <class Depth>
void Unlock(TTileCursors4Of<Depth>& r, const VRect& cell) {
  std::exception_ptr failure;
  // Keeps the first exception and drops later ones, so each step after a failure still runs.
  auto attempt = [&](auto&& step) {
    try {
      step();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  };
  if (r.buffer.lock.data) {
    attempt([&] { UnlockCursor<Depth>(r.buffer, cell); });
    attempt([&] { r.buffer.image->Compact(cell); });
  }
  const bool maskLocked = r.maskLocked;
  r.maskLocked = false;
  r.mask.lock = VPixelLock{nullptr, 0, 0};
  if (maskLocked) attempt([&] { Depth::Unlock(*r.mask.image, cell); });
  attempt([&] { UnlockWhole(r.current, r.currentRead, cell); });
  attempt([&] { UnlockWhole(r.computed, r.computedRead, cell); });
  attempt([&] { UnlockWhole(r.base, r.baseRead, cell); });
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

void LockTileRows4(TTileCursors4& record, const VRect& cell) { Lock(record, cell); }
void LockTileRows4(TSTileCursors4& record, const VRect& cell) { Lock(record, cell); }
void UnlockTileRows4(TTileCursors4& record, const VRect& cell) { Unlock(record, cell); }
void UnlockTileRows4(TSTileCursors4& record, const VRect& cell) { Unlock(record, cell); }

void LockTileRows3(TTileCursors3& record, const VRect& cell) { Lock(record, cell); }
void LockTileRows3(TSTileCursors3& record, const VRect& cell) { Lock(record, cell); }
void UnlockTileRows3(TTileCursors3& record, const VRect& cell) { Unlock(record, cell); }
void UnlockTileRows3(TSTileCursors3& record, const VRect& cell) { Unlock(record, cell); }
