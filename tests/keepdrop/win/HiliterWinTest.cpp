// The highlighters on the window system: the double choice reads Alt from
// the real keyboard, and the pen's circle is drawn in XOR on a real view
// scrolled past 16384 pixels, centred on the pointer.
#include "core/framework/MagnifiedView.h"
#include "base/RunTime.h"
#include "core/framework/Tool.h"
#include "core/framework/win/DrawingPort.h"
#include "core/framework/win/ViewWindow.h"
#include "keepdrop/HiliterTool.h"
#include "keepdrop/KeepDropArea.h"
#include "keepdrop/KeepDropColourLists.h"
#include "tests/keepdrop/AreaHost.h"
#include "tests/keepdrop/BitGrid.h"
#include "tests/support/FakeViewWindow.h"
#include "tests/support/win/TestWindows.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using namespace keepdroptest;

namespace {

constexpr int kWidth = 300, kHeight = 200;

// Goes through the system's input, so a key sent down stays down for the whole desktop until it is
// sent up: each press needs its release.
void SendKey(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &in, sizeof in);
}

struct TParent : TTestParent {
  TParent() : TTestParent(L"TessaryHiliterTestParent", 100, 100, kWidth, kHeight) {}
};

class TWorkView : public FMagnifiedView {};

class HiliterWin : public testing::Test {
 protected:
  void SetUp() override { TRunTime::Start(); }
  void TearDown() override {
    // The tool leaves while the run time is still up; TearDown also runs after a failed assertion.
    FTool::PopToTool(nullptr);
    TRunTime::Stop();
  }
  // As a fixture member the host is built before SetUp and destroyed after TearDown, so it
  // outlives the run time in each test.
  TAreaHost b;
};

}  // namespace

TEST_F(HiliterWin, DoubleChoiceResetsTheAreaOnlyWhileAltIsHeld) {
  TSizedDocument doc{{40, 70}};
  TWorkView view;
  view.SetDocument(&doc);
  TBitGrid keep(40, 70);
  keep.SetRect({0, 0, 10, 10}, 1);
  WriteArea(GetKeepArea(), keep);
  const uint16_t grey[4] = {9, 9, 9, 0};
  KeepHighlightColours->Selection()->AddPixel(grey);
  FTool::Select(&*KeepHighlighter);
  FTool::DispatchHover(&view, {5, 5}, 0);

  // Alt is held around the one call and released before the checks, so nothing later in the test
  // runs with it down.
  SendKey(VK_MENU, false);
  KeepHighlighter->Reselect(true);
  SendKey(VK_MENU, true);
  EXPECT_EQ(ReadArea(b, GetKeepArea()).Count(), 0);
  EXPECT_EQ(KeepHighlightColours->CountColours(), 0u);
  EXPECT_EQ(doc.HistoryLength(), 1u);
  EXPECT_TRUE(b.host.pickerPrompts.empty());

  // The same call without Alt asks for a colour instead and adds no history entry, so the single
  // Undo below takes back the reset and must return the 10 x 10 square.
  KeepHighlighter->Reselect(true);
  EXPECT_EQ(b.host.pickerPrompts, std::vector<std::string>{"Keep highlight color:"});
  EXPECT_EQ(doc.HistoryLength(), 1u);
  doc.Undo();
  EXPECT_EQ(FirstDifference(ReadArea(b, GetKeepArea()), keep), "");
  view.SetDocument(nullptr);
}

TEST_F(HiliterWin, PenCircleIsDrawnInXorAroundThePointerOfAFarScrolledView) {
  TSizedDocument doc{{1000, 100000}};
  TParent parent;
  TWorkView view;
  TViewWindow window{view};
  view.SetDocument(&doc);
  ASSERT_TRUE(window.Create(parent.Handle()));
  view.ScrollToRect(VRect{0, 40000, kHeight, 40000 + kWidth}, false);
  // 40000 - 7232 = 32768, twice 16384: the origin is the document column less whole steps of
  // 16384, which keeps view coordinates small.
  ASSERT_EQ(view.origin, (VShortPoint{0, 7232}));
  // Painting that is still pending has to finish first, or it could cover the fill below.
  UpdateWindow(window.Handle());
  PumpMessages();

  HDC dc = GetDC(window.Handle());
  RECT all{0, 0, kWidth, kHeight};
  // One flat colour lets the pixel read at the centre stand for the untouched value at the
  // circle's points too. XOR with 0x808080 turns it into RGB(0xA0, 0xC0, 0xE0), which is easy to
  // tell apart.
  HBRUSH brush = CreateSolidBrush(RGB(0x20, 0x40, 0x60));
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  auto pixel = [&](int x, int y) {
    // GDI may batch drawing calls, so they are flushed before the pixel is read.
    GdiFlush();
    return GetPixel(dc, x, y) & 0xFFFFFF;
  };
  const COLORREF before = pixel(100, 80);
  FTool::Select(&*KeepHighlighter);
  // Client (80, 100) is view (80, 7332); 'HilS' 50 at 100 %: radius 25.
  FTool::DispatchHover(&view, VShortPoint{80, 7332}, 0);
  // GetPixel takes x first, view points take the row first. The pointer is at x = 7332 - 7232 =
  // 100, y = 80, so radius 25 puts the top at y = 55 and the left at x = 75.
  EXPECT_EQ(pixel(100, 55), before ^ 0x808080) << "top of the circle";
  EXPECT_EQ(pixel(75, 80), before ^ 0x808080) << "its left";
  EXPECT_EQ(pixel(100, 80), before) << "the pointer itself";
  EXPECT_FALSE(DrawingOpen());
  FTool::PopToTool(nullptr);
  EXPECT_EQ(pixel(100, 55), before) << "hidden as the tool leaves";
  EXPECT_EQ(pixel(75, 80), before);
  ReleaseDC(window.Handle(), dc);
  // The view is local and TearDown still calls PopToTool after it is gone, so the tool's statics
  // must let go of it here.
  FTool::sView = FTool::sLastView = nullptr;
  view.SetDocument(nullptr);
}
