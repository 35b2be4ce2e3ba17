// The modeless child dialog base over the module's templates, and the
// palettes that keep their place in the small corner record.
#include "core/framework/WindowPlacement.h"
#include "core/framework/win/ChildDialog.h"
#include "core/framework/win/CornerPaletteWindow.h"
#include "core/framework/win/LiveResources.h"
#include "tests/support/Boxes.h"
#include "tests/support/PreferenceFiles.h"
#include "minihost/win/MessageBoxCapture.h"
#include "tests/support/win/LoopFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {
using namespace minihost;

// A dialog that counts its start and its end and keeps the control ids of the commands it gets,
// with a switch to make the command handler throw.
class TRecordingDialog : public CChildDialog {
 public:
  // Destroys the window here and not in the base destructor, where a virtual call would no longer
  // reach this class's WindowGone.
  ~TRecordingDialog() override { Destroy(); }
  int32_t inits = 0, gone = 0;
  std::vector<UINT> commands;
  bool throwOnCommand = false;

 protected:
  bool OnInitDialog() override {
    ++inits;
    return false;
  }
  // True means the message was handled and result is the answer for the sender; false leaves it to
  // the default handling.
  bool OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override {
    if (message == WM_COMMAND) {
      // Recorded before the throw, so a test can see that the command arrived even though its
      // handler failed.
      commands.push_back(LOWORD(wParam));
      if (throwOnCommand) throw std::runtime_error("a handler's fault");
      result = 0;
      return true;
    }
    if (message == WM_USER + 7) {
      result = 1234;
      return true;
    }
    return false;
  }
  void WindowGone() override { ++gone; }
};

class ChildDialogs : public LoopFixture {};

TEST_F(ChildDialogs, ATemplateBecomesAHiddenChildWithItsControlsAtTheirPlaces) {
  // Live windows are compared with this starting count instead of zero, since the fixture's own
  // windows exist already.
  const int32_t windowsBefore = TLiveResources::Count(ELiveResource::kWindows);
  // A dialog inside a window is no message box to the host's capture.
  minihost::TMessageBoxCapture capture;
  TRecordingDialog dialog;
  ASSERT_TRUE(dialog.Create(269, main.Handle()));
  EXPECT_TRUE(capture.Boxes().empty());
  // The refused second call must leave the first window alone: the checks below find one
  // initialisation and one more live window, with the same object behind its handle.
  EXPECT_FALSE(dialog.Create(269, main.Handle())) << "one window per object";
  EXPECT_EQ(dialog.inits, 1);
  EXPECT_EQ(CChildDialog::FromHandle(dialog.Handle()), &dialog);
  EXPECT_EQ(CChildDialog::FromHandle(main.Handle()), nullptr);
  EXPECT_EQ(GetParent(dialog.Handle()), main.Handle());
  EXPECT_TRUE(GetWindowLongW(dialog.Handle(), GWL_STYLE) & WS_CHILD);
  EXPECT_FALSE(IsWindowVisible(dialog.Handle()));
  EXPECT_EQ(TLiveResources::Count(ELiveResource::kWindows), windowsBefore + 1);

  // Dialog units to pixels by the template's own font: the grid places of
  // 543 and 544 are as large as each other and the second lies 172 units
  // right of the first.
  RECT unit{0, 0, 172, 107};
  MapDialogRect(dialog.Handle(), &unit);
  // Item rectangles are compared by differences and sizes, so the check holds whatever pixel size
  // the template's font gives to a dialog unit.
  const RECT keep = dialog.ItemRect(543), drop = dialog.ItemRect(544);
  EXPECT_GT(keep.right, keep.left);
  EXPECT_EQ(drop.left - keep.left, unit.right);
  EXPECT_EQ(keep.bottom - keep.top, unit.bottom);
  EXPECT_EQ(drop.top, keep.top);
  // Asking for a control the template does not have gives an empty rectangle.
  const RECT none = dialog.ItemRect(4321);
  EXPECT_TRUE(IsRectEmpty(&none));

  // Answers go back to the sender; a handler's exception stays inside.
  EXPECT_EQ(SendMessageW(dialog.Handle(), WM_USER + 7, 0, 0), 1234);
  {
    // Watches for boxes only around the failing command; the exception must end as one box of kind
    // 1, and SendMessage must return normally.
    TBoxWatch boxes;
    dialog.throwOnCommand = true;
    SendMessageW(dialog.Handle(), WM_COMMAND, MAKEWPARAM(1009, BN_CLICKED), 0);
    EXPECT_EQ(dialog.commands, std::vector<UINT>{1009});
    const std::vector<TShownBox> shown = boxes.Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, 1);
    EXPECT_NE(shown[0].text.find("a handler's fault"), std::string::npos) << shown[0].text;
  }
  EXPECT_EQ(dialog.ItemText(541), "Keep");
  dialog.SetItemText(541, "Kept");
  EXPECT_EQ(dialog.ItemText(541), "Kept");

  // The handle is cleared and WindowGone is called once; the live count falls back to its start
  // while the object itself still exists.
  dialog.Destroy();
  EXPECT_EQ(dialog.Handle(), nullptr);
  EXPECT_EQ(dialog.gone, 1);
  EXPECT_EQ(TLiveResources::Count(ELiveResource::kWindows), windowsBefore);
}

TEST_F(ChildDialogs, TheParentsEndTakesTheDialogAndAMissingTemplateMakesNone) {
  const int32_t windowsBefore = TLiveResources::Count(ELiveResource::kWindows);
  TRecordingDialog missing;
  EXPECT_FALSE(missing.Create(29999, main.Handle()));
  EXPECT_EQ(missing.Handle(), nullptr);

  // A plain child stands between the main window and the dialog, so the parent can be destroyed
  // without ending the fixture's window.
  HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 100, 100, main.Handle(), nullptr,
                                nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  TRecordingDialog dialog;
  ASSERT_TRUE(dialog.Create(268, parent));
  // Windows destroys child windows along with their parent, so here the dialog object learns of
  // its end without its own Destroy being called.
  DestroyWindow(parent);
  EXPECT_EQ(dialog.Handle(), nullptr);
  EXPECT_EQ(dialog.gone, 1);
  EXPECT_EQ(TLiveResources::Count(ELiveResource::kWindows), windowsBefore);
  // The destructor calls Destroy once more after this, so a repeated call has to be harmless and
  // must not report the end twice.
  dialog.Destroy();  // nothing left to destroy
  EXPECT_EQ(dialog.gone, 1);
}

// Serves both as the id the palette is created with and as the key of its record.
constexpr int32_t kCornerId = 32956;

// Gives each test a corner palette, created hidden from no record and placed at a known client
// rectangle 180 high and 260 wide.
class CornerPalettes : public LoopFixture {
 protected:
  void SetUp() override {
    LoopFixture::SetUp();
    ASSERT_TRUE(palette.Create(kCornerId));
    palette.SetClientRect(VShortRect{150, 600, 330, 860});
  }
  // The palette goes first and the main window is made active again while it still exists; only
  // then may the base fixture take it down.
  void TearDown() override {
    palette.Hide();
    palette.DestroyBound();
    SetForegroundWindow(main.Handle());
    SetActiveWindow(main.Handle());
    LoopFixture::TearDown();
  }
  // Replays a preferences load by hand. An empty list still runs BeginLoad and EndLoad, which is
  // how the case without a record gets its result.
  void Load(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& records) {
    palette.BeginLoad();
    for (const auto& [key, bytes] : records)
      palette.ReadRecord(key, uint32_t(bytes.size()), bytes.data(), false);
    palette.EndLoad();
  }
  // Encodes a record in the order the window keeps it, top before left.
  static std::vector<uint8_t> Record(bool visible, int16_t top, int16_t left) {
    const auto b = EncodePaletteCorner({visible, {top, left}});
    return std::vector<uint8_t>(b.begin(), b.end());
  }

  FCornerPaletteWindow palette;
};

TEST_F(CornerPalettes, ARecordMovesTheCornerKeepsTheSizeAndDecidesTheShowing) {
  // A record holds only a corner, so the expected rectangles keep the size: 180 by 260 moved to
  // top 200, left 300 ends at 380 and 560. In the last case a 12-byte record under the right key
  // and a good record under another key both have to be ignored.
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> records;
    VRect client;
    bool visible;
  } cases[] = {
      {"no record: shown where it was", {}, {150, 600, 330, 860}, true},
      {"hidden record", {{kCornerId, Record(false, 200, 300)}}, {200, 300, 380, 560}, false},
      {"shown record", {{kCornerId, Record(true, 120, 80)}}, {120, 80, 300, 340}, true},
      {"the larger palettes' record and another key are not ours",
       {{kCornerId, std::vector<uint8_t>(12, 0)}, {1964, Record(false, 10, 10)}},
       {150, 600, 330, 860},
       true},
  };
  for (const Case& c : cases) {
    palette.SetClientRect(VShortRect{150, 600, 330, 860});
    // Hidden before each load, so a palette that is visible afterwards was shown by the load
    // itself, even when no record was found.
    palette.ShowPalette(false);
    Load(c.records);
    EXPECT_EQ(palette.ClientScreenRect(), c.client) << c.name;
    EXPECT_EQ(bool(IsWindowVisible(palette.Handle())), c.visible) << c.name;
    EXPECT_EQ(palette.shown, c.visible) << c.name;
    EXPECT_FALSE(palette.hiddenByTab) << c.name;
  }
}

TEST_F(CornerPalettes, TheRecordRoundTripsThroughThePreferencesFile) {
  const std::string folder = TestFileFolder("tessary-corner-palettes");
  const std::string signature = "corner palette test";
  // Being hidden by Tab is a passing state: the palette is saved as shown and comes back visible
  // with the Tab flag irrelevant to the result.
  struct Case {
    const char* name;
    bool show, hiddenByTab, visibleAfter;
  } cases[] = {
      {"shown", true, false, true},
      {"hidden by Tab", false, true, true},
      {"hidden", false, false, false},
  };
  for (const Case& c : cases) {
    palette.SetClientRect(VShortRect{140, 500, 320, 760});
    palette.ShowPalette(c.show);
    palette.hiddenByTab = c.hiddenByTab;
    {
      // The inner scope ends the file's life before the load below opens it again.
      FFile file(folder, "prefs", true);
      ASSERT_EQ(SavePreferences(signature, file), 0) << c.name;
    }
    palette.SetClientRect(VShortRect{20, 20, 200, 280});
    // Both the place and the showing are set to the opposite of what is expected, so a load that
    // did nothing would fail. Neither SavePreferences nor LoadPreferences is handed the palette;
    // they have to reach it on their own.
    palette.ShowPalette(!c.visibleAfter);
    {
      FFile file(folder, "prefs");
      ASSERT_EQ(LoadPreferences(file, signature, false), 0) << c.name;
    }
    EXPECT_EQ(palette.ClientScreenRect(), (VRect{140, 500, 320, 760})) << c.name;
    EXPECT_EQ(bool(IsWindowVisible(palette.Handle())), c.visibleAfter) << c.name;
    EXPECT_EQ(palette.shown, c.visibleAfter) << c.name;
  }
}

}  // namespace
