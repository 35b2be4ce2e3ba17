// The toolbox state: the mode's cycle by tool and Shift, the dual choice
// surviving other tools, the palettes' notices, the defaults and the 'TBox'
// record through the preferences file.
#include "core/framework/Preferences.h"
#include "base/RunTime.h"
#include "core/framework/Tool.h"
#include "module/PlugInEntry.h"
#include "tests/support/PreferenceFiles.h"
#include "tools/Toolbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kBrush = 3240;
// Saving, loading and the hand-made PSig record all use this one string, so the signature is the
// same on both sides.
const std::string kSignature = "Tessary 4.0.1";

// A toolbox tool as the tools will be: activation selects it in the toolbox.
class TBoxTool : public FTool {
 public:
  explicit TBoxTool(uint32_t id) : FTool(int32_t(id)) {}
  void Activate() override { TToolbox::SelectTool(uint32_t(id)); }
};

// All callbacks write into one list, so a comparison checks their order as well as which were
// called.
struct TRecordingNotifier : IToolboxNotifier {
  std::vector<std::string> heard;
  void MarkCurrentTool() override { heard.push_back("mark"); }
  void UpdateEraseRestoreButton() override { heard.push_back("button"); }
  void ShowOptionsPaneFor(uint32_t id) override { heard.push_back("pane " + std::to_string(id)); }
  void FollowCurrentTool() override { heard.push_back("tips"); }
};

// The run starts before the fixture's tools are made, so they stand at the
// registry's front, ahead of the run's own tools of the same ids.
struct TFreshRun {
  TFreshRun() {
    ToolboxState = TToolboxState();
    // No document: earlier tests' hosts are gone.
    TRunTime::Stop();
    HostCallbacks = THostCallbacks{};
    DocumentImageMode = -1;
    TRunTime::Start();
  }
};

class Toolbox : public testing::Test, TFreshRun {
 protected:
  void TearDown() override {
    FTool::PopToTool(nullptr);
    TRunTime::Stop();
    SetToolboxNotifier(nullptr);
    ToolboxState = TToolboxState();
  }
  TBoxTool magicBrush{kMagicBrushToolId};
  TBoxTool brush{kBrush};
};

// With a magic tool a plain toggle goes erase, restore, dual and back to erase, and Shift walks
// the same ring backwards. With the brush there are only two modes, so Shift makes no difference:
// erase gives restore either way.
TEST_F(Toolbox, ToggleStepsTheModeByToolAndShift) {
  struct {
    uint32_t tool;
    int32_t from;
    bool shift;
    int32_t to;
  } rows[] = {
      {kMagicBrushToolId, kEraseMode, false, kRestoreMode}, {kMagicBrushToolId, kRestoreMode, false, kDualMode},
      {kMagicBrushToolId, kDualMode, false, kEraseMode},    {kMagicBrushToolId, kEraseMode, true, kDualMode},
      {kMagicBrushToolId, kRestoreMode, true, kEraseMode},  {kMagicBrushToolId, kDualMode, true, kRestoreMode},
      {kMagicFillToolId, kDualMode, false, kEraseMode},     {kBrush, kEraseMode, false, kRestoreMode},
      {kBrush, kRestoreMode, false, kEraseMode},            {kBrush, kEraseMode, true, kRestoreMode},
      {kBrush, kRestoreMode, true, kEraseMode},
  };
  for (const auto& row : rows) {
    // The tool is chosen before the mode, because what SetMode stores for dual depends on the
    // current tool.
    TToolbox::SelectTool(row.tool);
    TToolbox::SetMode(row.from);
    // If the starting mode was not reached, the toggle's result would mean nothing, so the test
    // stops here.
    ASSERT_EQ(GetEraseRestoreMode(), row.from) << row.tool;
    TToolbox::ToggleMode(row.shift);
    EXPECT_EQ(GetEraseRestoreMode(), row.to) << row.tool << " from " << row.from << (row.shift ? " shift" : "");
  }
}

TEST_F(Toolbox, DualSurvivesAnotherToolAndReadsAsRestoreThere) {
  TToolbox::SelectTool(kMagicBrushToolId);
  // Erase comes first, so the restore read with the brush below comes from the dual choice and not
  // from an earlier restore.
  TToolbox::SetMode(kEraseMode);
  TToolbox::SetMode(kDualMode);
  TToolbox::SelectTool(kBrush);
  EXPECT_EQ(GetEraseRestoreMode(), kRestoreMode);
  TToolbox::SetMode(kDualMode);  // 2 with another tool sets restore, dual untouched
  EXPECT_EQ(GetEraseRestoreMode(), kRestoreMode);
  TToolbox::SelectTool(kMagicFillToolId);
  EXPECT_EQ(GetEraseRestoreMode(), kDualMode);
}

TEST_F(Toolbox, PalettesHearTheChoiceAndTheButtonOnlyWhereTheShownModeMayChange) {
  TRecordingNotifier palettes;
  SetToolboxNotifier(&palettes);
  TToolbox::SelectTool(kBrush);
  TToolbox::SelectTool(3250);
  // Neither tool has a dual mode, so going from one to the other leaves the shown mode alone and
  // no "button" is heard.
  EXPECT_EQ(palettes.heard, (std::vector<std::string>{"mark", "pane 3240", "tips", "mark", "pane 3250", "tips"}));
  palettes.heard.clear();
  TToolbox::SelectTool(kMagicBrushToolId);
  EXPECT_EQ(palettes.heard, (std::vector<std::string>{"mark", "button", "pane 3260", "tips"}));
  TToolbox::SetMode(kEraseMode);
  // Drops whatever the first SetMode announced; the single "button" expected below then belongs to
  // the toggle.
  palettes.heard.clear();
  TToolbox::SetMode(kEraseMode);  // unchanged: nothing
  TToolbox::ToggleMode(false);
  EXPECT_EQ(palettes.heard, std::vector<std::string>{"button"});
}

TEST_F(Toolbox, DefaultsAreTheMagicBrushInEraseMode) {
  // Both tool and mode start away from the defaults, so SetDefaults has to change each of them.
  FTool::Select(&brush);
  TToolbox::SetMode(kRestoreMode);
  TToolbox::SetDefaults();
  EXPECT_EQ(FTool::sCurrent, &magicBrush);
  EXPECT_EQ(ToolboxState.currentTool, kMagicBrushToolId);
  EXPECT_EQ(GetEraseRestoreMode(), kEraseMode);
  EXPECT_FALSE(FTool::OnStack(&brush));
}

// A tool that records its reselections, and a clock the test sets.
class TReselectTool final : public TBoxTool {
 public:
  using TBoxTool::TBoxTool;
  void Reselect(bool doubleClick) override { reselects.push_back(doubleClick); }
  std::vector<bool> reselects;
};
// With 500 as the double-click time, the loop's step of 100 falls inside it and its step of 5000
// outside.
struct TSetClock final : IToolClock {
  uint32_t TickCount() override { return now; }
  uint32_t DoubleClickTime() override { return 500; }
  uint32_t now = 50000;
};

// The run's own choices (its defaults, the saved tool) are not the user's:
// a first key or click right after them is a single choice, never the
// double one (the magic brush's double choice works on the whole image).
TEST_F(Toolbox, TheRunsOwnChoiceIsNotTheFirstHalfOfADoubleChoice) {
  TSetClock clock;
  TToolClockOverride use(clock);
  // Made after the fixture's magic brush, this one is found first under the shared id, which the
  // assertion on sCurrent in the loop relies on.
  TReselectTool magic(kMagicBrushToolId), wand(3300);
  uint8_t record[8] = {};
  PutRecordU32(record, 3300);
  PutRecordU32(record + 4, kEraseMode);
  const struct {
    const char* name;
    // A plain function pointer cannot hold captures, so the record is handed in as the argument.
    void (*start)(const uint8_t*);
    TReselectTool* again;
    // True chooses the tool again with PushTemporary, as its key does; false uses Select, as the
    // button does.
    bool key;
    std::vector<bool> want;
  } cases[] = {
      {"defaults, then the key", [](const uint8_t*) { TToolbox::SetDefaults(); }, &magic, true, {false}},
      {"defaults, then the button", [](const uint8_t*) { TToolbox::SetDefaults(); }, &magic, false, {false}},
      {"saved tool, then the key",
       [](const uint8_t* r) { TToolbox::ReadChunk(kToolboxRecordKey, 8, r, false); }, &wand, true, {false}},
      // The user's own choice still pairs with the next.
      {"the user's choice, then the key", [](const uint8_t*) { FTool::Select(FindTool(kMagicBrushToolId)); },
       &magic, true, {true}},
  };
  for (const auto& c : cases) {
    FTool::PopToTool(nullptr);
    magic.reselects.clear();
    wand.reselects.clear();
    // Moves past the double-click time, so a choice from the previous case cannot pair with this
    // one.
    clock.now += 5000;
    c.start(record);
    ASSERT_EQ(FTool::sCurrent, c.again) << c.name;
    clock.now += 100;
    if (c.key) FTool::PushTemporary(c.again);
    else FTool::Select(c.again);
    EXPECT_EQ(c.again->reselects, c.want) << c.name;
  }
}

TEST_F(Toolbox, RecordRoundTripsThroughThePreferencesFile) {
  const std::string folder = TestFileFolder("tessary-toolbox");
  FTool::Select(&magicBrush);
  TToolbox::SetMode(kDualMode);
  {
    FFile file(folder, "saved", true);
    ASSERT_EQ(SavePreferences(kSignature, file), 0);
  }
  // The record: tool id and mode, little-endian.
  const std::vector<uint8_t> bytes = ReadTestFile(folder + "saved");
  std::vector<uint8_t> payload;
  // Each record has a 12-byte header with the key at offset 4 and the payload length at offset 8.
  // A payload of 8 bytes therefore moves the walk on by 20.
  for (size_t at = 0; at + 12 <= bytes.size(); at += 12 + GetRecordU32(&bytes[at + 8]))
    if (GetRecordU32(&bytes[at + 4]) == kToolboxRecordKey)
      payload.assign(bytes.begin() + long(at) + 12, bytes.begin() + long(at) + 12 + long(GetRecordU32(&bytes[at + 8])));
  // 0xBC + 0x0C * 256 = 188 + 3072 = 3260, the magic brush; the second number, 2, is dual.
  EXPECT_EQ(payload, (std::vector<uint8_t>{0xBC, 0x0C, 0, 0, 2, 0, 0, 0}));

  FTool::Select(&brush);
  TToolbox::SetMode(kEraseMode);
  {
    FFile file(folder, "saved");
    ASSERT_EQ(LoadPreferences(file, kSignature, false), 0);
  }
  EXPECT_EQ(FTool::sCurrent, &magicBrush);
  EXPECT_EQ(GetEraseRestoreMode(), kDualMode);

  // Without the record the defaults stand.
  WriteTestFile(folder + "bare", TRecordBytes().Record('PSig', kSignature).Bytes());
  {
    FFile file(folder, "bare");
    ASSERT_EQ(LoadPreferences(file, kSignature, false), 0);
  }
  EXPECT_EQ(FTool::sCurrent, &magicBrush);
  // The mode was dual before this load, so erase shows that the defaults replaced it.
  EXPECT_EQ(GetEraseRestoreMode(), kEraseMode);
}

TEST_F(Toolbox, UnknownToolKeepsTheToolButAppliesTheModeAndOtherLengthsAreIgnored) {
  FTool::Select(&brush);
  // Twelve bytes, so that the call with the longer length below stays inside the array.
  uint8_t record[12] = {};
  PutRecordU32(record, 9999);
  PutRecordU32(record + 4, kRestoreMode);
  TToolbox::ReadChunk(kToolboxRecordKey, 8, record, false);
  EXPECT_EQ(FTool::sCurrent, &brush);
  EXPECT_EQ(ToolboxState.currentTool, kBrush);
  EXPECT_EQ(GetEraseRestoreMode(), kRestoreMode);
  // These values are valid, so only the length of 12 and then the foreign key can cause the
  // refusals. The last call passes the same bytes with the right key and length, and they are
  // taken.
  PutRecordU32(record, kMagicBrushToolId);
  PutRecordU32(record + 4, kEraseMode);
  TToolbox::ReadChunk(kToolboxRecordKey, 12, record, false);
  TToolbox::ReadChunk('TBoy', 8, record, false);
  EXPECT_EQ(FTool::sCurrent, &brush);
  EXPECT_EQ(GetEraseRestoreMode(), kRestoreMode);
  TToolbox::ReadChunk(kToolboxRecordKey, 8, record, false);
  EXPECT_EQ(FTool::sCurrent, &magicBrush);
  EXPECT_EQ(GetEraseRestoreMode(), kEraseMode);
}

TEST_F(Toolbox, RecordWithAModeOutsideTheThreeIsIgnoredWhole) {
  for (int32_t mode : {-1, 3, 1 << 30, int32_t(0x80000000u)}) {
    FTool::Select(&brush);
    // With the brush current, a clear restore flag reads as erase, so a mode applied from the
    // record could show.
    ToolboxState.restore = false;
    uint8_t record[8] = {};
    // A known tool, so the brush staying current proves that the bad mode discards the tool too.
    PutRecordU32(record, kMagicBrushToolId);
    PutRecordU32(record + 4, uint32_t(mode));
    TToolbox::ReadChunk(kToolboxRecordKey, 8, record, false);
    EXPECT_EQ(FTool::sCurrent, &brush) << mode;
    EXPECT_EQ(GetEraseRestoreMode(), kEraseMode) << mode;
  }
}

// The run's own tools, with no stand-ins ahead of them in the registry.
class ToolboxRunTools : public testing::Test, TFreshRun {
 protected:
  void TearDown() override {
    FTool::PopToTool(nullptr);
    TRunTime::Stop();
    ToolboxState = TToolboxState();
  }
};

TEST_F(ToolboxRunTools, ChoosingAToolMakesItTheToolboxToolAndTheRecordBringsItBack) {
  // The magic brush must stay last: the dual check after the loop needs it current.
  for (uint32_t id : {3220u, 3240u, 3300u, 3340u, 3350u, kMagicBrushToolId}) {
    FTool* tool = FindTool(int32_t(id));
    ASSERT_NE(tool, nullptr) << id;
    FTool::PopToTool(nullptr);
    FTool::Select(tool);
    EXPECT_EQ(ToolboxState.currentTool, id);
  }
  // The magic brush chosen by its activation cycles through dual.
  TToolbox::SetMode(kEraseMode);
  // Shift steps back from erase straight to dual; a tool without dual would give restore here.
  TToolbox::ToggleMode(true);
  EXPECT_EQ(GetEraseRestoreMode(), kDualMode);

  const std::string folder = TestFileFolder("tessary-toolbox-run");
  FTool::PopToTool(nullptr);
  FTool::Select(FindTool(3300));
  {
    FFile file(folder, "saved", true);
    ASSERT_EQ(SavePreferences(kSignature, file), 0);
  }
  FTool::PopToTool(nullptr);
  // Another tool is current before loading, so only the record can bring 3300 back.
  FTool::Select(FindTool(3220));
  {
    FFile file(folder, "saved");
    ASSERT_EQ(LoadPreferences(file, kSignature, false), 0);
  }
  EXPECT_EQ(FTool::sCurrent, FindTool(3300));
  EXPECT_EQ(ToolboxState.currentTool, 3300u);
}

}  // namespace
