// The native build has no pointer: the cursor id is kept, nothing is shown.
#include "core/framework/Cursor.h"

namespace {
class TNoPointerPort final : public ICursorPort {
 public:
  void ShowCursor(int32_t) override {}
};
}  // namespace

ICursorPort& PlatformCursorPort() {
  static TNoPointerPort port;
  return port;
}
