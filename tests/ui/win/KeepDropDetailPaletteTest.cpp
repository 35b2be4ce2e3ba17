// The keep/drop detail palette and its colour grids over real input: made by
// the palette registry in a run of the run time, its tab, grids and buttons
// clicked by the loop driver.
#include "base/RunTime.h"
#include "core/framework/WindowPlacement.h"
#include "keepdrop/HiliterTool.h"
#include "keepdrop/KeepDropColourLists.h"
#include "minihost/win/LoopDriver.h"
#include "tests/keepdrop/AreaHost.h"
#include "ui/KeepDropDetailPalette.h"
#include "ui/KeepDropPalette.h"
#include "ui/PaletteRegistry.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

using minihost::TLoopDriver;

// Takes the keep/drop detail palette through its making, its stored record, its tabs, grids and
// assign buttons, and its destruction. The helpers fill the global colour lists with one-pixel
// colours told apart by their first channel, and turn lists and selections into short strings that
// are easy to compare. The fixture fills the lists first and then makes the palette through the
// registry. Tests call the palette directly or queue steps on a loop driver, which Run plays in a
// message loop; the steps hold references to the test's locals, so Run has to finish before the
// test returns.
TKeepDropColour Pixel(uint16_t v) {
  TKeepDropColour c;
  const uint16_t s[4] = {v, 1, 2, 0};
  c.AddPixel(s);
  return c;
}

// Appends one-pixel colours of these values to the list's last set.
void Fill(TKeepDropList& list, std::initializer_list<uint16_t> values) {
  // std::prev needs something before the end, so the list must already hold at least one set.
  auto set = std::prev(list.SetsEnd());
  for (uint16_t v : values) list.InsertColour(set, set->colours.end(), Pixel(v));
}

// The means of the entries with pixels, sets apart by "|".
std::string Describe(TKeepDropList& list) {
  // Two sets holding 31, 33 and 41 give "31,33|41". Entries without pixels are skipped, but an
  // empty set still adds its "|", so a stray set shows up in the comparison.
  std::string out;
  for (auto s = list.SetsBegin(); s != list.SetsEnd(); ++s) {
    if (s != list.SetsBegin()) out += "|";
    bool first = true;
    for (const TKeepDropColour& c : s->colours) {
      if (!c.HasPixels()) continue;
      if (!first) out += ",";
      out += std::to_string(c.mean[0]);
      first = false;
    }
  }
  return out;
}

// One character per cell in cell order: ".#.#" means that the second and fourth of four cells are
// selected.
std::string Selected(const CPixelGridView& grid) {
  std::string out;
  for (int32_t k = 0; k < grid.CellCount(); ++k) out += grid.Selection().Selected(k) ? '#' : '.';
  return out;
}

POINT ScreenOf(HWND window, POINT client) {
  ClientToScreen(window, &client);
  return client;
}

// The cell's rectangle is in the grid's client area and moves with scrolling, so a point taken
// before a scroll is stale after it.
POINT CellCentre(const CPixelGridView& grid, int32_t cell) {
  const RECT r = grid.CellRect(cell);
  return ScreenOf(grid.Handle(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

void Click(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  minihost::ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

class KeepDropDetailWin : public testing::Test {
 protected:
  void SetUp() override {
    minihost::MovePointer(5, 5);
    TRunTime::Start();
    // Colours before the palette: the grids' attachment replays them while
    // the palette is half made.
    Fill(*KeepHighlightColours, {11, 12, 13});
    Fill(*DropHighlightColours, {21});
    Fill(*KeepColours, {31, 32, 33, 34});
    Fill(*DropColours, {41, 42});
    // The row gives the palette's id, how to make it and where to store its pointer; the global
    // set by the last entry is read back just below.
    static const TPaletteRegistry::TRow rows[] = {
        {kKeepDropDetailPalette, [] { return MakePalette<CKeepDropDlg>(kKeepDropDetailPalette); },
         [](FPaletteWindow* p) { KeepDropDetailPalette = p; }},
    };
    CreatePalettesFrom(rows, std::size(rows));
    // The cast gives null both for a palette that was not made and for one of another type, so one
    // check covers both.
    detail = dynamic_cast<CKeepDropDlg*>(KeepDropDetailPalette);
    ASSERT_TRUE(detail);
    // Reset leaves the palette hidden, so Show has to come after it. Topmost keeps other windows
    // from covering the points that the real clicks aim at.
    detail->Reset();
    SetWindowPos(detail->Handle(), HWND_TOPMOST, 80, 80, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    detail->Show();
    UpdateWindow(detail->Handle());
  }
  // A step that failed midway may have left the mouse button or Ctrl down, which would change what
  // the next test's clicks mean. The palettes are destroyed while the run time is still up.
  void TearDown() override {
    minihost::PressButton(false, false);
    minihost::KeyUp(VK_CONTROL);
    minihost::MovePointer(5, 5);
    DestroyPalettes();
    TRunTime::Stop();
  }
  void Run(TLoopDriver& driver) {
    driver.Start();
    driver.RunPlainLoop(20000);
    EXPECT_EQ(driver.Failure(), "");
  }
  // The tab control reports an item's rectangle in its own client area, hence the conversion to
  // the screen.
  POINT TabCentre(int32_t tab) const {
    RECT r{};
    SendMessageW(detail->Tabs(), TCM_GETITEMRECT, WPARAM(tab), reinterpret_cast<LPARAM>(&r));
    return ScreenOf(detail->Tabs(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }

  keepdroptest::TAreaHost host{40, 60};
  CKeepDropDlg* detail = nullptr;
};

TEST_F(KeepDropDetailWin, MadeOnTheHighlighterPageWithBothGridsAndTheHooksSetWhileItLives) {
  EXPECT_EQ(detail->Page(), 0);
  ASSERT_TRUE(detail->KeepGrid() && detail->DropGrid());
  // Addresses are compared, not contents: the grid must show the global list itself, or later
  // changes to that list would not appear in it.
  EXPECT_EQ(&detail->KeepGrid()->ShownList(), &*KeepHighlightColours);
  EXPECT_EQ(&detail->DropGrid()->ShownList(), &*DropHighlightColours);
  EXPECT_EQ(detail->KeepGrid()->CellCount(), 3);
  EXPECT_EQ(detail->DropGrid()->CellCount(), 1);
  EXPECT_EQ(SendMessageW(detail->Tabs(), TCM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageW(detail->Tabs(), TCM_GETCURSEL, 0, 0), 0);
  EXPECT_FALSE(IsWindowEnabled(detail->AssignToKeepButton()));
  EXPECT_FALSE(IsWindowEnabled(detail->AssignToDropButton()));
  EXPECT_EQ(GetDlgCtrlID(detail->AssignToDropButton()), 1);
  EXPECT_EQ(GetDlgCtrlID(detail->AssignToKeepButton()), 1009);
  EXPECT_FALSE(GetWindowLongW(detail->Handle(), GWL_STYLE) & WS_THICKFRAME);
  // The grids sit in the tab control, side by side, keep on the left.
  EXPECT_EQ(GetParent(detail->KeepGrid()->Handle()), detail->Tabs());
  RECT keep{}, drop{};
  GetWindowRect(detail->KeepGrid()->Handle(), &keep);
  GetWindowRect(detail->DropGrid()->Handle(), &drop);
  EXPECT_LT(keep.right, drop.left);
  EXPECT_EQ(keep.top, drop.top);
  EXPECT_TRUE(IsWindowVisible(detail->KeepGrid()->Handle()));
  // No cell under the scroll bar.
  RECT bar{};
  GetWindowRect(detail->KeepGrid()->ScrollBar(), &bar);
  const POINT origin = ScreenOf(detail->KeepGrid()->Handle(), {0, 0});
  EXPECT_LE(origin.x + detail->KeepGrid()->Columns() * kGridCell, bar.left);
  // One more column would run past the bar's left edge, so the column count is the largest that
  // fits and not merely a small enough one.
  EXPECT_GT(origin.x + (detail->KeepGrid()->Columns() + 1) * kGridCell, bar.left);

  ASSERT_NE(RefreshHighlightGrids, nullptr);
  ASSERT_NE(RefreshDetailGrids, nullptr);
  // A change of a list reloads the grids once it is complete: an erased
  // colour's cell goes with it.
  KeepHighlightColours->EraseColour(KeepHighlightColours->At(
      KeepHighlightColours->SetsBegin(), std::next(KeepHighlightColours->SetsBegin()->colours.begin())));
  EXPECT_EQ(detail->KeepGrid()->CellCount(), 2);
  DropHighlightColours->Clear();
  EXPECT_EQ(detail->DropGrid()->CellCount(), 0);
  detail->SelectPage(1);
  EXPECT_EQ(SendMessageW(detail->Tabs(), TCM_GETCURSEL, 0, 0), 1);
  // The second page shows the eyedropper lists, which the fixture filled with four and two
  // colours.
  EXPECT_EQ(detail->KeepGrid()->CellCount(), 4);
  EXPECT_EQ(detail->DropGrid()->CellCount(), 2);

  // TearDown calls this again, so a second call with no palettes left has to be harmless.
  DestroyPalettes();
  EXPECT_EQ(RefreshHighlightGrids, nullptr);
  EXPECT_EQ(RefreshDetailGrids, nullptr);
  EXPECT_EQ(CKeepDropDlg::Live(), nullptr);
  Fill(*KeepColours, {35});  // no grid is told any more
}

TEST_F(KeepDropDetailWin, TheRecordShowsOrHidesAtItsCornerAndOtherLengthsAreIgnored) {
  // The fixture has already shown the palette, so it is reset again to see the default state.
  detail->Reset();
  EXPECT_FALSE(IsWindowVisible(detail->Handle())) << "hidden by default";
  EXPECT_FALSE(detail->shown);
  RECT before{};
  GetWindowRect(detail->Handle(), &before);
  // The record takes top before left, while the expected corners below are x before y: a top of
  // 150 and a left of 220 become {220, 150}.
  auto record = [](bool visible, int16_t top, int16_t left) {
    const auto b = EncodePaletteCorner({visible, {top, left}});
    return std::vector<uint8_t>(b.begin(), b.end());
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool visible;
    POINT corner;  // the client area's top-left; {-1, -1}: unmoved
  } cases[] = {
      {"shown", record(true, 150, 220), true, {220, 150}},
      {"hidden", record(false, 90, 60), false, {60, 90}},
      {"the larger palettes' twelve bytes", std::vector<uint8_t>(12, 1), true, {-1, -1}},
      {"five bytes", std::vector<uint8_t>(5, 1), true, {-1, -1}},
  };
  for (const Case& c : cases) {
    // Each case starts from the same place, which differs from the recorded corners, so a palette
    // that did not move can be told from one that did.
    SetWindowPos(detail->Handle(), nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    detail->BeginLoad();
    detail->ReadRecord(kKeepDropDetailPalette, uint32_t(c.bytes.size()), c.bytes.data(), false);
    detail->EndLoad();
    EXPECT_EQ(bool(IsWindowVisible(detail->Handle())), c.visible) << c.name;
    EXPECT_EQ(detail->shown, c.visible) << c.name;
    const VRect client = detail->ClientScreenRect();
    if (c.corner.x >= 0) {
      EXPECT_EQ(client.left, c.corner.x) << c.name;
      EXPECT_EQ(client.top, c.corner.y) << c.name;
    } else {
      // SetWindowPos placed the outer frame, so the unmoved cases compare the frame, whereas a
      // record's corner is that of the client area.
      RECT frame{};
      GetWindowRect(detail->Handle(), &frame);
      EXPECT_EQ(frame.left, 300) << c.name;
      EXPECT_EQ(frame.top, 200) << c.name;
    }
    RECT after{};
    GetWindowRect(detail->Handle(), &after);
    EXPECT_EQ(after.right - after.left, before.right - before.left) << c.name << ": never resized";
  }
}

TEST_F(KeepDropDetailWin, AnAssignAfterTheTabSwitchMovesTheSelectedEyedropperColours) {
  CPixelGridView& keep = *detail->KeepGrid();
  CPixelGridView& drop = *detail->DropGrid();
  TLoopDriver driver;
  // Real clicks arrive through the message queue, so a click is followed by a wait for its effect.
  // Page and cell count are awaited together, since the grid must have reloaded before its cells
  // can be aimed at.
  driver.Do("the eyedropper tab", [&] { const POINT p = TabCentre(1); minihost::ClickAt(p.x, p.y); })
      .WaitFor("page 1 is shown", [&] { return detail->Page() == 1 && keep.CellCount() == 4; })
      .Do("both grids show the eyedropper lists", [&] {
        EXPECT_EQ(&keep.ShownList(), &*KeepColours);
        EXPECT_EQ(drop.CellCount(), 2);
      })
      .Do("press the second keep cell", [&] { const POINT p = CellCentre(keep, 1); minihost::ClickAt(p.x, p.y); })
      .WaitFor("it is selected", [&] { return Selected(keep) == ".#.."; })
      .Do("Ctrl and the fourth", [&] {
        minihost::KeyDown(VK_CONTROL);
        const POINT p = CellCentre(keep, 3);
        minihost::ClickAt(p.x, p.y);
      })
      .WaitFor("both are selected", [&] { return Selected(keep) == ".#.#"; })
      .Do("let go of Ctrl", [] { minihost::KeyUp(VK_CONTROL); })
      .Do("the keep side is active", [&] {
        EXPECT_TRUE(CPixelGridView::KeepSideActive());
        EXPECT_TRUE(IsWindowEnabled(detail->AssignToDropButton()));
        EXPECT_FALSE(IsWindowEnabled(detail->AssignToKeepButton()));
      })
      .Do("assign to drop", [&] { Click(detail->AssignToDropButton()); })
      .WaitFor("the colours moved", [&] { return Describe(*KeepColours) == "31,33"; })
      .Do("they joined the drop colours", [&] { EXPECT_EQ(Describe(*DropColours), "32,41,42,34"); })
      .Do("the source is one set of the rest, both grids reloaded", [&] {
        EXPECT_EQ(Describe(*KeepColours), "31,33");
        EXPECT_EQ(KeepColours->SetCount(), 1u);
        EXPECT_EQ(keep.CellCount(), 2);
        EXPECT_EQ(drop.CellCount(), 4);
        // Cell numbers mean other colours after a reload, so the selection has to be empty, and
        // with nothing selected neither button may stay enabled.
        EXPECT_EQ(Selected(keep), "..");
        EXPECT_FALSE(IsWindowEnabled(detail->AssignToDropButton()));
        EXPECT_FALSE(IsWindowEnabled(detail->AssignToKeepButton()));
        EXPECT_EQ(Describe(*KeepHighlightColours), "11,12,13") << "the other page's lists stay";
      })
      .Do("press a drop cell", [&] { const POINT p = CellCentre(drop, 0); minihost::ClickAt(p.x, p.y); })
      .WaitFor("the drop side is active", [&] { return !CPixelGridView::KeepSideActive(); })
      .Do("the buttons turn round", [&] {
        EXPECT_TRUE(IsWindowEnabled(detail->AssignToKeepButton()));
        EXPECT_FALSE(IsWindowEnabled(detail->AssignToDropButton()));
      })
      .Do("back to the highlighter tab", [&] { const POINT p = TabCentre(0); minihost::ClickAt(p.x, p.y); })
      .WaitFor("page 0 again", [&] { return detail->Page() == 0 && keep.CellCount() == 3; })
      .Do("selections and buttons cleared", [&] {
        EXPECT_EQ(Selected(drop), ".");
        EXPECT_FALSE(IsWindowEnabled(detail->AssignToKeepButton()));
      })
      .Do("assign with nothing selected", [&] {
        // Without a selection the button is disabled and would not take the click, so it is
        // enabled by force. Its going off again is also the sign that the click has been handled,
        // which makes the check for unmoved colours meaningful.
        EnableWindow(detail->AssignToKeepButton(), TRUE);
        Click(detail->AssignToKeepButton());
      })
      .WaitFor("the buttons go off again", [&] { return !IsWindowEnabled(detail->AssignToKeepButton()); })
      .Do("nothing moved", [&] {
        EXPECT_EQ(Describe(*KeepHighlightColours), "11,12,13");
        EXPECT_EQ(Describe(*DropHighlightColours), "21");
      });
  Run(driver);
}

TEST_F(KeepDropDetailWin, ABandSelectsTheCellsItOverlapsAndAPressBelowTheCellsDoesNothing) {
  CPixelGridView& keep = *detail->KeepGrid();
  CPixelGridView& drop = *detail->DropGrid();
  // Enough cells for more than one row.
  std::vector<uint16_t> many;
  const int32_t columns = keep.Columns();
  // The band covers the second and third columns; with at least four there is a column left free
  // on either side of it.
  ASSERT_GE(columns, 4);
  for (int32_t k = 0; k < columns + 3; ++k) many.push_back(uint16_t(100 + k));
  auto set = std::prev(KeepHighlightColours->SetsEnd());
  for (uint16_t v : many) KeepHighlightColours->InsertColour(set, set->colours.end(), Pixel(v));
  // The fixture's three colours come first, then the ones added here. With four columns that makes
  // ten cells, in rows of four, four and two.
  const int32_t cells = 3 + columns + 3;
  ASSERT_EQ(keep.CellCount(), cells);
  // From the middle of cell 1 to the middle of cell columns + 2 (second row).
  const POINT from = CellCentre(keep, 1), to = CellCentre(keep, columns + 2);
  std::string band(size_t(cells), '.');
  // With four columns the drag goes from cell 1 to cell 6 and selects 1, 2, 5 and 6, giving
  // ".##..##...". Cells 3 and 4 lie between them in number but outside the rectangle.
  for (int32_t k : {1, 2, columns + 1, columns + 2}) band[size_t(k)] = '#';
  TLoopDriver driver;
  // This gives the drop grid a selection, so that there is something to lose when the keep side
  // takes over.
  driver.Do("press in a drop cell first", [&] { const POINT p = CellCentre(drop, 0); minihost::ClickAt(p.x, p.y); })
      .WaitFor("the drop side is active", [&] { return !CPixelGridView::KeepSideActive(); })
      .Do("press on cell 1", [&] {
        minihost::MovePointer(from.x, from.y);
        minihost::PressButton(false, true);
      })
      .WaitFor("the band starts", [&] { return keep.Tracking(); })
      .Do("drag down and right", [&] { minihost::MovePointer((from.x + to.x) / 2, (from.y + to.y) / 2); })
      .Pause(100)
      .Do("to cell columns + 2", [&] { minihost::MovePointer(to.x, to.y); })
      .WaitFor("the band holds the cells it overlaps", [&] { return Selected(keep) == band; })
      .Do("let go", [] { minihost::PressButton(false, false); })
      .WaitFor("the band ends", [&] { return !keep.Tracking(); })
      .Do("the drop grid lost its selection at its paint", [&] {
        EXPECT_TRUE(CPixelGridView::KeepSideActive());
        // UpdateWindow paints only if something is invalid. The first call settles what is
        // pending, and the invalidation then makes sure of a full paint before the selection is
        // read.
        UpdateWindow(drop.Handle());
        InvalidateRect(drop.Handle(), nullptr, FALSE);
        UpdateWindow(drop.Handle());
        EXPECT_EQ(Selected(drop), ".");
      })
      .Do("press in the drop grid below its only cell", [&] {
        const RECT r = drop.CellRect(0);
        const POINT p = ScreenOf(drop.Handle(), {r.left + 4, r.bottom + 3 * kGridCell});
        minihost::ClickAt(p.x, p.y);
      })
      .Pause(300)
      .Do("nothing changed", [&] {
        EXPECT_TRUE(CPixelGridView::KeepSideActive());
        EXPECT_EQ(Selected(keep), band);
        EXPECT_TRUE(IsWindowEnabled(detail->AssignToDropButton()));
      });
  Run(driver);
}

TEST_F(KeepDropDetailWin, TheScrollBarReachesTheLastRowWhoseCellsTakePresses) {
  CPixelGridView& keep = *detail->KeepGrid();
  EXPECT_FALSE(IsWindowEnabled(keep.ScrollBar())) << "three cells fit";
  RECT client{};
  GetClientRect(keep.Handle(), &client);
  // That is five rows more than fit whole, so the last row starts out below the client area
  // whatever the grid's size.
  const int32_t rows = client.bottom / kGridCell + 5;
  auto set = std::prev(KeepHighlightColours->SetsEnd());
  for (int32_t k = 0; k < rows * keep.Columns(); ++k)
    KeepHighlightColours->InsertColour(set, set->colours.end(), Pixel(uint16_t(k)));
  const int32_t last = keep.CellCount() - 1;
  ASSERT_GT(keep.CellRect(last).bottom, client.bottom);
  EXPECT_TRUE(IsWindowEnabled(keep.ScrollBar()));
  EXPECT_GT(keep.ScrollMaximum(), 0);
  TLoopDriver driver;
  driver.Do("to the bottom", [&] {
          // The message is sent as the scroll bar control itself would send it, with its handle in
          // lParam. SendMessageW returns after the grid has handled it, so the next step needs no
          // wait.
          SendMessageW(keep.Handle(), WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), reinterpret_cast<LPARAM>(keep.ScrollBar()));
        })
      .Do("the last row is inside", [&] {
        EXPECT_EQ(keep.ScrollPosition(), keep.ScrollMaximum());
        EXPECT_LE(keep.CellRect(last).bottom, client.bottom);
        // The last row ends less than one cell above the client's bottom edge, so the maximum
        // scrolls just far enough and leaves no empty row below.
        EXPECT_GT(keep.CellRect(last).bottom, client.bottom - kGridCell);
        EXPECT_EQ(GetScrollPos(keep.ScrollBar(), SB_CTL), keep.ScrollMaximum());
      })
      .Do("press the last cell", [&] { const POINT p = CellCentre(keep, last); minihost::ClickAt(p.x, p.y); })
      .WaitFor("it is selected", [&] { return keep.Selection().Selected(last) && keep.Selection().Count(last + 1) == 1; })
      .Do("a line down past the maximum stays", [&] {
        SendMessageW(keep.Handle(), WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), reinterpret_cast<LPARAM>(keep.ScrollBar()));
        EXPECT_EQ(keep.ScrollPosition(), keep.ScrollMaximum());
      })
      .Do("fewer cells pull the position back", [&] {
        // The list is emptied while the grid is scrolled to its end, where the old position would
        // point past the remaining cells.
        KeepHighlightColours->Clear();
        EXPECT_EQ(keep.CellCount(), 0);
        EXPECT_EQ(keep.ScrollPosition(), 0);
        EXPECT_FALSE(IsWindowEnabled(keep.ScrollBar()));
      });
  Run(driver);
}

}  // namespace
