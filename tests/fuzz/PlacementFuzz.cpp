// libFuzzer target: the palette placement record and the arithmetic that
// puts a restored window back on its monitor. The input is the record's
// payload; its bytes also give the work area and the taskbar.
#include "core/framework/WindowPlacement.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>

namespace {
int32_t Int32At(const uint8_t* data, size_t size, size_t at) {
  int32_t v = 0;
  if (at + 4 <= size) std::memcpy(&v, data + at, 4);
  return v;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto placement = DecodePalettePlacement(uint32_t(size), data);
  if (placement) {
    const auto bytes = EncodePalettePlacement(*placement);
    if (DecodePalettePlacement(uint32_t(bytes.size()), bytes.data()) != placement)
      fuzzsupport::Fail("placement", "an encoded placement does not decode to itself");
  }
  if (const auto corner = DecodePaletteCorner(uint32_t(size), data)) {
    const auto bytes = EncodePaletteCorner(*corner);
    if (DecodePaletteCorner(uint32_t(bytes.size()), bytes.data()) != corner)
      fuzzsupport::Fail("placement", "an encoded corner record does not decode to itself");
  }
  const VRect workArea{Int32At(data, size, 0), Int32At(data, size, 4), Int32At(data, size, 8), Int32At(data, size, 12)};
  const VRect taskbar{Int32At(data, size, 16), Int32At(data, size, 20), Int32At(data, size, 24), Int32At(data, size, 28)};
  const VShortRect area = TrimWorkAreaByTaskbar(workArea, taskbar);
  const VShortRect window = placement ? placement->client : CutToShortRect(taskbar);
  (void)KeepOnScreenShift(window, area);
  return 0;
}
