#include "core/framework/win/Cursors.h"

#include "core/framework/Cursor.h"
#include "core/host/PlugIn.h"

HCURSOR LoadCursorById(int32_t id) {
  if (IsSystemCursorId(id)) return LoadCursorW(nullptr, MAKEINTRESOURCEW(id));
  return LoadCursorW(static_cast<HINSTANCE>(ModuleHandle), MAKEINTRESOURCEW(id));
}

namespace {
class TSystemCursorPort final : public ICursorPort {
 public:
  void ShowCursor(int32_t id) override {
    HCURSOR cursor = LoadCursorById(id);
    // A cursor the module lacks must not leave a stale tool cursor up.
    if (!cursor) cursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(kArrowCursor));
    SetCursor(cursor);
  }
};
}  // namespace

ICursorPort& PlatformCursorPort() {
  static TSystemCursorPort port;
  return port;
}
