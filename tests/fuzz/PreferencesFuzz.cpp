// libFuzzer target: LoadPreferences and the single-record operations over
// arbitrary file bytes. Built and run only by scripts/fuzz.sh.
#include "tests/support/PreferenceExercise.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One folder per process: the fuzzer's parallel jobs must not share files.
  static const std::string folder =
      TestFileFolder("tessary-fuzz-" + std::to_string(long(getpid())));
  std::string failure = preference_exercise::Exercise(folder, data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "preferences fuzz: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
