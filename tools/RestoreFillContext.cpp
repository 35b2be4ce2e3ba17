/*
 * Takes and gives back the three pixel locks of a restore record over one cell, written once as
 * templates over the depth behind plain 8-bit and 16-bit functions. A cursor's data pointer
 * doubles as the sign that its lock is held, so no separate flags exist, and a second unlock of
 * the same record finds nothing to release.
 */
#include "tools/RestoreFillContext.h"

#include "tools/FirstFailure.h"

namespace {

template <class Depth>
void Lock(TRestoreFillContextOf<Depth>& r, const VRect& cell) {
  r.destinationCursor = Depth::Lock(*r.destination, cell, true);
  try {
    r.currentCursor = r.currentRead.Lock(*r.current, cell);
    try {
      r.hostColourCursor = r.hostColourRead.Lock(*r.hostColour, cell);
    } catch (...) {
      // Cleared before the unlock, so that a later Unlock of the record does not release current
      // twice. A failure of this cleanup is swallowed, since the exception from the host colour's
      // lock is the one to pass on.
      r.currentCursor = VPixelLock{nullptr, 0, 0};
      try {
        r.currentRead.Unlock(*r.current, cell);
      } catch (...) {
      }
      throw;
    }
  } catch (...) {
    r.destinationCursor = VPixelLock{nullptr, 0, 0};
    try {
      Depth::Unlock(*r.destination, cell);
    } catch (...) {
    }
    throw;
  }
}

template <class Depth>
void Unlock(TRestoreFillContextOf<Depth>& r, const VRect& cell) {
  TFirstFailure failure;
  if (r.destinationCursor.data) {
    r.destinationCursor = VPixelLock{nullptr, 0, 0};
    // Released before the compaction, so no tile storage goes while locked.
    failure.Attempt([&] { Depth::Unlock(*r.destination, cell); });
    failure.Attempt([&] { r.destination->Compact(cell); });
  }
  if (r.currentCursor.data) {
    r.currentCursor = VPixelLock{nullptr, 0, 0};
    failure.Attempt([&] { r.currentRead.Unlock(*r.current, cell); });
  }
  if (r.hostColourCursor.data) {
    r.hostColourCursor = VPixelLock{nullptr, 0, 0};
    failure.Attempt([&] { r.hostColourRead.Unlock(*r.hostColour, cell); });
  }
  failure.Rethrow();
}

}  // namespace

void LockRestoreTileRows(TRestoreFillContext& record, const VRect& cell) { Lock(record, cell); }
void LockRestoreSTileRows(TSRestoreFillContext& record, const VRect& cell) { Lock(record, cell); }
void UnlockRestoreTileRows(TRestoreFillContext& record, const VRect& cell) { Unlock(record, cell); }
void UnlockRestoreSTileRows(TSRestoreFillContext& record, const VRect& cell) { Unlock(record, cell); }
