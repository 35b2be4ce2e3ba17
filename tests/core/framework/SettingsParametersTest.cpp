/*
 * Restarts the run time around each test and checks the settings parameters in three ways: their
 * defaults and limits, their place in the preference registry, and which of them reach a saved
 * file. The registry is a linked list walked from its head, and the file is walked record by
 * record. Both walks are reduced to the same list of keys, so registry order and file order can be
 * compared directly.
 */
#include "core/framework/SettingsParameters.h"
#include "module/PlugInEntry.h"
#include "paths/PathPreference.h"
#include "tests/support/PreferenceFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The keys of the registry's objects that this test knows, head first.
std::vector<uint32_t> KnownRegistryKeys() {
  const std::vector<uint32_t> known = {1021, 'Deco', 226, 'DrpC', 'KepC', 'QuiC', 'SolC'};
  std::vector<uint32_t> keys;
  for (FPreference* p = FPreference::sFirst; p; p = p->Next()) {
    // Stays 0 for a preference of neither kind. 0 is not among the known keys, so such an object
    // is skipped.
    uint32_t key = 0;
    if (auto* parameter = dynamic_cast<TParameter*>(p)) key = parameter->key;
    else if (dynamic_cast<TPathPreference*>(p)) key = TPathPreference::kKey;
    if (std::find(known.begin(), known.end(), key) != known.end()) keys.push_back(key);
  }
  return keys;
}

class SettingsParameters : public testing::Test {
 protected:
  void SetUp() override {
    // The globals are set between Stop and Start, so the new run begins with them and not with
    // what an earlier test left.
    TRunTime::Stop();
    HostCallbacks = THostCallbacks{};
    DocumentImageMode = -1;
    TRunTime::Start();
  }
  void TearDown() override { TRunTime::Stop(); }
};

TEST_F(SettingsParameters, StartAtTheirDefaultsInEveryRun) {
  struct Case {
    TParameter* parameter;
    int32_t value, minimum, maximum;
  } cases[] = {
      {&*SolidColour, -1, INT32_MIN, INT32_MAX},       {&*QuickMaskColour, 39372, INT32_MIN, INT32_MAX},
      {&*KeepHighlightColour, 65280, INT32_MIN, INT32_MAX}, {&*DropHighlightColour, 255, INT32_MIN, INT32_MAX},
      {&*Decontaminate, 0, 0, 1},                      {&*ThresholdTransition, 32, 0, 255},
      {&*EyedropperOption, 1, 0, 1},                   {&*HighlighterSize, 50, 1, 255},
  };
  for (int run = 0; run < 2; ++run) {
    for (const Case& c : cases) {
      std::string name = KeyBytes(c.parameter->key) + " in run " + std::to_string(run);
      EXPECT_EQ(c.parameter->value, c.value) << name;
      EXPECT_EQ(c.parameter->minimum, c.minimum) << name;
      EXPECT_EQ(c.parameter->maximum, c.maximum) << name;
      // Moves the value to an end of its range where it is not already: 32 goes to 0, and a 0 in
      // 0..1 goes to 1. The second run can then pass only if the restart brought the default back.
      c.parameter->SetValue(c.parameter->value == c.minimum ? c.maximum : c.minimum);
    }
    // The loop has just moved the lower value from 32 to 0, and the upper one must not have
    // followed it.
    EXPECT_EQ(ThresholdTransition->High(), 224) << "run " << run;
    TRunTime::Stop();
    TRunTime::Start();
  }
}

TEST_F(SettingsParameters, JoinTheRegistryInStartUpOrderAndOnlySavedOnesAreWritten) {
  const std::vector<uint32_t> order = {1021, 'Deco', 226, 'DrpC', 'KepC', 'QuiC', 'SolC'};
  EXPECT_EQ(KnownRegistryKeys(), order);

  const std::string folder = TestFileFolder("tessary-framework-settings");
  {
    FFile file(folder, "saved", true);
    ASSERT_EQ(SavePreferences("Tessary 4.0.1", file), 0);
  }
  std::vector<uint8_t> bytes = ReadTestFile(folder + "saved");
  std::vector<uint32_t> written;
  // A record is a 12-byte header, with the key at offset 4 and the payload length at offset 8,
  // followed by the payload. With a payload of 4 bytes the next record starts 16 bytes on.
  for (size_t at = 0; at + 12 <= bytes.size();) {
    uint32_t key = GetRecordU32(&bytes[at + 4]);
    if (std::find(order.begin(), order.end(), key) != order.end()) written.push_back(key);
    // These two are checked for each record because the filter above silently drops keys that are
    // not in the list.
    EXPECT_NE(key, uint32_t('EyAA'));
    EXPECT_NE(key, uint32_t('HilS'));
    at += 12 + GetRecordU32(&bytes[at + 8]);
  }
  EXPECT_EQ(written, order);
}

}  // namespace
