// The static lists, the reference colour and the records object as the run
// time builds them, and the records against the host's document.
#include "core/framework/Messages.h"
#include "core/framework/SettingsParameters.h"
#include "core/host/HostServices.h"
#include "keepdrop/KeepDropColourLists.h"
#include "keepdrop/KeepDropPreferences.h"
#include "tests/core/host/BoundHost.h"
#include "tests/support/Boxes.h"
#include "tests/support/PreferenceFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const std::string kSignature = "Tessary 4.0.1";

// NewColour comes first so that the pixel goes into the entry it leaves selected. Each call on a
// fresh list gives one counted colour whose mean is v.
void Sample(TKeepDropList& list, uint16_t v) {
  list.NewColour();
  const uint16_t value[4] = {v, v, v, 0};
  list.Selection()->AddPixel(value);
}

// A run of the run time over a host document.
class THostRun {
 public:
  // The order matters: the old run is stopped before the host changes, and the document's fields,
  // the rebuilt host and the two globals are all set before Start builds the static objects. The
  // mode must be a valid index into ChannelsPerMode.
  THostRun(const std::string& title, int32_t mode, int32_t depth) {
    TRunTime::Stop();
    fHost.host.document.title = title;
    fHost.host.document.mode = mode;
    fHost.host.document.depth = depth;
    fHost.Rebuild();
    DocumentImageMode = mode;
    DocumentChannelCount = ChannelsPerMode[mode];
    TRunTime::Start();
  }
  ~THostRun() {
    // The run time stops while the host is still there, since fHost is destroyed only after this
    // body ends.
    TRunTime::Stop();
    DocumentImageMode = 0;
  }

 private:
  TBoundHost fHost;
};

TEST(KeepDropStaticObjects, EveryRunStartsWithFreshListsAndAnEmptyReferenceColour) {
  // The first pass leaves samples, an extra set and a reference pixel behind; the second shows
  // that none of it survives a restart.
  for (int run = 0; run < 2; ++run) {
    THostRun r("Beach.tif", host::plugInModeRGBColor, 8);
    for (TKeepDropList* list :
         {&*KeepColours, &*DropColours, &*KeepHighlightColours, &*DropHighlightColours}) {
      EXPECT_EQ(list->SetCount(), 1u) << "run " << run;
      EXPECT_EQ(list->Sets().front().colours.size(), 1u) << "run " << run;
      EXPECT_EQ(list->CountColours(), 0u) << "run " << run;
      Sample(*list, 9);
      list->AppendSet();
    }
    EXPECT_FALSE(ReferenceColour->HasPixels()) << "run " << run;
    ReferenceColour->AddPixel(std::vector<uint16_t>{1, 2, 3, 0}.data());
    EXPECT_EQ(&GetColourList(true), &*KeepColours);
    EXPECT_EQ(&GetColourList(false), &*DropColours);
  }
}

TEST(KeepDropStaticObjects, RecordsObjectJoinsTheRegistryBetweenTheDecontaminateSwitchAndThePair) {
  THostRun r("Beach.tif", host::plugInModeRGBColor, 8);
  FPreference* before = nullptr;
  FPreference* after = nullptr;
  // Walks the registry's chain once. If the records object were absent or stood at either end,
  // before or after would stay null and a check below would fail.
  for (FPreference* p = FPreference::sFirst; p; p = p->Next()) {
    if (p->Next() == &*KeepDropPreferences) before = p;
    if (p == &*KeepDropPreferences) after = p->Next();
  }
  // The order tested is ThresholdTransition, then the records object, then Decontaminate. The
  // casts bring the different object types to the base pointers the chain holds.
  EXPECT_EQ(before, static_cast<FPreference*>(&*ThresholdTransition));
  EXPECT_EQ(after, static_cast<FPreference*>(&*Decontaminate));
}

TEST(KeepDropStaticObjects, ColoursComeBackOnlyIntoTheSameHostDocument) {
  const int32_t rgb = host::plugInModeRGBColor, rgb48 = host::plugInModeRGB48;
  struct Side {
    std::string title;
    int32_t mode, depth;
  };
  // The box is expected only for a workspace load into another document. A different title or a
  // different mode is enough for that, and the same mismatch at run start stays silent.
  struct Case {
    const char* name;
    Side saved, loaded;
    bool workspace;
    bool restored;
    bool box;
  } cases[] = {
      {"same document", {"Beach.tif", rgb, 8}, {"Beach.tif", rgb, 8}, true, true, false},
      {"same 16-bit document", {"Beach.tif", rgb48, 16}, {"Beach.tif", rgb48, 16}, true, true, false},
      {"title one character longer, workspace", {"Beach.tif", rgb, 8}, {"Beach.tiff", rgb, 8}, true,
       false, true},
      {"title one character longer, run start", {"Beach.tif", rgb, 8}, {"Beach.tiff", rgb, 8},
       false, false, false},
      {"8-bit saved, 16-bit loaded", {"Beach.tif", rgb, 8}, {"Beach.tif", rgb48, 16}, true, false,
       true},
      {"16-bit saved, 8-bit loaded", {"Beach.tif", rgb48, 16}, {"Beach.tif", rgb, 8}, true, false,
       true},
  };
  const std::string folder = TestFileFolder("tessary-keepdrop-host");
  for (const Case& c : cases) {
    {
      // The inner scope closes the file and ends the saving run before the loading run begins, so
      // any colours found later can only have come from the file.
      THostRun run(c.saved.title, c.saved.mode, c.saved.depth);
      Sample(*KeepColours, 40);
      // Keep and drop get different values, so a restore that swapped the lists would show in the
      // mean of 200 checked below.
      Sample(*DropColours, 200);
      FFile file(folder, "workspace", true);
      ASSERT_EQ(SavePreferences(kSignature, file), 0) << c.name;
    }
    THostRun run(c.loaded.title, c.loaded.mode, c.loaded.depth);
    // Set up after the run has started and before the load, so the boxes taken below are those of
    // the load.
    TBoxWatch boxes;
    FFile file(folder, "workspace");
    EXPECT_EQ(LoadPreferences(file, kSignature, c.workspace), 0) << c.name;
    EXPECT_EQ(KeepColours->CountColours(), c.restored ? 1u : 0u) << c.name;
    EXPECT_EQ(DropColours->CountColours(), c.restored ? 1u : 0u) << c.name;
    if (c.restored) {
      EXPECT_EQ(DropColours->Selection()->mean[0], 200) << c.name;
    }
    std::vector<TShownBox> shown = boxes.Take();
    // An ASSERT because shown[0] is read next and would not exist if no box had appeared.
    ASSERT_EQ(shown.size(), c.box ? 1u : 0u) << c.name;
    if (c.box) {
      EXPECT_EQ(shown[0].text, LoadResString(TKeepDropPreferences::kMismatchMessage, 0)) << c.name;
      EXPECT_FALSE(shown[0].text.empty()) << c.name;
      EXPECT_EQ(shown[0].kind, kMessageError) << c.name;
    }
  }
}

}  // namespace
