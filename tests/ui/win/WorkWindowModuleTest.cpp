// The real module in the mini host, run as a user runs it: the work window
// opens over the document, a run script plays the user's part, and the run
// ends with the result the user chose. Twice in one process, as a host runs
// a plug-in again.
#include "core/framework/File.h"
#include "core/framework/HostDoc.h"
#include "core/framework/MagnifiedView.h"
#include "base/RunTime.h"
#include "base/WorkerPool.h"
#include "core/framework/Tool.h"
#include "core/framework/ToolboxState.h"
#include "core/host/DocumentChannels.h"
#include "core/host/HostServices.h"
#include "module/PlugInEntry.h"
#include "keepdrop/EyedropperTool.h"
#include "keepdrop/HiliterTool.h"
#include "keepdrop/KeepDropArea.h"
#include "keepdrop/KeepDropColourLists.h"
#include "tests/support/FakeViewWindow.h"
#include "tools/MagicBrushTool.h"
#include "core/framework/Preferences.h"
#include "core/image/Geometry.h"
#include "minihost/DocumentFile.h"
#include "minihost/ImageFile.h"
#include "minihost/MiniHost.h"
#include "minihost/RunScript.h"
#include "minihost/win/HostMainWindow.h"
#include "minihost/win/MessageBoxCapture.h"
#include "minihost/win/RunScriptPlayer.h"
#include "minihost/win/WindowScreenshot.h"
#include "tests/support/FourConnected.h"
#include "module/PlugInEntry.h"
#include "tests/support/win/ScriptedModuleTest.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <vector>

using minihost::THost;
using minihost::TRunScriptPlayer;

namespace {

class WorkWindowModule : public TScriptedModuleTest {
 protected:
  HWND WorkWindow() const { return TRunScriptPlayer::FindWorkWindow(host.Handle()); }

  friend struct TInvertRun RunInvertTwice(WorkWindowModule&, bool);
};

TEST_F(WorkWindowModule, ARunScriptStrokesOverTheDocumentTakesAPictureAndApplies) {
  THost h;
  h.document.width = 300;
  h.document.height = 200;
  h.geometry.filterRect = {0, 0, 200, 300};
  h.geometry.wholeSize = {200, 300};
  h.Build();
  const std::string shot = "work-window-module-test.png";
  std::filesystem::remove(shot);
  auto player = Player(h,
                       "wait 100\n"
                       "drag 20 20 to 280 180 in 8 steps\n"
                       "screenshot " + shot + "\n"
                       "send-host 1547\n"
                       "key Ctrl+S\n");
  EXPECT_EQ(RunFilter(h, *player), 0);
  minihost::TImageFile picture;
  std::string error;
  ASSERT_TRUE(minihost::ReadImageFile(shot, picture, error)) << error;
  EXPECT_GT(picture.width, 300);  // the document at the fitted zoom, and the frame
  EXPECT_GT(picture.height, 200);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].text, ModuleString(1001));
  ASSERT_EQ(player->Notes().size(), 2u);
  EXPECT_EQ(player->Notes()[1], "message 1547 to the host window gave 0, and did not reach it");
}

// Two flat colours side by side, split at column 100.
void TwoColourDocument(THost& h) {
  h.document.width = 200;
  h.document.height = 120;
  h.geometry.filterRect = {0, 0, 120, 200};
  h.geometry.wholeSize = {120, 200};
  h.document.colour.resize(size_t(200 * 120 * 3));
  for (int32_t v = 0; v < 120; ++v)
    for (int32_t x = 0; x < 200; ++x)
      for (int32_t c = 0; c < 3; ++c)
        h.document.colour[size_t((v * 200 + x) * 3 + c)] = x < 100 ? uint16_t(40 + 30 * c) : uint16_t(220);
  h.Build();
}

TEST_F(WorkWindowModule, AMagicBrushStrokeMasksUnderTheStrokeAndAppliesIt) {
  THost h;
  TwoColourDocument(h);  // the stroke runs over the left colour only
  auto player = Player(h,
                       "key M\n"
                       "wait 100\n"
                       "drag 40 20 to 40 100 in 8 steps\n"
                       "key Ctrl+S\n");
  EXPECT_EQ(RunFilter(h, *player), 0);
  const minihost::TChannel* mask = minihost::ResultMaskChannel(h, true);
  ASSERT_NE(mask, nullptr);
  EXPECT_LT(mask->Sample(60, 40), 255) << "under the stroke";
  EXPECT_EQ(mask->Sample(60, 170), 255) << "far from the stroke";
  EXPECT_EQ(mask->Sample(5, 160), 255);
  EXPECT_TRUE(capture.Boxes().empty());
}

// How far a pixel's centre lies from the script's stroke, down column 40
// from row 20 to row 100.
double DistanceFromStroke(int32_t v, int32_t x) {
  const double dv = v + 0.5 < 20 ? 20 - (v + 0.5) : v + 0.5 > 100 ? v + 0.5 - 100 : 0;
  const double dh = x + 0.5 - 40;
  return std::sqrt(dv * dv + dh * dh);
}

// Pixels near the stroke (well inside the default brush's radius of about 34)
// and pixels beyond its reach (about 40), each counted by whether their mask
// sample is the one asked.
struct TStrokeCount {
  int32_t nearNot = 0, farNot = 0;
};
TStrokeCount CountAroundStroke(const minihost::TChannel& mask, bool (*nearWant)(uint16_t),
                               bool (*farWant)(uint16_t)) {
  TStrokeCount n;
  for (int32_t v = 0; v < 120; ++v)
    for (int32_t x = 0; x < 200; ++x) {
      const double d = DistanceFromStroke(v, x);
      if (d < 30) n.nearNot += !nearWant(mask.Sample(v, x));
      if (d > 42) n.farNot += !farWant(mask.Sample(v, x));
    }
  return n;
}

bool IsZero(uint16_t s) { return s == 0; }
bool IsFull(uint16_t s) { return s == 255; }
bool IsAboveZero(uint16_t s) { return s > 0; }

TEST_F(WorkWindowModule, TheBrushAndTheAirbrushPaintUnderTheStrokeAndApplyToAllCoversTheWholeImage) {
  const struct {
    const char* name;
    const char* steps;
    bool (*nearWant)(uint16_t);
    bool (*farWant)(uint16_t);
  } cases[] = {
      {"brush erase", "key B\nwait 100\ndrag 40 20 to 40 100 in 8 steps\n", IsZero, IsFull},
      {"brush stroke undone", "key B\nwait 100\ndrag 40 20 to 40 100 in 8 steps\nwait 100\nkey Shift+Ctrl+Z\n",
       IsFull, IsFull},
      {"apply to all, erase", "key B\nwait 100\nkey Ctrl+A\n", IsZero, IsZero},
      {"apply to all undone", "key B\nwait 100\nkey Ctrl+A\nwait 100\nkey Ctrl+Z\n", IsFull, IsFull},
      {"airbrush restore after clearing",
       "key B\nwait 100\nkey Ctrl+A\nkey J\nkey X\nwait 100\ndrag 40 20 to 40 100 in 8 steps\n", IsAboveZero,
       IsZero},
  };
  for (const auto& c : cases) {
    capture.Clear();
    THost h;
    TwoColourDocument(h);
    auto player = Player(h, std::string(c.steps) + "wait 100\nkey Ctrl+S\n");
    EXPECT_EQ(RunFilter(h, *player), 0) << c.name;
    const minihost::TChannel* mask = minihost::ResultMaskChannel(h, true);
    ASSERT_NE(mask, nullptr) << c.name;
    const TStrokeCount n = CountAroundStroke(*mask, c.nearWant, c.farWant);
    EXPECT_EQ(n.nearNot, 0) << c.name << ": near the stroke";
    EXPECT_EQ(n.farNot, 0) << c.name << ": far from the stroke";
    EXPECT_TRUE(capture.Boxes().empty()) << c.name;
  }
}

// A chisel drag across the hard edge of an opaque left half: the edge
// moves in under the stroke, and nowhere else; nothing beyond the edge
// becomes opaque and nothing far inside loses any opacity.
TEST_F(WorkWindowModule, AChiselDragAcrossAHardEdgeMovesTheEdgeUnderTheStrokeOnly) {
  capture.Clear();
  THost h;
  h.document.width = 200;
  h.document.height = 240;
  h.geometry.filterRect = {0, 0, 240, 200};
  h.geometry.wholeSize = {240, 200};
  h.document.colour.assign(size_t(200 * 240 * 3), uint16_t(128));
  h.document.transparency.resize(size_t(200 * 240));
  for (int32_t v = 0; v < 240; ++v)
    for (int32_t x = 0; x < 200; ++x) h.document.transparency[size_t(v * 200 + x)] = x < 100 ? 255 : 0;
  h.Build();
  auto player = Player(h, "key C\nwait 100\ndrag 60 40 to 140 40 in 8 steps\nwait 100\nkey Ctrl+S\n");
  EXPECT_EQ(RunFilter(h, *player), 0);
  const minihost::TChannel* mask = minihost::ResultMaskChannel(h, true);
  ASSERT_NE(mask, nullptr);
  int32_t wrong = 0;
  for (int32_t v = 0; v < 240; ++v)
    for (int32_t x = 0; x < 200; ++x) {
      const uint16_t s = mask->Sample(v, x);
      if (x < 96 || (v > 120 && x < 100)) wrong += s != 255;
      if (x >= 100) wrong += s != 0;
    }
  EXPECT_EQ(wrong, 0);
  for (int32_t v = 34; v <= 46; ++v) EXPECT_EQ(mask->Sample(v, 99), 0) << "row " << v;
  EXPECT_TRUE(capture.Boxes().empty());
}

// The run's mask samples, row by row.
std::vector<uint16_t> MaskSamples(THost& h) {
  std::vector<uint16_t> out;
  const minihost::TChannel* mask = minihost::ResultMaskChannel(h, true);
  if (!mask) return out;
  for (int32_t v = 0; v < h.document.height; ++v)
    for (int32_t x = 0; x < h.document.width; ++x) out.push_back(mask->Sample(v, x));
  return out;
}

TEST_F(WorkWindowModule, ABrushPressCancelledWithEscLeavesTheNextDotAlone) {
  std::vector<uint16_t> masks[2];
  const char* scripts[2] = {
      // The press samples for a while; Esc cancels it. Both presses are on
      // the right colour, which the second press takes as its reference.
      "key M\nwait 100\nmove 110 10\npress\nwait 200\nkey Esc\nrelease\nwait 100\n"
      "click 190 110\nwait 200\nkey Ctrl+S\n",
      // The dot alone.
      "key M\nwait 100\nclick 190 110\nwait 200\nkey Ctrl+S\n",
  };
  for (int run = 0; run < 2; ++run) {
    THost h;
    TwoColourDocument(h);
    auto player = Player(h, scripts[run]);
    EXPECT_EQ(RunFilter(h, *player), 0) << run;
    masks[run] = MaskSamples(h);
    ASSERT_FALSE(masks[run].empty()) << run;
  }
  // A drag step the system sends by itself may have painted the press's own
  // dot before Esc, and the brush's dither carries from run to run; a band
  // joining the two dots crosses the middle between them, far from both
  // and on the same colour.
  int32_t changed = 0, band = 0;
  for (int32_t v = 0; v < 120; ++v)
    for (int32_t x = 0; x < 200; ++x) {
      const size_t i = size_t(v * 200 + x);
      changed += masks[1][i] != 255;
      const bool middle = std::abs(v - 60) <= 6 && std::abs(x - 150) <= 6;
      band += middle && masks[0][i] != 255;
    }
  EXPECT_GT(changed, 0) << "the dot painted";
  EXPECT_EQ(band, 0) << "the dot after the cancelled press joined it with a band";
  EXPECT_TRUE(capture.Boxes().empty());
}

TEST_F(WorkWindowModule, ABoxDuringADragEndsThePressAndTheNextDragPaints) {
  THost h;
  TwoColourDocument(h);
  // The host's request to open a document arrives during the drag; its
  // refusal box takes the capture.
  auto player = Player(h,
                       "key M\nwait 100\nmove 20 20\npress\nmove 24 24\nwait 60\n"
                       "send-host 1547\nwait 100\nrelease\nwait 100\n");
  // The module's diagnostic count of live sampler threads (kind 4).
  auto live = reinterpret_cast<int32_t (*)(int32_t)>(reinterpret_cast<void*>(
      GetProcAddress(static_cast<HMODULE>(sModule->Handle()), "TessaryDiagnosticLiveCount")));
  int32_t samplers = -1;
  player->Driver().Do("count sampler threads", [&] { samplers = live ? live(4) : -1; });
  player->Load(Steps("drag 40 60 to 40 110 in 6 steps\nwait 100\nkey Ctrl+S\n"));
  EXPECT_EQ(RunFilter(h, *player), 0);
  EXPECT_EQ(samplers, 0) << "the sampler thread ran on after the box";
  const minihost::TChannel* mask = minihost::ResultMaskChannel(h, true);
  ASSERT_NE(mask, nullptr);
  EXPECT_LT(mask->Sample(100, 40), 255) << "under the second drag";
  EXPECT_EQ(mask->Sample(60, 170), 255) << "far from both";
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].text, ModuleString(1001));
}

HWND gWorkWindowSeen = nullptr;
HWND gHostSeen = nullptr;
int gHostBackAtDestroy = -1;  // 1 shown and enabled, 0 not, -1 not seen

LRESULT CALLBACK WatchDestroy(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_DESTROYWND && reinterpret_cast<HWND>(wParam) == gWorkWindowSeen && gWorkWindowSeen)
    gHostBackAtDestroy = IsWindowVisible(gHostSeen) && IsWindowEnabled(gHostSeen) ? 1 : 0;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(WorkWindowModule, TheHostIsShownAndEnabledBeforeTheWorkWindowGoes) {
  THost h;
  gHostSeen = host.Handle();
  gWorkWindowSeen = nullptr;
  gHostBackAtDestroy = -1;
  HHOOK hook = SetWindowsHookExW(WH_CBT, &WatchDestroy, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  auto player = Player(h, "");
  player->Driver()
      .Do("note the work window", [&] { gWorkWindowSeen = TRunScriptPlayer::FindWorkWindow(host.Handle()); })
      .Do("Save and apply", [&] { PostMessageW(gWorkWindowSeen, WM_COMMAND, 32768, 0); });
  EXPECT_EQ(RunFilter(h, *player), 0);
  UnhookWindowsHookEx(hook);
  ASSERT_NE(gWorkWindowSeen, nullptr);
  EXPECT_EQ(gHostBackAtDestroy, 1);
  EXPECT_TRUE(IsWindowVisible(host.Handle()));
  EXPECT_TRUE(IsWindowEnabled(host.Handle()));
}

TEST_F(WorkWindowModule, ARunEndedOverTheViewLeavesTheNextRunsCueToGoWhenThePointerLeaves) {
  const std::string gone = "work-window-cue-left.png", never = "work-window-cue-never.png";
  std::filesystem::remove(gone);
  std::filesystem::remove(never);
  const std::string scripts[3] = {
      // Applied with the pointer over the image.
      "key M\nwait 100\nmove 100 60\nwait 100\nkey Ctrl+S\n",
      // The pointer never over the image.
      "key M\nwait 100\nmove 5000 5000\nwait 300\nscreenshot " + never + "\nkey Ctrl+S\n",
      // Over the image and out of the window again: the cue must go. The
      // leave notice comes when the window system gets to it, so the picture
      // is taken until it matches the one never visited (or time runs out).
      "key M\nwait 100\nmove 100 60\nwait 100\nmove 100 60\nwait 100\nmove 5000 5000\nwait 300\n",
  };
  auto samePicture = [&] {
    minihost::TImageFile x, y;
    std::string error;
    if (!minihost::ReadImageFile(gone, x, error) || !minihost::ReadImageFile(never, y, error)) return false;
    if (x.width != y.width || x.height != y.height) return false;
    for (int32_t v = 0; v < x.height; ++v)
      for (int32_t c = 0; c < x.width; ++c)
        for (int32_t k = 0; k < x.Channels(); ++k)
          if (x.At(v, c, k) != y.At(v, c, k)) return false;
    return true;
  };
  for (int run = 0; run < 3; ++run) {
    THost h;
    h.document.width = 200;
    h.document.height = 120;
    h.geometry.filterRect = {0, 0, 120, 200};
    h.geometry.wholeSize = {120, 200};
    h.Build();
    auto player = Player(h, scripts[run]);
    if (run == 2) {
      player->Driver()
          .WaitFor("the picture without the cue", [&] {
            std::string error;
            RedrawWindow(WorkWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            if (!minihost::WriteWindowScreenshot(WorkWindow(), gone, error)) return false;
            return samePicture();
          }, 5000)
          .Do("Save and apply", [&] { PostMessageW(WorkWindow(), WM_COMMAND, 32768, 0); });
      // A picture that never matched is compared below, with the place of the difference.
    }
    EXPECT_EQ(RunFilter(h, *player), 0) << scripts[run];
  }
  minihost::TImageFile a, b;
  std::string error;
  ASSERT_TRUE(minihost::ReadImageFile(gone, a, error)) << error;
  ASSERT_TRUE(minihost::ReadImageFile(never, b, error)) << error;
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  int32_t diff = 0, top = 1 << 30, left = 1 << 30, bottom = -1, right = -1;
  for (int32_t v = 0; v < a.height; ++v)
    for (int32_t x = 0; x < a.width; ++x)
      for (int32_t c = 0; c < a.Channels(); ++c)
        if (a.At(v, x, c) != b.At(v, x, c)) {
          ++diff;
          top = std::min(top, v); bottom = std::max(bottom, v);
          left = std::min(left, x); right = std::max(right, x);
        }
  EXPECT_EQ(diff, 0) << "the brush cue stayed on the image after the pointer left: " << top << "," << left << " .. " << bottom << "," << right << " of " << a.width << "x" << a.height;
  EXPECT_TRUE(capture.Boxes().empty());
}

TEST_F(WorkWindowModule, AWandClickChangesExactlyTheConnectedRegionAndOneUndoRestoresIt) {
  for (bool undo : {false, true}) {
    THost h;
    TwoColourDocument(h);
    auto player = Player(h, std::string("key W\n"
                                        "wait 100\n"
                                        "click 40 60\n"
                                        "wait 100\n") +
                                (undo ? "key Ctrl+Z\nwait 100\n" : "") + "key Ctrl+S\n");
    EXPECT_EQ(RunFilter(h, *player), 0);
    const minihost::TChannel* mask = minihost::ResultMaskChannel(h, true);
    ASSERT_NE(mask, nullptr);
    int32_t changedLeft = 0, changedRight = 0;
    for (int32_t v = 0; v < 120; ++v)
      for (int32_t x = 0; x < 200; ++x)
        (x < 100 ? changedLeft : changedRight) += mask->Sample(v, x) != 255;
    EXPECT_EQ(changedLeft, undo ? 0 : 100 * 120) << "undo " << undo;
    EXPECT_EQ(changedRight, 0) << "undo " << undo;
    EXPECT_TRUE(capture.Boxes().empty());
  }
}

// The toolbox as a user meets it: shown at the first run, the wand chosen by
// its button, the toggle stepped by its click and by the key X, F7, and shown
// again in the next run.
TEST_F(WorkWindowModule, TheToolboxShowsChoosesTheWandStepsTheToggleFollowsXAndF7AndShowsAgainInTheNextRun) {
  THost h;
  TwoColourDocument(h);
  const std::string first = "toolbox-first.png", wand = "toolbox-wand.png", toggled = "toolbox-toggled.png",
                    keyed = "toolbox-x.png";
  for (const std::string& f : {first, wand, toggled, keyed}) std::filesystem::remove(f);
  TRunScriptPlayer player(h, capture, &host, static_cast<HMODULE>(sModule->Handle()), "");
  std::vector<bool> shown;
  auto look = [&] {
    const HWND toolbox = TRunScriptPlayer::FindRunWindow(1963);
    shown.push_back(toolbox && IsWindowVisible(toolbox));
  };
  player.Load(Steps("wait 200\n"
                    "screenshot " + first + " on 1963\n"
                    "click 16 141 on 1963\n"  // the magic wand's button
                    "wait 300\n"
                    "click 40 60\n"  // which gives the work window the keys again
                    "wait 300\n"
                    "screenshot " + wand + " on 1963\n"
                    "click 29 259 on 1963\n"  // the erase/restore toggle
                    "wait 300\n"
                    "screenshot " + toggled + " on 1963\n"
                    "key X\n"  // with the toolbox holding the keyboard since its click
                    "wait 300\n"
                    "screenshot " + keyed + " on 1963\n"
                    "key F7\n"
                    "wait 500\n"));
  player.Driver().Do("look", look);
  player.Load(Steps("key F7\nwait 500\n"));
  player.Driver().Do("look", look);
  player.Load(Steps("key Ctrl+S\n"));
  EXPECT_EQ(RunFilter(h, player), 0);
  EXPECT_EQ(shown, (std::vector<bool>{false, true})) << "F7 hides the toolbox and shows it again";

  // Exactly the wand's connected region changed.
  const minihost::TChannel* mask = minihost::ResultMaskChannel(h, true);
  ASSERT_NE(mask, nullptr);
  int32_t changedLeft = 0, changedRight = 0;
  for (int32_t v = 0; v < 120; ++v)
    for (int32_t x = 0; x < 200; ++x) (x < 100 ? changedLeft : changedRight) += mask->Sample(v, x) != 255;
  EXPECT_EQ(changedLeft, 100 * 120);
  EXPECT_EQ(changedRight, 0);

  // The pictures of the client area: the check mark moved from the magic
  // brush to the wand (the classic look of a checked button away from its
  // icon is face blended with light), the toggle's icon followed the wand,
  // its own click and then the key X.
  minihost::TImageFile shots[4];
  const std::string names[4] = {first, wand, toggled, keyed};
  for (int i = 0; i < 4; ++i) {
    std::string error;
    ASSERT_TRUE(minihost::ReadImageFile(names[i], shots[i], error)) << error;
    EXPECT_EQ(shots[i].width, 59) << names[i];
    EXPECT_EQ(shots[i].height, 285) << names[i];
  }
  auto rgb = [](const minihost::TImageFile& f, int x, int y) {
    return (uint32_t(f.At(y, x, 0)) << 16) | (uint32_t(f.At(y, x, 1)) << 8) | f.At(y, x, 2);
  };
  const uint32_t face = rgb(shots[0], 57, 270);  // beside the toggle: the face
  const uint32_t brush = rgb(shots[0], 5, 86), wandBefore = rgb(shots[0], 5, 132);
  EXPECT_NE(brush, face) << "the magic brush is checked at the start";
  EXPECT_EQ(wandBefore, face);
  EXPECT_EQ(rgb(shots[1], 5, 86), face);
  EXPECT_EQ(rgb(shots[1], 5, 132), brush) << "the check mark is on the wand";
  // Inside the 48 x 48 icon's square, clear of its digits.
  EXPECT_EQ(rgb(shots[0], 35, 263), 0xC81E1Eu) << "147: magic brush, erase";
  EXPECT_EQ(rgb(shots[1], 35, 263), 0x8C1414u) << "3531: another tool, erase";
  EXPECT_EQ(rgb(shots[2], 35, 263), 0x147814u) << "3530: another tool, restore";
  EXPECT_EQ(rgb(shots[3], 35, 263), 0x8C1414u) << "3531 again after the key X, erase";

  // The next run in the same process shows the toolbox again.
  THost again;
  TwoColourDocument(again);
  TRunScriptPlayer second(again, capture, &host, static_cast<HMODULE>(sModule->Handle()), "");
  second.Load(Steps("wait 200\n"));
  second.Driver().Do("look", look);
  second.Load(Steps("key Ctrl+Q\n"));
  EXPECT_EQ(RunFilter(again, second), 1110);
  EXPECT_EQ(shown, (std::vector<bool>{false, true, true}));
  EXPECT_TRUE(capture.Boxes().empty());
}

// The mask samples row by row.
std::vector<uint16_t> MaskSamples(const minihost::TChannel& mask, int32_t height, int32_t width) {
  std::vector<uint16_t> all;
  for (int32_t v = 0; v < height; ++v)
    for (int32_t x = 0; x < width; ++x) all.push_back(mask.Sample(v, x));
  return all;
}

// Every submenu of the bar told that it opens, so the items take their
// state, then the item read.
minihost::TMenuItemView OpenedMenuItem(HWND window, UINT id) {
  HMENU bar = GetMenu(window);
  for (int i = 0; i < GetMenuItemCount(bar); ++i)
    if (HMENU sub = GetSubMenu(bar, i)) SendMessageW(window, WM_INITMENUPOPUP, WPARAM(sub), MAKELPARAM(i, FALSE));
  return minihost::ReadMenuItem(bar, id);
}

TEST_F(WorkWindowModule, RevertByF12LeavesTheDocumentUnchangedSoExitAsksNothing) {
  THost h;
  h.keepOriginals = true;  // the host's own mask stays behind the read port
  TwoColourDocument(h);
  minihost::TMenuItemView before, changed, reverted;
  auto player = Player(h, "");
  player->Driver().Do("read Revert", [&] { before = OpenedMenuItem(WorkWindow(), 32776); });
  player->Load(Steps("key M\nwait 100\ndrag 40 20 to 40 100 in 8 steps\nwait 100\n"));
  player->Driver().Do("read Revert", [&] { changed = OpenedMenuItem(WorkWindow(), 32776); });
  player->Load(Steps("key F12\nwait 100\n"));
  player->Driver().Do("read Revert", [&] { reverted = OpenedMenuItem(WorkWindow(), 32776); });
  player->Load(Steps("key Ctrl+Q\n"));
  EXPECT_EQ(RunFilter(h, *player), 1110);
  EXPECT_TRUE(capture.Boxes().empty()) << "the reverted document is not changed";
  ASSERT_TRUE(before.found);
  EXPECT_FALSE(before.enabled) << "nothing changed yet";
  EXPECT_TRUE(changed.enabled) << "after the stroke";
  EXPECT_FALSE(reverted.enabled) << "reverted";
  const minihost::TChannel* mask = minihost::ResultMaskChannel(h, true);
  ASSERT_NE(mask, nullptr);
  for (uint16_t s : MaskSamples(*mask, 120, 200)) ASSERT_EQ(s, 255) << "the host's own mask again";
}

// One run of a brush stroke down column 40, Ctrl+I, Ctrl+I and Save and
// Apply, in the filter or the selection plug-in, with the mask read after
// the stroke, after the first Ctrl+I and after Ctrl+S. The selection
// plug-in's document has a selection of its own: 200 on the left half, 90
// on the right; its run leaves a picture before and after the first Ctrl+I.
struct TInvertRun {
  std::vector<uint16_t> stroked, inverted, applied;
};
TInvertRun RunInvertTwice(WorkWindowModule& test, bool filter);

TEST_F(WorkWindowModule, InvertMaskByCtrlIInvertsTheStrokedMaskAndTwiceGivesItBack) {
  for (bool filter : {true, false}) {
    const TInvertRun run = RunInvertTwice(*this, filter);
    ASSERT_EQ(run.stroked.size(), size_t(120 * 200)) << filter;
    EXPECT_EQ(run.stroked[size_t(60 * 200 + 40)], 0) << filter << ": erased under the stroke";
    EXPECT_EQ(run.stroked[size_t(60 * 200 + 170)], filter ? 255 : 90) << filter;
    ASSERT_EQ(run.inverted.size(), run.stroked.size()) << filter;
    for (size_t i = 0; i < run.inverted.size(); ++i)
      ASSERT_EQ(run.inverted[i], 255 - run.stroked[i]) << filter << " at " << i;
    EXPECT_EQ(run.applied, run.stroked) << filter << ": inverted twice";
    if (!filter) {
      // The view shows the edit: the pictures before and after differ.
      minihost::TImageFile a, b;
      std::string error;
      ASSERT_TRUE(minihost::ReadImageFile("invert-before.png", a, error)) << error;
      ASSERT_TRUE(minihost::ReadImageFile("invert-after.png", b, error)) << error;
      ASSERT_EQ(a.samples.size(), b.samples.size());
      size_t differ = 0;
      for (size_t i = 0; i < a.samples.size(); ++i) differ += a.samples[i] != b.samples[i];
      EXPECT_GT(differ, a.samples.size() / 10) << "the inverted mask is on the screen";
    }
  }
}

// A 200 x 120 document whose layer mask holds a partly transparent region
// inside a ring of 0 (rows 20..99, columns 40..159, two pixels wide) on an
// opaque ground, and a separate partly transparent patch in the top-right
// corner.
uint16_t FillFixtureMask(int32_t v, int32_t x) {
  if (v < 10 && x >= 185) return 100;
  if (v < 20 || v >= 100 || x < 40 || x >= 160) return 255;
  if (v < 22 || v >= 98 || x < 42 || x >= 158) return 0;
  return uint16_t(1 + (v * 7 + x * 5) % 254);
}
void FillFixtureDocument(THost& h) {
  h.document.width = 200;
  h.document.height = 120;
  h.geometry.filterRect = {0, 0, 120, 200};
  h.geometry.wholeSize = {120, 200};
  h.document.targetLayerMask = true;
  h.document.layerMask.resize(size_t(200 * 120));
  for (int32_t v = 0; v < 120; ++v)
    for (int32_t x = 0; x < 200; ++x) h.document.layerMask[size_t(v * 200 + x)] = FillFixtureMask(v, x);
  h.Build();
}

TEST_F(WorkWindowModule, TheBucketFillClearsAndFillsExactlyTheRegionAroundTheClick) {
  std::vector<uint16_t> fixture(size_t(200 * 120));
  for (int32_t v = 0; v < 120; ++v)
    for (int32_t x = 0; x < 200; ++x) fixture[size_t(v * 200 + x)] = FillFixtureMask(v, x);
  // The fixture with the region around the click (column 100, row 60) set.
  auto filled = [&](bool erase) {
    std::vector<uint16_t> want = fixture;
    const std::vector<uint8_t> in = FourConnectedRegion(200, 120, {VPoint{60, 100}}, [&](size_t i) {
      return erase ? fixture[i] != 0 : fixture[i] != 255;
    });
    for (size_t i = 0; i < want.size(); ++i)
      if (in[i]) want[i] = erase ? 0 : 255;
    return want;
  };
  const struct {
    const char* name;
    const char* steps;
    std::vector<uint16_t> want;
  } cases[] = {
      {"erase", "key G\nwait 100\nclick 100 60\n", filled(true)},
      {"erase undone", "key G\nwait 100\nclick 100 60\nwait 100\nkey Ctrl+Z\n", fixture},
      {"apply to all, erase", "key G\nwait 100\nkey Ctrl+A\n", std::vector<uint16_t>(fixture.size(), 0)},
      // Last: the runs save the mode with the toolbox's record.
      {"restore", "key G\nkey X\nwait 100\nclick 100 60\n", filled(false)},
  };
  for (const auto& c : cases) {
    capture.Clear();
    THost h;
    FillFixtureDocument(h);
    auto player = Player(h, std::string(c.steps) + "wait 100\nkey Ctrl+S\n");
    EXPECT_EQ(RunFilter(h, *player), 0) << c.name;
    const std::vector<uint16_t> mask = MaskSamples(h);
    ASSERT_EQ(mask.size(), c.want.size()) << c.name;
    int32_t wrong = 0;
    for (size_t i = 0; i < mask.size(); ++i)
      if (mask[i] != c.want[i] && wrong++ < 5)
        ADD_FAILURE() << c.name << " at row " << i / 200 << ", column " << i % 200 << ": " << mask[i] << " want "
                      << c.want[i];
    EXPECT_EQ(wrong, 0) << c.name;
    EXPECT_TRUE(capture.Boxes().empty()) << c.name;
  }
}

TEST_F(WorkWindowModule, ExitOnAnUnchangedDocumentLeavesWith1110AndNoQuestion) {
  THost h;
  auto player = Player(h, "key Ctrl+Q\n");
  EXPECT_EQ(RunFilter(h, *player), 1110);
  EXPECT_TRUE(capture.Boxes().empty());
  // The selection plug-in the same way.
  auto again = Player(h, "menu 32771\n");
  again->Start();
  EXPECT_EQ(h.CallSelection(Entry("Tessary 4.1 Select..."), 1), 1110);
  EXPECT_EQ(again->Failure(), "");
  EXPECT_TRUE(capture.Boxes().empty());
}

TEST_F(WorkWindowModule, ASecondRunInTheSameProcessOpensMaximizedAfterAMaximizedFirst) {
  THost h;
  auto first = Player(h, "");
  first->Driver()
      .Do("maximize", [&] { ShowWindow(TRunScriptPlayer::FindWorkWindow(host.Handle()), SW_MAXIMIZE); })
      .Pause(200)
      .Do("Save and apply", [&] {
        PostMessageW(TRunScriptPlayer::FindWorkWindow(host.Handle()), WM_COMMAND, 32768, 0);
      });
  EXPECT_EQ(RunFilter(h, *first), 0);
  bool maximized = false;
  auto second = Player(h, "");
  second->Driver()
      .Do("look", [&] { maximized = IsZoomed(TRunScriptPlayer::FindWorkWindow(host.Handle())); })
      .Do("Exit", [&] {
        PostMessageW(TRunScriptPlayer::FindWorkWindow(host.Handle()), WM_COMMAND, 32771, 0);
      });
  EXPECT_EQ(RunFilter(h, *second), 1110);
  EXPECT_TRUE(maximized);
  EXPECT_TRUE(capture.Boxes().empty());
}

TEST_F(WorkWindowModule, TheSavedPreferencesListThePalettesAndTheWorkWindowThenTheStaticObjectsInStartUpOrder) {
  THost h;
  auto player = Player(h, "key Ctrl+Q\n");
  EXPECT_EQ(RunFilter(h, *player), 1110);
  std::ifstream in(PreferencesPath(), std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // One name per object: the keep/drop sets and entries follow their 'KDIn'.
  std::vector<uint32_t> keys;
  uint32_t detailLength = 0;
  for (size_t at = 0; at + 12 <= bytes.size(); at += 12 + GetRecordU32(&bytes[at + 8])) {
    uint32_t key = GetRecordU32(&bytes[at + 4]);
    if (key == 32956) detailLength = GetRecordU32(&bytes[at + 8]);
    if (key == 'KDSe' || key == 'KDCo') key = 'KDIn';
    if (keys.empty() || keys.back() != key) keys.push_back(key);
  }
  ASSERT_GE(keys.size(), 6u);
  EXPECT_EQ(keys[0], uint32_t('PSig'));
  // The palettes were made after the work window, so they come first, the
  // last made at the head (web, detail, tool tips, options, drop, keep,
  // toolbox); those not built yet are absent.
  const auto work = std::find(keys.begin(), keys.end(), 1900u);
  ASSERT_NE(work, keys.end()) << "the work window's record, in front of the static objects";
  const std::vector<uint32_t> palettes(keys.begin() + 1, work);
  std::vector<uint32_t> built;
  for (uint32_t key : {1967u, 32956u, 1964u, 1940u, 1962u, 1960u, 1963u})
    if (std::find(palettes.begin(), palettes.end(), key) != palettes.end()) built.push_back(key);
  EXPECT_EQ(palettes, built);
  for (uint32_t key : {32956u, 1964u, 1940u, 1962u, 1960u, 1963u})
    EXPECT_NE(std::find(palettes.begin(), palettes.end(), key), palettes.end()) << key;
  EXPECT_EQ(detailLength, 6u) << "the small corner record";
  // The static objects' records head first; those not built yet are absent.
  const std::vector<uint32_t> order = {
      'PthE', 'MPAr', 'MPAt', 'MFAr', 'MBSi', 'ChAm', 'ChSi', 'BrSi', 'BlAm', 'BlSi', 'AirI', 'AirS',
      'TBox', 1021,   'KDIn', 'Deco', 'MapW', 32790,  226,    'DrpC', 'KepC', 'QuiC', 'SolC', 'Tuto'};
  const std::vector<uint32_t> rest(work + 1, keys.end());
  std::vector<uint32_t> expected;
  for (uint32_t key : order)
    if (std::find(rest.begin(), rest.end(), key) != rest.end()) expected.push_back(key);
  EXPECT_EQ(rest, expected);
  for (uint32_t key : {uint32_t('MBSi'), uint32_t('TBox'), 1021u, uint32_t('KDIn'), uint32_t('Deco'), 226u,
                       uint32_t('DrpC'), uint32_t('KepC'), uint32_t('QuiC'), uint32_t('SolC')})
    EXPECT_NE(std::find(rest.begin(), rest.end(), key), rest.end()) << key;
  for (uint32_t unsaved : {uint32_t('EyAA'), uint32_t('HilS')})
    EXPECT_EQ(std::find(keys.begin(), keys.end(), unsaved), keys.end()) << unsaved;
}

// A preferences file with tens of thousands of colour records for the
// document (as a damaged or hostile file could hold) is reported as damaged,
// its lists take only their bound, and the magic brush still works over them.
TEST_F(WorkWindowModule, AFileWithAHugeNumberOfColourRecordsIsReportedAndTheMagicBrushStillWorks) {
  THost h;
  TwoColourDocument(h);
  auto first = Player(h, "key Ctrl+Q\n");
  EXPECT_EQ(RunFilter(h, *first), 1110);
  std::vector<uint8_t> bytes;
  {
    std::ifstream in(PreferencesPath(), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  size_t after = 0;
  for (size_t at = 0; at + 12 <= bytes.size(); at += 12 + GetRecordU32(&bytes[at + 8]))
    if (GetRecordU32(&bytes[at + 4]) == uint32_t('KDIn')) after = at + 12 + GetRecordU32(&bytes[at + 8]);
  ASSERT_GT(after, 0u) << "the first run names its document";
  std::vector<uint8_t> records;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) records.push_back(uint8_t(v >> (8 * i)));
  };
  for (uint32_t list : {1u, 0u})
    for (uint32_t i = 0; i < 20000; ++i) {
      put32('Pref');
      put32('KDCo');
      put32(12);
      put32(list);
      // Keep: the right colour and its neighbours; drop: the left colour's.
      const uint32_t base = list ? 220 : 40, step = list ? 0 : 30;
      const uint32_t wobble = i % 3;
      put32((base + wobble) | (base + step + wobble) << 16);
      put32(base + 2 * step + wobble);
    }
  bytes.insert(bytes.begin() + long(after), records.begin(), records.end());
  {
    std::ofstream out(PreferencesPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  auto second = Player(h,
                       "key M\n"
                       "wait 100\n"
                       "drag 40 20 to 40 100 in 8 steps\n"
                       "key Ctrl+S\n");
  EXPECT_EQ(RunFilter(h, *second), 0);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].text, ModuleString(1101));
  const minihost::TChannel* mask = minihost::ResultMaskChannel(h, true);
  ASSERT_NE(mask, nullptr);
  EXPECT_LT(mask->Sample(60, 40), 255) << "a drop colour under the stroke";
  EXPECT_EQ(mask->Sample(60, 170), 255) << "far from the stroke";
}

// The highlighters over a 300 x 200 document: an outline of the rectangle
// (60, 50)-(240, 150) in one stroke with the keep highlighter's pen of 50
// pixels, whose inside a fill click can then take.
void HighlighterDocument(THost& h) {
  h.document.width = 300;
  h.document.height = 200;
  h.geometry.filterRect = {0, 0, 200, 300};
  h.geometry.wholeSize = {200, 300};
  h.Build();
}
const char* const kOutlineStroke =
    "key K\n"
    "wait 100\n"
    "move 60 50\n"
    "press\n"
    "move 240 50\n"
    "move 240 150\n"
    "move 60 150\n"
    "move 60 50\n"
    "release\n"
    "wait 100\n";
constexpr double kPenRadius = 25;  // the highlighter size's default is 50
// Pixel centres this close to the pen's edge may fall either way: the
// pointer lands on whole screen pixels.
constexpr double kPenSlack = 2;

struct TDocPoint {
  double x, y;
};
const TDocPoint kOutline[] = {{60, 50}, {240, 50}, {240, 150}, {60, 150}};

// From a pixel's centre to the pen's path from a to b through pixel centres.
double DistanceToPath(int32_t v, int32_t x, TDocPoint a, TDocPoint b) {
  const double px = x + 0.5 - (a.x + 0.5), py = v + 0.5 - (a.y + 0.5);
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(px - t * dx, py - t * dy);
}
double DistanceToOutline(int32_t v, int32_t x) {
  double d = 1e9;
  for (size_t i = 0; i < 4; ++i) d = std::min(d, DistanceToPath(v, x, kOutline[i], kOutline[(i + 1) % 4]));
  return d;
}

// Pixels whose bit differs from the pen's: set well inside it (or inside the
// outline when filled), clear well outside. Where any is off, the area is
// left as a picture beside the log.
int32_t PixelsOffTheOutline(const minihost::TPortCopy& area, bool filled) {
  int32_t wrong = 0;
  for (int32_t v = 0; v < 200; ++v)
    for (int32_t x = 0; x < 300; ++x) {
      const double d = DistanceToOutline(v, x);
      const bool inside = x > 60 && x < 240 && v > 50 && v < 150;
      const bool set = area.Sample(v, x) != 0;
      if ((d < kPenRadius - kPenSlack || (filled && inside)) && !set) ++wrong;
      if (d > kPenRadius + kPenSlack && !(filled && inside) && set) ++wrong;
    }
  if (wrong) {
    std::string error;
    minihost::WriteImageFile(filled ? "highlighter-filled.png" : "highlighter-outline.png",
                             minihost::PortPicture(area), error);
  }
  return wrong;
}

// The areas the view showed at a "ports" step: the one that holds bits and
// the other one, which must stay empty. Fails the test when they are not
// two, or when both hold bits.
struct TShownAreas {
  const minihost::TPortCopy* painted = nullptr;
  const minihost::TPortCopy* other = nullptr;
};
TShownAreas ShownAreas(const minihost::TPortsRecord& record, int32_t paintedSerial = 0) {
  TShownAreas a;
  const std::vector<const minihost::TPortCopy*> shown = record.Shown();
  EXPECT_EQ(shown.size(), 2u) << record.label;
  if (shown.size() != 2) return a;
  const bool firstPainted = paintedSerial ? shown[0]->serial == paintedSerial : shown[0]->CountSet() > 0;
  a.painted = shown[firstPainted ? 0 : 1];
  a.other = shown[firstPainted ? 1 : 0];
  EXPECT_EQ(a.other->CountSet(), 0) << record.label;
  return a;
}

TEST_F(WorkWindowModule, AKeepOutlineAndAFillInsideHighlightTheRegionAndUndoStrokeTakesTheWholeStrokeBack) {
  THost h;
  HighlighterDocument(h);
  auto player = Player(h, std::string(kOutlineStroke) +
                              "ports outline\n"
                              "hold Ctrl\n"
                              "click 150 100\n"
                              "let-go Ctrl\n"
                              "wait 100\n"
                              "ports filled\n"
                              "key Ctrl+Z\n"
                              "ports fill-undone\n"
                              "key Ctrl+Z\n"
                              "ports step-undone\n"
                              "menu 32793\n"  // Undo Stroke
                              "ports stroke-undone\n"
                              "menu 32794\n"  // Redo Stroke
                              "ports stroke-redone\n"
                              "key Ctrl+Q\n");
  // Highlighting is no change to the mask: Exit asks nothing.
  EXPECT_EQ(RunFilter(h, *player), 1110);
  EXPECT_TRUE(capture.Boxes().empty());
  ASSERT_EQ(player->Ports().size(), 6u);

  const TShownAreas outline = ShownAreas(player->Ports("outline"));
  ASSERT_NE(outline.painted, nullptr);
  EXPECT_EQ(PixelsOffTheOutline(*outline.painted, false), 0);
  const int32_t keep = outline.painted->serial;

  const TShownAreas filled = ShownAreas(player->Ports("filled"), keep);
  ASSERT_NE(filled.painted, nullptr);
  EXPECT_EQ(PixelsOffTheOutline(*filled.painted, true), 0);

  // One Undo takes back the fill, the next only the stroke's last step: the
  // way back up the left side.
  const TShownAreas fillUndone = ShownAreas(player->Ports("fill-undone"), keep);
  ASSERT_NE(fillUndone.painted, nullptr);
  EXPECT_EQ(fillUndone.painted->samples, outline.painted->samples);
  const TShownAreas stepUndone = ShownAreas(player->Ports("step-undone"), keep);
  ASSERT_NE(stepUndone.painted, nullptr);
  EXPECT_EQ(stepUndone.painted->Sample(100, 60), 0) << "the left side's middle";
  EXPECT_EQ(stepUndone.painted->Sample(50, 150), 1) << "the top side's middle";
  EXPECT_EQ(stepUndone.painted->Sample(100, 240), 1) << "the right side's middle";

  const TShownAreas strokeUndone = ShownAreas(player->Ports("stroke-undone"), keep);
  ASSERT_NE(strokeUndone.painted, nullptr);
  EXPECT_EQ(strokeUndone.painted->CountSet(), 0);
  const TShownAreas strokeRedone = ShownAreas(player->Ports("stroke-redone"), keep);
  ASSERT_NE(strokeRedone.painted, nullptr);
  EXPECT_EQ(strokeRedone.painted->samples, outline.painted->samples);
  EXPECT_EQ(strokeRedone.other->serial, outline.other->serial);
}

TEST_F(WorkWindowModule, ExitAsksAboutAMagicBrushStrokeButNotAboutAHighlighterStroke) {
  const struct {
    const char* tool;
    bool asks;
  } cases[] = {{"K", false}, {"L", false}, {"M", true}};
  for (const auto& c : cases) {
    capture.Clear();
    THost h;
    TwoColourDocument(h);
    auto player = Player(h, std::string("key ") + c.tool +
                                "\n"
                                "wait 100\n"
                                "drag 40 20 to 40 100 in 6 steps\n" +
                                (c.asks ? "answer no\n" : "") + "key Ctrl+Q\n");
    EXPECT_EQ(RunFilter(h, *player), 1110) << c.tool;
    ASSERT_EQ(capture.Boxes().size(), c.asks ? 1u : 0u) << c.tool;
    if (c.asks) {
      EXPECT_EQ(capture.Boxes()[0].text, ModuleString(25));
    }
  }
}

TEST_F(WorkWindowModule, AltWithTheDoubleChoiceEmptiesTheAreaInOneUndoStepWithoutAsking) {
  THost h;
  HighlighterDocument(h);
  auto player = Player(h, std::string(kOutlineStroke) +
                              "ports painted\n"
                              "hold Alt\n"
                              "menu 32796\n"  // the current tool's double choice
                              "let-go Alt\n"
                              "wait 100\n"
                              "ports reset\n"
                              "key Ctrl+Z\n"
                              "ports undone\n"
                              "key Ctrl+Q\n");
  EXPECT_EQ(RunFilter(h, *player), 1110);
  EXPECT_TRUE(capture.Boxes().empty());
  EXPECT_TRUE(h.pickerPrompts.empty());

  const TShownAreas painted = ShownAreas(player->Ports("painted"));
  ASSERT_NE(painted.painted, nullptr);
  EXPECT_EQ(PixelsOffTheOutline(*painted.painted, false), 0);
  // The view now shows a fresh, empty keep area; the painted one is the
  // undo step's to keep.
  const std::vector<const minihost::TPortCopy*> reset = player->Ports("reset").Shown();
  ASSERT_EQ(reset.size(), 2u);
  for (const minihost::TPortCopy* area : reset) {
    EXPECT_NE(area->serial, painted.painted->serial);
    EXPECT_EQ(area->CountSet(), 0);
  }
  const TShownAreas undone = ShownAreas(player->Ports("undone"), painted.painted->serial);
  ASSERT_NE(undone.painted, nullptr);
  EXPECT_EQ(undone.painted->serial, painted.painted->serial);
  EXPECT_EQ(undone.painted->samples, painted.painted->samples);
  EXPECT_EQ(undone.other->serial, painted.other->serial);
}

// A record's 32-bit value in the saved preferences, or none.
std::optional<int32_t> SavedValue(const std::string& path, uint32_t key) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  for (size_t at = 0; at + 12 <= bytes.size(); at += 12 + GetRecordU32(&bytes[at + 8]))
    if (GetRecordU32(&bytes[at + 4]) == key && GetRecordU32(&bytes[at + 8]) == 4 && at + 16 <= bytes.size())
      return int32_t(GetRecordU32(&bytes[at + 12]));
  return std::nullopt;
}

TEST_F(WorkWindowModule, TheDoubleChoiceWithoutAltAsksTheHostForTheHighlightColour) {
  const struct {
    const char* tool;
    std::optional<std::array<int16_t, 4>> answer;
    UINT prompt;
    uint32_t key;
    int32_t saved;  // a colour reference: red in the low byte
  } cases[] = {
      {"K", std::array<int16_t, 4>{0, 0, 255, 0}, 1052, 'KepC', 0xFF0000},
      {"L", std::array<int16_t, 4>{255, 255, 0, 0}, 1053, 'DrpC', 0x00FFFF},
      {"K", std::nullopt, 1052, 'KepC', 0x00FF00},  // cancelled: the colour stays
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(PreferencesPath());
    THost h;
    HighlighterDocument(h);
    h.pickerAnswers.push_back(c.answer);
    auto player = Player(h, std::string("move 150 100\n"
                                        "key ") + c.tool + "\nkey " + c.tool + "\nwait 100\nkey Ctrl+Q\n");
    EXPECT_EQ(RunFilter(h, *player), 1110) << c.tool;
    EXPECT_TRUE(capture.Boxes().empty());
    ASSERT_EQ(h.pickerPrompts.size(), 1u) << c.tool;
    EXPECT_EQ(h.pickerPrompts[0], ModuleString(c.prompt));
    EXPECT_EQ(SavedValue(PreferencesPath(), c.key), c.saved) << c.tool;
  }
}

// Rows of the pen across a stroke's middle: the highlighter's size in
// document pixels, as the keep area took it.
int32_t StrokeThickness(const minihost::TPortCopy& area, int32_t column) {
  int32_t rows = 0;
  for (int32_t v = 0; v < 200; ++v) rows += area.Sample(v, column) != 0;
  return rows;
}

TEST_F(WorkWindowModule, BracketsArrowsAndTheWheelStepTheHighlighterSize) {
  // The size is 50 in 1..255: a step is 2 % of the range, 5; a wheel notch
  // is two steps' worth, in one message each.
  const struct {
    const char* keys;
    int32_t size;
  } cases[] = {
      {"", 50},
      {"key [\nkey [\nkey [\n", 35},
      {"key ]\n", 55},
      {"key Left\nkey Left\n", 40},
      {"key Right\n", 55},
      {"wheel -2 at 150 100\n", 40},
      {"wheel 1 at 150 100\n", 55},
      {"hold Shift\nwheel -3 at 150 100\nlet-go Shift\n", 47},  // Shift: one unit a step
  };
  for (const auto& c : cases) {
    THost h;
    HighlighterDocument(h);
    auto player = Player(h, std::string("key K\nwait 100\n") + c.keys +
                                "wait 100\n"
                                "move 40 100\n"
                                "press\n"
                                "move 150 100\n"
                                "move 260 100\n"
                                "release\n"
                                "wait 100\n"
                                "ports stroke\n"
                                "key Ctrl+Q\n");
    EXPECT_EQ(RunFilter(h, *player), 1110) << c.keys;
    const TShownAreas stroke = ShownAreas(player->Ports("stroke"));
    ASSERT_NE(stroke.painted, nullptr) << c.keys;
    EXPECT_NEAR(StrokeThickness(*stroke.painted, 150), c.size, 2) << c.keys;
  }
}

// The saved record of a size pair (8 bytes: low, high), or none.
std::optional<std::pair<int32_t, int32_t>> SavedPair(const std::string& path, uint32_t key) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  for (size_t at = 0; at + 12 <= bytes.size(); at += 12 + GetRecordU32(&bytes[at + 8]))
    if (GetRecordU32(&bytes[at + 4]) == key && GetRecordU32(&bytes[at + 8]) == 8 && at + 20 <= bytes.size())
      return std::make_pair(int32_t(GetRecordU32(&bytes[at + 12])), int32_t(GetRecordU32(&bytes[at + 16])));
  return std::nullopt;
}

// The wheel steps the current tool's size, and with Ctrl held its second
// parameter: the magic brush's pairs, 128..144 and 32..224 in 0..255, move
// by 2 % of 255 (5) a notch, keeping their spread.
TEST_F(WorkWindowModule, TheWheelStepsTheMagicBrushsSizeAndWithCtrlHeldItsThresholds) {
  using TPair = std::pair<int32_t, int32_t>;
  const struct {
    const char* steps;
    TPair size, thresholds;
  } cases[] = {
      {"wheel -2 at 150 100\n", {118, 134}, {32, 224}},
      {"hold Ctrl\nwheel -2 at 150 100\nlet-go Ctrl\n", {128, 144}, {22, 214}},
      {"hold Ctrl\nwheel 1\nlet-go Ctrl\n", {128, 144}, {37, 229}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(PreferencesPath());
    THost h;
    HighlighterDocument(h);
    // The key M at once: the run's own choice of the magic brush at its
    // start is no first half of a double choice (the whole-image command).
    auto player = Player(h, std::string("key M\nwait 100\n") + c.steps + "wait 100\nkey Ctrl+Q\n");
    EXPECT_EQ(RunFilter(h, *player), 1110) << c.steps;
    for (const auto& box : capture.Boxes()) ADD_FAILURE() << c.steps << "a box: " << box.text;
    EXPECT_EQ(SavedPair(PreferencesPath(), 'MBSi'), std::optional<TPair>(c.size)) << c.steps;
    EXPECT_EQ(SavedPair(PreferencesPath(), 1021), std::optional<TPair>(c.thresholds)) << c.steps;
  }
}

// The zoom the work window's title shows ("... @ 66.7%").
double TitleZoom(HWND work) {
  char text[256] = {};
  GetWindowTextA(work, text, sizeof text);
  const std::string title = text;
  const size_t at = title.rfind(" @ ");
  if (at == std::string::npos) return 0;
  return std::atof(title.c_str() + at + 3) / 100;
}

// The zoom step a step in or out from a zoom reaches (the title's three
// digits are close enough to tell the steps apart).
double NextStep(double zoom, bool in) {
  if (in) {
    for (double step : ZoomSteps)
      if (step > zoom * 1.002) return step;
    return ZoomSteps[kZoomStepCount - 1];
  }
  for (int32_t i = kZoomStepCount - 1; i >= 0; --i)
    if (ZoomSteps[i] < zoom * 0.998) return ZoomSteps[i];
  return ZoomSteps[0];
}

TEST_F(WorkWindowModule, ZoomKeysOfTheMainKeyboardAndTheKeypadZoomOneStep) {
  const struct {
    const char* key;
    bool in;
  } cases[] = {
      {"Ctrl+=", true}, {"Ctrl+NumPlus", true}, {"Ctrl+-", false}, {"Ctrl+NumMinus", false},
  };
  for (const auto& c : cases) {
    THost h;
    HighlighterDocument(h);
    double before = 0, after = 0;
    auto player = Player(h, "wait 100\n");
    player->Driver().Do("title before", [&] { before = TitleZoom(WorkWindow()); });
    player->Load(Steps(std::string("key ") + c.key + "\nwait 100\n"));
    player->Driver()
        .Do("title after", [&] { after = TitleZoom(WorkWindow()); })
        .Do("Exit", [&] { PostMessageW(WorkWindow(), WM_COMMAND, 32771, 0); });
    EXPECT_EQ(RunFilter(h, *player), 1110) << c.key;
    ASSERT_GT(before, 0) << c.key;
    EXPECT_NEAR(after, NextStep(before, c.in), 0.002) << c.key << " from " << before;
  }
}

// The work view's vertical scroll bar: where the visible part starts and
// how tall it is, in view pixels (a document this small needs no halving).
struct TVerticalScroll {
  int32_t position = -1, page = -1, maximum = -1;
  double zoom = 0;
};
TVerticalScroll VerticalScroll(HWND work) {
  constexpr int kVerticalScrollBarId = 126;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS | SIF_PAGE | SIF_RANGE;
  TVerticalScroll s;
  if (HWND bar = GetDlgItem(work, kVerticalScrollBarId); bar && GetScrollInfo(bar, SB_CTL, &info)) {
    s.position = info.nPos;
    s.page = int32_t(info.nPage);
    s.maximum = info.nMax;
  }
  s.zoom = TitleZoom(work);
  return s;
}

TEST_F(WorkWindowModule, PageDownAndPageUpScrollByNineTenthsOfTheVisibleHeight) {
  THost h;
  h.document.width = 200;
  h.document.height = 3000;
  h.geometry.filterRect = {0, 0, 3000, 200};
  h.geometry.wholeSize = {3000, 200};
  h.Build();
  TVerticalScroll start, down, up;
  // Actual pixels first: the fitted view shows the whole height.
  auto player = Player(h, "menu 32853\nwait 100\n");
  player->Driver().Do("at 100 %", [&] { start = VerticalScroll(WorkWindow()); });
  player->Load(Steps("key PageDown\nwait 100\n"));
  player->Driver().Do("paged down", [&] { down = VerticalScroll(WorkWindow()); });
  player->Load(Steps("key PageUp\nwait 100\n"));
  player->Driver()
      .Do("paged up", [&] { up = VerticalScroll(WorkWindow()); })
      .Do("Exit", [&] { PostMessageW(WorkWindow(), WM_COMMAND, 32771, 0); });
  EXPECT_EQ(RunFilter(h, *player), 1110);
  ASSERT_NEAR(start.zoom, 1, 1e-9);
  ASSERT_GT(start.page, 100);
  ASSERT_LT(start.position + 2 * start.page, 3000) << "room to page down";
  EXPECT_EQ(down.page, start.page);
  EXPECT_EQ(down.position - start.position, start.page * 9 / 10)
      << "at " << start.position << " of " << start.maximum << " at zoom " << start.zoom << ", then at zoom "
      << down.zoom;
  EXPECT_EQ(up.position, start.position);
  EXPECT_TRUE(capture.Boxes().empty());
}

// The tablet library loads once per process and stays, so the pen runs in
// a child of this program with the stand-in as its tablet library.
const char kTabletChild[] = "TESSARY_MODULE_TABLET_CHILD";

std::string ProgramPath() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, n);
}

// Wine's load order of the tablet library for processes started from now on.
void OverrideTabletLibrary(const char* order) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\DllOverrides", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return;
  if (order)
    RegSetValueExA(key, "wintab32", 0, REG_SZ, reinterpret_cast<const BYTE*>(order), DWORD(std::strlen(order) + 1));
  else
    RegDeleteValueA(key, "wintab32");
  RegCloseKey(key);
}

TEST_F(WorkWindowModule, PenPressureNarrowsTheBrushEdgeOnlyWithTheTabletSwitchOn) {
  if (GetEnvironmentVariableA(kTabletChild, nullptr, 0) != 0) {
    // The child: runs in one process, so the switch (a setting of the
    // module, not of a run) stays as the run before left it.
    const struct {
      const char* name;
      const char* steps;
      int32_t outer;
    } cases[] = {
        {"switch off", "key B\nwait 100\ntablet 1023\nwait 200\n", 144},
        {"switch on, full pressure held", "key B\nkey Ctrl+E\nwait 100\ntablet 1023\nwait 200\n", 128},
        {"half pressure, then lifted", "key B\nwait 100\ntablet 512\nwait 200\ntablet 0\nwait 200\n", 144},
    };
    for (const auto& c : cases) {
      std::filesystem::remove_all(PreferencesPath());
      THost h;
      TwoColourDocument(h);
      auto player = Player(h, std::string(c.steps) + "key Ctrl+Q\n");
      EXPECT_EQ(RunFilter(h, *player), 1110) << c.name;
      const auto pair = SavedPair(PreferencesPath(), 'BrSi');
      ASSERT_TRUE(pair) << c.name;
      EXPECT_EQ(pair->first, 128) << c.name;
      EXPECT_EQ(pair->second, c.outer) << c.name;
      for (const std::string& note : player->Notes())
        if (note.rfind("tablet", 0) == 0)
          EXPECT_EQ(note.find("not taken"), std::string::npos) << c.name << ": " << note;
    }
    return;
  }
  char folder[MAX_PATH];
  const UINT n = GetSystemDirectoryA(folder, MAX_PATH);
  const std::string system = std::string(folder, n) + "\\wintab32.dll";
  const std::string program = ProgramPath();
  const std::string standIn = program.substr(0, program.find_last_of('\\') + 1) + "WintabStandIn.dll";
  ASSERT_TRUE(CopyFileA(standIn.c_str(), system.c_str(), FALSE));
  OverrideTabletLibrary("native");
  SetEnvironmentVariableA(kTabletChild, "1");
  std::string command = "\"" + program + "\" --gtest_filter=WorkWindowModule.PenPressure*";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableA(kTabletChild, nullptr);
  DWORD code = DWORD(-1);
  if (started) {
    if (WaitForSingleObject(process.hProcess, 300000) == WAIT_OBJECT_0)
      GetExitCodeProcess(process.hProcess, &code);
    else
      TerminateProcess(process.hProcess, DWORD(-2));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  OverrideTabletLibrary(nullptr);
  DeleteFileA(system.c_str());
  EXPECT_TRUE(started);
  EXPECT_EQ(code, 0u) << "the child's failures are printed above";
}

// A document of two flat sides with a blend between them: the left fifth
// one colour, the right fifth another, so a click or a hover a pixel off
// samples the same colours, and the blend gives the mask values between.
void BlendDocument(THost& h, int32_t depth) {
  const int32_t width = 160, height = 100;
  h.document.width = width;
  h.document.height = height;
  h.document.depth = depth;
  h.geometry.filterRect = {0, 0, int16_t(height), int16_t(width)};
  h.geometry.wholeSize = {int16_t(height), int16_t(width)};
  const uint8_t left[3] = {200, 60, 40}, right[3] = {30, 110, 210};
  h.document.colour.resize(size_t(width * height * 3));
  for (int32_t v = 0; v < height; ++v)
    for (int32_t x = 0; x < width; ++x)
      for (int32_t c = 0; c < 3; ++c) {
        // Rows wave a little inside the blend only; both sides stay flat.
        const double u = std::clamp((x - 32) / 96.0, 0.0, 1.0);
        const double t = u + 0.2 * std::sin(v * 0.3) * u * (1 - u);
        const double a = depth == 16 ? minihost::Sample8To16(left[c]) : left[c];
        const double b = depth == 16 ? minihost::Sample8To16(right[c]) : right[c];
        h.document.colour[size_t((v * width + x) * 3 + c)] = uint16_t(std::lround(a + (b - a) * t));
      }
  h.Build();
}

std::vector<uint16_t> MaskSamples(THost& h, const minihost::TChannel& mask) {
  std::vector<uint16_t> all;
  for (int32_t v = 0; v < h.document.height; ++v)
    for (int32_t x = 0; x < h.document.width; ++x) all.push_back(mask.Sample(v, x));
  return all;
}

// The same steps through this program's own copy of the tools, in process,
// over a copy of the document: the keep eyedropper, the drop eyedropper,
// then the magic brush's whole-image command with the pointer at the hover
// point. Points are {v, h}.
// What the native run starts from besides the document: the eyedroppers'
// clicks, or the highlighters' areas and list colours.
struct TNativeSteps {
  std::vector<VShortPoint> keepClicks, dropClicks;
  const minihost::TPortCopy* keepArea = nullptr;
  const minihost::TPortCopy* dropArea = nullptr;
  std::vector<std::array<uint16_t, 3>> keepHighlights, dropHighlights;
  // Then, in order: eyedropper clicks with the keep or the drop eyedropper
  // and the modifiers held, and highlighter drags as the run script moves
  // (from, to, steps; Alt erases).
  struct TClick {
    bool keepTool;
    VShortPoint at;
    ModifierWord modifiers;
  };
  std::vector<TClick> clicks;
  struct TDrag {
    bool keep;
    VShortPoint from, to;
    int32_t steps;
    ModifierWord modifiers;
  };
  std::vector<TDrag> drags;
  // When set, the keep and drop areas' bits over the document after the
  // steps, row by row.
  std::vector<uint16_t>* keepBits = nullptr;
  std::vector<uint16_t>* dropBits = nullptr;
};

std::vector<uint16_t> NativeWholeImageMask(int32_t depth, const TNativeSteps& steps, VShortPoint hover);
size_t Differences(const std::vector<uint16_t>& run, const std::vector<uint16_t>& native, std::string& where);

std::vector<uint16_t> NativeWholeImageMask(int32_t depth, VShortPoint keep, VShortPoint drop,
                                           VShortPoint hover) {
  TNativeSteps steps;
  steps.keepClicks = {keep};
  steps.dropClicks = {drop};
  return NativeWholeImageMask(depth, steps, hover);
}

std::vector<uint16_t> NativeWholeImageMask(int32_t depth, const TNativeSteps& steps, VShortPoint hover) {
  class TWorkView final : public FMagnifiedView {};
  THost h;
  BlendDocument(h, depth);
  TTessaryFilter filter;
  filter.SetParameterBlock(&h.Filter());
  DocumentImageMode = h.document.mode;
  DocumentChannelCount = ChannelsPerMode[h.document.mode];
  TRunTime::Start();
  ToolboxState = TToolboxState();
  std::vector<uint16_t> mask;
  {
    TWorkView view;
    TFakeViewWindow window{view};
    view.SetDocument(&THostDoc::Instance());
    view.visible = VRect{0, 0, h.document.height, h.document.width};
    for (bool keep : {true, false})
      for (VShortPoint at : keep ? steps.keepClicks : steps.dropClicks) {
        FTool::Select(keep ? &*KeepEyedropper : &*DropEyedropper);
        FTool::DispatchHover(&view, at, 0);
        FTool::DispatchMouseDown(&view, at, 0);
        FTool::DispatchMouseUp(&view, at, 0);
      }
    // The areas bit for bit as the run left them.
    for (bool keep : {true, false}) {
      const minihost::TPortCopy* copy = keep ? steps.keepArea : steps.dropArea;
      if (!copy) continue;
      TKeepDropArea& area = GetArea(keep);
      minihost::TChannel* bits = h.Channel(area.Port());
      if (!bits) throw std::runtime_error("the area has no port in the host");
      for (int32_t v = copy->bounds.top; v < copy->bounds.bottom; ++v)
        for (int32_t x = copy->bounds.left; x < copy->bounds.right; ++x)
          if (copy->Sample(v, x)) bits->SetSample(v, x, 1);
      area.UpdateSeeds(area.Bounds());
      for (const auto& colour : keep ? steps.keepHighlights : steps.dropHighlights) {
        TKeepDropList& list = keep ? *KeepHighlightColours : *DropHighlightColours;
        list.NewColour();
        const uint16_t pixel[4] = {colour[0], colour[1], colour[2], 0};
        list.Selection()->AddPixel(pixel);
        list.NotifyColourChanged(list.Selection());
      }
    }
    for (const TNativeSteps::TClick& c : steps.clicks) {
      FTool::PopToTool(nullptr);
      FTool::Select(c.keepTool ? &*KeepEyedropper : &*DropEyedropper);
      FTool::DispatchHover(&view, c.at, c.modifiers);
      FTool::DispatchMouseDown(&view, c.at, c.modifiers | kLeftButtonBit);
      FTool::DispatchMouseUp(&view, c.at, c.modifiers);
    }
    for (const TNativeSteps::TDrag& d : steps.drags) {
      FTool::PopToTool(nullptr);
      FTool::Select(d.keep ? &*KeepHighlighter : &*DropHighlighter);
      const ModifierWord m = d.modifiers;
      FTool::DispatchHover(&view, d.from, m);
      FTool::DispatchMouseDown(&view, d.from, m | kLeftButtonBit);
      VShortPoint at = d.from;
      for (int32_t i = 1; i <= d.steps; ++i) {
        const double t = double(i) / d.steps;
        at = VShortPoint{int16_t(std::lround(d.from.v + (d.to.v - d.from.v) * t)),
                         int16_t(std::lround(d.from.h + (d.to.h - d.from.h) * t))};
        FTool::DispatchMouseDrag(&view, at, m | kLeftButtonBit);
      }
      FTool::DispatchMouseUp(&view, at, m);
    }
    for (bool keep : {true, false}) {
      std::vector<uint16_t>* out = keep ? steps.keepBits : steps.dropBits;
      if (!out) continue;
      const minihost::TChannel* bits = h.Channel(GetArea(keep).Port());
      out->clear();
      for (int32_t v = 0; v < h.document.height; ++v)
        for (int32_t x = 0; x < h.document.width; ++x) out->push_back(bits ? bits->Sample(v, x) : 0);
    }
    FTool::PopToTool(nullptr);
    FTool::Select(&*MagicBrushTool);
    FTool::DispatchHover(&view, hover, 0);
    // On one thread here, against the module's pass over its pool.
    const int32_t threads = SetPassWorkerCount(1);
    MagicBrushTool->Reselect(true);
    SetPassWorkerCount(threads);
    mask = MaskSamples(h, *h.Channel(GetMaskChannel()->writePort));
    FTool::PopToTool(nullptr);
    view.SetDocument(nullptr);
  }
  TRunTime::Stop();
  ToolboxState = TToolboxState();
  filter.SetParameterBlock(nullptr);
  DocumentImageMode = 0;
  DocumentChannelCount = 0;
  return mask;
}

TEST_F(WorkWindowModule, EyedroppersThenTheWholeImageMagicBrushGiveTheNativeMaskByteForByte) {
  for (int32_t depth : {8, 16}) {
    SCOPED_TRACE(depth);
    THost h;
    BlendDocument(h, depth);
    auto player = Player(h,
                         "key I\n"
                         "wait 100\n"
                         "click 12 50\n"
                         "wait 100\n"
                         "key O\n"
                         "wait 100\n"
                         "click 148 50\n"
                         "wait 100\n"
                         "key M\n"
                         "wait 100\n"
                         "move 14 20\n"
                         "wait 200\n"
                         "menu 32796\n"
                         "wait 500\n"
                         "key Ctrl+S\n");
    EXPECT_EQ(RunFilter(h, *player), 0);
    EXPECT_TRUE(capture.Boxes().empty());
    const minihost::TChannel* written = minihost::ResultMaskChannel(h, true);
    ASSERT_NE(written, nullptr);
    const std::vector<uint16_t> run = MaskSamples(h, *written);
    const std::vector<uint16_t> native = NativeWholeImageMask(depth, {50, 12}, {50, 148}, {20, 14});
    ASSERT_EQ(run.size(), native.size());
    size_t differ = 0, first = run.size();
    for (size_t i = 0; i < run.size(); ++i)
      if (run[i] != native[i]) {
        ++differ;
        if (first == run.size()) first = i;
      }
    EXPECT_EQ(differ, 0u) << "first at row " << first / 160 << " column " << first % 160 << ": run "
                          << (first < run.size() ? run[first] : 0) << ", native "
                          << (first < run.size() ? native[first] : 0);
    // The blend gives values between the ends; at 16 bits they are the
    // host's own, not 8-bit values scaled up.
    std::set<uint16_t> values(run.begin(), run.end());
    EXPECT_GT(values.size(), 10u);
    if (depth == 16) {
      EXPECT_EQ(written->Depth(), 16);
      size_t unscaled = 0;
      for (uint16_t value : values) {
        bool scaled = false;
        for (int32_t e = 0; e < 256 && !scaled; ++e) scaled = minihost::Sample8To16(uint8_t(e)) == value;
        unscaled += !scaled;
      }
      EXPECT_GT(unscaled, 0u) << "every value is an 8-bit one scaled up";
    }
  }
}

// Ctrl turns each eyedropper into the other: the keep eyedropper's
// Ctrl+click samples a drop colour and the drop eyedropper's a keep colour.
TEST_F(WorkWindowModule, CtrlClicksWithTheEyedroppersThenTheWholeImageMagicBrushGiveTheNativeMask) {
  for (int32_t depth : {8, 16}) {
    SCOPED_TRACE(depth);
    THost h;
    BlendDocument(h, depth);
    auto player = Player(h,
                         "key Ctrl+Alt+0\n"
                         "wait 200\n"
                         "key I\n"
                         "wait 100\n"
                         "click 12 50\n"
                         "wait 100\n"
                         "hold Ctrl\n"
                         "click 148 50\n"
                         "let-go Ctrl\n"
                         "wait 100\n"
                         "key O\n"
                         "wait 100\n"
                         "hold Ctrl\n"
                         "click 20 80\n"
                         "let-go Ctrl\n"
                         "wait 100\n"
                         "key M\n"
                         "wait 100\n"
                         "move 14 20\n"
                         "wait 200\n"
                         "menu 32796\n"
                         "wait 500\n"
                         "key Ctrl+S\n");
    EXPECT_EQ(RunFilter(h, *player), 0);
    EXPECT_TRUE(capture.Boxes().empty());
    const minihost::TChannel* written = minihost::ResultMaskChannel(h, true);
    ASSERT_NE(written, nullptr);
    TNativeSteps steps;
    steps.clicks = {{true, {50, 12}, 0}, {true, {50, 148}, kControlBit}, {false, {80, 20}, kControlBit}};
    std::string where;
    const std::vector<uint16_t> run = MaskSamples(h, *written);
    EXPECT_EQ(Differences(run, NativeWholeImageMask(depth, steps, {20, 14}), where), 0u) << where;
    // Without Ctrl the same clicks give another mask, so the comparison
    // sees which list each click went to.
    TNativeSteps plain = steps;
    for (TNativeSteps::TClick& c : plain.clicks) c.modifiers = 0;
    EXPECT_NE(Differences(run, NativeWholeImageMask(depth, plain, {20, 14}), where), 0u);
  }
}

TEST_F(WorkWindowModule, AFailedStepIsReportedWithItsLineQuotedOnce) {
  THost h;
  h.Build();
  std::filesystem::remove_all("no-such-folder-for-shots");
  auto player = Player(h, "wait 100\nscreenshot no-such-folder-for-shots/a1.png\n");
  EXPECT_EQ(h.CallFilter(Entry("Tessary 4.1..."), 2), 0);
  player->Start();
  const int16_t r = h.CallFilter(Entry("Tessary 4.1..."), 3);
  if (r == 0) h.CallFilter(Entry("Tessary 4.1..."), 5);
  EXPECT_EQ(player->Failure().rfind(
                "step \"line 2: screenshot no-such-folder-for-shots/a1.png\" threw: cannot create", 0),
            0u)
      << player->Failure();
}

size_t Differences(const std::vector<uint16_t>& run, const std::vector<uint16_t>& native, std::string& where) {
  size_t differ = 0;
  for (size_t i = 0; i < run.size() && i < native.size(); ++i)
    if (run[i] != native[i] && differ++ == 0)
      where = "row " + std::to_string(i / 160) + " column " + std::to_string(i % 160) + ": run " +
              std::to_string(run[i]) + ", native " + std::to_string(native[i]);
  return differ + (run.size() != native.size());
}

// The demo's way: both sides highlighted, a part of the drop side erased
// again with Alt, then the magic brush over the whole image.
TEST_F(WorkWindowModule, HighlightedSidesWithAnErasureThenTheWholeImageMagicBrushGiveTheNativeMask) {
  for (int32_t depth : {8, 16}) {
    SCOPED_TRACE(depth);
    THost h;
    BlendDocument(h, depth);
    auto player = Player(h,
                         "key K\n"
                         "wait 100\n"
                         "drag 10 10 to 10 90 in 8 steps\n"
                         "drag 20 10 to 20 90 in 8 steps\n"
                         "key L\n"
                         "wait 100\n"
                         "drag 140 10 to 140 90 in 8 steps\n"
                         "drag 150 10 to 150 90 in 8 steps\n"
                         "hold Alt\n"
                         "drag 135 50 to 155 50 in 6 steps\n"
                         "let-go Alt\n"
                         "wait 100\n"
                         "ports outline\n"
                         "key M\n"
                         "wait 100\n"
                         "move 14 95\n"
                         "wait 200\n"
                         "menu 32796\n"
                         "wait 500\n"
                         "key Ctrl+S\n");
    EXPECT_EQ(RunFilter(h, *player), 0);
    EXPECT_TRUE(capture.Boxes().empty());
    const std::vector<const minihost::TPortCopy*> shown = player->Ports("outline").Shown();
    ASSERT_EQ(shown.size(), 2u);
    // The keep area is the older port; it lies on the left.
    const minihost::TPortCopy& keep = *shown[0];
    const minihost::TPortCopy& drop = *shown[1];
    EXPECT_GT(keep.Sample(50, 10), 0);
    EXPECT_GT(drop.Sample(20, 140), 0);
    EXPECT_EQ(drop.Sample(50, 145), 0) << "erased with Alt";
    const minihost::TChannel* written = minihost::ResultMaskChannel(h, true);
    ASSERT_NE(written, nullptr);
    TNativeSteps steps;
    steps.keepArea = &keep;
    steps.dropArea = &drop;
    auto colourAt = [&](int32_t v, int32_t x) {
      std::array<uint16_t, 3> c{};
      for (int32_t k = 0; k < 3; ++k) c[size_t(k)] = h.document.colour[size_t((v * 160 + x) * 3 + k)];
      return c;
    };
    steps.keepHighlights = {colourAt(50, 10)};
    steps.dropHighlights = {colourAt(50, 150)};
    std::string where;
    EXPECT_EQ(Differences(MaskSamples(h, *written), NativeWholeImageMask(depth, steps, {95, 14}), where), 0u)
        << where;
  }
}

// The highlighters' strokes, an Alt erasure among them, replayed through this
// program's tools at the run's zoom of 1: the run's keep and drop areas bit
// for bit, and with the colours the strokes sample the run's mask.
TEST_F(WorkWindowModule, HighlighterStrokesReplayedInProcessGiveTheRunsAreasAndMaskByteForByte) {
  for (int32_t depth : {8, 16}) {
    SCOPED_TRACE(depth);
    THost h;
    BlendDocument(h, depth);
    auto player = Player(h,
                         "key Ctrl+Alt+0\n"
                         "wait 200\n"
                         "key K\n"
                         "wait 100\n"
                         "drag 10 10 to 10 90 in 8 steps\n"
                         "drag 20 10 to 20 90 in 8 steps\n"
                         "key L\n"
                         "wait 100\n"
                         "drag 140 10 to 140 90 in 8 steps\n"
                         "drag 150 10 to 150 90 in 8 steps\n"
                         "hold Alt\n"
                         "drag 135 50 to 155 50 in 6 steps\n"
                         "let-go Alt\n"
                         "wait 100\n"
                         "ports outline\n"
                         "key M\n"
                         "wait 100\n"
                         "move 14 95\n"
                         "wait 200\n"
                         "menu 32796\n"
                         "wait 500\n"
                         "key Ctrl+S\n");
    EXPECT_EQ(RunFilter(h, *player), 0);
    EXPECT_TRUE(capture.Boxes().empty());
    const std::vector<const minihost::TPortCopy*> shown = player->Ports("outline").Shown();
    ASSERT_EQ(shown.size(), 2u);
    const minihost::TChannel* written = minihost::ResultMaskChannel(h, true);
    ASSERT_NE(written, nullptr);
    TNativeSteps replay;
    const ModifierWord alt = kAltBit;
    replay.drags = {{true, {10, 10}, {90, 10}, 8, 0},    {true, {10, 20}, {90, 20}, 8, 0},
                    {false, {10, 140}, {90, 140}, 8, 0}, {false, {10, 150}, {90, 150}, 8, 0},
                    {false, {50, 135}, {50, 155}, 6, alt}};
    std::vector<uint16_t> keepBits, dropBits;
    replay.keepBits = &keepBits;
    replay.dropBits = &dropBits;
    const std::vector<uint16_t> replayed = NativeWholeImageMask(depth, replay, {95, 14});
    std::string where;
    for (bool keep : {true, false}) {
      // The keep area is the older port.
      const minihost::TPortCopy& copy = *shown[keep ? 0 : 1];
      std::vector<uint16_t> run;
      for (int32_t v = 0; v < 100; ++v)
        for (int32_t x = 0; x < 160; ++x) run.push_back(copy.Sample(v, x) ? 1 : 0);
      std::vector<uint16_t> native = keep ? keepBits : dropBits;
      for (uint16_t& b : native) b = b ? 1 : 0;
      EXPECT_EQ(Differences(run, native, where), 0u) << (keep ? "keep area: " : "drop area: ") << where;
    }
    EXPECT_EQ(dropBits[size_t(50 * 160 + 145)], 0u) << "erased with Alt";
    EXPECT_EQ(Differences(MaskSamples(h, *written), replayed, where), 0u) << where;
  }
}

TInvertRun RunInvertTwice(WorkWindowModule& test, bool filter) {
  test.capture.Clear();
  THost h;
  if (!filter) {
    h.document.hasSelection = true;
    h.document.selection.resize(size_t(120 * 200));
    for (int32_t v = 0; v < 120; ++v)
      for (int32_t x = 0; x < 200; ++x) h.document.selection[size_t(v * 200 + x)] = x < 100 ? 200 : 90;
  }
  TwoColourDocument(h);
  TInvertRun run;
  // What the run has written so far: the host's mask plane.
  auto read = [&] {
    const minihost::TChannel* mask = minihost::ResultMaskChannel(h, filter);
    return mask ? MaskSamples(*mask, 120, 200) : std::vector<uint16_t>{};
  };
  auto player = test.Player(h, std::string("key B\nwait 100\ndrag 40 20 to 40 100 in 8 steps\nwait 200\n") +
                                   (filter ? "" : "screenshot invert-before.png\n"));
  player->Driver().Do("read the stroked mask", [&] { run.stroked = read(); });
  player->Load(test.Steps(std::string("key Ctrl+I\nwait 200\n") + (filter ? "" : "screenshot invert-after.png\n")));
  player->Driver().Do("read the inverted mask", [&] { run.inverted = read(); });
  player->Load(test.Steps("key Ctrl+I\nwait 100\nkey Ctrl+S\n"));
  int16_t r;
  if (filter) {
    r = test.RunFilter(h, *player);
  } else {
    player->Start();
    r = h.CallSelection(test.Entry("Tessary 4.1 Select..."), 1);
    EXPECT_EQ(player->Failure(), "");
  }
  EXPECT_EQ(r, 0) << filter;
  EXPECT_TRUE(test.capture.Boxes().empty()) << filter;
  run.applied = read();
  return run;
}

}  // namespace

namespace {

// A layer mask opaque above row 90 and left of column 170, clear elsewhere,
// with one-pixel holes in the opaque part and islands in the clear part:
// some on row 60 (the drag's row), some far from it.
const std::vector<std::array<int32_t, 2>> kPathHoles = {{60, 30}, {60, 70}, {60, 110}, {60, 150}};
const std::vector<std::array<int32_t, 2>> kPathIslands = {{60, 185}};
const std::vector<std::array<int32_t, 2>> kFarHoles = {{10, 100}};
const std::vector<std::array<int32_t, 2>> kFarIslands = {{105, 40}};

// Which specks are gone: holes and islands, on the drag's row and far from it.
struct TSpecksGone {
  bool pathHoles, pathIslands, farHoles, farIslands;
};

std::vector<uint16_t> SpeckMask(TSpecksGone gone) {
  std::vector<uint16_t> m(size_t(200 * 120));
  for (int32_t v = 0; v < 120; ++v)
    for (int32_t x = 0; x < 200; ++x) m[size_t(v * 200 + x)] = v < 90 && x < 170 ? 255 : 0;
  auto put = [&](const std::vector<std::array<int32_t, 2>>& at, uint16_t value) {
    for (const auto& p : at) m[size_t(p[0] * 200 + p[1])] = value;
  };
  if (!gone.pathHoles) put(kPathHoles, 0);
  if (!gone.pathIslands) put(kPathIslands, 255);
  if (!gone.farHoles) put(kFarHoles, 0);
  if (!gone.farIslands) put(kFarIslands, 200);
  return m;
}

}  // namespace

// A run starts in erase mode (islands); X once makes it restore (holes),
// X again steps it on to dual (both).
TEST_F(WorkWindowModule, TheMagicFillRemovesTheSpecksUnderItsPathAndApplyToAllEveryOne) {
  const struct {
    const char* name;
    const char* steps;
    TSpecksGone gone;
  } cases[] = {
      {"erase drag", "drag 20 60 to 180 60 in 8 steps\n", {false, true, false, false}},
      {"restore drag", "key X\nwait 100\ndrag 20 60 to 180 60 in 8 steps\n", {true, false, false, false}},
      {"dual drag", "key X\nwait 100\nkey X\nwait 100\ndrag 20 60 to 180 60 in 8 steps\n", {true, true, false, false}},
      {"restore drag undone",
       "key X\nwait 100\ndrag 20 60 to 180 60 in 8 steps\nwait 100\nkey Shift+Ctrl+Z\n",
       {false, false, false, false}},
      {"apply to all, erase", "key Ctrl+A\n", {false, true, false, true}},
      {"apply to all, restore", "key X\nwait 100\nkey Ctrl+A\n", {true, false, true, false}},
  };
  for (const auto& c : cases) {
    capture.Clear();
    // Each run from the defaults: a run saves its tool and mode for the next.
    std::filesystem::remove_all(PreferencesPath());
    THost h;
    h.document.targetLayerMask = true;
    h.document.layerMask = SpeckMask({false, false, false, false});
    TwoColourDocument(h);
    auto player = Player(h, std::string("key F\nwait 100\n") + c.steps + "wait 100\nkey Ctrl+S\n");
    EXPECT_EQ(RunFilter(h, *player), 0) << c.name;
    const std::vector<uint16_t> got = MaskSamples(h), want = SpeckMask(c.gone);
    ASSERT_EQ(got.size(), want.size()) << c.name;
    int32_t wrong = 0;
    for (size_t i = 0; i < got.size(); ++i)
      if (got[i] != want[i] && wrong++ < 5)
        ADD_FAILURE() << c.name << ": row " << i / 200 << " column " << i % 200 << " is " << got[i] << ", not "
                      << want[i];
    EXPECT_EQ(wrong, 0) << c.name;
    EXPECT_TRUE(capture.Boxes().empty()) << c.name;
  }
}

namespace {

// 200 x 200, the mask 0 left of column 100 and full from it on.
void EdgeDocument(THost& h) {
  h.document.width = 200;
  h.document.height = 200;
  h.geometry.filterRect = {0, 0, 200, 200};
  h.geometry.wholeSize = {200, 200};
  h.document.colour.assign(size_t(200 * 200 * 3), 128);
  std::vector<uint16_t> edge(size_t(200 * 200));
  for (int32_t v = 0; v < 200; ++v)
    for (int32_t x = 0; x < 200; ++x) edge[size_t(v * 200 + x)] = x < 100 ? 0 : 255;
  h.document.transparency = edge;
  h.document.layerMask = edge;
  h.Build();
}

bool IsSoft(uint16_t s) { return s > 0 && s < 255; }

}  // namespace

TEST_F(WorkWindowModule, TheBlurSoftensTheEdgeUnderItsStrokeOrEverywhereAndUndoGivesTheEdgeBack) {
  const struct {
    const char* name;
    const char* steps;
  } cases[] = {
      {"untouched", "wait 100\n"},
      {"stroke", "key R\nwait 100\ndrag 100 20 to 100 50 in 8 steps\nwait 100\n"},
      {"apply to all", "key R\nwait 100\nkey Ctrl+A\nwait 100\n"},
      {"apply to all undone", "key R\nwait 100\nkey Ctrl+A\nwait 100\nkey Ctrl+Z\nwait 100\n"},
  };
  for (const auto& c : cases) {
    capture.Clear();
    THost h;
    EdgeDocument(h);
    auto player = Player(h, std::string(c.steps) + "key Ctrl+S\n");
    EXPECT_EQ(RunFilter(h, *player), 0) << c.name;
    const minihost::TChannel* mask = minihost::ResultMaskChannel(h, true);
    ASSERT_NE(mask, nullptr) << c.name;
    const std::string name = c.name;
    if (name == "stroke") {
      for (int32_t v = 25; v <= 45; ++v) {
        EXPECT_TRUE(IsSoft(mask->Sample(v, 99))) << name << " row " << v << ": " << mask->Sample(v, 99);
        EXPECT_TRUE(IsSoft(mask->Sample(v, 100))) << name << " row " << v << ": " << mask->Sample(v, 100);
      }
      for (int32_t v = 170; v < 200; ++v)
        for (int32_t x = 0; x < 200; ++x)
          ASSERT_EQ(mask->Sample(v, x), x < 100 ? 0 : 255) << name << " at " << v << "," << x;
    } else if (name == "apply to all") {
      for (int32_t v = 0; v < 200; ++v) {
        EXPECT_TRUE(IsSoft(mask->Sample(v, 99))) << name << " row " << v;
        EXPECT_TRUE(IsSoft(mask->Sample(v, 100))) << name << " row " << v;
      }
      EXPECT_EQ(mask->Sample(100, 0), 0) << name;
      EXPECT_EQ(mask->Sample(100, 199), 255) << name;
    } else {
      for (int32_t v = 0; v < 200; ++v)
        for (int32_t x = 0; x < 200; ++x)
          ASSERT_EQ(mask->Sample(v, x), x < 100 ? 0 : 255) << name << " at " << v << "," << x;
    }
    EXPECT_TRUE(capture.Boxes().empty()) << name;
  }
}
