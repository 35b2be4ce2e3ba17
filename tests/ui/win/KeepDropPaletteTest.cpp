// The keep and drop colour palettes over real input: made by the palette
// registry in a run of the run time, their buttons clicked by the loop
// driver, drags onto the trash from a second thread.
#include "base/RunTime.h"
#include "core/framework/KeepDropPaletteRules.h"
#include "core/framework/Tool.h"
#include "keepdrop/KeepDropColourLists.h"
#include "minihost/win/LoopDriver.h"
#include "tests/keepdrop/AreaHost.h"
#include "ui/KeepDropPalette.h"
#include "ui/PaletteRegistry.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <iterator>
#include <memory>
#include <string>
#include <thread>

namespace {

using minihost::TLoopDriver;

// One pixel with the first sample given and the rest fixed, so the mean's first value tells the
// entries apart.
TKeepDropColour Pixel(uint16_t v) {
  TKeepDropColour c;
  const uint16_t s[4] = {v, 1, 2, 0};
  c.AddPixel(s);
  return c;
}

// Writes the list as text such as "10,20|0", with "|" between sets and 0 for an empty entry.
// Whether a set is switched off is not shown.
std::string Describe(TKeepDropList& list) {
  std::string out;
  for (auto s = list.SetsBegin(); s != list.SetsEnd(); ++s) {
    if (s != list.SetsBegin()) out += "|";
    for (auto e = s->colours.begin(); e != s->colours.end(); ++e) {
      if (e != s->colours.begin()) out += ",";
      out += std::to_string(e->HasPixels() ? e->mean[0] : 0);
    }
  }
  return out;
}

// The child's rectangle in its parent's client coordinates, so it can be compared directly with
// the client area and the layout. Passing 2 points converts both corners in one call.
RECT ChildRect(HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// In screen coordinates, as the pointer functions need them.
POINT CentreOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A drag by a second thread: the drag loop dispatches nothing.
void DragOnThread(POINT from, POINT to, volatile bool& done) {
  std::thread([from, to, &done] {
    minihost::MovePointer(from.x, from.y);
    Sleep(60);
    minihost::PressButton(false, true);
    Sleep(80);
    for (int i = 1; i <= 12; ++i) {
      minihost::MovePointer(from.x + (to.x - from.x) * i / 12, from.y + (to.y - from.y) * i / 12);
      Sleep(40);
    }
    Sleep(100);
    minihost::PressButton(false, false);
    Sleep(40);
    done = true;
  }).detach();
}

// Makes both palettes through the registry, as the global palette pointers are set by its rows,
// and puts them side by side at known places so that real clicks and drags reach them.
class KeepDropPaletteWin : public testing::Test {
 protected:
  void SetUp() override {
    minihost::MovePointer(5, 5);
    TRunTime::Start();
    // Each row pairs a palette id with a function that makes the window and one that stores it in
    // its global pointer.
    static const TPaletteRegistry::TRow rows[] = {
        {kKeepColoursPalette, [] { return MakePalette<TKeepDropPalette>(kKeepColoursPalette); },
         [](FPaletteWindow* p) { KeepColoursPalette = p; }},
        {kDropColoursPalette, [] { return MakePalette<TKeepDropPalette>(kDropColoursPalette); },
         [](FPaletteWindow* p) { DropColoursPalette = p; }},
    };
    CreatePalettesFrom(rows, std::size(rows));
    // The globals have the base type. The cast gives null for a missing palette as well as for one
    // of another class, and the assertion below catches both.
    keep = dynamic_cast<TKeepDropPalette*>(KeepColoursPalette);
    drop = dynamic_cast<TKeepDropPalette*>(DropColoursPalette);
    ASSERT_TRUE(keep && drop);
    keep->Reset();
    drop->Reset();
    // Placed after Reset, so these positions hold whatever Reset did. Keep spans 100 to 320 and
    // drop 360 to 580, which leaves the windows clear of each other.
    SetWindowPos(keep->Handle(), HWND_TOPMOST, 100, 100, 220, 260, SWP_NOACTIVATE);
    SetWindowPos(drop->Handle(), HWND_TOPMOST, 360, 100, 220, 260, SWP_NOACTIVATE);
    UpdateWindow(keep->Handle());
    UpdateWindow(drop->Handle());
  }
  void TearDown() override {
    minihost::PressButton(false, false);
    // The trash test holds Alt down. If it fails before letting go, the key would stay down for
    // the following tests.
    minihost::KeyUp(VK_MENU);
    minihost::MovePointer(5, 5);
    DestroyPalettes();
    // The new set buttons choose an eyedropper, so a tool may still be current and has to be left
    // before the run time stops.
    if (FTool::sCurrent) FTool::PopToTool(nullptr);
    TRunTime::Stop();
  }
  // Taken from the list box's present rows, so it must be called after the changes that come
  // before the click or drag.
  static POINT RowPoint(CKeepDropListBox& box, int32_t row, int32_t x) {
    RECT r{};
    SendMessageW(box.Handle(), LB_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
    POINT p{r.left + x, (r.top + r.bottom) / 2};
    ClientToScreen(box.Handle(), &p);
    return p;
  }
  static void Click(HWND window) {
    const POINT p = CentreOf(window);
    minihost::ClickAt(p.x, p.y);
  }
  void Run(TLoopDriver& driver) {
    driver.Start();
    driver.RunPlainLoop(20000);
    EXPECT_EQ(driver.Failure(), "");
  }

  keepdroptest::TAreaHost host{40, 60};
  TKeepDropPalette* keep = nullptr;
  TKeepDropPalette* drop = nullptr;
};

TEST_F(KeepDropPaletteWin, EachPaletteShowsItsOwnListAndLaysOutItsChildren) {
  // Compares addresses, so each palette must hold the global list itself and not an equal copy.
  EXPECT_EQ(&keep->List(), &*KeepColours);
  EXPECT_EQ(&drop->List(), &*DropColours);
  EXPECT_EQ(GetDlgCtrlID(keep->ListBox().Handle()), 1960);
  EXPECT_EQ(GetDlgCtrlID(drop->ListBox().Handle()), 1962);
  EXPECT_TRUE(keep->shown);
  MINMAXINFO info{};
  SendMessageW(keep->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 120);
  EXPECT_EQ(info.ptMinTrackSize.y, 80);
  EXPECT_EQ(info.ptMaxTrackSize.x, 400);
  EXPECT_EQ(info.ptMaxTrackSize.y, 600);
  // The smallest and the largest size the palette allows, and one in between.
  for (const SIZE size : {SIZE{120, 80}, SIZE{400, 600}, SIZE{230, 300}}) {
    SetWindowPos(keep->Handle(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{};
    GetClientRect(keep->Handle(), &client);
    // The layout is worked out from the client area, not the window size, because the window's
    // frame takes part of it.
    const TKeepDropPaletteLayout want = LayoutKeepDropPalette(
        client.right, client.bottom, GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
    const RECT list = ChildRect(keep->ListBox().Handle());
    const RECT newSet = ChildRect(keep->NewSetButton().Handle());
    const RECT trash = ChildRect(keep->TrashButton().Handle());
    const RECT grip = ChildRect(keep->SizeGrip().Handle());
    EXPECT_EQ(list.right, client.right) << size.cx;
    // One pixel is left between the list and the buttons.
    EXPECT_EQ(list.bottom, newSet.top - 1) << size.cx;
    EXPECT_EQ(newSet.bottom, client.bottom) << size.cx;
    EXPECT_EQ(trash.left, want.trash.left) << size.cx;
    EXPECT_EQ(grip.right, client.right) << size.cx;
    EXPECT_EQ(grip.bottom, client.bottom) << size.cx;
  }
}

TEST_F(KeepDropPaletteWin, ButtonsMakeSetsAndColoursAndTheTrashErasesOrClearsWithAlt) {
  TKeepDropList& list = *KeepColours;
  list.InsertColour(list.SetsBegin(), list.SetsBegin()->colours.end(), Pixel(10));
  list.InsertColour(list.SetsBegin(), list.SetsBegin()->colours.end(), Pixel(20));
  // The inserts gave "0,10,20". Erasing the first entry leaves "10,20", so the later checks have
  // no empty colour except the one the button makes.
  list.EraseColour(list.At(list.SetsBegin(), list.SetsBegin()->colours.begin()));
  DropColours->InsertColour(DropColours->SetsBegin(), DropColours->SetsBegin()->colours.end(), Pixel(70));
  // The other list gets a selected colour of its own, so the last steps can tell whether the keep
  // palette's buttons touched its entries or its selection.
  DropColours->Select(DropColours->At(DropColours->SetsBegin(), std::next(DropColours->SetsBegin()->colours.begin())));
  TLoopDriver driver;
  driver.Do("new set", [&] { Click(keep->NewSetButton().Handle()); })
      .WaitFor("a set with one empty colour, selected", [&] { return Describe(list) == "10,20|0"; })
      .Do("the keep eyedropper is chosen", [&] {
        // Fatal, because the next line reads through the pointer.
        ASSERT_NE(FTool::sCurrent, nullptr);
        EXPECT_EQ(FTool::sCurrent->id, 3220);
        EXPECT_FALSE(list.Selection()->HasPixels());
      })
      .Do("new colour", [&] { Click(keep->NewColourButton().Handle()); })
      .Pause(300)
      .Do("new colour again", [&] { Click(keep->NewColourButton().Handle()); })
      .Pause(300)
      .Do("the same empty colour both times", [&] { EXPECT_EQ(Describe(list), "10,20|0"); })
      .Do("select 10 and trash it", [&] {
        // The new empty colour is still selected at this point, and the trash works on the
        // selection, so 10 is selected first.
        list.Select(list.At(list.SetsBegin(), list.SetsBegin()->colours.begin()));
        Click(keep->TrashButton().Handle());
      })
      .WaitFor("10 is gone", [&] { return Describe(list) == "20|0"; })
      .Do("Alt and the trash", [&] {
        // Alt stays down until the list is seen cleared. The click is handled after this step, so
        // letting go here could turn it into a plain one.
        minihost::KeyDown(VK_MENU);
        Click(keep->TrashButton().Handle());
      })
      .WaitFor("the list is cleared", [&] { return Describe(list) == "0"; })
      .Do("let go of Alt", [] { minihost::KeyUp(VK_MENU); })
      .Pause(200)
      .Do("the other list is untouched", [&] {
        EXPECT_EQ(Describe(*DropColours), "0,70");
        EXPECT_EQ(DropColours->Selection()->mean[0], 70);
      })
      .Do("the drop palette's new set", [&] { Click(drop->NewSetButton().Handle()); })
      .WaitFor("the drop eyedropper is chosen", [&] { return FTool::sCurrent && FTool::sCurrent->id == 3240; });
  Run(driver);
}

TEST_F(KeepDropPaletteWin, ColoursAndSetsDraggedOntoTheTrashAreDeleted) {
  TKeepDropList& list = *DropColours;
  list.InsertColour(list.SetsBegin(), list.SetsBegin()->colours.end(), Pixel(10));
  list.InsertColour(list.SetsBegin(), list.SetsBegin()->colours.end(), Pixel(20));
  // The list becomes "0,10,20|0,30", as both sets keep the empty entry they began with. The rows 0
  // to 2 are the first set and 3 and 4 the second.
  list.AppendSet();
  list.InsertColour(std::next(list.SetsBegin()), std::next(list.SetsBegin())->colours.end(), Pixel(30));
  UpdateWindow(drop->Handle());
  const int32_t colourX = CKeepDropListBox::SetCellWidth() + 30;
  // Declared before the driver and captured by reference in its steps. One flag for each drag,
  // since the first stays true once set.
  volatile bool done1 = false, done2 = false;
  TLoopDriver driver;
  driver.Do("drag 10 onto the trash", [&] {
          DragOnThread(RowPoint(drop->ListBox(), 1, colourX), CentreOf(drop->TrashButton().Handle()), done1);
        })
      .WaitFor("the hand is done", [&] { return done1; }, 5000)
      .Pause(100)
      .Do("10 is gone, the trash is up again", [&] {
        EXPECT_EQ(Describe(list), "0,20|0,30");
        EXPECT_FALSE(drop->TrashButton().Pressed());
      })
      .Do("drag the second set onto the keep palette's trash", [&] {
        // With 10 gone the second set starts at row 2, and x 5 is in its set cell. The set comes
        // from the drop list, so the keep palette's trash must delete it there and leave its own
        // list as it was.
        DragOnThread(RowPoint(drop->ListBox(), 2, 5), CentreOf(keep->TrashButton().Handle()), done2);
      })
      .WaitFor("the hand is done", [&] { return done2; }, 5000)
      .Pause(100)
      .Do("the set is gone", [&] {
        EXPECT_EQ(Describe(list), "0,20");
        EXPECT_EQ(Describe(*KeepColours), "0");
        // The drag itself shows the trash pressed or hot, so both states must be undone once it
        // ends.
        EXPECT_FALSE(keep->TrashButton().Pressed());
        EXPECT_FALSE(keep->TrashButton().Hot());
      });
  Run(driver);
}

}  // namespace
