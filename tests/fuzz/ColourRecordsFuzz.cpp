// libFuzzer target: the display colours' records. The first byte picks the
// colour; the rest is the payload, read as the preferences file and as a
// workspace. The converted colour always holds 8-bit components.
#include "core/framework/ColourParameter.h"
#include "core/framework/SettingsParameters.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzzsupport::StartRun();
  TStatic<TColourParameter>* colours[] = {&SolidColour, &QuickMaskColour, &KeepHighlightColour,
                                          &DropHighlightColour};
  const uint32_t keys[] = {'SolC', 'QuiC', 'KepC', 'DrpC'};
  const size_t which = data[0] % 4;
  for (bool workspace : {false, true}) {
    const int32_t r = fuzzsupport::LoadRecord(keys[which], data + 1, size - 1, workspace);
    if (r < 0 || r > 3) fuzzsupport::Fail("colour records", "load result " + std::to_string(r));
    for (TStatic<TColourParameter>* colour : colours)
      for (uint16_t c : (*colour)->converted)
        if (c > 255) fuzzsupport::Fail("colour records", "a converted component beyond 8 bits");
  }
  return 0;
}
