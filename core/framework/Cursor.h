// The program's current cursor. Tools and long operations set CursorId and
// call UpdateCursor; the cursor itself is shown through a small port so that
// the portable code and its tests need no window system.
#pragma once

#include <cstdint>

enum : int32_t {
  kArrowCursor = 32512,
  kWaitCursor = 32514,
  kCapsLockCursor = 3200,
  kCapsLockEyedropperCursor = 3201,
};

// The current cursor id; UpdateCursor never changes it.
extern int32_t CursorId;

// Shows the cursor named by CursorId.
void UpdateCursor();

// The ids the system provides (arrow, I-beam, wait, cross, up arrow, size,
// icon, the four sizing arrows, size-all, no, app-starting, help); every other
// id is a cursor resource of the module.
bool IsSystemCursorId(int32_t id);

class ICursorPort {
 public:
  virtual void ShowCursor(int32_t id) = 0;

 protected:
  ~ICursorPort() = default;
};

// The window system's port (win/), or the native build's port, which has no
// pointer to show (posix/).
ICursorPort& PlatformCursorPort();

// Routes UpdateCursor to another port while it lives (tests watch the cursor
// through it).
class TCursorPortOverride {
 public:
  explicit TCursorPortOverride(ICursorPort& port);
  ~TCursorPortOverride();
  TCursorPortOverride(const TCursorPortOverride&) = delete;
  TCursorPortOverride& operator=(const TCursorPortOverride&) = delete;

 private:
  ICursorPort* fPrevious;
};

// Puts back the cursor id found at construction and shows it again, also
// when an exception leaves the scope; shows the wait cursor meanwhile.
class TWaitCursor {
 public:
  TWaitCursor();
  ~TWaitCursor();
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

 private:
  int32_t fSaved;
};
