/*
 * Checks the preference engine at the level of raw bytes: the linked registry of objects, the
 * loading phases, the result codes and what a failed save leaves on disk. Tests write bytes and
 * load them, or save and read the bytes back, so that loading and saving are not judged by each
 * other alone. The registry head and the current file are static; the fixture therefore starts
 * from an empty registry, and several tests check that the current file is null again after a
 * call. Objects join the registry when constructed and take part until they are unlinked.
 */
#include "core/framework/Messages.h"
#include "core/framework/Parameter.h"
#include "core/framework/Preferences.h"
#include "base/RunTime.h"
#include "tests/support/PreferenceFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kSignature = "Tessary 4.0.1";

// Logs every engine call it receives, and writes one record of its own.
class TRecorder : public FPreference {
 public:
  TRecorder(std::string name, std::vector<std::string>& log) : fName(std::move(name)), fLog(log) {}
  void FirstRun() override { fLog.push_back(fName + " FirstRun"); }
  void Reset() override { fLog.push_back(fName + " Reset"); }
  void BeginLoad() override { fLog.push_back(fName + " BeginLoad"); }
  // KeyBytes spells a key lowest byte first, so 'PSig' is logged as giSP and 'One ' as enO with a
  // space in front.
  void ReadRecordEarly(uint32_t key, uint32_t, const uint8_t*, bool workspace) override {
    fLog.push_back(fName + " Early " + KeyBytes(key) + (workspace ? " ws" : ""));
  }
  void ReadRecord(uint32_t key, uint32_t, const uint8_t*, bool workspace) override {
    fLog.push_back(fName + " Read " + KeyBytes(key) + (workspace ? " ws" : ""));
  }
  void EndLoad() override { fLog.push_back(fName + " EndLoad"); }

 private:
  std::string fName;
  // Held by reference: a test must declare the log before its recorders so that it outlives them.
  std::vector<std::string>& fLog;
};

class Preferences : public testing::Test {
 protected:
  void SetUp() override {
    // The engine works on the whole registry: start from an empty one.
    TRunTime::Stop();
    // A fatal failure in SetUp makes GoogleTest skip the test body, which would otherwise run with
    // foreign objects in the registry.
    ASSERT_EQ(FPreference::sFirst, nullptr);
    fFolder = TestFileFolder("tessary-framework-prefs");
  }
  std::string Path(const std::string& name) const { return fFolder + name; }

  int32_t Load(const std::string& name, bool workspace) {
    FFile file(fFolder, name);
    return LoadPreferences(file, kSignature, workspace);
  }
  int32_t Save(const std::string& name) {
    // Without the third argument the file is opened for reading, and a save into it returns 3.
    FFile file(fFolder, name, true);
    return SavePreferences(kSignature, file);
  }

  std::string fFolder;
};

// New objects go to the front, so the one built later comes first. The engine's passes and the
// records in a saved file follow this order.
TEST_F(Preferences, RegistryLinksAtTheFrontAndToleratesRepeatedLinkAndUnlink) {
  std::vector<std::string> log;
  auto first = std::make_unique<TRecorder>("first", log);
  TRecorder second("second", log);
  EXPECT_EQ(FPreference::sFirst, &second);
  EXPECT_EQ(second.Next(), first.get());

  second.Link();  // already linked: stays once, at its place
  EXPECT_EQ(FPreference::sFirst, &second);
  EXPECT_EQ(first->Next(), nullptr);

  first->Unlink();
  first->Unlink();
  EXPECT_FALSE(first->Linked());
  EXPECT_EQ(second.Next(), nullptr);
  first.reset();  // the destructor's unlink finds nothing to do
  EXPECT_EQ(FPreference::sFirst, &second);
}

TEST_F(Preferences, SignatureIsTheStringRow) { EXPECT_EQ(LoadResString(1034, 0), kSignature); }

TEST_F(Preferences, SavedFileHoldsSignatureThenRecordsInRegistryOrder) {
  TPreferenceParameter deco('Deco', 1, 0, 1);
  // Built last, the pair stands at the front of the registry and its record precedes that of deco.
  TDoubleParameter pair(1021, 32, 224);
  ASSERT_EQ(Save("golden"), 0);
  // Numbers are stored low byte first: the key 1021 is 0x3FD, written FD 03 00 00, and 'Pref'
  // shows as ferP. The length has to be given because the text contains zero bytes, at which a
  // plain conversion would stop; the records take 25 + 20 + 16 = 61 bytes.
  const std::string expected(
      "ferP" "giSP" "\x0d\0\0\0" "Tessary 4.0.1"
      "ferP" "\xfd\x03\0\0" "\x08\0\0\0" "\x20\0\0\0" "\xe0\0\0\0"
      "ferP" "oceD" "\x04\0\0\0" "\x01\0\0\0",
      17 + 8 + 12 + 8 + 12 + 4);
  std::vector<uint8_t> bytes = ReadTestFile(Path("golden"));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}

TEST_F(Preferences, SavingOverALongerFileCutsOffTheOldTail) {
  TRecordBytes old;
  old.Record('PSig', kSignature);
  // Each of these records takes 12 bytes of header and 12 of payload, so the old file has 25 + 480
  // = 505 bytes against 41 for the new one. Left-over bytes would begin in the middle of an old
  // record, where a load finds no magic.
  for (uint32_t i = 0; i < 20; ++i) old.Record('MapW', {i, i, i});
  WriteTestFile(Path("longer"), old.Bytes());

  TPreferenceParameter deco('Deco', 1, 0, 1);
  ASSERT_EQ(Save("longer"), 0);
  TRecordBytes expected;
  expected.Record('PSig', kSignature).Record('Deco', {1});
  EXPECT_EQ(ReadTestFile(Path("longer")), expected.Bytes());
}

// Result 0 is a good file, 1 one that is empty or does not start with the magic, 2 a differing
// signature, 3 damage behind the first magic. A preferences load falls back to the default 5 in
// each failing case. A workspace load leaves the parameter at 77 until the first record has proved
// to be the signature; damage found later gives 5, and the good 'Test' record in front of the
// damage is dropped.
TEST_F(Preferences, LoadResultsAndWhatTheObjectsKeep) {
  TRecordBytes signature;
  signature.Record('PSig', kSignature);
  // Works on a copy, so that the shared signature record stays as it is for the next case.
  auto with = [&](TRecordBytes extra) {
    TRecordBytes b = signature;
    return b.Raw(extra.Bytes());
  };
  // Some rows mark less obvious limits. The first record is judged by its payload and not by its
  // key. Three bytes at the end, too few for a magic, are ignored, while a magic followed by half
  // a key is damage. A payload of the wrong size or a foreign key does not fail the load; the
  // parameter just keeps its default.
  struct Case {
    const char* name;
    TRecordBytes bytes;
    int32_t prefsResult;
    int32_t prefsValue;  // the parameter starts at 77; its default is 5
    int32_t workspaceResult;
    int32_t workspaceValue;
  } cases[] = {
      {"empty file", TRecordBytes(), 1, 5, 1, 77},
      {"signature alone", signature, 0, 5, 0, 5},
      {"signature and a value", with(TRecordBytes().Record('Test', {9})), 0, 9, 0, 9},
      {"signature of another length", TRecordBytes().Record('PSig', "Tessary 4.0").Record('Test', {9}),
       2, 5, 2, 77},
      {"signature of other bytes", TRecordBytes().Record('PSig', "Tessary 4.0.2").Record('Test', {9}),
       2, 5, 2, 77},
      {"signature under another key", TRecordBytes().Record('Xsig', kSignature).Record('Test', {9}), 0,
       9, 0, 9},
      {"wrong magic first", TRecordBytes().U32('Prff').U32('PSig').U32(0), 1, 5, 1, 77},
      {"three stray bytes at the end", with(TRecordBytes().Record('Test', {9}).Raw("abc")), 0, 9, 0, 9},
      {"wrong magic later", with(TRecordBytes().Record('Test', {9}).U32('Prff').U32(1).U32(0)), 3, 5,
       3, 5},
      {"length past the end", with(TRecordBytes().Record('Test', {9}).U32('Pref').U32(1).U32(9).U32(0)),
       3, 5, 3, 5},
      {"huge length", with(TRecordBytes().U32('Pref').U32('Test').U32(0xFFFFFFF0u).U32(9)), 3, 5, 3, 5},
      {"cut inside a header", with(TRecordBytes().U32('Pref').Raw("Te")), 3, 5, 3, 5},
      {"first record cut short", TRecordBytes().U32('Pref').U32('PSig'), 3, 5, 3, 77},
      {"payload of the wrong size", with(TRecordBytes().Record('Test', {9, 9})), 0, 5, 0, 5},
      {"foreign key", with(TRecordBytes().Record('Tesu', {9})), 0, 5, 0, 5},
      {"value out of range", with(TRecordBytes().Record('Test', {999})), 0, 255, 0, 255},
  };
  TPreferenceParameter parameter('Test', 5, 0, 255);
  for (const Case& c : cases) {
    WriteTestFile(Path("load"), c.bytes.Bytes());
    // 77 differs from the default 5, the stored 9 and the clamped 255, so the value left behind
    // tells which path was taken.
    parameter.SetValue(77);
    EXPECT_EQ(Load("load", false), c.prefsResult) << c.name;
    EXPECT_EQ(parameter.value, c.prefsValue) << c.name;
    EXPECT_EQ(FFile::sCurrent, nullptr) << c.name;
    parameter.SetValue(77);
    EXPECT_EQ(Load("load", true), c.workspaceResult) << c.name << " (workspace)";
    EXPECT_EQ(parameter.value, c.workspaceValue) << c.name << " (workspace)";
  }
}

// Each phase visits the whole registry before the next begins, and each record reaches both
// objects before the following record. The early pass starts behind the signature, while the
// second pass includes it; a file with the signature alone therefore logs no early call.
TEST_F(Preferences, LoadResetsBeginsReadsTwiceThenEnds) {
  std::vector<std::string> log;
  TRecorder a("A", log);
  TRecorder b("B", log);  // the front of the registry
  WriteTestFile(Path("order"), TRecordBytes()
                                   .Record('PSig', kSignature)
                                   .Record('One ', {1})
                                   .Record('Two ', {2})
                                   .Bytes());
  ASSERT_EQ(Load("order", true), 0);
  const std::vector<std::string> expected = {
      "B Reset",        "A Reset",        "B BeginLoad",    "A BeginLoad",
      "B Early  enO ws", "A Early  enO ws", "B Early  owT ws", "A Early  owT ws",
      "B Read giSP ws", "A Read giSP ws", "B Read  enO ws", "A Read  enO ws",
      "B Read  owT ws", "A Read  owT ws", "B EndLoad",      "A EndLoad",
  };
  EXPECT_EQ(log, expected);

  log.clear();
  WriteTestFile(Path("order"), TRecordBytes().Record('PSig', kSignature).Bytes());
  ASSERT_EQ(Load("order", false), 0);
  const std::vector<std::string> alone = {"B Reset", "A Reset", "B BeginLoad", "A BeginLoad",
                                          "B Read giSP", "A Read giSP", "B EndLoad", "A EndLoad"};
  EXPECT_EQ(log, alone);
}

TEST_F(Preferences, HugeLengthLeavesTheFileRewritable) {
  // Added to a 32-bit offset this length would wrap: the payload would start at 37, and 37 +
  // 0xFFFFFFF0 gives 21, which lies inside the file. Such a sum cannot serve as the bounds check.
  WriteTestFile(Path("huge"), TRecordBytes()
                                  .Record('PSig', kSignature)
                                  .U32('Pref')
                                  .U32('Test')
                                  .U32(0xFFFFFFF0u)
                                  .Bytes());
  TPreferenceParameter parameter('Test', 5, 0, 255);
  EXPECT_EQ(Load("huge", false), 3);
  parameter.SetValue(6);
  EXPECT_EQ(Save("huge"), 0);
  // Moves the value off 6, so that a 6 after the load must come from the file.
  parameter.SetValue(7);
  EXPECT_EQ(Load("huge", false), 0);
  EXPECT_EQ(parameter.value, 6);
}

TEST_F(Preferences, SaveReportsFilesItCannotWriteOrCut) {
  TPreferenceParameter parameter('Test', 5, 0, 255);
  WriteTestFile(Path("readonly"), TRecordBytes().Record('PSig', kSignature).Bytes());
  {
    FFile readOnly(fFolder, "readonly");
    EXPECT_EQ(SavePreferences(kSignature, readOnly), 3) << "file opened for reading";
  }
  // The null device takes writes but cannot be cut to a length: the failure
  // to truncate is a file error, not an exception that escapes the save.
#if defined(_WIN32)
  FFile nullDevice("", "NUL", false);
#else
  FFile nullDevice("/dev/", "null", false);
#endif
  EXPECT_EQ(SavePreferences(kSignature, nullDevice), 3) << "null device";
  EXPECT_EQ(FFile::sCurrent, nullptr);
}

// Writes the head of its record and then meets a full disk, as a save that
// fails half-way (or a host killed mid-write) does.
class TFailingWriter : public FPreference {
 public:
  // The throw comes after part of the output is written, and the calls under test have to turn it
  // into result 3 instead of letting it escape.
  void WriteRecords() override {
    WritePreferenceValue('Half', 1);
    throw XFileError(112);
  }
};

TEST_F(Preferences, SaveFailingHalfWayLeavesThePreviousFileWholeAndNothingBeside) {
  TRecordBytes old;
  old.Record('PSig', kSignature);
  for (uint32_t i = 0; i < 20; ++i) old.Record('MapW', {i, i, i});
  old.Record('Deco', {0});
  // The old file holds a 'Deco' record and no 'Half', which gives one replacement and one append;
  // the short file has another signature, so writing one record starts it anew. Lambdas without
  // captures convert to the plain function pointer.
  struct Case {
    const char* name;
    std::vector<uint8_t> before;
    int32_t (*write)(FFile&, FPreference&);
  } cases[] = {
      {"save", old.Bytes(), [](FFile& f, FPreference&) { return SavePreferences(kSignature, f); }},
      {"one record in place", old.Bytes(),
       [](FFile& f, FPreference& o) { return WriteOnePreference(f, kSignature, o, 'Deco', 4); }},
      {"one record appended", old.Bytes(),
       [](FFile& f, FPreference& o) { return WriteOnePreference(f, kSignature, o, 'Half', 4); }},
      {"one record in a file started anew", TRecordBytes().Record('PSig', "Tessary 3").Bytes(),
       [](FFile& f, FPreference& o) { return WriteOnePreference(f, kSignature, o, 'Half', 4); }},
  };
  TPreferenceParameter deco('Deco', 1, 0, 1);
  // Linked into the registry on construction, which is how the plain save case reaches it without
  // using its second argument.
  TFailingWriter failing;
  for (const Case& c : cases) {
    WriteTestFile(Path("halfway"), c.before);
    {
      // The inner scope ends the file object before the bytes on disk are compared.
      FFile file(fFolder, "halfway", true);
      EXPECT_EQ(c.write(file, failing), 3) << c.name;
    }
    EXPECT_EQ(ReadTestFile(Path("halfway")), c.before) << c.name;
    EXPECT_FALSE(std::filesystem::exists(Path("halfway.new"))) << c.name;
    EXPECT_EQ(FFile::sCurrent, nullptr) << c.name;
  }
  // A save that completes leaves nothing beside the file either, and the file
  // it was given stays open on the new content.
  failing.Unlink();
  // With the failing writer out of the registry the save can complete. The disk still holds the
  // last case's file with the other signature.
  FFile file(fFolder, "halfway", true);
  ASSERT_EQ(SavePreferences(kSignature, file), 0);
  EXPECT_FALSE(std::filesystem::exists(Path("halfway.new")));
  deco.SetValue(0);
  // Loads through the same file object: the old content with its other signature would give 2
  // here.
  EXPECT_EQ(LoadPreferences(file, kSignature, false), 0);
  EXPECT_EQ(deco.value, 1);
}

}  // namespace
