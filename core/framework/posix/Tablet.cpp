// The native build has no tablet: every query gives nothing.
#include "core/framework/Tablet.h"

namespace {
class TNoTablet final : public ITabletService {
 public:
  uint32_t Info(uint32_t, uint32_t, void*) override { return 0; }
  int32_t Get(TabletContextHandle, TTabletContextRecord&) override { return 0; }
  int32_t Close(TabletContextHandle) override { return 0; }
};
}  // namespace

ITabletService& SystemTablet() {
  static TNoTablet tablet;
  return tablet;
}
