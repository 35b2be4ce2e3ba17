// The real module in the mini host, run as a user runs it: the work window
// opens over the document, a run script plays the user's part, and the run
// ends with the result the user chose. Twice in one process, as a host runs
// a plug-in again.
#include "core/framework/File.h"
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
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

using minihost::THost;
using minihost::TRunScriptPlayer;

namespace {

class WorkWindowModule : public TLoadedModuleTest {
 protected:
  void SetUp() override { std::filesystem::remove_all(PreferencesPath()); }
  void TearDown() override { std::filesystem::remove_all(PreferencesPath()); }
  static std::string PreferencesPath() { return GetUserDataFolder() + GetPreferencesFileName(); }

  std::unique_ptr<TRunScriptPlayer> Player(THost& h, const std::string& script) {
    std::vector<minihost::TScriptStep> steps;
    std::string error;
    EXPECT_TRUE(minihost::ParseRunScript(script, steps, error)) << error;
    auto player = std::make_unique<TRunScriptPlayer>(h, capture, &host,
                                                     static_cast<HMODULE>(sModule->Handle()), "");
    player->Load(steps);
    return player;
  }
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

TEST_F(WorkWindowModule, AMagicBrushStrokeMasksUnderTheStrokeAndAppliesIt) {
  THost h;
  h.document.width = 200;
  h.document.height = 120;
  h.geometry.filterRect = {0, 0, 120, 200};
  h.geometry.wholeSize = {120, 200};
  // Two flat colours: the stroke runs over the left one only.
  h.document.colour.resize(size_t(200 * 120 * 3));
  for (int32_t v = 0; v < 120; ++v)
    for (int32_t x = 0; x < 200; ++x)
      for (int32_t c = 0; c < 3; ++c)
        h.document.colour[size_t((v * 200 + x) * 3 + c)] = x < 100 ? uint16_t(40 + 30 * c) : uint16_t(220);
  h.Build();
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

// Two flat colours side by side: the wand's click on the left one.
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

TEST_F(WorkWindowModule, TheSavedPreferencesListTheWorkWindowThenTheStaticObjectsInStartUpOrder) {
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
  ASSERT_GE(keys.size(), 2u);
  EXPECT_EQ(keys[0], uint32_t('PSig'));
  EXPECT_EQ(keys[1], 1900u) << "the work window's record, in front of the static objects";
  // The static objects' records head first; those not built yet are absent.
  const std::vector<uint32_t> order = {
      'PthE', 'MPAr', 'MPAt', 'MFAr', 'MBSi', 'ChAm', 'ChSi', 'BrSi', 'BlAm', 'BlSi', 'AirI', 'AirS',
      'TBox', 1021,   'KDIn', 'Deco', 'MapW', 32790,  226,    'DrpC', 'KepC', 'QuiC', 'SolC', 'Tuto'};
  const std::vector<uint32_t> rest(keys.begin() + 2, keys.end());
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

}  // namespace
