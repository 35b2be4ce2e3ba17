// The start-up table as the registries, the files and the shutdown see it.
// The full orders below are the system's; objects that are not built yet are
// simply absent, so each walk must equal the full order without them.
#include "core/framework/Application.h"
#include "core/framework/HostDoc.h"
#include "core/framework/SettingsParameters.h"
#include "core/framework/Cursor.h"
#include "core/framework/Tool.h"
#include "core/framework/ToolKeys.h"
#include "core/framework/View.h"
#include "core/framework/Tutorial.h"
#include "core/host/HostServices.h"
#include "module/PlugInEntry.h"
#include "keepdrop/KeepDropColourLists.h"
#include "keepdrop/KeepDropPreferences.h"
#include "paths/PathPreference.h"
#include "tools/ChokePrefs.h"
#include "tests/core/host/BoundHost.h"
#include "tests/support/PreferenceFiles.h"
#include "tools/MagicBrushTool.h"
#include "tools/Toolbox.h"
#ifdef _WIN32
#include "core/framework/NavigatorRecord.h"
#include "ui/MapWindowManager.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Tool registry, head first.
const std::vector<uint32_t> kToolOrder = {3320, 3300, 3375, 3315, 0,    3376, 3280, 3260, 3350,
                                          3340, 3290, 3240, 3220, 3330, 3270, 3360, 3310};
// Tools that exist now; each must be found.
const std::vector<uint32_t> kBuiltTools = {3320, 3315, 3300, 3375, 3376, 3280, 3260, 3350,
                                           3340, 3290, 3240, 3220, 3330, 3270, 3360, 3310};

#ifdef _WIN32
// The navigators and their tool exist where there are windows.
const std::vector<uint32_t> kBuiltWindowTools = {0};
const std::vector<uint32_t> kBuiltWindowPreferences = {'MapW'};
#else
const std::vector<uint32_t> kBuiltWindowTools = {};
const std::vector<uint32_t> kBuiltWindowPreferences = {};
#endif

// Preference registry, head first, each object named by its (first) record key.
const std::vector<uint32_t> kPreferenceOrder = {
    'PthE', 'MPAr', 'MPAt', 'MFAr', 'MBSi', 'ChAm', 'ChSi', 'BrSi', 'BlAm', 'BlSi', 'AirI', 'AirS',
    'TBox', 1021,   'KDIn', 'Deco', 'MapW', 32790,  226,    'DrpC', 'KepC', 'QuiC', 'SolC', 'Tuto'};
const std::vector<uint32_t> kBuiltPreferences = {'PthE', 'MPAr', 'MPAt', 'MFAr', 'MBSi', 'ChAm', 'ChSi', 32790, 'BrSi', 'BlAm', 'BlSi', 'AirI', 'AirS', 'TBox', 1021, 'KDIn',
                                                 'Deco', 226,    'DrpC', 'KepC', 'QuiC', 'SolC', 'Tuto'};

// 0 for an object this test does not know yet: name it here when it comes.
uint32_t PreferenceName(FPreference* p) {
  if (auto* parameter = dynamic_cast<TParameter*>(p)) return parameter->key;
  if (dynamic_cast<TToolbox*>(p)) return kToolboxRecordKey;
  if (dynamic_cast<TKeepDropPreferences*>(p)) return TKeepDropPreferences::kDocumentKey;
  if (dynamic_cast<TPathPreference*>(p)) return TPathPreference::kKey;
  if (dynamic_cast<TChokePrefs*>(p)) return TChokePrefs::kKey;
  if (dynamic_cast<TTutorial*>(p)) return TTutorial::kKey;
#ifdef _WIN32
  if (dynamic_cast<TMapWindowManager*>(p)) return kNavigatorRecordKey;
#endif
  return 0;
}

std::vector<uint32_t> PreferenceWalk() {
  std::vector<uint32_t> names;
  for (FPreference* p = FPreference::sFirst; p; p = p->Next()) names.push_back(PreferenceName(p));
  return names;
}

std::vector<uint32_t> ToolWalk() {
  std::vector<uint32_t> ids;
  for (FTool* t = FTool::sFirst; t; t = t->next) ids.push_back(uint32_t(t->id));
  return ids;
}

// The full order restricted to the names in the walk.
std::vector<uint32_t> PresentInOrder(const std::vector<uint32_t>& order,
                                     const std::vector<uint32_t>& walk) {
  std::vector<uint32_t> kept;
  for (uint32_t name : order)
    if (std::find(walk.begin(), walk.end(), name) != walk.end()) kept.push_back(name);
  return kept;
}

std::string Names(const std::vector<uint32_t>& keys) {
  std::string text;
  for (uint32_t k : keys) {
    if (k <= 0xFFFF) {
      text += std::to_string(k);
    } else {
      for (int shift = 24; shift >= 0; shift -= 8) text += char(k >> shift);
    }
    text += ' ';
  }
  return text;
}

class StaticObjects : public testing::Test {
 protected:
  void SetUp() override {
    TRunTime::Stop();
    HostCallbacks = THostCallbacks{};
    DocumentImageMode = -1;
    TRunTime::Start();
  }
  void TearDown() override {
    TRunTime::SetStepWatcher(nullptr);
    TRunTime::Stop();
  }
};

TEST_F(StaticObjects, ARunLeavesNoInteractionStateToTheNextRun) {
  // How a run ended with the button and the pointer over the work view
  // leaves it (say, Ctrl+S pressed during a drag).
  FView stale;
  auto dirty = [&] {
    FTool::sView = &stale;
    FTool::sLastView = &stale;
    FTool::sPoint = {3, 4};
    FTool::sAnchor = {5, 6};
    FTool::sModifiers = 0x4;
    FTool::sMouseDown = true;
    FTool::sCueShown = true;
    FTool::sLastSelectTick = 77;
    FView::sTrackingLeave = true;
    CursorId = kWaitCursor;
    HandChosenBySpace = true;
  };
  auto expectFresh = [](const char* when) {
    EXPECT_EQ(FTool::sView, nullptr) << when;
    EXPECT_EQ(FTool::sLastView, nullptr) << when;
    EXPECT_EQ(FTool::sPoint, (VShortPoint{0, 0})) << when;
    EXPECT_EQ(FTool::sAnchor, (VShortPoint{0, 0})) << when;
    EXPECT_EQ(FTool::sModifiers, 0) << when;
    EXPECT_FALSE(FTool::sMouseDown) << when;
    EXPECT_FALSE(FTool::sCueShown) << when;
    EXPECT_EQ(FTool::sLastSelectTick, 0u) << when;
    EXPECT_FALSE(FView::sTrackingLeave) << when;
    EXPECT_EQ(CursorId, kArrowCursor) << when;
    EXPECT_FALSE(HandChosenBySpace) << when;
  };
  for (int run = 0; run < 3; ++run) {
    dirty();
    TRunTime::Stop();
    expectFresh("after the stop");
    dirty();  // changed between runs (a test, or a call without a run)
    TRunTime::Start();
    expectFresh("at the next start");
  }
}

TEST_F(StaticObjects, RegistriesWalkInTheStartUpOrder) {
  const std::vector<uint32_t> tools = ToolWalk();
  EXPECT_EQ(Names(tools), Names(PresentInOrder(kToolOrder, tools)));
  for (uint32_t id : kBuiltTools) EXPECT_NE(FindTool(int32_t(id)), nullptr) << id;
  for (uint32_t id : kBuiltWindowTools) EXPECT_NE(FindTool(int32_t(id)), nullptr) << id;

  const std::vector<uint32_t> preferences = PreferenceWalk();
  EXPECT_EQ(Names(preferences), Names(PresentInOrder(kPreferenceOrder, preferences)));
  for (const auto* built : {&kBuiltPreferences, &kBuiltWindowPreferences})
    for (uint32_t key : *built)
      EXPECT_NE(std::find(preferences.begin(), preferences.end(), key), preferences.end())
          << Names({key});
}

TEST_F(StaticObjects, SavedFileListsTheRegistryAfterTheSignatureAndNoUnsavedSetting) {
  // Over a host document, so the keep/drop records are written too.
  TRunTime::Stop();
  TBoundHost bound;
  bound.host.document.title = "Beach.tif";
  bound.host.document.mode = host::plugInModeRGBColor;
  bound.host.document.depth = 8;
  bound.Rebuild();
  DocumentImageMode = host::plugInModeRGBColor;
  DocumentChannelCount = ChannelsPerMode[DocumentImageMode];
  TRunTime::Start();
  const uint16_t value[4] = {40, 40, 40, 0};
  KeepColours->Selection()->AddPixel(value);

  const std::string folder = TestFileFolder("tessary-module-static-objects");
  {
    FFile file(folder, "prefs", true);
    ASSERT_EQ(SavePreferences("Tessary 4.0.1", file), 0);
  }
  const std::vector<uint8_t> bytes = ReadTestFile(folder + "prefs");
  // An object's records in a row count once: the keep/drop records are 'KDIn'
  // followed by its sets and entries.
  std::vector<uint32_t> objects;
  for (size_t at = 0; at + 12 <= bytes.size(); at += 12 + GetRecordU32(&bytes[at + 8])) {
    uint32_t key = GetRecordU32(&bytes[at + 4]);
    if (key == TKeepDropPreferences::kSetKey || key == TKeepDropPreferences::kColourKey)
      key = TKeepDropPreferences::kDocumentKey;
    if (objects.empty() || objects.back() != key) objects.push_back(key);
  }
  std::vector<uint32_t> expected = {kSignatureKey};
  // The navigators' manager writes one record per open navigator: none here.
  for (uint32_t name : PreferenceWalk())
    if (name != 'MapW') expected.push_back(name);
  EXPECT_EQ(Names(objects), Names(expected));
  for (uint32_t unsaved : {uint32_t('EyAA'), uint32_t('HilS')})
    EXPECT_EQ(std::find(objects.begin(), objects.end(), unsaved), objects.end()) << Names({unsaved});
  TRunTime::Stop();
  DocumentImageMode = -1;
}

TEST_F(StaticObjects, EveryStartBringsBackTheDefaultsAndEveryStopEmptiesTheRegistries) {
  std::vector<TParameter*> parameters = {&*EyedropperOption, &*HighlighterSize};
  for (FPreference* p = FPreference::sFirst; p; p = p->Next())
    if (auto* parameter = dynamic_cast<TParameter*>(p)) parameters.push_back(parameter);
  std::vector<int32_t> defaults;
  for (TParameter* parameter : parameters) defaults.push_back(parameter->value);

  for (int cycle = 1; cycle <= 2; ++cycle) {
    for (TParameter* parameter : parameters)
      parameter->SetValue(parameter->value == parameter->minimum ? parameter->maximum
                                                                 : parameter->minimum);
    ThresholdTransition->SetHigh(ThresholdTransition->High() - 1);
    PathPreference().tolerance = 1;
    PathPreference().choke = 2;
    TToolbox::SelectTool(3240);
    TToolbox::SetMode(kRestoreMode);
    TMagicBrushTool::sNewStep = false;  // as inside a stroke
    for (TKeepDropList* list :
         {&*KeepColours, &*DropColours, &*KeepHighlightColours, &*DropHighlightColours}) {
      const uint16_t value[4] = {7, 7, 7, 0};
      list->Selection()->AddPixel(value);
      list->AppendSet();
    }
    const uint16_t value[4] = {1, 2, 3, 0};
    ReferenceColour->AddPixel(value);

    TRunTime::Stop();
    EXPECT_EQ(FPreference::sFirst, nullptr) << "cycle " << cycle;
    EXPECT_EQ(FTool::sFirst, nullptr) << "cycle " << cycle;
    EXPECT_EQ(TheApplication, nullptr) << "cycle " << cycle;
    TRunTime::Start();

    // The same rows in the same storage: the registry lists them as before.
    std::vector<TParameter*> again = {&*EyedropperOption, &*HighlighterSize};
    for (FPreference* p = FPreference::sFirst; p; p = p->Next())
      if (auto* parameter = dynamic_cast<TParameter*>(p)) again.push_back(parameter);
    ASSERT_EQ(again, parameters) << "cycle " << cycle;
    for (size_t i = 0; i < parameters.size(); ++i)
      EXPECT_EQ(parameters[i]->value, defaults[i])
          << Names({parameters[i]->key}) << " after cycle " << cycle;
    EXPECT_EQ(ThresholdTransition->High(), 224) << "cycle " << cycle;
    EXPECT_EQ(PathPreference().tolerance, TPathPreference::kDefaultTolerance) << "cycle " << cycle;
    EXPECT_EQ(PathPreference().choke, TPathPreference::kDefaultChoke) << "cycle " << cycle;
    EXPECT_EQ(ToolboxState.currentTool, 0u) << "cycle " << cycle;
    EXPECT_EQ(GetEraseRestoreMode(), kEraseMode) << "cycle " << cycle;
    EXPECT_TRUE(TMagicBrushTool::sNewStep) << "cycle " << cycle;
    for (TKeepDropList* list :
         {&*KeepColours, &*DropColours, &*KeepHighlightColours, &*DropHighlightColours}) {
      EXPECT_EQ(list->SetCount(), 1u) << "cycle " << cycle;
      EXPECT_EQ(list->CountColours(), 0u) << "cycle " << cycle;
    }
    EXPECT_FALSE(ReferenceColour->HasPixels()) << "cycle " << cycle;
  }
}

// What the registries hold once a row is built, and once its objects are gone.
struct TSnapshot {
  std::string step;
  bool built;
  std::vector<uint32_t> preferences, tools;
  bool documentExists;
};

TEST_F(StaticObjects, ShutdownPassesBackThroughEveryStateOfTheStartUp) {
  TRunTime::Stop();
  std::vector<TSnapshot> seen;
  TRunTime::SetStepWatcher([&](const char* step, bool built) {
    seen.push_back({step, built, PreferenceWalk(), ToolWalk(), THostDoc::Exists()});
  });
  TRunTime::Start();
  const size_t rows = seen.size();
  ASSERT_GT(rows, 0u);
  // Made on first use during the call: it must go before every row.
  THostDoc::Instance();
  TRunTime::Stop();
  TRunTime::SetStepWatcher(nullptr);

  ASSERT_EQ(seen.size(), 2 * rows);
  for (size_t k = 0; k < rows; ++k) {
    const TSnapshot& up = seen[k];
    const TSnapshot& down = seen[2 * rows - 1 - k];
    EXPECT_TRUE(up.built) << up.step;
    EXPECT_FALSE(down.built) << down.step;
    EXPECT_EQ(down.step, up.step);
    EXPECT_FALSE(down.documentExists) << down.step;
    // Once row k is gone the registries are as they were before it was built.
    const std::vector<uint32_t> none;
    const std::vector<uint32_t>& preferencesBefore = k ? seen[k - 1].preferences : none;
    const std::vector<uint32_t>& toolsBefore = k ? seen[k - 1].tools : none;
    EXPECT_EQ(Names(down.preferences), Names(preferencesBefore)) << up.step;
    EXPECT_EQ(Names(down.tools), Names(toolsBefore)) << up.step;
  }
  EXPECT_EQ(seen.front().step, "1 shutdown of the shared tool-tip window");
}

}  // namespace
