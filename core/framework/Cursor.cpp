#include "core/framework/Cursor.h"

int32_t CursorId = kArrowCursor;

namespace {
ICursorPort* gPort = nullptr;
}

void UpdateCursor() { (gPort ? *gPort : PlatformCursorPort()).ShowCursor(CursorId); }

bool IsSystemCursorId(int32_t id) {
  switch (id) {
    case 32512: case 32513: case 32514: case 32515: case 32516:
    case 32640: case 32641: case 32642: case 32643: case 32644: case 32645: case 32646:
    case 32648: case 32650: case 32651:
      return true;
    default:
      return false;
  }
}

TCursorPortOverride::TCursorPortOverride(ICursorPort& port) : fPrevious(gPort) { gPort = &port; }
TCursorPortOverride::~TCursorPortOverride() { gPort = fPrevious; }

TWaitCursor::TWaitCursor() : fSaved(CursorId) {
  CursorId = kWaitCursor;
  UpdateCursor();
}

TWaitCursor::~TWaitCursor() {
  CursorId = fSaved;
  try {
    UpdateCursor();
  } catch (...) {
    // The id is back; a port that cannot show it now shows it at the next move.
  }
}
