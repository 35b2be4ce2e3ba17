// libFuzzer target: the toolbox's 'TBox' record, any payload, read into the
// run's registry as the preferences file and as a workspace.
#include "core/framework/ToolboxState.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/Toolbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::StartRun();
  for (bool workspace : {false, true}) {
    const int32_t r = fuzzsupport::LoadRecord(kToolboxRecordKey, data, size, workspace);
    if (r < 0 || r > 3) fuzzsupport::Fail("toolbox", "load result " + std::to_string(r));
    const int32_t mode = GetEraseRestoreMode();
    if (mode < kEraseMode || mode > kDualMode) fuzzsupport::Fail("toolbox", "mode " + std::to_string(mode));
  }
  return 0;
}
