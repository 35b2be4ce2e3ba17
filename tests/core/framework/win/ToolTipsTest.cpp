// The shared tool-tip window inside a run of the run time: tip texts with the
// tilde key, controls and rectangle tools, and a new window in the next run.
#include "core/framework/Messages.h"
#include "base/RunTime.h"
#include "core/framework/win/KeyboardLayout.h"
#include "core/framework/win/ToolTips.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <chrono>
#include <string>

namespace {

// The view-mode button whose id is also its tip's string row.
constexpr int kOriginalViewId = 209;
const char kOriginalViewTemplate[] = "Original View (~; Alt+Ctrl+~ opens a navigator)";

std::string WithTilde(char c) {
  std::string s = kOriginalViewTemplate;
  for (char& x : s)
    if (x == '~') x = c;
  return s;
}

UINT NoKeyAtAnyScanCode(UINT) { return 0; }

struct ToolTips : testing::Test {
  void SetUp() override {
    static ATOM atom = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = &DefWindowProcA;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
      wc.lpszClassName = "TessaryToolTipsTestMain";
      return RegisterClassA(&wc);
    }();
    (void)atom;
    TRunTime::Start();
    MakeWindows();
  }
  void TearDown() override {
    SetScanCodeToKey(nullptr);
    DestroyWindow(main);
    TRunTime::Stop();
    Drain();
  }
  void MakeWindows() {
    main = CreateWindowExA(0, "TessaryToolTipsTestMain", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300,
                           200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(main, nullptr);
    button = CreateWindowExA(0, "BUTTON", "O", WS_CHILD | WS_VISIBLE, 20, 20, 60, 40, main,
                             reinterpret_cast<HMENU>(INT_PTR(kOriginalViewId)), GetModuleHandleA(nullptr),
                             nullptr);
    ASSERT_NE(button, nullptr);
  }
  static void Drain() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  // The text the tool-tip window holds for a tool.
  static std::string TipText(HWND owner, UINT_PTR id) {
    char text[1024] = {};
    TTTOOLINFOA info{};
    info.cbSize = sizeof info;
    info.hwnd = owner;
    info.uId = id;
    info.lpszText = text;
    SendMessageA(ToolTipWindow(), TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&info));
    return text;
  }
  static int ToolCount() { return int(SendMessageA(ToolTipWindow(), TTM_GETTOOLCOUNT, 0, 0)); }
  // Rests the pointer on the control until the tip shows (or 3 s pass).
  static bool TipShowsOver(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end) {
      Drain();
      if (IsWindowVisible(ToolTipWindow())) return true;
      Sleep(20);
    }
    return false;
  }
  HWND main = nullptr;
  HWND button = nullptr;
};

TEST_F(ToolTips, TildeBecomesTheLayoutKeyEverywhereOrEscWithoutOne) {
  // The test display's keyboard is a US layout: scan code 0x29 is the grave key.
  ASSERT_EQ(MapVirtualKeyA(0x29, 1), UINT(VK_OEM_3));
  ASSERT_EQ(KeyCharacter(VK_OEM_3, 0), '`');
  ASSERT_EQ(KeyCharacter(VK_ESCAPE, 0), '\x1b');
  struct Case {
    const char* layout;
    TScanCodeToKey query;
    std::string expected;
  } cases[] = {{"US", nullptr, WithTilde('`')}, {"no key at 0x29", &NoKeyAtAnyScanCode, WithTilde('\x1b')}};
  for (const Case& c : cases) {
    SetScanCodeToKey(c.query);
    EXPECT_EQ(LoadToolTipText(kOriginalViewId), c.expected) << c.layout;
    // What a tool carries is the replaced text too.
    TToolRecord record;
    ASSERT_TRUE(EnsureToolTipWindow(main));
    MakeRectToolInfo(record, main, nullptr, 1, kOriginalViewId);
    EXPECT_EQ(std::string(record.info.lpszText), c.expected) << c.layout;
    EXPECT_EQ(record.info.hinst, GetModuleHandleA(nullptr)) << c.layout;
  }
  SetScanCodeToKey(nullptr);
  EXPECT_EQ(LoadToolTipText(7), "");  // no such row: an empty tip
}

TEST_F(ToolTips, ControlToolsShowTheirTextOrTheStringOfTheControlId) {
  EXPECT_FALSE(AddToolTip(nullptr, 1031));
  EXPECT_FALSE(RemoveToolTip(button));  // no tool-tip window yet
  EXPECT_EQ(ToolTipWindow(), nullptr);
  struct Case {
    int32_t textId;
    std::string shown;
  } cases[] = {{0, WithTilde('`')}, {1031, "Tessary 4.0"}, {7, ""}};
  for (const Case& c : cases) {
    ASSERT_TRUE(AddToolTip(button, c.textId)) << c.textId;
    EXPECT_EQ(ToolCount(), 1) << c.textId;
    EXPECT_EQ(TipText(main, reinterpret_cast<UINT_PTR>(button)), c.shown) << c.textId;
    EXPECT_TRUE(RemoveToolTip(button)) << c.textId;
    EXPECT_EQ(ToolCount(), 0) << c.textId;
  }
  EXPECT_FALSE(RemoveToolTip(nullptr));
}

TEST_F(ToolTips, RectangleToolsTakeNewTextsAndRectangles) {
  auto toolRect = [&](UINT_PTR id) {
    TTTOOLINFOA info{};
    info.cbSize = sizeof info;
    info.hwnd = main;
    info.uId = id;
    SendMessageA(ToolTipWindow(), TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&info));
    return info.rect;
  };
  // VShortRect is top, left, bottom, right; the tool's rectangle left, top, right, bottom.
  ASSERT_TRUE(AddRectToolTip(main, VShortRect{10, 20, 30, 40}, kEraseRestoreToolId, 1215));
  ASSERT_TRUE(AddRectToolTip(main, VShortRect{50, 60, 70, 80}, 17, 1216));
  EXPECT_EQ(TipText(main, kEraseRestoreToolId), "Erasing...");
  RECT r = toolRect(kEraseRestoreToolId);
  EXPECT_EQ((std::array<LONG, 4>{r.left, r.top, r.right, r.bottom}), (std::array<LONG, 4>{20, 10, 40, 30}));

  UpdateRectToolTipText(main, 1216);
  EXPECT_EQ(TipText(main, kEraseRestoreToolId), "Restoring...");
  UpdateRectToolTipText(main, 0);
  EXPECT_EQ(TipText(main, kEraseRestoreToolId), "");
  EXPECT_EQ(TipText(main, 17), "Restoring...");  // only the toggle's text changes

  SetToolTipRect(main, VShortRect{1, 2, 3, 4}, 17);
  r = toolRect(17);
  EXPECT_EQ((std::array<LONG, 4>{r.left, r.top, r.right, r.bottom}), (std::array<LONG, 4>{2, 1, 4, 3}));
  r = toolRect(kEraseRestoreToolId);
  EXPECT_EQ(r.left, 20);
}

TEST_F(ToolTips, EachRunMakesItsOwnWindowOnFirstNeedAndTipsShowAgain) {
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(ToolTipWindow(), nullptr);
    ASSERT_TRUE(AddToolTip(button, 0));
    HWND tip = ToolTipWindow();
    ASSERT_NE(tip, nullptr);
    char className[64] = {};
    GetClassNameA(tip, className, sizeof className);
    EXPECT_STREQ(className, "tooltips_class32");
    EXPECT_TRUE(GetWindowLongA(tip, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(GetWindowLongA(tip, GWL_STYLE) & TTS_ALWAYSTIP);
    EXPECT_EQ(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(tip, GWLP_HINSTANCE)), GetModuleHandleA(nullptr));
    EXPECT_TRUE(TipShowsOver(button));
    EXPECT_EQ(TipText(main, reinterpret_cast<UINT_PTR>(button)), WithTilde('`'));

    // Stop ends the run: the window goes and is forgotten, whatever still holds tools.
    SetCursorPos(0, 0);
    DestroyWindow(main);
    TRunTime::Stop();
    EXPECT_FALSE(IsWindow(tip));
    EXPECT_EQ(ToolTipWindow(), nullptr);
    Drain();
    TRunTime::Start();
    MakeWindows();
  }
}

}  // namespace
