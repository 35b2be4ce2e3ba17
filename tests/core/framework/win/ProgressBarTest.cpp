// The progress bar's window over a plain main window: where it goes, how it
// paints half way, when it goes away, and the real queue's Esc check.
#include "core/framework/Application.h"
#include "core/framework/Progress.h"
#include "base/RunTime.h"
#include "core/framework/win/ProgressBar.h"
#include "tests/support/DeviceContext.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>

namespace {

// The child control of the main window with this id is the one the progress bar places itself
// over.
constexpr int kBottomBarId = 127;

struct ProgressBarWindow : testing::Test {
  void SetUp() override {
    // The static makes the registration happen once for the whole process, as registering the same
    // class name again would fail.
    static ATOM atom = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = &DefWindowProcW;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
      wc.lpszClassName = L"TessaryProgressTestMain";
      return RegisterClassW(&wc);
    }();
    (void)atom;
    // The runtime comes first because the main window is handed to TheApplication below.
    TRunTime::Start();
    main = CreateWindowExW(0, L"TessaryProgressTestMain", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 30,
                           420, 320, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(main, nullptr);
    TheApplication->SetMainWindow(main);
  }
  void TearDown() override {
    // The bar is a child of the main window, so it is taken down while its parent still exists.
    DestroyProgressControl();
    if (TheApplication) TheApplication->SetMainWindow(nullptr);
    DestroyWindow(main);
    TRunTime::Stop();
    // Empties the queue, so that leftover messages cannot disturb the next test, above all the one
    // that looks for a pending Esc.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  HWND Bar() const { return static_cast<HWND>(ProgressControlWindow()); }
  // The bar's screen rectangle is mapped as two points into the main window's client coordinates,
  // where the expected positions are given.
  RECT BarInClient() const {
    RECT r;
    GetWindowRect(Bar(), &r);
    MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  HWND main = nullptr;
};

// Fills only the fields that matter here: the kind, the range and the current value.
TProgress Record(int32_t kind, int32_t minimum, int32_t maximum, int32_t current) {
  return {0, 0, 0, kind, minimum, maximum, current, true};
}

TEST_F(ProgressBarWindow, SitsOverTheBottomBarOrTheBottomStripOfTheClient) {
  RECT client;
  GetClientRect(main, &client);
  ASSERT_TRUE(CreateProgressControl());
  ASSERT_NE(Bar(), nullptr);
  EXPECT_EQ(GetParent(Bar()), main);
  EXPECT_EQ(GetDlgCtrlID(Bar()), 0);
  EXPECT_TRUE(IsWindowVisible(Bar()));
  RECT strip = BarInClient();
  // Without a bottom bar the strip takes the full client width and the height of a horizontal
  // scroll bar.
  EXPECT_EQ(strip.top, client.bottom - GetSystemMetrics(SM_CYHSCROLL));
  EXPECT_EQ(strip.left, 0);
  EXPECT_EQ(strip.bottom, client.bottom);
  EXPECT_EQ(strip.right, client.right);
  // The position is worked out when the bar is created, so the old one has to go before the second
  // case.
  DestroyProgressControl();

  HWND bottomBar = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 250, 300, 24, main,
                                   reinterpret_cast<HMENU>(INT_PTR(kBottomBarId)), GetModuleHandleW(nullptr),
                                   nullptr);
  ASSERT_NE(bottomBar, nullptr);
  ASSERT_TRUE(CreateProgressControl());
  RECT over = BarInClient();
  // The bottom bar spans 10 to 310 across and 250 to 274 down. The progress bar leaves one pixel
  // free at the left, top and right, giving 11, 251 and 309, and goes right down to 274.
  EXPECT_EQ(over.top, 251);
  EXPECT_EQ(over.left, 11);
  EXPECT_EQ(over.bottom, 274);
  EXPECT_EQ(over.right, 309);
}

TEST_F(ProgressBarWindow, NeedsAMainWindowThatIsAWindow) {
  TheApplication->SetMainWindow(nullptr);
  EXPECT_FALSE(CreateProgressControl());
  UpdateProgressControl(Record(14, 0, 100, 50));
  EXPECT_EQ(Bar(), nullptr);
  // A handle that is not null but whose window is already destroyed: a test for null alone would
  // let it through.
  HWND gone = CreateWindowExW(0, L"TessaryProgressTestMain", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
  DestroyWindow(gone);
  TheApplication->SetMainWindow(gone);
  EXPECT_FALSE(CreateProgressControl());
  EXPECT_EQ(Bar(), nullptr);
}

TEST_F(ProgressBarWindow, HalfWayTheTextReadsInvertedWhereTheBarHasPassed) {
  UpdateProgressControl(Record(14, 0, 200, 100));
  ASSERT_NE(Bar(), nullptr);
  // 100 in a range of 0 to 200 is half, and the position is kept as a percentage.
  EXPECT_EQ(ProgressControlPosition(), 50);
  RECT client;
  GetClientRect(Bar(), &client);
  const int width = client.right, height = client.bottom;
  TTestDeviceContext dc(width, height);
  // Has the bar paint into a memory context, so the pixels do not depend on what covers the window
  // on screen.
  SendMessageW(Bar(), WM_PRINTCLIENT, WPARAM(dc.Context()), PRF_CLIENT);
  // A COLORREF has red in its lowest byte, while the pixels compared here have it in the highest
  // of the three, so the order is turned round.
  auto rgb = [](int index) {
    COLORREF c = GetSysColor(index);
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
  };
  const uint32_t highlight = rgb(COLOR_HIGHLIGHT), highlightText = rgb(COLOR_HIGHLIGHTTEXT);
  const uint32_t face = rgb(COLOR_BTNFACE), faceText = rgb(COLOR_BTNTEXT);
  // If the two text colours were equal, the counts below could not tell an inverted text from a
  // plain one.
  ASSERT_NE(highlightText, faceText);
  EXPECT_EQ(dc.Pixel(0, 0), highlight);
  // The border falls exactly at width / 2: in a bar 400 wide, columns 0 to 199 are filled and
  // column 200 is the first unfilled one.
  EXPECT_EQ(dc.Pixel(width / 2 - 1, 0), highlight);
  EXPECT_EQ(dc.Pixel(width / 2, 0), face);
  EXPECT_EQ(dc.Pixel(width - 1, height - 1), face);
  int leftText = 0, rightText = 0, wrongColour = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t p = dc.Pixel(x, y);
      if (x < width / 2) {
        leftText += p == highlightText;
        // A colour belonging to the other half counts as wrong. Blended shades at the edges of the
        // letters match none of the four and are ignored.
        wrongColour += p == faceText || p == face;
      } else {
        rightText += p == faceText;
        wrongColour += p == highlightText || p == highlight;
      }
    }
  EXPECT_GT(leftText, 0) << "the text's left half in the highlight-text colour";
  EXPECT_GT(rightText, 0) << "its right half in the button-text colour";
  EXPECT_EQ(wrongColour, 0);

  // Minimum and maximum are both 10, so no percentage can be worked out and the 50 from before
  // stands.
  UpdateProgressControl(Record(14, 10, 10, 3));
  EXPECT_EQ(ProgressControlPosition(), 50) << "without a range the bar keeps its position";
}

TEST_F(ProgressBarWindow, GoesWithItsOperationAlsoByAnExceptionAndComesBackAtTheNextUpdate) {
  HWND first = nullptr;
  try {
    // The scope's destructor closes the bar while the exception unwinds, so a cancelled operation
    // does not leave it behind.
    TProgressWindowScope scope;
    UpdateProgressControl(Record(5, 0, 10, 1));
    first = Bar();
    ASSERT_TRUE(IsWindow(first));
    throw std::runtime_error("cancelled");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Bar(), nullptr);
  EXPECT_FALSE(IsWindow(first));
  // No scope is open now, so the update itself makes a new bar: 9 of 10 gives 90.
  UpdateProgressControl(Record(5, 0, 10, 9));
  EXPECT_TRUE(IsWindow(Bar()));
  EXPECT_EQ(ProgressControlPosition(), 90);
  CloseProgressWindow();
  EXPECT_EQ(Bar(), nullptr);
}

TEST_F(ProgressBarWindow, EscIsSeenOnlyAsTheFirstKeyDownAndStaysQueued) {
  EXPECT_FALSE(IsEscapePending());
  PostMessageW(main, WM_USER, 0, 0);  // not a key: not in the way
  PostMessageW(main, WM_KEYDOWN, 'A', 0);
  PostMessageW(main, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(IsEscapePending()) << "behind another key";
  MSG msg;
  // Takes out only the first key, leaving Esc as the next one in the queue.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  ASSERT_EQ(msg.wParam, WPARAM('A'));
  EXPECT_TRUE(IsEscapePending());
  EXPECT_TRUE(IsEscapePending()) << "the key stays in the queue";
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  EXPECT_EQ(msg.wParam, WPARAM(VK_ESCAPE));
  EXPECT_FALSE(IsEscapePending());
}

}  // namespace
