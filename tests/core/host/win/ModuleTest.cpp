// The real module, loaded the way a host loads it: plug-ins found from their
// property lists, entries called through the mini host.
#include "minihost/MiniHost.h"
#include "tests/support/Boxes.h"
#include "tests/support/win/LeaveRun.h"
#include "tests/support/win/LoadedModule.h"

#include <gtest/gtest.h>

using minihost::THost;

namespace {

// The test framework makes a new fixture for each test, so the box watch starts afresh while the
// module comes from the base class.
class Module : public TLoadedModuleTest {
 protected:
  TBoxWatch boxes;
};

constexpr const char* kFilterName = "Tessary 4.1...";
constexpr const char* kSelectName = "Tessary 4.1 Select...";
constexpr const char* kWorkPathName = "Tessary 4.1 Make Work Path...";

TEST_F(Module, ListsThreePlugInsFromItsPropertyLists) {
  ASSERT_EQ(sModule->PlugIns().size(), 3u);
  for (const char* name : {kFilterName, kSelectName, kWorkPathName}) {
    const minihost::TLoadedPlugIn* p = sModule->Find(name);
    ASSERT_NE(p, nullptr) << name;
    EXPECT_NE(p->entry, nullptr) << name;
    EXPECT_EQ(p->info.category, "Quorvel") << name;
  }
  // A name that was not found has ended the test in the loop above, so these results are used
  // without another null check.
  EXPECT_EQ(sModule->Find(kFilterName)->info.entryPoint, "TESSARYFILTER");
  EXPECT_EQ(sModule->Find(kSelectName)->info.entryPoint, "TESSARYSELECTION");
  EXPECT_EQ(sModule->Find(kWorkPathName)->info.entryPoint, "MAKEWORKPATHSELECTION");
  EXPECT_NE(GetProcAddress(static_cast<HMODULE>(sModule->Handle()), "HostWndProc"), nullptr);
}

// Selectors 7 of the filter and 2 of the selections have error codes of their own on an accepted
// host (-30100 and -30700). Getting -30900 for them here shows that the host is checked before the
// selector is looked at. Selector 0 is left out of both lists.
TEST_F(Module, RefusesTheRefusedHostSignatureForEveryPlugInAndSelector) {
  THost h;
  h.services.signature = host::FourCC("PSAd");
  h.Build();
  for (int16_t s : {1, 2, 3, 4, 5, 7}) EXPECT_EQ(h.CallFilter(Entry(kFilterName), s), -30900) << s;
  for (const char* name : {kSelectName, kWorkPathName})
    for (int16_t s : {1, 2}) EXPECT_EQ(h.CallSelection(Entry(name), s), -30900) << name << s;
}

// Each case takes one service away from an otherwise complete host. The two flags then tell which
// kind must answer -30900: without the advance state the filter refuses but both selection
// plug-ins go on, and without the document descriptor it is the other way round.
TEST_F(Module, RefusesAHostWithoutEachServiceItsPlugInKindNeeds) {
  using S = minihost::THostServices;
  struct Case {
    const char* what;
    // The lambdas capture nothing, so they convert to this plain function pointer.
    void (*take)(S&);
    bool filter, selection;  // which kinds refuse this host
  } cases[] = {
      {"no progress", [](S& s) { s.progressProc = false; }, true, true},
      {"no advance state", [](S& s) { s.advanceState = false; }, true, false},
      {"no display pixels", [](S& s) { s.displayPixels = false; }, true, true},
      {"no buffer procs", [](S& s) { s.bufferProcs = false; }, true, true},
      {"no document descriptor", [](S& s) { s.documentInfo = false; }, false, true},
      {"no property procs", [](S& s) { s.propertyProcs = false; }, false, true},
      {"no new selection", [](S& s) { s.newSelection = false; }, false, true},
  };
  for (const Case& c : cases) {
    THost h;
    // The service has to go before Build, which sets up the host from these settings.
    c.take(h.services);
    h.Build();
    int16_t f = h.CallFilter(Entry(kFilterName), 2);
    if (c.filter) EXPECT_EQ(f, -30900) << c.what;
    else EXPECT_NE(f, -30900) << c.what;
    // Prepare leaves a sufficient host's run time running: finish ends it.
    if (!c.filter) h.CallFilter(Entry(kFilterName), 5);
    for (const char* name : {kSelectName, kWorkPathName}) {
      // Made anew for each call, because a host that is good enough opens a work window and the
      // call would otherwise wait for someone to leave it.
      TLeaveRunAtOnce leave;  // a sufficient host gets the selection's work window
      int16_t s = h.CallSelection(Entry(name), 1);
      if (c.selection) EXPECT_EQ(s, -30900) << c.what << " " << name;
      else EXPECT_NE(s, -30900) << c.what << " " << name;
    }
    // Take also empties the list, so boxes of this case do not carry over to the next one. Their
    // number is not checked here.
    boxes.Take();
  }
}

// Unsupported selectors get a code that depends on the plug-in kind, while the filter's 1, 2, 4
// and 5 succeed in a row without a start (3) between them.
TEST_F(Module, AnswersSelectorsByTheirTables) {
  THost h;
  EXPECT_EQ(h.CallFilter(Entry(kFilterName), 7), -30100);
  EXPECT_EQ(h.CallSelection(Entry(kSelectName), 2), -30700);
  EXPECT_EQ(h.CallSelection(Entry(kWorkPathName), 2), -30700);
  EXPECT_EQ(h.CallFilter(Entry(kFilterName), 1), 0);
  EXPECT_EQ(h.CallFilter(Entry(kFilterName), 2), 0);
  EXPECT_EQ(h.Filter().bufferSpace, 262144);
  EXPECT_EQ(h.CallFilter(Entry(kFilterName), 4), 0);
  EXPECT_EQ(h.CallFilter(Entry(kFilterName), 5), 0);
  // Covers the refused selectors too: they answer by code alone, with no box.
  EXPECT_TRUE(boxes.Take().empty());
}

TEST_F(Module, AboutShowsItsBoxAndLeavesTheResultUntouched) {
  THost h;
  // The result keeps the value the mini host put there before the call, so an about call that
  // wrote even 0 would fail.
  EXPECT_EQ(h.CallFilter(Entry(kFilterName), 0), THost::kUntouched);
  EXPECT_EQ(h.CallSelection(Entry(kSelectName), 0), THost::kUntouched);
  EXPECT_EQ(h.CallSelection(Entry(kWorkPathName), 0), THost::kUntouched);
  std::vector<TShownBox> shown = boxes.Take();
  ASSERT_EQ(shown.size(), 2u);  // Make Work Path has no about box
  for (const TShownBox& b : shown) {
    EXPECT_EQ(b.kind, 2);
    EXPECT_EQ(b.text, ModuleString(1000));
  }
}

TEST_F(Module, DuotoneIsRefusedByTheSelectionWithAWarningAndAcceptedByTheFilter) {
  THost h;
  h.document.mode = host::plugInModeDuotone;
  h.Build();
  EXPECT_EQ(h.CallFilter(Entry(kFilterName), 2), 0);
  // Finish ends what prepare started before the selection plug-in is called on the same host.
  EXPECT_EQ(h.CallFilter(Entry(kFilterName), 5), 0);
  EXPECT_TRUE(boxes.Take().empty());
  EXPECT_EQ(h.CallSelection(Entry(kSelectName), 1), 1);
  std::vector<TShownBox> shown = boxes.Take();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, 1);
  EXPECT_EQ(shown[0].text, ModuleString(1005));
  // Guards the comparison above, which two empty strings would pass as well.
  EXPECT_FALSE(shown[0].text.empty());

  h.document.mode = host::plugInModeIndexedColor;
  h.Build();
  // Here the filter itself refuses the mode at prepare, with result 1 and the same text the
  // selection showed for duotone.
  EXPECT_EQ(h.CallFilter(Entry(kFilterName), 2), 1);
  shown = boxes.Take();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, ModuleString(1005));
}

// The filter needs prepare (2) before start (3) and finish (5) after it, even when start ends with
// 1110. The selection does its whole run in the single execute call (1).
TEST_F(Module, StartAndExecuteRunTheWorkWindowAndExitOnAnUnchangedDocumentLeavesWith1110) {
  THost h;
  EXPECT_EQ(h.CallFilter(Entry(kFilterName), 2), 0);
  {
    TLeaveRunAtOnce leave;
    EXPECT_EQ(h.CallFilter(Entry(kFilterName), 3), 1110);
    // Read while the helper still exists; an empty text means that leaving the window went as
    // planned.
    EXPECT_EQ(leave.Failure(), "");
  }
  EXPECT_EQ(h.CallFilter(Entry(kFilterName), 5), 0);
  {
    TLeaveRunAtOnce leave;
    EXPECT_EQ(h.CallSelection(Entry(kSelectName), 1), 1110);
    EXPECT_EQ(leave.Failure(), "");
  }
  EXPECT_TRUE(boxes.Take().empty());
  // The count covers both runs on this host, the filter's and the selection's.
  EXPECT_EQ(h.watchSuspensionSets, 2);
}

}  // namespace
