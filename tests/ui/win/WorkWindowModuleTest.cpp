// The real module in the mini host, run as a user runs it: the work window
// opens over the document, a run script plays the user's part, and the run
// ends with the result the user chose. Twice in one process, as a host runs
// a plug-in again.
#include "core/framework/File.h"
#include "core/framework/MagnifiedView.h"
#include "core/framework/Preferences.h"
#include "minihost/DocumentFile.h"
#include "minihost/ImageFile.h"
#include "minihost/MiniHost.h"
#include "minihost/RunScript.h"
#include "minihost/win/HostMainWindow.h"
#include "minihost/win/MessageBoxCapture.h"
#include "minihost/win/RunScriptPlayer.h"
#include "tests/support/win/LoadedModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

using minihost::THost;
using minihost::TRunScriptPlayer;

namespace {

class WorkWindowModule : public TLoadedModuleTest {
 protected:
  void SetUp() override { std::filesystem::remove_all(PreferencesPath()); }
  void TearDown() override { std::filesystem::remove_all(PreferencesPath()); }
  static std::string PreferencesPath() { return GetUserDataFolder() + GetPreferencesFileName(); }

  static std::vector<minihost::TScriptStep> Steps(const std::string& script) {
    std::vector<minihost::TScriptStep> steps;
    std::string error;
    EXPECT_TRUE(minihost::ParseRunScript(script, steps, error)) << error;
    return steps;
  }
  std::unique_ptr<TRunScriptPlayer> Player(THost& h, const std::string& script) {
    auto player = std::make_unique<TRunScriptPlayer>(h, capture, &host,
                                                     static_cast<HMODULE>(sModule->Handle()), "");
    player->Load(Steps(script));
    return player;
  }
  HWND WorkWindow() const { return TRunScriptPlayer::FindWorkWindow(host.Handle()); }
  int16_t RunFilter(THost& h, TRunScriptPlayer& player) {
    EXPECT_EQ(h.CallFilter(Entry("Tessary 4.1..."), 2), 0);
    player.Start();
    const int16_t r = h.CallFilter(Entry("Tessary 4.1..."), 3);
    if (r == 0) {
      EXPECT_EQ(h.CallFilter(Entry("Tessary 4.1..."), 5), 0);
    }
    EXPECT_EQ(player.Failure(), "");
    return r;
  }

  minihost::THostMainWindow host;
  minihost::TMessageBoxCapture capture;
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
// its button, the toggle stepped, F7, and shown again in the next run.
TEST_F(WorkWindowModule, TheToolboxShowsChoosesTheWandStepsTheToggleFollowsF7AndShowsAgainInTheNextRun) {
  THost h;
  TwoColourDocument(h);
  const std::string first = "toolbox-first.png", wand = "toolbox-wand.png", toggled = "toolbox-x.png";
  for (const std::string& f : {first, wand, toggled}) std::filesystem::remove(f);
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
  // icon is face blended with light), the toggle's icon followed the wand
  // and then its own click.
  minihost::TImageFile shots[3];
  const std::string names[3] = {first, wand, toggled};
  for (int i = 0; i < 3; ++i) {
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
  for (size_t at = 0; at + 12 <= bytes.size(); at += 12 + GetRecordU32(&bytes[at + 8])) {
    uint32_t key = GetRecordU32(&bytes[at + 4]);
    if (key == 'KDSe' || key == 'KDCo') key = 'KDIn';
    if (keys.empty() || keys.back() != key) keys.push_back(key);
  }
  ASSERT_GE(keys.size(), 3u);
  EXPECT_EQ(keys[0], uint32_t('PSig'));
  // The palettes were made after the work window, so they come first.
  EXPECT_EQ(keys[1], 1963u) << "the toolbox's record";
  EXPECT_EQ(keys[2], 1900u) << "the work window's record, in front of the static objects";
  // The static objects' records head first; those not built yet are absent.
  const std::vector<uint32_t> order = {
      'PthE', 'MPAr', 'MPAt', 'MFAr', 'MBSi', 'ChAm', 'ChSi', 'BrSi', 'BlAm', 'BlSi', 'AirI', 'AirS',
      'TBox', 1021,   'KDIn', 'Deco', 'MapW', 32790,  226,    'DrpC', 'KepC', 'QuiC', 'SolC', 'Tuto'};
  const std::vector<uint32_t> rest(keys.begin() + 3, keys.end());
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

// A threshold/transition pair's saved record: low, high.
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
    // The run starts with the magic brush, the first run's default.
    auto player = Player(h, std::string("wait 100\n") + c.steps + "wait 100\nkey Ctrl+Q\n");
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

}  // namespace
