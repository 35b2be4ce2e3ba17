// The Make Work Path run through the mini host, natively: the dialog's
// stand-in answers for the user.
#if !defined(_WIN32)
#include "core/framework/Cursor.h"
#include "core/framework/File.h"
#include "core/framework/Messages.h"
#include "core/framework/Progress.h"
#include "module/PlugInEntry.h"
#include "minihost/MiniHost.h"
#include "minihost/PathResource.h"
#include "paths/PathPreference.h"
#include "paths/posix/NativeCreatePathDialog.h"
#include "tests/support/Boxes.h"
#include "tests/support/EscProgress.h"
#include "tests/support/PreferenceFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using minihost::THost;

namespace {

constexpr host::PlugInEntryProc kWorkPath = &MakeWorkPathSelectionEntry;

class TRecordingCursorPort : public ICursorPort {
 public:
  void ShowCursor(int32_t id) override { shown.push_back(id); }
  std::vector<int32_t> shown;
};

struct TDialogSeen {
  int32_t runs = 0;
  uint32_t source = 99;
  int32_t tolerance = -1, choke = -1;
};

class MakeWorkPath : public testing::Test {
 protected:
  void SetUp() override {
    setenv("TESSARY_APPDATA", TestFileFolder("tessary-workpath-test").c_str(), 1);
    fPath = GetUserDataFolder() + GetPreferencesFileName();
    std::filesystem::remove_all(fPath);
  }
  void TearDown() override {
    NativeCreatePathDialog() = nullptr;
    std::filesystem::remove_all(fPath);
    PlugInFinished = true;
    StopRunTime();
  }
  // The user's part: looks at the settings, may change them, answers.
  void Answer(bool ok, std::function<void(TPathPreference&)> change = nullptr) {
    NativeCreatePathDialog() = [this, ok, change] {
      ++seen.runs;
      seen.source = PathPreference().source;
      seen.tolerance = PathPreference().tolerance;
      seen.choke = PathPreference().choke;
      if (change) change(PathPreference());
      return ok;
    };
  }
  // A 200 x 100 RGB document, its selection one square of rows 20..39 and
  // columns 50..89, or with targetChannel false only the selection.
  void Square(THost& h, bool selection = true, bool targetChannel = true) {
    h.document.width = 200;
    h.document.height = 100;
    h.document.hasSelection = selection;
    h.document.targetTransparency = targetChannel;
    h.document.selection.assign(200 * 100, 0);
    for (int32_t v = 20; v < 40; ++v)
      for (int32_t x = 50; x < 90; ++x) h.document.selection[size_t(v) * 200 + size_t(x)] = 255;
    h.Build();
  }
  minihost::TDecodedPath Decoded(THost& h) {
    minihost::TDecodedPath path;
    std::string error;
    auto bytes = h.NewPathBytes();
    EXPECT_TRUE(bytes.has_value());
    if (bytes) {
      EXPECT_TRUE(minihost::DecodePathResource(*bytes, path, error)) << error;
    }
    return path;
  }

  std::string fPath;
  TDialogSeen seen;
  TBoxWatch boxes;
};

TEST_F(MakeWorkPath, OkHandsTheHostTheSelectionsOutlineAndSavesTheSettings) {
  THost h;
  Square(h);
  Answer(true);
  TRecordingCursorPort port;
  TCursorPortOverride cursors(port);
  const int32_t cursor = CursorId;
  EXPECT_EQ(h.CallSelection(kWorkPath, 1), 0);
  EXPECT_EQ(seen.runs, 1);
  EXPECT_EQ(h.Selection().treatment, 1);
  const minihost::TDecodedPath path = Decoded(h);
  ASSERT_EQ(path.subpaths.size(), 1u);
  ASSERT_EQ(path.subpaths[0].knots.size(), 8u);
  EXPECT_EQ(uint32_t(path.subpaths[0].knots[0].v), 0x00347AE1u);
  EXPECT_EQ(uint32_t(path.subpaths[0].knots[0].h), 0x0073347Au);
  EXPECT_EQ(h.LiveHandles(), 1);  // the host's now
  // The wait cursor while tracing, the old one after.
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.front(), kWaitCursor);
  EXPECT_EQ(port.shown.back(), cursor);
  EXPECT_EQ(CursorId, cursor);
  // Record 226 holds the settings the dialog had.
  const std::vector<uint8_t> file = ReadTestFile(fPath);
  EXPECT_NE(file.size(), 0u);
  EXPECT_TRUE(boxes.Take().empty());
}

TEST_F(MakeWorkPath, SettingsOfOneRunComeBackInTheNextAndCancelSavesNothing) {
  THost h;
  Square(h);
  Answer(true, [](TPathPreference& p) {
    p.source = 1;
    p.tolerance = 120;
    p.choke = 10;
  });
  EXPECT_EQ(h.CallSelection(kWorkPath, 1), 0);
  // The channel source: the full transparency gives the document's edge.
  minihost::TDecodedPath path = Decoded(h);
  ASSERT_EQ(path.subpaths.size(), 1u);
  // Within a pixel of an edge: the tolerance cuts the corners.
  const int32_t pixelV = (1 << 24) / 100, pixelH = (1 << 24) / 200;
  for (const minihost::TPathKnot& k : path.subpaths[0].knots) {
    EXPECT_TRUE(std::abs(k.v) < pixelV || std::abs(k.v - (1 << 24)) < pixelV ||
                std::abs(k.h) < pixelH || std::abs(k.h - (1 << 24)) < pixelH)
        << k.v << " " << k.h;
  }
  const std::vector<uint8_t> saved = ReadTestFile(fPath);

  h.Build();
  Answer(false, [](TPathPreference& p) { p.tolerance = 7; });
  EXPECT_EQ(h.CallSelection(kWorkPath, 1), -128);
  EXPECT_EQ(seen.source, 1u);
  EXPECT_EQ(seen.tolerance, 120);
  EXPECT_EQ(seen.choke, 10);
  EXPECT_EQ(h.Selection().newPath, nullptr);
  EXPECT_EQ(ReadTestFile(fPath), saved);

  // The next run sees the saved values, not the cancelled ones.
  h.Build();
  Answer(false);
  EXPECT_EQ(h.CallSelection(kWorkPath, 1), -128);
  EXPECT_EQ(seen.tolerance, 120);
  EXPECT_TRUE(boxes.Take().empty());
}

TEST_F(MakeWorkPath, SourceFitsTheDocumentAndNoSourceIsRefusedBeforeTheDialog) {
  {
    // The channel chosen and saved while both are there.
    THost h;
    Square(h);
    Answer(false, [](TPathPreference& p) { p.source = 1; });
    EXPECT_EQ(h.CallSelection(kWorkPath, 1), -128);
    Answer(true, [](TPathPreference& p) { p.source = 1; });
    EXPECT_EQ(h.CallSelection(kWorkPath, 1), 0);
  }
  {
    // A stored channel source, and no channel: the selection.
    THost h;
    Square(h, true, false);
    Answer(false);
    EXPECT_EQ(h.CallSelection(kWorkPath, 1), -128);
    EXPECT_EQ(seen.source, 0u);
  }
  {
    // No selection: the channel.
    THost h;
    Square(h, false, true);
    Answer(false);
    EXPECT_EQ(h.CallSelection(kWorkPath, 1), -128);
    EXPECT_EQ(seen.source, 1u);
  }
  {
    THost h;
    Square(h, false, false);
    seen.runs = 0;
    Answer(true);
    EXPECT_EQ(h.CallSelection(kWorkPath, 1), 1);
    EXPECT_EQ(seen.runs, 0);
    const auto shown = boxes.Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, LoadResString(1010, 0));
  }
}

TEST_F(MakeWorkPath, EmptyMaskGivesTheFillRuleRecordAlone) {
  THost h;
  Square(h);
  std::fill(h.document.selection.begin(), h.document.selection.end(), 0);
  h.Build();
  Answer(true);
  EXPECT_EQ(h.CallSelection(kWorkPath, 1), 0);
  ASSERT_TRUE(h.NewPathBytes().has_value());
  EXPECT_EQ(h.NewPathBytes()->size(), 26u);
  EXPECT_EQ(h.Selection().treatment, 1);
}

TEST_F(MakeWorkPath, EscWhileTracingGivesMinus128AndLeavesNoHandle) {
  THost h;
  Square(h);
  Answer(true);
  TEscPressed esc;
  IProgressPlatform* previous = SetProgressPlatform(&esc);
  const int32_t cursor = CursorId;
  EXPECT_EQ(h.CallSelection(kWorkPath, 1), -128);
  SetProgressPlatform(previous);
  EXPECT_EQ(h.Selection().newPath, nullptr);
  EXPECT_EQ(h.Selection().treatment, 0);
  EXPECT_EQ(h.LiveHandles(), 0);
  EXPECT_EQ(CursorId, cursor);
  EXPECT_TRUE(boxes.Take().empty());
}

TEST_F(MakeWorkPath, FailingHostCallsLeaveNoHandleAndTheSelectionRecordAlone) {
  THost h;
  Square(h);
  Answer(true);
  // The handle cannot be had: out of memory, reported by the entry.
  h.FailCalls(minihost::ECallback::kNewHandle, 0, 1000);
  EXPECT_NE(h.CallSelection(kWorkPath, 1), 0);
  EXPECT_EQ(h.Selection().newPath, nullptr);
  EXPECT_EQ(h.LiveHandles(), 0);
  boxes.Take();
  // A port read that fails: the host's error passes on with its own text.
  h.Build();
  h.FailCalls(minihost::ECallback::kPortRead, -1, 1000);
  EXPECT_NE(h.CallSelection(kWorkPath, 1), 0);
  EXPECT_EQ(h.Selection().newPath, nullptr);
  EXPECT_EQ(h.LiveHandles(), 0);
  std::vector<TShownBox> shown = boxes.Take();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].text, LoadResString(1002, 0));
}

TEST_F(MakeWorkPath, AContourTooLongForItsCountIsRefusedWithTheCannotCompleteText) {
  // A comb of 500 one-pixel teeth whose soft values keep every crossing:
  // one outline of about 100000 points.
  THost h;
  h.document.width = 1000;
  h.document.height = 100;
  h.document.hasSelection = true;
  h.document.selection.resize(1000 * 100);
  uint32_t state = 12345;
  for (int32_t v = 0; v < 100; ++v)
    for (int32_t x = 0; x < 1000; ++x) {
      state = state * 1103515245u + 12345u;
      const uint16_t noise = uint16_t((state >> 16) % 120);
      const bool inside = v < 2 || x % 2 == 0;
      h.document.selection[size_t(v) * 1000 + size_t(x)] = inside ? uint16_t(135 + noise) : noise;
    }
  h.Build();
  Answer(true, [](TPathPreference& p) {
    p.source = 0;
    p.tolerance = 0;
    p.choke = 50;
  });
  EXPECT_EQ(h.CallSelection(kWorkPath, 1), 1);
  EXPECT_EQ(h.Selection().newPath, nullptr);
  EXPECT_EQ(h.LiveHandles(), 0);
  std::vector<TShownBox> shown = boxes.Take();
  ASSERT_EQ(shown.size(), 2u);  // ours, then the entry's report of the same error
  EXPECT_EQ(shown[0].text, LoadResString(1002, 0));
  EXPECT_EQ(shown[0].kind, kMessageError);
}

}  // namespace
#endif
