// Navigator windows and the hand, zoom and navigator tools in the real work
// window's run, driven in-process through the mini host and the loop driver
// with real pointer and key input: the commands, closing, Tab, the minimum
// size, the 'MapW' records across two runs of one process, the frame drag
// and the marked rectangle, and the hand and zoom tools chosen by keys.
#include "core/framework/File.h"
#include "core/framework/MagnifiedView.h"
#include "core/framework/Messages.h"
#include "core/framework/NavigatorRecord.h"
#include "core/framework/Preferences.h"
#include "core/framework/Tool.h"
#include "core/framework/InteractiveRun.h"
#include "core/host/PlugIn.h"
#include "module/PlugInEntry.h"
#include "minihost/MiniHost.h"
#include "minihost/win/HostMainWindow.h"
#include "minihost/win/LoopDriver.h"
#include "minihost/win/RunScriptPlayer.h"
#include "tests/support/Boxes.h"
#include "tools/PanTool.h"
#include "tools/ZoomTool.h"
#include "ui/MapTool.h"
#include "ui/MapWindow.h"
#include "ui/MapWindowManager.h"
#include "ui/RunWindows.h"
#include "ui/WorkWindow.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using minihost::THost;
using minihost::THostMainWindow;
using minihost::TLoopDriver;
using minihost::TRunScriptPlayer;

namespace {

// Every driver here ends by posting this command to the work window. The filter call it ends then
// returns 1110 instead of 0, which is what the tests expect.
constexpr uint32_t kExit = 32771;

// Rectangles run top, left, bottom, right and sizes put the height first, so 300 x 200 becomes {0,
// 0, 200, 300} and {200, 300}. h.Build() comes last, once the document and geometry are filled in.
void Build(THost& h, int32_t width, int32_t height, bool background = false) {
  h.document.width = width;
  h.document.height = height;
  h.geometry.filterRect = {0, 0, height, width};
  h.geometry.wholeSize = {height, width};
  // Two layers with the upper one as target. The record test needs this variant because a
  // background layer raises the highest mode a navigator may have from 4 to 5.
  if (background) {
    h.document.layers = {minihost::TLayer{"Background"}, minihost::TLayer{"Layer 1"}};
    h.document.targetLayerIndex = 1;
  }
  h.Build();
}

// Both client corners are mapped to the screen and stored with y before x, as VShortRect wants
// them. The right and bottom edges are exclusive, so the result compares directly with a rectangle
// given to SetClientRect.
VShortRect ClientOnScreen(HWND window) {
  RECT c{};
  GetClientRect(window, &c);
  POINT tl{c.left, c.top}, br{c.right, c.bottom};
  ClientToScreen(window, &tl);
  ClientToScreen(window, &br);
  return VShortRect{int16_t(tl.y), int16_t(tl.x), int16_t(br.y), int16_t(br.x)};
}

// Height first, so that the result compares directly with a view's viewSize.
VPoint ClientSize(HWND window) {
  RECT c{};
  GetClientRect(window, &c);
  return VPoint{c.bottom - c.top, c.right - c.left};
}

// A client point of a host view on the screen.
POINT ScreenPoint(THostView& view, VPoint client) {
  // A VPoint is v, h while a POINT is x, y, so the two coordinates change places here.
  POINT s{client.h, client.v};
  ClientToScreen(view.Window().Handle(), &s);
  return s;
}
// A point in the view's own coordinates on the screen.
POINT ScreenOfViewPoint(THostView& view, VPoint p) {
  // The origin is the view coordinate at the client's top-left corner: with an origin of 10, view
  // point 30 lies at client point 20.
  return ScreenPoint(view, VPoint{p.v - view.origin.v, p.h - view.origin.h});
}
// The document point under a client point.
VPoint DocumentAt(THostView& view, VPoint client) {
  // Client to view adds the origin, the reverse of ScreenOfViewPoint; ViewToDocPoint then converts
  // p in place. The panning test compares such points before and after a drag to see whether the
  // picture followed the pointer.
  VPoint p{client.v + view.origin.v, client.h + view.origin.h};
  view.ViewToDocPoint(p);
  return p;
}

// The mode is the index into the title strings, so the tests compare with the resource and hold no
// title text of their own.
std::string Title(int32_t mode) { return LoadResString(kNavigatorTitleBase, mode); }

// Gives each test a run without saved preferences and takes the run down afterwards. Several runs
// inside one test share the preferences file, which is how records pass from one run to the next.
class NavigatorRun : public testing::Test {
 protected:
  void SetUp() override {
    InstallWorkWindowRun();
    // Navigators recorded in a leftover file would be reopened by the run and upset the counts of
    // MapWindowList. A file that does not exist is no error for remove_all.
    std::filesystem::remove_all(PreferencesPath());
    // Parks the pointer in the screen's corner, because which tool is current depends on the view
    // under the pointer.
    minihost::MovePointer(5, 5);
  }
  void TearDown() override {
    // A driver that fails in the middle of a drag leaves the button pressed. That state belongs to
    // the whole system and would carry over into the next test.
    minihost::PressButton(false, false);
    SetRunWindows(nullptr);
    PlugInFinished = true;
    StopRunTime();
    std::filesystem::remove_all(PreferencesPath());
  }
  static std::string PreferencesPath() { return GetUserDataFolder() + GetPreferencesFileName(); }

  // Looked up afresh at each call, since the window exists only while a run is on and every run
  // makes its own. Null until it opens.
  HWND Work() const { return TRunScriptPlayer::FindWorkWindow(host.Handle()); }
  // Posting returns before the command is handled, so a step that depends on its effect needs a
  // wait or a pause first. It also needs the work window: with a null handle PostMessageW posts to
  // the calling thread instead, and no window gets the command.
  void Post(uint32_t command) { PostMessageW(Work(), WM_COMMAND, command, 0); }
  // Comes first in each driver, because Work() and TWorkView::sActive are of no use before the
  // window is open. Returns the same driver so that the steps can be chained on.
  TLoopDriver& Opened(TLoopDriver& driver) {
    return driver.WaitFor("the work window opens", [this] { return Work() != nullptr; }, 10000)
        .Pause(200);
  }
  // The steps are only queued until driver.Start(), and they play while call 3 is running. Call 5
  // follows only when call 3 returned 0, so a run ended by kExit skips it. Returns the result of
  // call 3; by then the locals the steps wrote are ready to be checked.
  int16_t RunFilter(THost& h, TLoopDriver& driver) {
    EXPECT_EQ(h.CallFilter(&TessaryFilterEntry, 2), 0);
    driver.Start();
    const int16_t r = h.CallFilter(&TessaryFilterEntry, 3);
    if (r == 0) {
      EXPECT_EQ(h.CallFilter(&TessaryFilterEntry, 5), 0);
    }
    // A wait that timed out shows up here with its text, which explains the failed expectations
    // that usually follow it.
    EXPECT_EQ(driver.Failure(), "");
    return r;
  }
  // A real drag: press at one screen point, move in steps, release.
  static void Drag(TLoopDriver& d, const std::string& what, std::function<POINT()> from,
                   std::function<POINT()> to, int steps = 6) {
    // The steps run long after Drag has returned, so the two points are shared by the queued
    // lambdas rather than kept on this stack. Both are worked out in the first step: while
    // queueing, the views do not exist yet, and once the drag is moving a view, a late answer
    // could shift the target.
    auto start = std::make_shared<POINT>();
    auto end = std::make_shared<POINT>();
    d.Do(what + ": to the start",
         [=] {
           *start = from();
           *end = to();
           // The pointer arrives before the button goes down, and the pause after it leaves time
           // for the tool of the view under it to become current, so that the press reaches that
           // tool.
           minihost::MovePointer(start->x, start->y);
         })
        .Pause(120)
        .Do(what + ": press", [] { minihost::PressButton(false, true); })
        .Pause(60);
    // Counts from 1 to steps, so the last move lands exactly on the end whatever the integer
    // division drops before: 50 pixels in 6 steps go to 8, 16, 25, 33, 41 and 50.
    for (int i = 1; i <= steps; ++i)
      d.Do(what + ": move",
           [=] {
             minihost::MovePointer(start->x + (end->x - start->x) * i / steps,
                                   start->y + (end->y - start->y) * i / steps);
           })
          .Pause(40);
    // Releases at the end point, then pauses so that the next step sees the finished result.
    d.Do(what + ": release", [] { minihost::PressButton(false, false); }).Pause(120);
  }

  THostMainWindow host;
  TBoxWatch boxes;
};

TEST_F(NavigatorRun, ACommandOpensOneNavigatorOfItsModeThatKeepsItsSizeLimitAndClosesForGood) {
  THost h;
  Build(h, 300, 200);
  size_t afterTwice = 0;
  std::string title;
  int32_t mode = -1;
  double zoom = 0, zoomAfterResize = 0;
  VPoint client{}, viewSize{}, smallest{}, viewAfterResize{};
  bool visible = false, listEmpty = false, workActive = false;
  TLoopDriver d;
  Opened(d)
      .Do("the mask navigator twice", [&] {
        // Command 230 + mode opens the navigator of that mode, here mode 3. Both are posted before
        // any navigator exists, so the second has to find the window made by the first.
        Post(233);
        Post(233);
      })
      .WaitFor("it opens", [] { return !MapWindowList().empty(); })
      .Pause(200)
      .Do("look at it",
          [&] {
            // Read only after the pause, by which time the second command has been handled too;
            // right after the wait a count of 1 would prove little.
            afterTwice = MapWindowList().size();
            TMapWindow* w = MapWindowList().front();
            title = GetWindowTextString(w->Handle());
            mode = w->View().parameters.viewMode.value;
            zoom = w->View().zoom;
            client = ClientSize(w->Handle());
            viewSize = w->View().viewSize;
            visible = IsWindowVisible(w->Handle()) && w->shown;
            // Asks for a size far below the limit. SetWindowPos has applied the limit when it
            // returns, so the sizes can be read at once; SWP_NOMOVE makes it ignore the 0, 0.
            SetWindowPos(w->Handle(), nullptr, 0, 0, 30, 30, SWP_NOMOVE | SWP_NOZORDER);
            smallest = ClientSize(w->Handle());
            viewAfterResize = ClientSize(w->View().Window().Handle());
            zoomAfterResize = w->View().zoom;
          })
      .Do("its close box", [&] {
        // The same message a click on the close box leads to. It is posted, so the window goes
        // after this step has returned, and the next wait watches for that.
        PostMessageW(MapWindowList().front()->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
      })
      .WaitFor("it goes", [] { return MapWindowList().empty(); })
      .Do("look again",
          [&] {
            listEmpty = MapWindowList().empty();
            workActive = GetActiveWindow() == Work();
          })
      .Do("Exit", [&] { Post(kExit); });
  EXPECT_EQ(RunFilter(h, d), 1110);
  EXPECT_EQ(afterTwice, 1u) << "the second command did nothing";
  EXPECT_EQ(title, Title(3));
  EXPECT_EQ(mode, 3);
  // 200 x 200 over 300 x 200 fits 2/3, a step: the client is the document at
  // it, its partial last row included.
  EXPECT_DOUBLE_EQ(zoom, 2.0 / 3);
  // The width is the tighter side: 300 x 2/3 is 200. The 200 rows come to 133.3, which counts as
  // 134.
  EXPECT_EQ(viewSize, (VPoint{134, 200}));
  EXPECT_EQ(client, viewSize);
  EXPECT_TRUE(visible);
  // The 30 x 30 asked for was the outer size, but the limit checked here is on the client area.
  EXPECT_GE(smallest.v, 100);
  EXPECT_GE(smallest.h, 100);
  EXPECT_EQ(viewAfterResize, smallest) << "the view fills the window";
  EXPECT_DOUBLE_EQ(zoomAfterResize, zoom) << "resizing keeps the zoom";
  EXPECT_TRUE(listEmpty);
  EXPECT_TRUE(workActive) << "closing a navigator activates the work window";
  EXPECT_TRUE(boxes.Take().empty());
}

// One of two navigators is hidden by hand before the first Tab, so that showing everything on the
// second Tab would be told apart from showing just what the first one hid.
TEST_F(NavigatorRun, TabHidesTheShownNavigatorsAndTheNextTabShowsExactlyThose) {
  THost h;
  Build(h, 300, 200);
  struct Seen {
    bool original, solid;
  };
  std::vector<Seen> seen;
  // Relies on the list keeping the order of the commands, mode 0 before mode 1, and on hidden
  // navigators staying in it.
  auto look = [&] {
    const std::vector<TMapWindow*>& list = MapWindowList();
    seen.push_back({IsWindowVisible(list[0]->Handle()) != 0, IsWindowVisible(list[1]->Handle()) != 0});
  };
  TLoopDriver d;
  Opened(d)
      .Do("two navigators", [&] {
        Post(230);
        Post(231);
      })
      .WaitFor("both open", [] { return MapWindowList().size() == 2; })
      .Do("hide the second and go to the work window",
          [&] {
            // Real keys go to the foreground window, and a navigator just opened may hold that
            // place. Without this the Tab could miss the work window.
            MapWindowList()[1]->ShowPalette(false);
            SetForegroundWindow(Work());
            SetActiveWindow(Work());
          })
      .Pause(200)
      .Do("look", look)
      .Do("Tab", [] { minihost::PressKeys({VK_TAB}); })
      .Pause(300)
      .Do("look", look)
      .Do("Tab again", [&] {
        // Brought forward again, since hiding the palettes may have changed which window is in
        // front.
        SetForegroundWindow(Work());
        minihost::PressKeys({VK_TAB});
      })
      .Pause(300)
      .Do("look", look)
      .Do("Exit", [&] { Post(kExit); });
  EXPECT_EQ(RunFilter(h, d), 1110);
  // Stops the test if a step was missed, because the lines below index the three looks.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[0].original);
  EXPECT_FALSE(seen[0].solid);
  EXPECT_FALSE(seen[1].original) << "Tab hides the shown one";
  EXPECT_FALSE(seen[1].solid);
  EXPECT_TRUE(seen[2].original) << "the next Tab shows it again";
  EXPECT_FALSE(seen[2].solid) << "but not the one that was hidden before";
}

// A copy of what a navigator showed, since the window itself is gone by the time the run has ended
// and the checks begin.
struct TNavigatorSeen {
  std::string title;
  int32_t mode;
  VShortRect client;
  bool visible;
};

// To be called from a driver step while the run is on; afterwards the list is empty. The result
// keeps the list's order.
std::vector<TNavigatorSeen> LookAtNavigators() {
  std::vector<TNavigatorSeen> seen;
  for (TMapWindow* w : MapWindowList())
    seen.push_back({GetWindowTextString(w->Handle()), w->View().parameters.viewMode.value,
                    ClientOnScreen(w->Handle()), IsWindowVisible(w->Handle()) != 0});
  return seen;
}

TEST_F(NavigatorRun, TheNextRunInTheProcessBringsBackTheNavigatorsFromTheirRecords) {
  // Client areas of 140 x 160, 120 x 150 and 180 x 120, height first. None is the 134 x 200 that a
  // fresh navigator takes for this document, so a restored size can only come from the record, and
  // all are above the 100-pixel limit.
  const VShortRect places[] = {{120, 140, 260, 300}, {300, 500, 420, 650}, {150, 700, 330, 820}};
  // Deliberately not ascending: a restore sorted by mode would give 0, 2, 3 and fail.
  const int32_t modes[] = {0, 3, 2};
  std::vector<TNavigatorSeen> saved, restored;
  {
    THost h;
    Build(h, 300, 200);
    TLoopDriver d;
    Opened(d)
        .Do("three navigators", [&] {
          for (int32_t m : modes) Post(uint32_t(230 + m));
        })
        .WaitFor("all open", [] { return MapWindowList().size() == 3; })
        .Do("place them",
            [&] {
              for (size_t i = 0; i < 3; ++i) MapWindowList()[i]->SetClientRect(places[i]);
            })
        .Pause(200)
        .Do("look", [&] { saved = LookAtNavigators(); })
        .Do("Exit", [&] { Post(kExit); });
    EXPECT_EQ(RunFilter(h, d), 1110);
  }
  EXPECT_TRUE(MapWindowList().empty()) << "the run's end takes its navigators";
  {
    THost h;
    Build(h, 300, 200);
    TLoopDriver d;
    // No command opens a navigator in this run, so whatever the list holds was brought back by the
    // run itself.
    Opened(d).Do("look", [&] { restored = LookAtNavigators(); }).Do("Exit", [&] { Post(kExit); });
    EXPECT_EQ(RunFilter(h, d), 1110);
  }
  ASSERT_EQ(saved.size(), 3u);
  ASSERT_EQ(restored.size(), 3u) << "in file order";
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Checks the placing on its own, so that a wrong restored rectangle is not mistaken for one
    // that was never set.
    EXPECT_EQ(saved[i].client, places[i]);
    EXPECT_EQ(restored[i].title, Title(modes[i]));
    EXPECT_EQ(restored[i].mode, modes[i]);
    EXPECT_EQ(restored[i].client, places[i]) << "the saved size wins over the fit";
    EXPECT_TRUE(restored[i].visible) << "shown once the load ended";
  }
}

TEST_F(NavigatorRun, ARecordsModeIsClampedToTheRunAndAFileRestoresAtMostTwentyNavigators) {
  struct Case {
    const char* what;
    bool background;
    int32_t mode;
  };
  // Mode 9 is beyond the last in both cases and is expected to come back as the highest the run
  // allows.
  const Case cases[] = {{"no background layer", false, 4}, {"a background layer", true, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    THost h;
    Build(h, 300, 200, c.background);
    std::vector<TNavigatorSeen> seen;
    bool hiddenDuringLoad = true;
    size_t many = 0;
    TLoopDriver d;
    Opened(d)
        .Do("load a record of mode 9",
            [&] {
              // The second case opens with whatever the first case's run recorded, yet one
              // navigator is expected after this load. The test therefore counts on a load
              // replacing the list rather than adding to it.
              const auto nine = EncodeNavigatorRecord({VShortRect{100, 100, 220, 250}, 9});
              MapWindowManager->BeginLoad();
              MapWindowManager->ReadRecord(kNavigatorRecordKey, 12, nine.data(), true);
              // The same bytes with only the length changed, so the length alone must make the
              // manager pass this record over.
              MapWindowManager->ReadRecord(kNavigatorRecordKey, 11, nine.data(), true);
              // Must come before EndLoad, which shows the windows. With an empty list the flag
              // would stay true by itself; the later check for exactly one navigator rules that
              // out.
              for (TMapWindow* w : MapWindowList())
                hiddenDuringLoad = hiddenDuringLoad && !IsWindowVisible(w->Handle());
              MapWindowManager->EndLoad();
              seen = LookAtNavigators();
            })
        .Do("load 25 records",
            [&] {
              const auto one = EncodeNavigatorRecord({VShortRect{100, 100, 220, 250}, 1});
              MapWindowManager->BeginLoad();
              for (int i = 0; i < 25; ++i)
                MapWindowManager->ReadRecord(kNavigatorRecordKey, 12, one.data(), true);
              MapWindowManager->EndLoad();
              // Counts the whole list. Nothing here closes the navigator of the step before, so it
              // must not come on top of the limit.
              many = MapWindowList().size();
            })
        .Do("Exit", [&] { Post(kExit); });
    EXPECT_EQ(RunFilter(h, d), 1110);
    ASSERT_EQ(seen.size(), 1u) << "a record of another length is not ours";
    EXPECT_EQ(seen[0].mode, c.mode);
    EXPECT_EQ(seen[0].title, Title(c.mode));
    EXPECT_TRUE(hiddenDuringLoad);
    EXPECT_TRUE(seen[0].visible);
    EXPECT_EQ(many, size_t(kMostRestoredNavigators));
  }
}

// Plays three drags in a row, each starting from the state the last one left: the frame by 12
// pixels, the frame far past the edge, then a rectangle marked off the frame.
TEST_F(NavigatorRun, DraggingTheFrameScrollsTheWorkViewAndAMarkedRectangleZoomsIt) {
  THost h;
  Build(h, 400, 300);
  TMapWindow* map = nullptr;
  // Lambdas rather than references, because neither view exists while the steps are being queued.
  // They may be called only from steps; the checks after the run use copied values.
  auto mapView = [&]() -> TMapView& { return map->View(); };
  auto work = [] () -> TWorkView& { return *TWorkView::sActive; };
  VRect frameBefore{}, frameAfter{}, frameAtEdge{}, visibleBefore{}, visibleAfter{}, visibleAtEdge{};
  double mapZoom = 0, zoomAfterMark = 0, fitOfMark = 0;
  VRect visibleAfterMark{}, markedDoc{};
  FTool* overMap = nullptr;
  FTool* backInWork = nullptr;
  VPoint mapSize{};
  TLoopDriver d;
  Opened(d)
      .Do("a navigator", [&] { Post(230); })
      .WaitFor("it opens", [] { return MapWindowList().size() == 1; })
      .Do("zoom the work view in about the middle",
          [&] {
            map = MapWindowList().front();
            // Centred on 150, 200, the middle of the 400 x 300 document, so the picture has room
            // to move in every direction.
            work().ZoomToRect(VRect{100, 150, 200, 250}, 4.0);
          })
      .Pause(200)
      .Do("look", [&] {
        // The frame is in the map's view coordinates and the visible rectangle in document pixels,
        // so the map's zoom is kept to compare their moves.
        mapZoom = mapView().zoom;
        frameBefore = mapView().FrameRect();
        visibleBefore = TWorkView::sVisibleRect;
      });
  // Grab the frame at its middle and drag it 12 pixels down and right.
  Drag(
      d, "the frame",
      [&] {
        // The press has to be inside the frame to drag it; outside it, the same gesture marks a
        // rectangle.
        return ScreenOfViewPoint(mapView(), VPoint{(frameBefore.top + frameBefore.bottom) / 2,
                                                   (frameBefore.left + frameBefore.right) / 2});
      },
      [&] {
        return ScreenOfViewPoint(mapView(), VPoint{(frameBefore.top + frameBefore.bottom) / 2 + 12,
                                                   (frameBefore.left + frameBefore.right) / 2 + 12});
      });
  d.Do("look after the drag",
       [&] {
         // Read while the pointer is still over the map, since moving back to the work view
         // changes the tool.
         overMap = FTool::sCurrent;
         frameAfter = mapView().FrameRect();
         visibleAfter = TWorkView::sVisibleRect;
       });
  // Far past the image's bottom-right corner.
  Drag(
      d, "the frame past the edge",
      [&] {
        return ScreenOfViewPoint(mapView(), VPoint{(frameAfter.top + frameAfter.bottom) / 2,
                                                   (frameAfter.left + frameAfter.right) / 2});
      },
      [&] {
        // 400 pixels is more than the navigator's whole width of 200, so the end lies past the
        // edge wherever the frame stood.
        return ScreenOfViewPoint(mapView(), VPoint{(frameAfter.top + frameAfter.bottom) / 2 + 400,
                                                   (frameAfter.left + frameAfter.right) / 2 + 400});
      });
  d.Do("look at the edge",
       [&] {
         frameAtEdge = mapView().FrameRect();
         mapSize = mapView().viewSize;
         visibleAtEdge = TWorkView::sVisibleRect;
       });
  // A rectangle at the top-left, away from the frame.
  Drag(
      d, "a rectangle", [&] { return ScreenPoint(mapView(), VPoint{10, 10}); },
      [&] { return ScreenPoint(mapView(), VPoint{40, 50}); });
  d.Do("look after the rectangle",
       [&] {
         zoomAfterMark = work().zoom;
         // The marked client {10, 10, 41, 51} of the map in document pixels, fitted.
         const VShortPoint o = mapView().origin;
         // The drag goes from 10, 10 to 40, 50 and includes its last pixel, hence the exclusive 41
         // and 51. Adding the origin gives view coordinates, which ViewToDocRect turns into
         // document pixels in place.
         VRect marked{10 + o.v, 10 + o.h, 41 + o.v, 51 + o.h};
         mapView().ViewToDocRect(marked);
         const VShortPoint shown = work().GetVisibleSize();
         markedDoc = marked;
         // The smaller ratio lets the whole rectangle show, up to the largest zoom. At map zoom
         // 0.5 and origin 0 the mark is 62 x 82 document pixels; a view of 620 x 656 would give
         // min(10, 8), so 8.
         fitOfMark = std::min({double(shown.v) / (marked.bottom - marked.top),
                               double(shown.h) / (marked.right - marked.left), work().MaxZoom()});
         visibleAfterMark = TWorkView::sVisibleRect;
         // The middle of the work view, clear of the navigator at the top-left.
         const VPoint size = ClientSize(work().Window().Handle());
         const POINT inWork = ScreenPoint(work(), VPoint{size.v / 2, size.h / 2});
         // Leaving the map is what ends the navigator tool; the pause that follows gives the
         // change time to happen.
         minihost::MovePointer(inWork.x, inWork.y);
       })
      .Pause(200)
      .Do("back in the work view", [&] { backInWork = FTool::sCurrent; })
      .Do("Exit", [&] { Post(kExit); });
  EXPECT_EQ(RunFilter(h, d), 1110);
  EXPECT_EQ(overMap, &MapTool.Get()) << "the navigator tool over the map";
  ASSERT_NE(backInWork, nullptr);
  EXPECT_EQ(backInWork->GetId(), 3260) << "the tool below, the magic brush, comes back";
  // 12 navigator pixels are 12 / zoom document pixels.
  const double moved = 12 / mapZoom;
  EXPECT_NEAR(visibleAfter.top - visibleBefore.top, moved, 2.0);
  EXPECT_NEAR(visibleAfter.left - visibleBefore.left, moved, 2.0);
  EXPECT_NEAR(frameAfter.top - frameBefore.top, 12, 1);
  EXPECT_NEAR(frameAfter.left - frameBefore.left, 12, 1);
  // At the edge the work view stops and the frame stays on the image.
  EXPECT_EQ(visibleAtEdge.bottom, 300);
  EXPECT_EQ(visibleAtEdge.right, 400);
  // The frame's ring is drawn in the 2 pixels outside its rectangle, so the rectangle must end 2
  // short for the ring to stay on the image.
  EXPECT_EQ(frameAtEdge.bottom, mapSize.v - 2);
  EXPECT_EQ(frameAtEdge.right, mapSize.h - 2);
  // The rectangle {10, 10, 41, 51} of the map fills the work view.
  EXPECT_NEAR(zoomAfterMark, fitOfMark, 1e-9);
  // The zoom alone would not show where the view went, so the middle of the visible part is
  // compared with the middle of the mark.
  const double centreV = (markedDoc.top + markedDoc.bottom) / 2.0;
  const double centreH = (markedDoc.left + markedDoc.right) / 2.0;
  EXPECT_NEAR((visibleAfterMark.top + visibleAfterMark.bottom) / 2.0, centreV, 3.0);
  EXPECT_NEAR((visibleAfterMark.left + visibleAfterMark.right) / 2.0, centreH, 3.0);
}

TEST_F(NavigatorRun, TheHandAndZoomToolsChosenByKeysPanZoomAndChosenAgainFitOrShow100Percent) {
  THost h;
  // Large enough that the whole image needs a zoom below 1, which tells fitting apart from showing
  // 100 percent.
  Build(h, 2400, 1800);
  auto work = [] () -> TWorkView& { return *TWorkView::sActive; };
  double zoomStart = 0, zoomIn = 0, zoomOut = 0, zoom100 = 0, zoomFit = 0;
  VPoint grabbed{}, underPointer{};
  double zoomAfterCtrlDrag = 0;
  bool altSeen = false;
  auto docAt = [&](VPoint client) { return DocumentAt(work(), client); };
  VPoint spaceGrab{}, spaceUnder{};
  int32_t whileSpace = 0, afterSpace = 0;
  TLoopDriver d;
  Opened(d)
      .Do("zoom in on the middle, Space over the view",
          [&] {
            // Zoom 2 keeps the later comparisons exact: the drags below move by even numbers of
            // pixels, so 30 and 50 are 15 and 25 whole document pixels.
            work().ZoomToRect(VRect{400, 500, 500, 700}, 2.0);
            SetForegroundWindow(Work());
            const POINT p = ScreenPoint(work(), VPoint{50, 50});
            minihost::MovePointer(p.x, p.y);
          })
      .Pause(150)
      .Do("Space down", [&] {
        // Taken before Space goes down, so that it is the point the drag is about to grab.
        spaceGrab = docAt(VPoint{50, 50});
        minihost::KeyDown(VK_SPACE);
      })
      .WaitFor("the hand", [] { return FTool::sCurrent && FTool::sCurrent->GetId() == kPanToolId; });
  Drag(
      d, "with Space held", [&] { return ScreenPoint(work(), VPoint{50, 50}); },
      [&] { return ScreenPoint(work(), VPoint{80, 70}); });
  d.Do("let go of Space", [&] {
     // Read at the point of release and before Space is let go, while the hand is still the
     // current tool.
     spaceUnder = docAt(VPoint{80, 70});
     whileSpace = FTool::sCurrent ? FTool::sCurrent->GetId() : 0;
     minihost::KeyUp(VK_SPACE);
   })
      .Pause(200)
      .Do("look, and choose the hand by its key",
          [&] {
            afterSpace = FTool::sCurrent ? FTool::sCurrent->GetId() : 0;
            minihost::PressKeys({'H'});
          })
      .WaitFor("the hand", [] { return FTool::sCurrent && FTool::sCurrent->GetId() == kPanToolId; })
      .Do("remember", [&] { grabbed = docAt(VPoint{60, 60}); });
  Drag(
      d, "the hand", [&] { return ScreenPoint(work(), VPoint{60, 60}); },
      [&] { return ScreenPoint(work(), VPoint{90, 110}); });
  d.Do("look", [&] {
    underPointer = docAt(VPoint{90, 110});
    zoomStart = work().zoom;
  });
  // Ctrl pressed during the drag keeps panning.
  d.Do("to the start", [&] {
     // The drag is spelled out instead of using Drag, which has no place to press a key between
     // the button going down and the move.
     const POINT p = ScreenPoint(work(), VPoint{90, 110});
     minihost::MovePointer(p.x, p.y);
   })
      .Pause(100)
      .Do("press", [] { minihost::PressButton(false, true); })
      .Pause(60)
      .Do("Ctrl down", [] { minihost::KeyDown(VK_CONTROL); })
      .Pause(60)
      .Do("move", [&] {
        const POINT p = ScreenPoint(work(), VPoint{60, 70});
        minihost::MovePointer(p.x, p.y);
      })
      .Pause(60)
      .Do("release", [] { minihost::PressButton(false, false); })
      .Pause(60)
      .Do("Ctrl up", [] { minihost::KeyUp(VK_CONTROL); })
      .Pause(100)
      .Do("look", [&] { zoomAfterCtrlDrag = work().zoom; });
  // The zoom tool: a click steps in, Alt+click steps out.
  d.Do("choose the zoom", [] { minihost::PressKeys({'Z'}); })
      .WaitFor("the zoom", [] { return FTool::sCurrent && FTool::sCurrent->GetId() == kZoomToolId; })
      .Do("click", [&] {
        const POINT p = ScreenPoint(work(), VPoint{50, 50});
        minihost::ClickAt(p.x, p.y);
      })
      .Pause(200)
      .Do("look", [&] { zoomIn = work().zoom; })
      .Do("to the next spot", [&] {
        // Moves well away from the last click, so that Windows does not join the next press with
        // it into a double-click.
        const POINT p = ScreenPoint(work(), VPoint{20, 20});
        minihost::MovePointer(p.x, p.y);
      })
      .Pause(100)
      .Do("Alt down", [] { minihost::KeyDown(VK_MENU); })
      .Pause(150)
      .Do("press with Alt", [] { minihost::PressButton(false, true); })
      .Pause(100)
      .Do("release with Alt", [] { minihost::PressButton(false, false); })
      .Pause(200)
      .Do("look", [&] {
        // Both are read while Alt is still down; once it is released the modifier bit would say
        // nothing about the click.
        zoomOut = work().zoom;
        altSeen = (FTool::sModifiers & kAltBit) != 0;
      })
      .Do("Alt up", [] { minihost::KeyUp(VK_MENU); })
      .Pause(200)
      .Pause(600)  // past the double-click time since the last choice
      .Do("the zoom twice at once", [] {
        // The zoom tool is already current. After the long pause the first press is a new choice,
        // and the second, within the double-click time, is the one that asks for 100 percent.
        minihost::PressKeys({'Z'});
        minihost::PressKeys({'Z'});
      })
      .Pause(300)
      .Do("look", [&] { zoom100 = work().zoom; })
      .Pause(600)
      .Do("the hand twice at once", [] {
        // The same gesture on the hand tool, which fits the whole image instead.
        minihost::PressKeys({'H'});
        minihost::PressKeys({'H'});
      })
      .Pause(400)
      .Do("look", [&] { zoomFit = work().zoom; })
      .Do("Exit", [&] { Post(kExit); });
  EXPECT_EQ(RunFilter(h, d), 1110);
  EXPECT_EQ(whileSpace, kPanToolId);
  EXPECT_EQ(spaceUnder, spaceGrab) << "Space and a drag pan";
  EXPECT_EQ(afterSpace, 3260) << "letting go of Space brings back the magic brush";
  EXPECT_DOUBLE_EQ(zoomStart, 2.0) << "the hand does not zoom";
  EXPECT_EQ(underPointer, grabbed) << "the grabbed point comes back under the pointer";
  EXPECT_DOUBLE_EQ(zoomAfterCtrlDrag, 2.0) << "Ctrl during the drag did not switch to zooming";
  // A click goes from 2 to the next step, 3, and the Alt+click goes back to 2.
  EXPECT_DOUBLE_EQ(zoomIn, 3.0);
  EXPECT_TRUE(altSeen);
  EXPECT_DOUBLE_EQ(zoomOut, 2.0);
  EXPECT_DOUBLE_EQ(zoom100, 1.0);
  EXPECT_LT(zoomFit, 1.0) << "the whole image fits";
  // An exact match with any entry of the table would mean the fit was rounded to a step, as a
  // navigator's opening zoom is; here the fit has to be kept as computed.
  EXPECT_EQ(std::count(ZoomSteps, ZoomSteps + kZoomStepCount, zoomFit), 0) << "not snapped to a step";
  EXPECT_TRUE(boxes.Take().empty());
}

}  // namespace
