/*
 * Checks how the path settings are read from and written to a preference file made of tagged
 * records. The settings live in one shared object reached through PathPreference(), which the
 * fixture brings back to its defaults by starting the run time before each test and stopping it
 * afterwards. A test writes a file from a chain of records, opens it, calls the function, and
 * compares the result code, the shared object or the file's bytes.
 */
#include "core/framework/Parameter.h"
#include "base/RunTime.h"
#include "module/PlugInEntry.h"
#include "paths/PathPreference.h"
#include "tests/support/PreferenceFiles.h"

#include <gtest/gtest.h>

namespace {

const std::string kSignature = "Tessary 4.0.1";

class PathPreferences : public testing::Test {
 protected:
  void SetUp() override {
    // No callbacks of an earlier host: the static objects look at them.
    HostCallbacks = THostCallbacks{};
    TRunTime::Start();
    fFolder = TestFileFolder("tessary-paths-prefs");
  }
  void TearDown() override { TRunTime::Stop(); }
  std::string Path(const std::string& name) const { return fFolder + name; }
  // Writes straight into the shared object without clamping, so a test can start from any state.
  void Set(uint32_t source, int32_t tolerance, int32_t choke) {
    PathPreference().source = source;
    PathPreference().tolerance = tolerance;
    PathPreference().choke = choke;
  }
  std::string fFolder;
};

// The shortest file that passes the signature check: a single 'PSig' record with the expected
// text.
TRecordBytes Signed() { return std::move(TRecordBytes().Record('PSig', kSignature)); }

TEST_F(PathPreferences, StartAtTheirDefaultsInEveryRun) {
  // Three values that differ from the defaults, so a restart that kept the old object would be
  // noticed.
  Set(1, 150, 75);
  TRunTime::Stop();
  TRunTime::Start();
  EXPECT_EQ(PathPreference().source, 0u);
  EXPECT_EQ(PathPreference().tolerance, 30);
  EXPECT_EQ(PathPreference().choke, 50);
}

TEST_F(PathPreferences, ReadGivesTheLoadResultsAndClampsTheStoredValues) {
  struct Case {
    const char* name;
    TRecordBytes bytes;
    // 0 for a good read, 1 for an empty file, 2 for a foreign signature and 3 for damage. With 1
    // and 2 the settings stay untouched. Once the signature matches they go to the defaults first,
    // and a record 226 of the right length then replaces them; damage found later does not undo
    // that.
    int32_t result;
    uint32_t source;
    // Stored values are brought into range one by one: the source 7 becomes 0, the tolerance 999
    // becomes 200 and the choke -4 becomes 0. A record with two values instead of three is ignored
    // as a whole, leaving 0, 30 and 50.
    int32_t tolerance, choke;  // the object starts at (1, 150, 75)
  } cases[] = {
      {"empty file: nothing is reset", TRecordBytes(), 1, 1, 150, 75},
      {"another signature", TRecordBytes().Record('PSig', "Tessary 3"), 2, 1, 150, 75},
      {"signature alone gives the defaults", Signed(), 0, 0, 30, 50},
      {"stored settings", Signed().Record('Deco', {1}).Record(226, {1, 120, 10}), 0, 1, 120, 10},
      {"out of range", Signed().Record(226, {7, 999, uint32_t(-4)}), 0, 0, 200, 0},
      {"wrong length", Signed().Record(226, {1, 120}), 0, 0, 30, 50},
      {"damaged after the record", Signed().Record(226, {1, 120, 10}).U32('Prff'), 3, 1, 120, 10},
  };
  for (const Case& c : cases) {
    WriteTestFile(Path("read"), c.bytes.Bytes());
    // Sets values unlike both the defaults and the stored ones, so untouched, reset and loaded
    // settings can be told apart.
    Set(1, 150, 75);
    FFile file(fFolder, "read");
    EXPECT_EQ(ReadPathPreference(file, kSignature), c.result) << c.name;
    EXPECT_EQ(PathPreference().source, c.source) << c.name;
    EXPECT_EQ(PathPreference().tolerance, c.tolerance) << c.name;
    EXPECT_EQ(PathPreference().choke, c.choke) << c.name;
    // The current-file pointer must be cleared after failed reads as well, while the file object
    // itself still exists.
    EXPECT_EQ(FFile::sCurrent, nullptr) << c.name;
  }
}

TEST_F(PathPreferences, WriteRewritesInPlaceAppendsOrStartsTheFileAnew) {
  const std::initializer_list<uint32_t> mine = {1, 40, 60};
  struct Case {
    const char* name;
    TRecordBytes before;
    // 0 when the record was rewritten in place or appended, 2 when the old content was discarded
    // and the file begun again with a signature, and 3 when a damaged file was left as it was. In
    // that last case the header promises 12 bytes and 4 follow.
    int32_t result;
    TRecordBytes after;
  } cases[] = {
      {"empty file", TRecordBytes(), 2, Signed().Record(226, mine)},
      {"wrong magic", TRecordBytes().U32('Prff').U32(1).U32(0).Record('Deco', {1}), 2,
       Signed().Record(226, mine)},
      {"another signature", TRecordBytes().Record('PSig', "Tessary 3").Record('Deco', {1}), 2,
       Signed().Record(226, mine)},
      {"no record 226 yet", Signed().Record('Deco', {1}), 0,
       Signed().Record('Deco', {1}).Record(226, mine)},
      {"record 226 in the middle", Signed().Record('Deco', {1}).Record(226, {0, 1, 2}).Record('MapW', {3, 4, 5}),
       0, Signed().Record('Deco', {1}).Record(226, mine).Record('MapW', {3, 4, 5})},
      // Overwriting a record of another length would clobber the records behind it.
      {"record 226 of another length", Signed().Record(226, {0, 1}).Record('Deco', {1}), 0,
       Signed().Record(226, {0, 1}).Record('Deco', {1}).Record(226, mine)},
      // The stray tail is overwritten, so the new record starts in step.
      {"stray bytes at the end", Signed().Record('Deco', {1}).Raw("ab"), 0,
       Signed().Record('Deco', {1}).Record(226, mine)},
      {"record cut short", Signed().U32('Pref').U32(226).U32(12).U32(1), 3,
       Signed().U32('Pref').U32(226).U32(12).U32(1)},
  };
  for (const Case& c : cases) {
    WriteTestFile(Path("write"), c.before.Bytes());
    Set(1, 40, 60);
    {
      // The inner block closes the file before its bytes are read back for the comparison.
      FFile file(fFolder, "write", true);
      EXPECT_EQ(WritePathPreference(file, kSignature), c.result) << c.name;
    }
    EXPECT_EQ(ReadTestFile(Path("write")), c.after.Bytes()) << c.name;
  }
}

TEST_F(PathPreferences, SettingsSurviveAnInteractiveLoadAndSave) {
  WriteTestFile(Path("prefs"), Signed().Record(226, {1, 120, 10}).Bytes());
  {
    FFile file(fFolder, "prefs");
    ASSERT_EQ(LoadPreferences(file, kSignature, false), 0);
  }
  EXPECT_EQ(PathPreference().tolerance, 120);
  {
    FFile file(fFolder, "prefs", true);
    ASSERT_EQ(SavePreferences(kSignature, file), 0);
  }
  // Wipes the settings in memory, so the values checked below can come from nowhere but the saved
  // file.
  Set(0, 0, 0);
  FFile file(fFolder, "prefs");
  ASSERT_EQ(ReadPathPreference(file, kSignature), 0);
  EXPECT_EQ(PathPreference().source, 1u);
  EXPECT_EQ(PathPreference().tolerance, 120);
  EXPECT_EQ(PathPreference().choke, 10);
}

}  // namespace
