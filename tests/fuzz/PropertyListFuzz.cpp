// libFuzzer target: the mini host's reader of a module's property lists.
#include "minihost/PropertyList.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  minihost::TPlugInInfo info;
  std::string error;
  if (!minihost::ParsePropertyList(data, size, info, error) && error.empty())
    fuzzsupport::Fail("property list", "refused without a reason");
  return 0;
}
