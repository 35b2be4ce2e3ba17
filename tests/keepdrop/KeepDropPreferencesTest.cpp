// The keep/drop records over a document of the test's own, through the
// preferences engine with nothing else in the registry.
#include "base/RunTime.h"
#include "keepdrop/KeepDropPreferences.h"
#include "tests/support/PreferenceFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// Thirteen characters long, a length the byte-for-byte test writes out by hand as 0d 00 00 00.
// Changing the text to another length breaks that test until its length field follows.
const std::string kSignature = "Tessary 4.0.1";

// The rectangle is the one DocumentPayload writes, so in these tests a match or mismatch turns on
// title and mode alone. The default maxSample of 255 suits 8-bit samples; a test with means up to
// 32768 has to pass its own.
TKeepDropDocument Document(const std::string& title, int32_t mode, uint16_t maxSample = 255) {
  TKeepDropDocument d;
  d.rect = {1, 2, 47, 63};
  d.mode = mode;
  d.title = title;
  d.holder = {3, mode};
  d.maxSample = maxSample;
  return d;
}

// Bytes from hex digits; spaces are for the reader.
std::vector<uint8_t> Hex(const std::string& digits) {
  std::vector<uint8_t> out;
  std::string pair;
  for (char c : digits) {
    // Skipped characters leave a half-built pair alone, so digits may be grouped in any way. The
    // cast is needed because isxdigit is undefined for a negative char. A single digit left over
    // at the end is dropped.
    if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
    pair += c;
    if (pair.size() == 2) {
      out.push_back(uint8_t(std::stoi(pair, nullptr, 16)));
      pair.clear();
    }
  }
  return out;
}

// The fixed title field: longer text is cut to 260 bytes and shorter text padded with zeros. A
// title of 260 or more characters fills the field and leaves no closing zero.
std::string Title(const std::string& title) {
  std::string field = title.substr(0, 260);
  field.resize(260, '\0');
  return field;
}

// Five 32-bit numbers and the 260-byte title make 20 + 260 = 280 bytes, the one length at which
// the tests expect 'KDIn' to be taken.
std::string DocumentPayload(const std::string& title, uint32_t mode) {
  std::vector<uint8_t> head = TRecordBytes().U32(1).U32(2).U32(47).U32(63).U32(mode).Bytes();
  return std::string(head.begin(), head.end()) + Title(title);
}

// Eight bytes: the list number, 1 for keep and 0 for drop, then the flag for the set that the
// following colours of that list go into.
std::string SetPayload(uint32_t list, uint32_t enabled) {
  std::vector<uint8_t> b = TRecordBytes().U32(list).U32(enabled).Bytes();
  return std::string(b.begin(), b.end());
}

// Twelve bytes: the list number, then four 16-bit means with the low byte first, so 200 becomes c8
// 00.
std::string ColourPayload(uint32_t list, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  std::vector<uint8_t> bytes = TRecordBytes().U32(list).Bytes();
  for (uint16_t v : {a, b, c, d}) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
  }
  return std::string(bytes.begin(), bytes.end());
}

// The same pixel is added twice so that the mean equals the arguments while the count is 2. With
// the one point added, this lets a test tell a live colour from a restored one, which has a count
// of 1 and no points.
TKeepDropColour Mean(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  TKeepDropColour colour;
  const uint16_t value[4] = {a, b, c, d};
  colour.AddPixel(value);
  colour.AddPixel(value);
  colour.points = {{4, 5}};
  return colour;
}

// Sets as "enabled-flag: means means ...", empty entries as "e".
std::string Describe(const TKeepDropList& list) {
  std::string out;
  for (const TKeepDropSet& s : list.Sets()) {
    out += out.empty() ? "" : " | ";
    out += s.enabled ? "on:" : "off:";
    for (const TKeepDropColour& c : s.colours) {
      if (!c.HasPixels()) {
        out += " e";
        continue;
      }
      out += " ";
      for (int ch = 0; ch < 4; ++ch) {
        if (ch) out += ",";
        out += std::to_string(c.mean[ch]);
      }
    }
  }
  return out;
}

// Zero-based "set.entry", so "2.1" is the second entry of the third set. The selection must point
// into this list, since both distances are counted from the list's own beginnings.
std::string SelectionPlace(TKeepDropList& list) {
  const auto& s = list.Selection();
  return std::to_string(std::distance(list.SetsBegin(), s.Set())) + "." +
         std::to_string(std::distance(s.Set()->colours.begin(), s.Entry()));
}

// Each test gets its own lists, document and counters, joined to one records object. Tests steer
// it by changing these members between loads, as the callbacks read or write them at the moment
// they are called.
class KeepDropRecords : public testing::Test {
 protected:
  void SetUp() override {
    // The fixture's members, prefs among them, are already built when this runs, because gtest
    // constructs the fixture before it calls SetUp.
    TRunTime::Stop();
    fFolder = TestFileFolder("tessary-keepdrop-records");
  }
  void Save() {
    FFile file(fFolder, "saved", true);
    // A failed ASSERT here leaves only Save; the calling test carries on and compares whatever the
    // file then holds.
    ASSERT_EQ(SavePreferences(kSignature, file), 0);
  }
  int32_t Load(const std::vector<uint8_t>& bytes, bool workspace) {
    // The name is appended straight to fFolder, so the folder string has to end in its separator.
    // Every load overwrites the same file.
    WriteTestFile(fFolder + "loaded", bytes);
    FFile file(fFolder, "loaded");
    // The result goes back to the caller, because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    return LoadPreferences(file, kSignature, workspace);
  }
  std::vector<uint8_t> Saved() { return ReadTestFile(fFolder + "saved"); }

  std::string fFolder;
  TKeepDropList keep, drop;
  // An empty optional means that no document is open.
  std::optional<TKeepDropDocument> document = Document("Beach.tif", 3);
  int notices = 0;
  std::vector<bool> damages;  // the workspace flag of each damage notice
  // Declared last because it takes references to the lists and its callbacks reach the other
  // members: those are built before it and destroyed after it.
  TKeepDropPreferences prefs{keep, drop, [this] { return document; }, [this] { ++notices; },
                             [this](bool workspace) { damages.push_back(workspace); }};
};

// Entries without pixels are not counted, so a list holding just its fresh set gives 0.
size_t CountEntries(const TKeepDropList& list) {
  size_t n = 0;
  for (const TKeepDropSet& s : list.Sets())
    for (const TKeepDropColour& c : s.colours) n += c.HasPixels() ? 1 : 0;
  return n;
}

// Replaces the single set a new list starts with. It expects a list in that state and at least one
// flag for each set; with more sets than flags it would read past the end of enabled.
void Fill(TKeepDropList& list, const std::vector<std::vector<TKeepDropColour>>& sets,
          const std::vector<bool>& enabled) {
  for (size_t i = 0; i < sets.size(); ++i) {
    TKeepDropSet set;
    set.colours.assign(sets[i].begin(), sets[i].end());
    set.enabled = enabled[i];
    list.InsertSet(list.SetsEnd(), set);
  }
  // The starting set goes last, once the new ones are in, so the list does not run empty on the
  // way.
  list.EraseSet(list.SetsBegin());
}

TEST_F(KeepDropRecords, WrittenFileHoldsTheRecordsByteForByte) {
  // The second set carries an empty entry and the drop list is left untouched, to show what the
  // writer leaves out.
  Fill(keep, {{Mean(10, 20, 30, 0), Mean(200, 100, 50, 0)}, {Mean(1, 2, 3, 4), TKeepDropColour()}},
       {true, false});
  Save();
  // Each record is four constant bytes, the tag, the payload length and the payload. Numbers and
  // tags are stored low byte first, which is why 'PSig' reads 67 69 53 50.
  std::vector<uint8_t> golden = Hex(
      "66657250 67695350 0d000000");  // 'PSig', 13 bytes
  for (char c : kSignature) golden.push_back(uint8_t(c));
  std::vector<uint8_t> info = Hex(
      "66657250 6e49444b 18010000"    // 'KDIn', 280 bytes
      "01000000 02000000 2f000000 3f000000"  // top, left, bottom, right
      "03000000");                   // mode
  golden.insert(golden.end(), info.begin(), info.end());
  for (char c : std::string("Beach.tif")) golden.push_back(uint8_t(c));
  // The title's 9 bytes are already in place, so 251 zeros complete its 260-byte field.
  golden.resize(golden.size() + 260 - 9, 0);
  // Five records and no more: the empty keep entry gets no 'KDCo', and the drop list, whose one
  // set is empty, gets neither a 'KDSe' nor a 'KDCo'.
  std::vector<uint8_t> records = Hex(
      "66657250 6553444b 08000000 01000000 01000000"            // 'KDSe' keep, enabled
      "66657250 6f43444b 0c000000 01000000 0a00 1400 1e00 0000"  // 'KDCo' keep 10 20 30 0
      "66657250 6f43444b 0c000000 01000000 c800 6400 3200 0000"  // 200 100 50 0
      "66657250 6553444b 08000000 01000000 00000000"            // 'KDSe' keep, disabled
      "66657250 6f43444b 0c000000 01000000 0100 0200 0300 0400");  // 1 2 3 4
  golden.insert(golden.end(), records.begin(), records.end());
  EXPECT_EQ(Saved(), golden);
}

TEST_F(KeepDropRecords, SavedListsComeBackWithTheirSetsFlagsMeansAndSelection) {
  // With maxSample at 32768 the largest means below are still within the depth and come back
  // uncut.
  document = Document("Night.psd", 11, 32768);
  Fill(keep, {{Mean(5, 6, 7, 0), TKeepDropColour()}, {Mean(9, 9, 9, 0)}, {TKeepDropColour()},
              {TKeepDropColour(), Mean(32768, 0, 32768, 0), Mean(1, 1, 1, 0)}},
       {true, false, true, true});
  Save();
  // When the document matches, a workspace load and a run-start load must give the same lists.
  for (bool workspace : {false, true}) {
    keep.Clear();
    // The drop list is given a colour the file knows nothing of, so the load has to clear it
    // although no record names that list.
    drop.AppendSet();
    drop.NewColour();
    drop.Selection()->AddPixel(std::vector<uint16_t>{3, 3, 3, 3}.data());
    ASSERT_EQ(Load(Saved(), workspace), 0);
    EXPECT_EQ(Describe(keep), "on: 5,6,7,0 | off: 9,9,9,0 | on: 32768,0,32768,0 1,1,1,0");
    // The third saved set held only an empty entry and was not written, so the fourth comes back
    // at index 2. Its leading empty entry is gone too, which puts 1,1,1,0 at index 1.
    EXPECT_EQ(SelectionPlace(keep), "2.1");  // the last restored entry
    EXPECT_EQ(Describe(drop), "on: e");      // no records: one fresh set
    EXPECT_EQ(notices, 0);
    // A restored entry is one pixel of the stored means, without points.
    const TKeepDropColour& c = *keep.Selection();
    EXPECT_EQ(c.count, 1u);
    EXPECT_EQ(c.sums[0], 1u);
    // A single value of 1 gives the range {1, 2}: the upper end lies one past the value.
    EXPECT_EQ(c.ranges[0], (TKeepDropRange{1, 2}));
    EXPECT_TRUE(c.points.empty());
  }
}

TEST_F(KeepDropRecords, OnlyTheCurrentDocumentsRecordsOfTheRightLengthsAreRestored) {
  const std::string longTitle(300, 'x');
  // The keep colour follows a 'KDSe' that switches its set off. The drop colour has no 'KDSe' at
  // all and so lands in the list's fresh set, which is on.
  auto file = [](const std::string& title, uint32_t mode) {
    // Record hands back a reference to the temporary builder, so the move takes its bytes instead
    // of copying them.
    return std::move(TRecordBytes()
                         .Record('PSig', kSignature)
                         .Record('KDIn', DocumentPayload(title, mode))
                         .Record('KDSe', SetPayload(1, 0))
                         .Record('KDCo', ColourPayload(1, 7, 8, 9, 0))
                         .Record('KDCo', ColourPayload(0, 4, 4, 4, 0)));
  };
  const std::string restoredKeep = "off: 7,8,9,0", restoredDrop = "on: 4,4,4,0";
  // In the wrong-lengths case the 281-byte 'KDIn' does not count, so the 'KDSe' after it belongs
  // to no document. After the good 'KDIn', the 12-byte 'KDSe' and the 8- and 13-byte 'KDCo' are
  // passed over, leaving only drop 4,4,4,0. In the last case list number 7 goes to keep, and 256
  // and 65535 become 255.
  struct Case {
    const char* name;
    TRecordBytes bytes;
    std::optional<TKeepDropDocument> document;
    bool workspace;
    std::string keep, drop;
    int notices;
  } cases[] = {
      {"same document", file("Beach.tif", 3), Document("Beach.tif", 3), true, restoredKeep,
       restoredDrop, 0},
      {"title one character longer, workspace", file("Beach.tif", 3), Document("Beach.tiff", 3),
       true, "on: e", "on: e", 1},
      {"title one character longer, run start", file("Beach.tif", 3), Document("Beach.tiff", 3),
       false, "on: e", "on: e", 0},
      {"another mode", file("Beach.tif", 3), Document("Beach.tif", 11), true, "on: e", "on: e", 1},
      {"a long title is kept to its first 260 bytes", file(longTitle, 3),
       Document(longTitle.substr(0, 260), 3), true, restoredKeep, restoredDrop, 0},
      {"so the longer title itself does not match", file(longTitle, 3), Document(longTitle, 3),
       true, "on: e", "on: e", 1},
      {"a mode out of range never matches", file("Beach.tif", uint32_t(-1)),
       Document("Beach.tif", -1), true, "on: e", "on: e", 1},
      {"no document to compare with", file("Beach.tif", 3), std::nullopt, false, "on: e", "on: e",
       0},
      {"records of other lengths are ignored",
       TRecordBytes()
           .Record('PSig', kSignature)
           .Record('KDIn', DocumentPayload("Beach.tif", 3) + "x")
           .Record('KDSe', SetPayload(1, 0))
           .Record('KDIn', DocumentPayload("Beach.tif", 3))
           .Record('KDSe', SetPayload(1, 0) + "xxxx")
           .Record('KDCo', ColourPayload(1, 7, 8, 9, 0).substr(0, 8))
           .Record('KDCo', ColourPayload(0, 4, 4, 4, 0))
           .Record('KDCo', ColourPayload(0, 5, 5, 5, 0) + "x"),
       Document("Beach.tif", 3), true, "on: e", restoredDrop, 0},
      {"means beyond the depth are cut to it",
       TRecordBytes()
           .Record('PSig', kSignature)
           .Record('KDIn', DocumentPayload("Beach.tif", 3))
           .Record('KDCo', ColourPayload(7, 256, 65535, 255, 0)),
       Document("Beach.tif", 3), true, "on: 255,255,255,0", "on: e", 0},
  };
  for (Case& c : cases) {
    notices = 0;
    document = c.document;
    // Without this extra set, a load that restores nothing could pass without having cleared
    // anything.
    keep.AppendSet();  // something for the load to clear
    EXPECT_EQ(Load(c.bytes.Bytes(), c.workspace), 0) << c.name;
    EXPECT_EQ(Describe(keep), c.keep) << c.name;
    EXPECT_EQ(Describe(drop), c.drop) << c.name;
    EXPECT_EQ(notices, c.notices) << c.name;
  }
  // The last case's 'KDIn' had mode 3, and the object still reports it after the load.
  EXPECT_EQ(prefs.RecordMode(), 3);
  EXPECT_EQ(prefs.RecordChannelCount(), 3);
  // The open document has mode 3, so this record does not match, yet its mode is still reported.
  // Mode 14 yields a channel count of 0.
  Load(file("Beach.tif", 14).Bytes(), false);
  EXPECT_EQ(prefs.RecordMode(), 14);
  EXPECT_EQ(prefs.RecordChannelCount(), 0);
}

TEST_F(KeepDropRecords, AnEarlierFilesMatchDoesNotCarryIntoTheNextLoad) {
  const TRecordBytes matching = std::move(TRecordBytes()
                                              .Record('PSig', kSignature)
                                              .Record('KDIn', DocumentPayload("Beach.tif", 3))
                                              .Record('KDCo', ColourPayload(1, 7, 8, 9, 0)));
  ASSERT_EQ(Load(matching.Bytes(), true), 0);
  EXPECT_TRUE(prefs.Matched());
  EXPECT_EQ(Describe(keep), "on: 7,8,9,0");
  // A second file without 'KDIn': its colours name no document.
  ASSERT_EQ(Load(TRecordBytes()
                     .Record('PSig', kSignature)
                     .Record('KDSe', SetPayload(1, 1))
                     .Record('KDCo', ColourPayload(1, 1, 2, 3, 0))
                     .Bytes(),
                 true),
            0);
  // The match is worked out anew for each file. Had the first file's match survived, 1,2,3,0 would
  // have been restored here.
  EXPECT_FALSE(prefs.Matched());
  EXPECT_EQ(Describe(keep), "on: e");
  // A second workspace for another document: told once, lists left cleared.
  ASSERT_EQ(Load(matching.Bytes(), true), 0);
  // The load just before put 7,8,9,0 back, so the empty list checked below shows that a mismatch
  // also clears what was there.
  document = Document("Other.tif", 3);
  ASSERT_EQ(Load(matching.Bytes(), true), 0);
  EXPECT_EQ(Describe(keep), "on: e");
  // One notice over all four loads: the file without 'KDIn' names no other document and so raises
  // none.
  EXPECT_EQ(notices, 1);
}

// A damaged or hostile file may hold any number of colour records; a list
// takes the first kMostFileColours and the file is reported once.
TEST_F(KeepDropRecords, ColourRecordsBeyondTheBoundAreLeftOutAndReportedOnce) {
  constexpr uint32_t most = TKeepDropPreferences::kMostFileColours;
  struct Case {
    const char* name;
    uint32_t perList;
    // Without these records all colours of a list share one set; with them, the number of sets is
    // put to the test as well.
    bool sets;  // a 'KDSe' before every colour
    bool workspace;
  } cases[] = {
      {"at the bound", most, true, true},
      {"far beyond, no sets, workspace", 20 * most, false, true},
      {"beyond, a set each, run start", most + 1, true, false},
  };
  for (const Case& c : cases) {
    damages.clear();
    TRecordBytes bytes;
    bytes.Record('PSig', kSignature).Record('KDIn', DocumentPayload("Beach.tif", 3));
    // All keep records come before the drop records. Each list has its own bound, so a full keep
    // list must not use up the room of the drop list.
    for (uint32_t list : {1u, 0u})
      for (uint32_t i = 0; i < c.perList; ++i) {
        if (c.sets) bytes.Record('KDSe', SetPayload(list, 1));
        // The index is split over two channels to vary the colours, with both parts below 256 so
        // that the 8-bit depth cuts neither: i = 300 gives 44 and 1.
        bytes.Record('KDCo', ColourPayload(list, uint16_t(i % 256), uint16_t(i / 256 % 256), 9, 0));
      }
    EXPECT_EQ(Load(bytes.Bytes(), c.workspace), 0) << c.name;
    const size_t want = std::min(c.perList, most);
    EXPECT_EQ(CountEntries(keep), want) << c.name;
    EXPECT_EQ(CountEntries(drop), want) << c.name;
    // Sets must not outgrow the colours kept: with a 'KDSe' before each colour, the one that
    // belongs to a left-out colour may not leave an empty set behind.
    EXPECT_LE(keep.Sets().size(), want) << c.name;
    EXPECT_LE(drop.Sets().size(), want) << c.name;
    // A single element even though both lists overflow, holding the workspace flag the load was
    // given. At the bound exactly, nothing is told.
    const std::vector<bool> told = c.perList > most ? std::vector<bool>{c.workspace} : std::vector<bool>{};
    EXPECT_EQ(damages, told) << c.name;
  }
  // The next file starts its count afresh.
  damages.clear();
  TRecordBytes small;
  small.Record('PSig', kSignature).Record('KDIn', DocumentPayload("Beach.tif", 3)).Record('KDCo', ColourPayload(1, 1, 2, 3, 0));
  EXPECT_EQ(Load(small.Bytes(), true), 0);
  EXPECT_EQ(CountEntries(keep), 1u);
  EXPECT_TRUE(damages.empty());
}

TEST_F(KeepDropRecords, AWorkspaceNamingOtherDocumentsManyTimesIsReportedOnce) {
  TRecordBytes bytes;
  bytes.Record('PSig', kSignature);
  // Five mismatching 'KDIn' records in one file, each followed by a colour that must not be
  // restored.
  for (int i = 0; i < 5; ++i)
    bytes.Record('KDIn', DocumentPayload("Other.tif", 3)).Record('KDCo', ColourPayload(1, 1, 2, 3, 0));
  notices = 0;
  ASSERT_EQ(Load(bytes.Bytes(), true), 0);
  EXPECT_EQ(notices, 1);
  ASSERT_EQ(Load(bytes.Bytes(), true), 0);
  EXPECT_EQ(notices, 2) << "one box a file";
  EXPECT_EQ(Describe(keep), "on: e");
}

TEST_F(KeepDropRecords, WithoutADocumentNothingIsWritten) {
  Fill(keep, {{Mean(10, 20, 30, 0)}}, {true});
  document = std::nullopt;
  Save();
  // The keep list holds a colour, but with no document to name in a 'KDIn' its records are
  // withheld and only the signature remains.
  EXPECT_EQ(Saved(), TRecordBytes().Record('PSig', kSignature).Bytes());
}

}  // namespace
