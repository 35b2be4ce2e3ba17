// The native build has no pointer: a still pointer with every button up.
#include "core/framework/MouseSampler.h"

namespace {
class TNoPointerSampleSource final : public IMouseSampleSource {
 public:
  TStrokePoint PointerPosition() override { return TStrokePoint{0, 0}; }
  bool ShiftDown() override { return false; }
  bool PrimaryButtonDown() override { return false; }
};
}  // namespace

IMouseSampleSource& PlatformMouseSampleSource() {
  static TNoPointerSampleSource source;
  return source;
}
