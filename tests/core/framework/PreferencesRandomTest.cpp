/*
 * Feeds randomly damaged copies of a valid preference file to the shared exercise and requires an
 * empty failure text each time. One to three changes are applied in a row, so a later one works on
 * bytes already harmed, and the undamaged file runs last as a control.
 */
#include "base/RunTime.h"
#include "tests/support/PreferenceExercise.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Damage of the kinds files really suffer: cut anywhere, bytes flipped,
// lengths overwritten with small, past-the-end or huge values, junk inserted.
std::vector<uint8_t> Damage(std::vector<uint8_t> bytes, std::mt19937& random) {
  int steps = 1 + int(random() % 3);
  for (int i = 0; i < steps; ++i) {
    // An emptied buffer gets position 0, since a remainder by zero is undefined.
    size_t at = bytes.empty() ? 0 : random() % bytes.size();
    switch (random() % 5) {
      case 0: bytes.resize(at); break;
      case 1:
        if (!bytes.empty()) bytes[at] ^= uint8_t(1u << (random() % 8));
        break;
      case 2: {
        const uint32_t lengths[] = {0, 1, 4, 8, 12, 0x7FFFFFFFu, 0xFFFFFFF0u, uint32_t(random())};
        uint32_t v = lengths[random() % 8];
        // Low byte first; near the end the write stops short instead of growing the buffer.
        for (int b = 0; b < 4 && at + b < bytes.size(); ++b) bytes[at + b] = uint8_t(v >> (8 * b));
        break;
      }
      case 3:
        for (int n = int(random() % 16); n > 0; --n)
          bytes.insert(bytes.begin() + long(std::min(at, bytes.size())), uint8_t(random()));
        break;
      default: {
        // Another copy of a valid file's record, so that foreign and repeated
        // records meet damaged ones.
        std::vector<uint8_t> valid = preference_exercise::ValidFile();
        // Starts at byte 17, 29 or 41, so the valid file must hold at least 41 bytes.
        size_t from = 17 + 12 * (random() % 3);
        bytes.insert(bytes.begin() + long(std::min(at, bytes.size())), valid.begin() + long(from),
                     valid.begin() + long(std::min(valid.size(), from + 20)));
      }
    }
  }
  return bytes;
}

TEST(PreferencesRandom, DamagedFilesGiveResultsInRangeAndStayRewritable) {
  TRunTime::Stop();
  const std::string folder = TestFileFolder("tessary-framework-prefs-random");
  // A fixed seed makes the damaged files the same on each run, so the index in a failure message
  // finds the file again.
  std::mt19937 random(20240611);
  for (int i = 0; i < 400; ++i) {
    std::vector<uint8_t> bytes = Damage(preference_exercise::ValidFile(), random);
    std::string failure = preference_exercise::Exercise(folder, bytes.data(), bytes.size(), i % 2 == 1);
    ASSERT_EQ(failure, "") << "damaged file " << i << " of " << bytes.size() << " bytes";
  }
  std::vector<uint8_t> valid = preference_exercise::ValidFile();
  EXPECT_EQ(preference_exercise::Exercise(folder, valid.data(), valid.size()), "");
}

}  // namespace
