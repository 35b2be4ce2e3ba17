// libFuzzer target: the mini host's run-script parser over any text.
#include "minihost/RunScript.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<minihost::TScriptStep> steps;
  std::string error;
  const bool ok = minihost::ParseRunScript(std::string(reinterpret_cast<const char*>(data), size), steps, error);
  if (!ok && (error.rfind("line ", 0) != 0 || !steps.empty()))
    fuzzsupport::Fail("run script", "a refused script without its line, or with steps: " + error);
  return 0;
}
