// libFuzzer target: the Make Work Path settings record, any payload, through
// the run's registry and through the plug-in's own single-record read.
#include "paths/PathPreference.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
void Check(const TPathPreference& p) {
  if (p.source > TPathPreference::kSourceChannel || p.tolerance < 0 ||
      p.tolerance > TPathPreference::kMaxTolerance || p.choke < 0 || p.choke > TPathPreference::kMaxChoke)
    fuzzsupport::Fail("path preference", "settings out of range");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::StartRun();
  for (bool workspace : {false, true}) {
    const int32_t r = fuzzsupport::LoadRecord(TPathPreference::kKey, data, size, workspace);
    if (r < 0 || r > 3) fuzzsupport::Fail("path preference", "load result " + std::to_string(r));
    Check(PathPreference());
  }
  FFile file(fuzzsupport::Folder(), "record");
  const int32_t r = ReadPathPreference(file, fuzzsupport::Signature());
  if (r < 0 || r > 3) fuzzsupport::Fail("path preference", "single read result " + std::to_string(r));
  Check(PathPreference());
  return 0;
}
