// libFuzzer target: LoadPreferences and the single-record operations over
// arbitrary file bytes. The first byte picks the document's depth (bit 0:
// 16 bits); the rest is the file.
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/PreferenceExercise.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool deep = (data[0] & 1) != 0;
  std::string failure = preference_exercise::Exercise(fuzzsupport::Folder(), data + 1, size - 1, deep);
  if (!failure.empty()) fuzzsupport::Fail("preferences", failure);
  return 0;
}
