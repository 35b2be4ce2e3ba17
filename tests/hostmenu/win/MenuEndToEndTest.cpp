// The real TessaryMenu in the editor-like test program, its entries chosen
// by real clicks on the opened menus: the editor's own plug-in command
// arrives once.
#include "minihost/win/LoopDriver.h"
#include "tests/hostmenu/win/MenuHostProgram.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
using minihost::ClickAt;
using minihost::TLoopDriver;

bool Contains(const std::vector<HMENU>& menus, HMENU m) {
  return std::find(menus.begin(), menus.end(), m) != menus.end();
}

// Clicks the middle of the item; fails the step when the item is not shown.
void ClickItem(HWND window, HMENU menu, int index) {
  RECT r{};
  if (!GetMenuItemRect(window, menu, UINT(index), &r) || r.right <= r.left)
    throw std::runtime_error("the menu item is not on the screen");
  ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

class MenuEndToEnd : public testing::Test {
 protected:
  void SetUp() override { minihost::MovePointer(5, 5); }
  void TearDown() override {
    minihost::MovePointer(5, 5);
    PumpFor(50);
  }

  // Opens the library's menu on the bar, then the popup, clicks the entry;
  // the events from the click on.
  std::vector<std::string> ChooseByClicks(TEditorWindow& editor, int popup, int entry,
                                          const std::string& arrives) {
    ShowWindow(editor.Handle(), SW_SHOW);
    SetForegroundWindow(editor.Handle());
    UpdateWindow(editor.Handle());
    PumpFor(100);
    HMENU bar = editor.Bar();
    TLoopDriver driver;
    driver
        .Do("open the library's menu", [&] { ClickItem(editor.Handle(), bar, GetMenuItemCount(bar) - 1); })
        .WaitFor("the library's menu opened", [&] { return Contains(editor.opened, editor.HostMenu()); })
        .Pause(150)
        .Do("open the popup", [&] { ClickItem(nullptr, editor.HostMenu(), popup); })
        .WaitFor("the popup opened", [&] { return Contains(editor.opened, editor.Popup(popup)); })
        .Pause(150)
        .Do("choose the entry", [&] {
          editor.events.clear();
          ClickItem(nullptr, editor.Popup(popup), entry);
        })
        .WaitFor("the editor's command",
                 [&] { return std::find(editor.events.begin(), editor.events.end(), arrives) != editor.events.end(); })
        .Pause(200);
    driver.Start();
    driver.RunPlainLoop(15000);
    EXPECT_EQ(driver.Failure(), "");
    return editor.events;
  }
};
}  // namespace

TEST_F(MenuEndToEnd, ClickingMakeWorkPathRunsTheEditorsItemOnce) {
  TMenuHostSession session(true);
  ASSERT_TRUE(session.Loaded());
  TEditorWindow editor(session, EditorMenuBar());
  ASSERT_EQ(editor.Initialize(), 3);
  const std::vector<std::string> events = ChooseByClicks(editor, 2, 1, "editor 2102");
  // The popup was rebuilt as it opened: its second entry has the last id.
  const UINT entry = UINT(kQuorvelFirstId + session.IdsGiven() - 1);
  EXPECT_EQ(events, (std::vector<std::string>{"library " + std::to_string(entry) + " -> 0", "editor 2102"}));
}

TEST_F(MenuEndToEnd, ClickingTheFilterEntryRunsTheOwnerDrawnEditorItemOnce) {
  TMenuHostSession session(true);
  ASSERT_TRUE(session.Loaded());
  TItemDataStore store;
  TEditorWindow editor(session, EditorMenuBar(&store));
  editor.DrawFrom(&store);
  ASSERT_EQ(editor.Initialize(), 3);
  const std::vector<std::string> events = ChooseByClicks(editor, 1, 0, "editor 2001");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].rfind("library ", 0), 0u);
  EXPECT_EQ(events[0].substr(events[0].size() - 5), " -> 0");
  EXPECT_EQ(events[1], "editor 2001");
}
