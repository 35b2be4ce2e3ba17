// The keep and drop list boxes over real input: clicks and double clicks
// from the loop driver, drags from a second thread (the drag loop polls the
// pointer and dispatches nothing, so no timer step runs during a drag).
#include "keepdrop/KeepDropColourLists.h"
#include "minihost/win/LoopDriver.h"
#include "tests/ui/win/UiFixture.h"
#include "ui/KeepDropListBox.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <iterator>
#include <memory>
#include <thread>
#include <vector>

namespace {

using minihost::TLoopDriver;

// Parent window for both list boxes. Each message is offered to the list boxes' reflection first,
// and what it does not take goes to the default handling. The boxes depend on this for what they
// send their parent.
class TListParent : public TWindowObject {
 public:
  TListParent() {
    RegisterWindowClass(L"TessaryListTestParent", 0, LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)),
                        GetSysColorBrush(COLOR_BTNFACE), nullptr);
    // Topmost and at a fixed place, so that the real pointer input lands on this window and not on
    // another one. The popup has no frame, so the client area is the full 560 by 260 and holds
    // both boxes with a gap of 30 between them.
    CreateBound(WS_EX_TOPMOST, L"TessaryListTestParent", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100,
                100, 560, 260, nullptr, nullptr);
    SetForegroundWindow(Handle());
  }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    LRESULT result = 0;
    // The reflected result has to be returned as it is. Falling through to the default handling
    // would lose the answer given to the list box.
    if (ReflectKeepDropListMessage(message, wParam, lParam, result)) return result;
    return DefaultHandling(message, wParam, lParam);
  }
};

// A colour made of a single pixel, so its mean equals the samples given. That lets a test
// recognise an entry by its first sample alone.
TKeepDropColour Pixel(uint16_t r, uint16_t g, uint16_t b) {
  TKeepDropColour c;
  const uint16_t v[4] = {r, g, b, 0};
  c.AddPixel(v);
  return c;
}

// The entries' first samples, set by set ("|" between sets; 0 for an empty one).
std::string Describe(TKeepDropList& list) {
  std::string out;
  for (auto s = list.SetsBegin(); s != list.SetsEnd(); ++s) {
    if (s != list.SetsBegin()) out += "|";
    if (!s->enabled) out += "off:";
    for (auto e = s->colours.begin(); e != s->colours.end(); ++e) {
      if (e != s->colours.begin()) out += ",";
      // An empty entry and a colour whose first sample is 0 both print as 0, so the tests give
      // their colours first samples above 0.
      out += std::to_string(e->HasPixels() ? e->mean[0] : 0);
    }
  }
  return out;
}

// Rows hold the list's entries in order.
bool RowsMatch(const CKeepDropListBox& box, TKeepDropList& list) {
  // The row number runs on across the sets: for "10,20|30" the rows 0 and 1 belong to the first
  // set and row 2 to the second.
  int32_t row = 0;
  for (auto s = list.SetsBegin(); s != list.SetsEnd(); ++s)
    for (auto e = s->colours.begin(); e != s->colours.end(); ++e, ++row) {
      // A missing row fails here on the null item. Surplus rows pass the loop and are caught by
      // the count at the end.
      const TKeepDropColourIterator* item = box.RowItem(row);
      if (!item || !(*item == list.At(s, e))) return false;
    }
  return row == box.RowCount();
}

// A user's drag: press at one screen point, move there in steps, release
// (or press Esc first). Runs on its own thread.
class TDragHand {
 public:
  // One hand makes one drag: assigning to a thread that is still joinable ends the program, so a
  // test with four drags has four hands. The call returns at once and the driver goes on running
  // while the hand moves.
  void Start(POINT from, POINT to, bool escape = false, bool wiggle = false) {
    // The points and flags are captured by value because Start returns long before the thread has
    // used them.
    fThread = std::thread([=, this] {
      minihost::MovePointer(from.x, from.y);
      Sleep(60);
      minihost::PressButton(false, true);
      Sleep(80);
      constexpr int kSteps = 12;
      for (int i = 1; i <= kSteps; ++i) {
        // Multiplying before dividing makes the last step land exactly on the target. From x 300
        // to 100, step 1 gives 300 - 200 / 12 = 284 and step 12 gives 100.
        minihost::MovePointer(from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps);
        Sleep(40);
      }
      // Two extra moves of one pixel, out and back, make the drag see more pointer changes at the
      // target without changing where it ends.
      if (wiggle) {
        minihost::MovePointer(to.x + 1, to.y);
        Sleep(60);
        minihost::MovePointer(to.x, to.y);
      }
      Sleep(100);
      // Esc is held for 80 ms with the button still down, so the polling drag loop can see it
      // before the release would count as a drop.
      if (escape) {
        minihost::KeyDown(VK_ESCAPE);
        Sleep(80);
        minihost::KeyUp(VK_ESCAPE);
        Sleep(40);
      }
      minihost::PressButton(false, false);
      Sleep(40);
      // Set only after the button is up and a last short wait is over, so a step waiting for Done
      // checks the lists after the drop.
      fDone = true;
    });
  }
  bool Done() const { return fDone; }
  // The thread uses this object's members, so it must end before they go. Destroying a joinable
  // std::thread would also end the program.
  ~TDragHand() {
    if (fThread.joinable()) fThread.join();
  }

 private:
  std::thread fThread;
  volatile bool fDone = false;
};

// Gives each test a started run time, a parent window and a box for each of the two colour lists.
// The tests then change the lists directly or through real input and compare them with the rows.
class KeepDropListBoxWin : public testing::Test {
 protected:
  void SetUp() override {
    // Parks the pointer outside the parent, which starts at 100, 100, so no set is hot when a test
    // begins.
    minihost::MovePointer(5, 5);
    TRunTime::Start();
    parent = std::make_unique<TListParent>();
    // A fatal failure here skips the test body, but TearDown still runs. It copes with boxes that
    // were never made, as resetting an empty pointer does nothing.
    ASSERT_TRUE(parent->Handle());
    keep = std::make_unique<CKeepDropListBox>();
    drop = std::make_unique<CKeepDropListBox>();
    ASSERT_TRUE(keep->Create(parent->Handle(), CKeepDropListBox::kKeepId, {10, 10, 260, 250}));
    ASSERT_TRUE(drop->Create(parent->Handle(), CKeepDropListBox::kDropId, {290, 10, 540, 250}));
    UpdateWindow(parent->Handle());
  }
  void TearDown() override {
    // A test that failed in the middle of a drag would otherwise leave the button down for the
    // next one.
    minihost::PressButton(false, false);
    minihost::MovePointer(5, 5);
    // The boxes listen to the lists and are children of the parent, so they go before the parent
    // and before the run time stops.
    keep.reset();
    drop.reset();
    parent.reset();
    TRunTime::Stop();
  }
  // A screen point in a row: x from the row's left.
  static POINT RowPoint(const CKeepDropListBox& box, int32_t row, int32_t x, int32_t dy = 0) {
    RECT r{};
    SendMessageW(box.Handle(), LB_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
    POINT p{r.left + x, (r.top + r.bottom) / 2 + dy};
    ClientToScreen(box.Handle(), &p);
    return p;
  }
  // 40 pixels past the set cell, so a click or drag there takes the colour and not its set.
  static int32_t ColourX() { return CKeepDropListBox::SetCellWidth() + 40; }
  void Run(TLoopDriver& driver) {
    driver.Start();
    driver.RunPlainLoop(20000);
    EXPECT_EQ(driver.Failure(), "");
  }
  // Fills a list: sets of the given first samples.
  static void Fill(TKeepDropList& list, std::initializer_list<std::initializer_list<uint16_t>> sets) {
    bool first = true;
    for (auto s : sets) {
      if (!first) list.AppendSet();
      first = false;
      auto set = std::prev(list.SetsEnd());
      for (uint16_t v : s) list.InsertColour(set, set->colours.end(), Pixel(v, 1, 2));
      // The set's fresh empty entry goes.
      if (set->colours.size() > 1) list.EraseColour(list.At(set, set->colours.begin()));
    }
  }

  // Declared before the windows, so it is built before them and destroyed after them.
  keepdroptest::TAreaHost host{40, 60};
  std::unique_ptr<TListParent> parent;
  std::unique_ptr<CKeepDropListBox> keep, drop;
};

TEST_F(KeepDropListBoxWin, RowsFollowTheListAndFreeTheirCopies) {
  TKeepDropList& list = *KeepColours;
  // A fresh list is not without rows: its one empty entry has a row.
  EXPECT_EQ(keep->RowCount(), 1);
  Fill(list, {{10, 20}, {30}});
  EXPECT_EQ(Describe(list), "10,20|30");
  EXPECT_TRUE(RowsMatch(*keep, list));
  // The new set goes in front and the old first set, now second, is erased, which leaves "5|30".
  // The colour 30 is therefore expected in row 1.
  list.InsertSet(list.SetsBegin(), TKeepDropSet(Pixel(5, 0, 0)));
  list.EraseSet(std::next(list.SetsBegin()));
  EXPECT_TRUE(RowsMatch(*keep, list));
  EXPECT_EQ(keep->RowOfSet(list.SetsBegin()), 0);
  EXPECT_EQ(keep->RowOfColour(list.At(std::next(list.SetsBegin()), std::next(list.SetsBegin())->colours.begin())), 1);
  // Every row is measured at the list's height, also those made during creation.
  RECT r{};
  SendMessageW(keep->Handle(), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.bottom - r.top, CKeepDropListBox::RowHeight());
  list.Clear();
  EXPECT_TRUE(RowsMatch(*keep, list));
  // Only the keep box listens to this list. Once the box is destroyed the count must be 0, or the
  // list would still hold a listener that is gone.
  EXPECT_EQ(KeepColours->ListenerCount(), 1u);
  keep.reset();
  EXPECT_EQ(KeepColours->ListenerCount(), 0u);
}

TEST_F(KeepDropListBoxWin, ClicksSelectAColourSwitchASetAndBelowTheRowsDoNothing) {
  TKeepDropList& list = *KeepColours;
  Fill(list, {{10, 20}, {30}});
  TLoopDriver driver;
  // The steps are only queued here and run later in Run. The lambdas capture by reference, so each
  // sees the list as the steps before it left it.
  driver.Do("click the second colour", [&] {
          const POINT p = RowPoint(*keep, 1, ColourX());
          minihost::ClickAt(p.x, p.y);
        })
      .WaitFor("it is selected", [&] { return list.Selection().NamesEntry() && list.Selection()->mean[0] == 20; })
      .Do("click the first set's cell", [&] {
        const POINT p = RowPoint(*keep, 0, 5);
        minihost::ClickAt(p.x, p.y);
      })
      .WaitFor("the set is off", [&] { return !list.SetsBegin()->enabled; })
      .Do("click below the last row", [&] {
        const POINT p = RowPoint(*keep, 2, 5, 3 * CKeepDropListBox::RowHeight());
        minihost::ClickAt(p.x, p.y);
      })
      .Pause(200)
      .Do("nothing changed", [&] {
        EXPECT_EQ(Describe(list), "off:10,20|30");
        EXPECT_EQ(list.Selection()->mean[0], 20);
      })
      .Do("hover the second set's cell", [&] {
        const POINT p = RowPoint(*keep, 2, 5);
        minihost::MovePointer(p.x, p.y);
      })
      .WaitFor("it is hot", [&] { return keep->HotSet() == std::next(list.SetsBegin()); })
      .Do("leave", [] { minihost::MovePointer(5, 5); })
      .WaitFor("no set is hot", [&] { return keep->HotSet() == list.SetsEnd(); });
  Run(driver);
}

TEST_F(KeepDropListBoxWin, DoubleClickPicksTheColourOrLeavesItOnCancel) {
  TKeepDropList& list = *KeepColours;
  // The last picked colour is static and outlasts the boxes, so it is cleared to keep earlier
  // tests from affecting this one.
  std::fill(std::begin(CKeepDropListBox::sLastPicked), std::end(CKeepDropListBox::sLastPicked), 0);
  // The answers are used in order: the first prompt is cancelled and the second returns 40, 50,
  // 60.
  host.host.pickerAnswers.push_back(std::nullopt);
  host.host.pickerAnswers.push_back(std::array<int16_t, 4>{40, 50, 60, 0});
  TLoopDriver driver;
  // Two clicks at the same point in quick succession, which the system joins into a double click.
  auto doubleClick = [&] {
    const POINT p = RowPoint(*keep, 0, ColourX());
    minihost::ClickAt(p.x, p.y);
    minihost::ClickAt(p.x, p.y);
  };
  driver.Do("double click the empty colour (cancelled)", doubleClick)
      .WaitFor("the picker was asked", [&] { return host.host.pickerPrompts.size() == 1; })
      .Do("still empty", [&] { EXPECT_FALSE(list.SetsBegin()->colours.front().HasPixels()); })
      .Pause(600)
      .Do("double click again", doubleClick)
      .WaitFor("the colour is picked", [&] { return list.SetsBegin()->colours.front().HasPixels(); })
      .Do("one pixel of the colour, no points", [&] {
        const TKeepDropColour& c = list.SetsBegin()->colours.front();
        EXPECT_EQ(c.count, 1u);
        EXPECT_TRUE(c.points.empty());
        EXPECT_EQ(c.mean[0], 40);
        EXPECT_EQ(c.mean[2], 60);
        EXPECT_EQ(CKeepDropListBox::sLastPicked[1], 50);
        ASSERT_EQ(host.host.pickerPrompts.size(), 2u);
        EXPECT_EQ(host.host.pickerPrompts[0], host.host.pickerPrompts[1]);
        EXPECT_FALSE(host.host.pickerPrompts[0].empty());
      });
  Run(driver);
}

TEST_F(KeepDropListBoxWin, DragsMoveColoursAndSetsBetweenTheLists) {
  TKeepDropList& keepList = *KeepColours;
  TKeepDropList& dropList = *DropColours;
  Fill(keepList, {{10, 20}, {30}});
  Fill(dropList, {{70, 80}});
  TDragHand hand1, hand2, hand3, hand4;
  TLoopDriver driver;
  // Row 1 of "70,80" is 80 and row 1 of "10,20|30" is 20. A drop on the upper half goes in front
  // of the row, which gives "10,80,20|30".
  driver.Do("drag the drop list's 80 onto the keep list's 20, upper half", [&] {
          hand1.Start(RowPoint(*drop, 1, ColourX()), RowPoint(*keep, 1, ColourX(), -5));
        })
      .WaitFor("the hand is done", [&] { return hand1.Done(); }, 5000)
      .Pause(100)
      .Do("moved and selected", [&] {
        EXPECT_EQ(Describe(keepList), "10,80,20|30");
        EXPECT_EQ(Describe(dropList), "70");
        EXPECT_EQ(keepList.Selection()->mean[0], 80);
        EXPECT_TRUE(RowsMatch(*keep, keepList));
        EXPECT_TRUE(RowsMatch(*drop, dropList));
      })
      .Do("drag 30 onto its own row", [&] {
        // The first drag added a row, so 30 is now in row 3. It is alone in its set, so a move
        // that took it out before putting it back could lose the set. Only the selection may
        // change.
        hand2.Start(RowPoint(*keep, 3, ColourX()), RowPoint(*keep, 3, ColourX() + 30, -2), false, true);
      })
      .WaitFor("the hand is done", [&] { return hand2.Done(); }, 5000)
      .Pause(100)
      .Do("the list looks the same, 30 selected", [&] {
        EXPECT_EQ(Describe(keepList), "10,80,20|30");
        EXPECT_EQ(keepList.Selection()->mean[0], 30);
      })
      .Do("drag the only drop set into the keep list's set column, below the last", [&] {
        // The press at x 5 is in the set cell, so the whole set is dragged. The target lies below
        // the last row, where the set is added as a new one instead of joining another.
        hand3.Start(RowPoint(*drop, 0, 5), RowPoint(*keep, 3, 5, 3 * CKeepDropListBox::RowHeight()));
      })
      .WaitFor("the hand is done", [&] { return hand3.Done(); }, 5000)
      .Pause(100)
      .Do("a set of its own at the end; the drop list starts afresh", [&] {
        EXPECT_EQ(Describe(keepList), "10,80,20|30|70");
        // A list never stays without sets here: losing its last one leaves a single set with one
        // empty entry.
        EXPECT_EQ(Describe(dropList), "0");
        EXPECT_TRUE(RowsMatch(*drop, dropList));
      })
      .Do("drag 10 away and press Esc", [&] {
        hand4.Start(RowPoint(*keep, 0, ColourX()), RowPoint(*drop, 0, ColourX()), true);
      })
      .WaitFor("the hand is done", [&] { return hand4.Done(); }, 5000)
      .Pause(100)
      .Do("nothing moved", [&] {
        EXPECT_EQ(Describe(keepList), "10,80,20|30|70");
        EXPECT_EQ(Describe(dropList), "0");
      });
  Run(driver);
}

TEST_F(KeepDropListBoxWin, AnEscPressedBeforeTheDragDoesNotCancelIt) {
  TKeepDropList& keepList = *KeepColours;
  TKeepDropList& dropList = *DropColours;
  Fill(dropList, {{70, 80}});
  TDragHand hand;
  TLoopDriver driver;
  // The key is down and up again before the button is pressed, so a drag loop that took this
  // earlier press for its own would wrongly cancel.
  driver.Do("press and let go of Esc", [] { minihost::PressKeys({VK_ESCAPE}); })
      .Pause(200)
      .Do("drag 80 into the keep list", [&] {
        hand.Start(RowPoint(*drop, 1, ColourX()), RowPoint(*keep, 0, ColourX(), -5));
      })
      .WaitFor("the hand is done", [&] { return hand.Done(); }, 5000)
      .Pause(100)
      .Do("moved", [&] {
        // The drop is on the upper half of the keep list's only row, so 80 goes before the empty
        // entry, and that entry stays.
        EXPECT_EQ(Describe(keepList), "80,0");
        EXPECT_EQ(Describe(dropList), "70");
      });
  Run(driver);
}

TEST_F(KeepDropListBoxWin, AHiddenListTakesNoDrop) {
  TKeepDropList& keepList = *KeepColours;
  TKeepDropList& dropList = *DropColours;
  Fill(dropList, {{70, 80}});
  // The keep list box, registered first, hidden: a drop at its old place
  // lands nowhere.
  ShowWindow(keep->Handle(), SW_HIDE);
  TDragHand hand;
  TLoopDriver driver;
  driver.Do("drag 80 to where the keep list was", [&] {
          // A hidden list box still answers for its row rectangle, so the target is the place
          // where its row would be.
          hand.Start(RowPoint(*drop, 1, ColourX()), RowPoint(*keep, 0, ColourX()));
        })
      .WaitFor("the hand is done", [&] { return hand.Done(); }, 5000)
      .Pause(100)
      .Do("nothing moved", [&] {
        EXPECT_EQ(Describe(keepList), "0");
        EXPECT_EQ(Describe(dropList), "70,80");
      });
  Run(driver);
}

}  // namespace
