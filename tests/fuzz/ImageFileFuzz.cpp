// libFuzzer target: the mini host's image readers (PNG, JPEG, PAM, PGM and
// PPM, told apart by their first bytes), with a pixel limit the fuzzer runs
// fast at.
#include "minihost/ImageFile.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzsupport::WriteBytes("image", data, size);
  minihost::TImageFile image;
  std::string error;
  if (minihost::ReadImageFile(path, image, error, 1 << 20)) {
    if (image.samples.size() != size_t(image.width) * size_t(image.height) * size_t(image.Channels()))
      fuzzsupport::Fail("image file", "samples do not match the size");
  } else if (error.empty()) {
    fuzzsupport::Fail("image file", "refused without a reason");
  }
  return 0;
}
