// The plug-in entry driven in-process through the mini host: the same code
// the module exports, so both builds check the selector, result and
// run-time rules.
#include "core/framework/Application.h"
#include "base/Exceptions.h"
#include "base/HostErrors.h"
#include "core/framework/Messages.h"
#include "base/RunTime.h"
#include "core/host/HostSuites.h"
#include "module/PlugInEntry.h"
#include "minihost/MiniHost.h"
#include "tests/support/Boxes.h"

#if !defined(_WIN32)
#include "core/framework/posix/NativeMessages.h"
#endif

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <utility>

using minihost::THost;

namespace {

// Calls the plug-in's entry procedures as a host would and checks the returned result, the boxes
// shown and the global state left behind, mainly whether the run time is still up. A test sets the
// services and document of a THost, calls Build to put them into effect, and then calls an entry
// with a selector. A run time can outlive a successful call, so tests that go through several
// cases set PlugInFinished and call StopRunTime in between. Later tests go below the entries, to
// the rectangle arithmetic, the emergency reserve and a filter that fails on purpose.
constexpr host::PlugInEntryProc kFilter = &TessaryFilterEntry;
constexpr host::PlugInEntryProc kSelect = &TessarySelectionEntry;
constexpr host::PlugInEntryProc kWorkPath = &MakeWorkPathSelectionEntry;

class PlugInEntry : public testing::Test {
 protected:
  // The flag is raised before StopRunTime because a successful call may have left it false, which
  // means that the run time is to be kept for the next call.
  void TearDown() override {
    // Leave no run time behind for the next test.
    PlugInFinished = true;
    StopRunTime();
  }
  TBoxWatch boxes;
};

TEST_F(PlugInEntry, AboutLeavesTheResultUntouchedAndStartsNothing) {
  // The counters run on from test to test, so tests compare with a starting value and not with a
  // fixed number.
  int32_t starts = TRunTime::StartCount();
  THost h;
  EXPECT_EQ(h.CallFilter(kFilter, 0), THost::kUntouched);
  EXPECT_EQ(h.CallSelection(kSelect, 0), THost::kUntouched);
  std::vector<TShownBox> shown = boxes.Take();
  // One box from the filter and one from the selection plug-in. Take empties the list, so the
  // check after the Make Work Path call sees only that call.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, LoadResString(1000, 0));
  EXPECT_EQ(shown[0].kind, kMessageInformation);
  // The Make Work Path plug-in has no about box.
  EXPECT_EQ(h.CallSelection(kWorkPath, 0), THost::kUntouched);
  EXPECT_TRUE(boxes.Take().empty());
  EXPECT_EQ(TRunTime::StartCount(), starts);
  EXPECT_FALSE(RunTimeStarted);
}

TEST_F(PlugInEntry, InsufficientHostsGetMinus30900WithoutRunTime) {
  using S = minihost::THostServices;
  struct Case {
    const char* what;
    std::function<void(S&)> take;
    // The two kinds need different things: a missing advance state stops only the filter, a
    // missing document descriptor, property procedures or new selection only the selection
    // plug-ins.
    bool filter, selection;  // which kinds refuse this host
  } cases[] = {
      {"signature PSAd", [](S& s) { s.signature = host::FourCC("PSAd"); }, true, true},
      {"no progress", [](S& s) { s.progressProc = false; }, true, true},
      {"no advance state", [](S& s) { s.advanceState = false; }, true, false},
      {"no display pixels", [](S& s) { s.displayPixels = false; }, true, true},
      {"no buffer procs", [](S& s) { s.bufferProcs = false; }, true, true},
      {"no document descriptor", [](S& s) { s.documentInfo = false; }, false, true},
      {"no property procs", [](S& s) { s.propertyProcs = false; }, false, true},
      {"no new selection", [](S& s) { s.newSelection = false; }, false, true},
  };
  int32_t starts = TRunTime::StartCount();
  for (const Case& c : cases) {
    THost h;
    c.take(h.services);
    // Build has to follow the change to the services, or the record would not show what was taken
    // away.
    h.Build();
    // Selector 2 is prepare for the filter, while the selection plug-ins do their work on selector
    // 1. Where a kind accepts the host, the call may still fail for another reason, so only -30900
    // is ruled out.
    int16_t f = h.CallFilter(kFilter, 2);
    if (c.filter) EXPECT_EQ(f, -30900) << c.what;
    else EXPECT_NE(f, -30900) << c.what;
    // A prepare that succeeded may have kept the run time, which would then be running when the
    // selection entries are called.
    PlugInFinished = true;
    StopRunTime();
    for (host::PlugInEntryProc sel : {kSelect, kWorkPath}) {
      int16_t s = h.CallSelection(sel, 1);
      if (c.selection) EXPECT_EQ(s, -30900) << c.what;
      else EXPECT_NE(s, -30900) << c.what;
    }
    boxes.Take();
    if (c.filter && c.selection) {
      EXPECT_EQ(TRunTime::StartCount(), starts) << c.what;
      // Even 9, which is no known selector, gets -30900 and not the code for an unknown selector:
      // the host is checked before the selector is looked at.
      for (int16_t selector : {1, 3, 4, 5, 9}) EXPECT_EQ(h.CallFilter(kFilter, selector), -30900);
    }
    // A kind that accepted the host has started run times, so the baseline moves on for the next
    // case.
    starts = TRunTime::StartCount();
  }
  // Without property procedures the filter falls back on the record's older
  // get-property for the document mode.
  THost h;
  h.services.propertyProcs = false;
  h.services.obsoleteGetProperty = true;
  h.services.documentInfo = false;
  h.document.mode = host::plugInModeGrayScale;
  h.Build();
  // A result of 1, and not the 87 of a failed host call, shows that the mode was obtained and the
  // call only failed later, at the mask channel.
  EXPECT_EQ(h.CallFilter(kFilter, 2), 1);  // no document: no mask channel
  EXPECT_EQ(boxes.Take().size(), 1u);
  EXPECT_EQ(DocumentImageMode, host::plugInModeGrayScale);
}

TEST_F(PlugInEntry, MissingParameterBlockIsAnInsufficientHost) {
  for (host::PlugInEntryProc entry : {kFilter, kSelect, kWorkPath}) {
    int16_t result = 0;
    intptr_t data = 0;
    // For the selection entries 2 is an unknown selector, which would give -30700 with a record.
    // Getting -30900 shows that the missing record is noticed first.
    entry(2, nullptr, &data, &result);
    EXPECT_EQ(result, -30900);
  }
  EXPECT_FALSE(RunTimeStarted);
}

TEST_F(PlugInEntry, UnknownSelectorsAndFinishedFlagStopTheRunTime) {
  THost h;
  // The filter and the selection plug-ins have different codes for an unknown selector. Neither
  // shows a box, and no run time is left behind.
  EXPECT_EQ(h.CallFilter(kFilter, 7), -30100);
  EXPECT_FALSE(RunTimeStarted);
  EXPECT_EQ(h.CallSelection(kSelect, 2), -30700);
  EXPECT_FALSE(RunTimeStarted);
  EXPECT_EQ(h.CallSelection(kWorkPath, 2), -30700);
  EXPECT_FALSE(RunTimeStarted);
  EXPECT_TRUE(boxes.Take().empty());
}

TEST_F(PlugInEntry, FilterSequenceStartsTheRunTimeOnceAndStopsItAtFinish) {
  // A host runs parameters, prepare, start, continue and finish; start itself
  // ends at the interactive run's seam, so this sequence leaves it out.
  THost h;
  int32_t starts = TRunTime::StartCount(), stops = TRunTime::StopCount();
  int32_t apps = TTessaryApplication::sConstructions;
  EXPECT_EQ(h.CallFilter(kFilter, 1), 0);
  EXPECT_TRUE(RunTimeStarted);
  EXPECT_NE(TheApplication, nullptr);  // the application object is a static object
  EXPECT_EQ(h.CallFilter(kFilter, 2), 0);
  EXPECT_TRUE(RunTimeStarted);
  // Prepare writes its requests into the host's own record, which is where the host looks for them
  // after the call.
  EXPECT_EQ(h.Filter().bufferSpace, 262144);
  EXPECT_EQ(h.Filter().inputPadding, -1);
  // Continue only empties the rectangles; the run time lives on.
  EXPECT_EQ(h.CallFilter(kFilter, 4), 0);
  // A rectangle whose right equals its left is empty, which tells the host that no more image data
  // is wanted.
  EXPECT_EQ(h.Filter().inRect.right, h.Filter().inRect.left);
  EXPECT_EQ(h.Filter().outRect.right, h.Filter().outRect.left);
  EXPECT_EQ(h.Filter().maskRect.right, h.Filter().maskRect.left);
  EXPECT_TRUE(RunTimeStarted);
  EXPECT_EQ(h.CallFilter(kFilter, 5), 0);
  EXPECT_FALSE(RunTimeStarted);
  EXPECT_EQ(TheApplication, nullptr);
  // Four calls share one start, one stop and one application object. A restart between the
  // selectors would raise these counts while each result stayed 0.
  EXPECT_EQ(TRunTime::StartCount(), starts + 1);
  EXPECT_EQ(TRunTime::StopCount(), stops + 1);
  EXPECT_EQ(TTessaryApplication::sConstructions, apps + 1);
}

TEST_F(PlugInEntry, StartReachesTheInteractiveRunSeamAndEndsTheSequence) {
  THost h;
  EXPECT_EQ(h.CallFilter(kFilter, 1), 0);
  // Parameters alone would have kept the run time; the non-zero result of start is what ends it,
  // without a finish call.
  EXPECT_EQ(h.CallFilter(kFilter, 3), 1);
  std::vector<TShownBox> shown = boxes.Take();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, kMessageWarning);
  EXPECT_EQ(h.watchSuspensionSets, 1);
  EXPECT_FALSE(RunTimeStarted);
}

TEST_F(PlugInEntry, PrepareKeepsTheFinishedFlagOfThePreviousCall) {
  THost h;
  // After a finish, prepare stops the run time again at its end.
  h.CallFilter(kFilter, 2);
  h.CallFilter(kFilter, 5);
  ASSERT_FALSE(RunTimeStarted);
  PlugInFinished = true;
  // The result is 0, so it is the flag left set from before, and not a failure, that stops the run
  // time. Prepare itself does not change the flag.
  EXPECT_EQ(h.CallFilter(kFilter, 2), 0);
  EXPECT_FALSE(RunTimeStarted);
  // After parameters (finished false), prepare keeps it.
  EXPECT_EQ(h.CallFilter(kFilter, 1), 0);
  EXPECT_TRUE(RunTimeStarted);
  EXPECT_EQ(h.CallFilter(kFilter, 2), 0);
  EXPECT_TRUE(RunTimeStarted);
}

TEST_F(PlugInEntry, UnsupportedModesFailWithString1005AndDuotoneOnlyForTheSelection) {
  struct Case {
    int32_t mode;
    bool filterOk, selectionOk;
  } cases[] = {{0, false, false}, {1, true, true},   {2, false, false}, {3, true, true},
               {4, true, true},   {5, false, false}, {6, false, false}, {7, false, false},
               {8, true, false},  {9, true, true},   {10, true, true},  {11, true, true},
               {12, true, true},  {13, true, true},  {14, false, false}};
  const std::string unsupported = LoadResString(1005, 0);
  for (const Case& c : cases) {
    THost h;
    h.document.mode = c.mode;
    h.Build();
    int16_t r = h.CallFilter(kFilter, 2);
    std::vector<TShownBox> shown = boxes.Take();
    if (c.filterOk) {
      EXPECT_EQ(r, 0) << "mode " << c.mode;
      EXPECT_TRUE(shown.empty()) << "mode " << c.mode;
    } else {
      EXPECT_EQ(r, 1) << "mode " << c.mode;
      ASSERT_EQ(shown.size(), 1u) << "mode " << c.mode;
      EXPECT_EQ(shown[0].text, unsupported);
      EXPECT_EQ(shown[0].kind, kMessageWarning);
      EXPECT_FALSE(RunTimeStarted) << "mode " << c.mode;
    }
    // An accepted mode leaves the run time up after prepare, so it is stopped before the selection
    // call.
    PlugInFinished = true;
    StopRunTime();
    r = h.CallSelection(kSelect, 1);
    shown = boxes.Take();
    // Both outcomes of the selection give result 1 and one box, so only the text tells a refused
    // mode from a run that got as far as its seam.
    ASSERT_EQ(shown.size(), 1u) << "mode " << c.mode;
    EXPECT_EQ(r, 1) << "mode " << c.mode;
    if (!c.selectionOk) EXPECT_EQ(shown[0].text, unsupported) << "mode " << c.mode;
    else EXPECT_NE(shown[0].text, unsupported) << "mode " << c.mode;  // reached the run's seam
    EXPECT_FALSE(RunTimeStarted);
  }
}

TEST_F(PlugInEntry, ModeComesFromThePropertyWithoutDocumentDescriptor) {
  THost h;
  h.services.documentInfo = false;
  h.document.mode = host::plugInModeIndexedColor;
  h.Build();
  EXPECT_EQ(h.CallFilter(kFilter, 2), 1);
  EXPECT_EQ(boxes.Take().size(), 1u);
  // The mode is stored before it is judged, so it can be read here although the call was refused.
  EXPECT_EQ(DocumentImageMode, host::plugInModeIndexedColor);
  ASSERT_FALSE(h.propertiesAsked.empty());
  // The mode is the first property asked for, as nothing else can supply it without the
  // descriptor.
  EXPECT_EQ(h.propertiesAsked.front(), host::propImageMode);
}

TEST_F(PlugInEntry, HostErrorsBecomeAnInformationBoxAndTheirSystemCode) {
  // No document and no way to ask for the mode: the host call fails with -50,
  // which maps to the system's 87 and its text.
  THost h;
  h.services.documentInfo = false;
  h.services.propertyProcs = false;
  h.Build();
  int32_t starts = TRunTime::StartCount(), stops = TRunTime::StopCount();
  EXPECT_EQ(h.CallFilter(kFilter, 2), 87);
  // The run time started for the call and the failure stopped it.
  EXPECT_EQ(TRunTime::StartCount(), starts + 1);
  EXPECT_EQ(TRunTime::StopCount(), stops + 1);
  std::vector<TShownBox> shown = boxes.Take();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, kMessageInformation);
  // The expected text is built from the same error class, so the test does not depend on the
  // system's language or wording. The check that follows is needed because two empty texts would
  // also be equal.
  EXPECT_EQ(shown[0].text, XOSError(87).what());
  EXPECT_FALSE(shown[0].text.empty());
  EXPECT_FALSE(RunTimeStarted);
}

TEST_F(PlugInEntry, FilterWithoutAMaskChannelFailsWithString1011) {
  THost h;
  h.document.targetTransparency = false;
  h.Build();
  EXPECT_EQ(h.CallFilter(kFilter, 2), 1);
  std::vector<TShownBox> shown = boxes.Take();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, LoadResString(1011, 0));
  // Goes through pointers to members to set one target flag at a time: a layer mask or an alpha
  // channel is enough on its own.
  for (auto target : {&minihost::TDocument::targetLayerMask, &minihost::TDocument::targetAlpha}) {
    THost g;
    g.document.targetTransparency = false;
    g.document.*target = true;
    g.Build();
    EXPECT_EQ(g.CallFilter(kFilter, 2), 0);
    PlugInFinished = true;
    StopRunTime();
  }
}

TEST_F(PlugInEntry, FilterWorkingRectangleIsClippedToTheWholeImage) {
  struct Case {
    host::Rect16 filterRect;
    host::Point16 floatCoord, wholeSize;
    VRect rect;
    VPoint origin;
  } cases[] = {
      {{10, 20, 60, 120}, {10, 20}, {100, 200}, {0, 0, 50, 100}, {10, 20}},
      {{0, 0, 150, 250}, {0, 0}, {100, 200}, {0, 0, 100, 200}, {0, 0}},
      {{5, 5, 40, 40}, {5, 5}, {30, 30}, {0, 0, 25, 25}, {5, 5}},
  };
  // The result is relative to the origin and cut at the image's edge. In the last case a 35 by 35
  // rectangle lies at 5, 5 in a 30 by 30 image, so 30 - 5 = 25 is left each way. In the second,
  // 150 by 250 is cut to the image's 100 by 200.
  for (const Case& c : cases) {
    host::FilterRecord r{};
    r.filterRect = c.filterRect;
    r.floatCoord = c.floatCoord;
    r.wholeSize = c.wholeSize;
    VRect rect;
    VPoint origin;
    ComputeFilterRect(r, rect, origin);
    EXPECT_EQ(rect, c.rect);
    EXPECT_EQ(origin, c.origin);
  }
  // The first case once more, this time through the entry, to show that prepare stores the result
  // in the globals.
  THost h;
  h.geometry = {{10, 20, 60, 120}, {10, 20}, {100, 200}};
  h.Build();
  EXPECT_EQ(h.CallFilter(kFilter, 2), 0);
  EXPECT_EQ(FilterRect, (VRect{0, 0, 50, 100}));
  EXPECT_EQ(DocumentOrigin, (VPoint{10, 20}));
  EXPECT_EQ(PlugInKind, kPlugInKindFilter);
}

TEST_F(PlugInEntry, SelectionBindsDocumentBoundsAndTheNewSelectionPort) {
  THost h;
  h.document.hasSelection = true;
  h.Build();
  host::ReadChannelDesc* sel = h.DocumentInfo().selection;
  sel->writePort = nullptr;
  // A made-up address that the test only compares. The selection's own write port is emptied
  // first, so finding this value there later proves that it was copied over.
  h.Selection().newSelection->port = reinterpret_cast<host::PIChannelPort>(0x1234);
  EXPECT_EQ(h.CallSelection(kSelect, 1), 1);  // the interactive run is behind its seam
  EXPECT_EQ(boxes.Take().size(), 1u);
  EXPECT_EQ(sel->writePort, reinterpret_cast<host::PIChannelPort>(0x1234));
  // A selection call has no filter rectangle, so the working rectangle is the whole document,
  // starting at 0, 0.
  EXPECT_EQ(FilterRect, (VRect{0, 0, 48, 64}));
  EXPECT_EQ(DocumentOrigin, (VPoint{0, 0}));
  EXPECT_EQ(PlugInKind, kPlugInKindSelection);
  EXPECT_EQ(h.watchSuspensionSets, 1);
  EXPECT_EQ(SelectionRecordPtr, nullptr);  // no record pointer outlives the call
  EXPECT_FALSE(RunTimeStarted);
}

// Fails every allocation above a limit, recording the sizes asked for.
size_t gLimit = 0;
std::vector<size_t> gAsked;
void* LimitedAllocator(size_t size) {
  // Noted before the limit is applied, so refused requests count as tries too.
  gAsked.push_back(size);
  if (size > gLimit) throw std::bad_alloc();
  return ::operator new(size);
}

TEST_F(PlugInEntry, EmergencyReserveShrinksByThreeQuartersDownTo4096) {
  struct Case {
    size_t limit;
    size_t got;
    size_t tries;
  } cases[] = {{1u << 20, 131072, 1}, {100000, 98304, 2}, {5000, 4151, 13}, {4000, 0, 13}};
  for (const Case& c : cases) {
    gLimit = c.limit;
    gAsked.clear();
    EmergencyReserveAllocator = &LimitedAllocator;
    AllocateEmergencyReserve();
    // Put back before any check, so that the later tests allocate without the limit.
    EmergencyReserveAllocator = [](size_t s) { return ::operator new(s); };
    EXPECT_EQ(EmergencyReserveSize(), c.got) << "limit " << c.limit;
    EXPECT_EQ(gAsked.size(), c.tries) << "limit " << c.limit;
    EXPECT_GE(gAsked.back(), 4096u);
    EXPECT_EQ(EmergencyReserve != nullptr, c.got != 0);
    FreeEmergencyReserve();
  }
}

TEST_F(PlugInEntry, ShowMessageGivesTheReserveBackAfterItsBox) {
  AllocateEmergencyReserve();
  ShowMessage("hello", kMessageInformation);
  EXPECT_EQ(boxes.Take().size(), 1u);
  // The full size is back once the box is closed, so the next message finds the same reserve as
  // this one did.
  EXPECT_EQ(EmergencyReserveSize(), 131072u);
  FreeEmergencyReserve();
}

TEST_F(PlugInEntry, MakeWorkPathWithoutASourceReportsItAndStopsTheRunTime) {
  THost h;
  // Without target transparency and without a selection there is nothing to make a path from.
  h.document.targetTransparency = false;
  h.document.hasSelection = false;
  h.Build();
  EXPECT_EQ(h.CallSelection(kWorkPath, 1), 1);
  std::vector<TShownBox> shown = boxes.Take();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, kMessageWarning);
  EXPECT_EQ(shown[0].text, LoadResString(1010, 0));
  EXPECT_FALSE(RunTimeStarted);
}

}  // namespace

namespace {

// A filter whose selectors all end with the given failure.
class TThrowingFilter : public TTessaryFilter {
 public:
  explicit TThrowingFilter(std::function<void()> fail) : fFail(std::move(fail)) {}
  // The selector number is ignored. Because the flag is lowered before the failure, a stopped run
  // time afterwards shows that Main raised it again on its own.
  int32_t DoSelector(int16_t) override {
    PlugInFinished = false;  // as a selector that keeps the run time would
    fFail();
    return 0;
  }

 private:
  std::function<void()> fFail;
};

// The result starts as kUntouched, so a Main that wrote nothing would be noticed. If Main itself
// throws, the result is lost to the caller, and a test that needs it then has to call Main
// directly.
int16_t CallThrowing(THost& h, std::function<void()> fail) {
  TThrowingFilter plugIn(std::move(fail));
  int16_t result = THost::kUntouched;
  intptr_t data = 0;
  plugIn.Main(2, &h.Filter(), &data, &result);
  return result;
}

TEST_F(PlugInEntry, FailuresLeavingASelectorBecomeTheirResultAndBox) {
  struct Case {
    const char* what;
    std::function<void()> fail;
    int16_t result;
    // A negative row asks for one box without comparing its text, as for error 87, whose text is
    // the system's and not one of the plug-in's strings.
    int32_t boxRow;  // 0: no box
  } cases[] = {
      {"non-standard exception", [] { throw 42; }, 1, 15002},
      {"plug-in error with code 0", [] { throw XPlugInError(0); }, 0, 0},
      {"plug-in error 87", [] { throw XPlugInError(-50); }, 87, -1},
  };
  for (const Case& c : cases) {
    THost h;
    int32_t stops = TRunTime::StopCount();
    EXPECT_EQ(CallThrowing(h, c.fail), c.result) << c.what;
    std::vector<TShownBox> shown = boxes.Take();
    if (c.boxRow == 0) {
      EXPECT_TRUE(shown.empty()) << c.what;
    } else {
      ASSERT_EQ(shown.size(), 1u) << c.what;
      if (c.boxRow > 0) {
        EXPECT_EQ(shown[0].text, LoadResString(c.boxRow, 0)) << c.what;
      }
    }
    // A non-zero result ends the sequence; result 0 keeps the run time.
    EXPECT_EQ(RunTimeStarted, c.result == 0) << c.what;
    EXPECT_EQ(TRunTime::StopCount(), stops + (c.result != 0 ? 1 : 0)) << c.what;
    EXPECT_EQ(FilterRecordPtr, nullptr) << c.what;
    // The case with code 0 leaves the run time up, which would upset the stop count of the next
    // case.
    PlugInFinished = true;
    StopRunTime();
  }
}

#if !defined(_WIN32)
TEST_F(PlugInEntry, AFailingReportStillFreesTheReserveStopsTheRunTimeAndClearsTheRecord) {
  THost h;
  int32_t stops = TRunTime::StopCount();
  // The selector's box and the report of that failure both fail.
  FailNativeMessages(2);
  // What comes out is the failure of the report and not the selector's runtime_error, which shows
  // that the clean-up below also holds when Main is left by an exception.
  EXPECT_THROW(CallThrowing(h, [] { throw std::runtime_error("selector failed"); }),
               std::bad_alloc);
  FailNativeMessages(0);
  EXPECT_FALSE(RunTimeStarted);
  EXPECT_EQ(TRunTime::StopCount(), stops + 1);
  EXPECT_EQ(EmergencyReserve, nullptr);
  EXPECT_EQ(FilterRecordPtr, nullptr);
  EXPECT_TRUE(PlugInFinished);
  // The result was written before the failure went on to the export.
  int16_t result = THost::kUntouched;
  intptr_t data = 0;
  FailNativeMessages(2);
  {
    TThrowingFilter plugIn([] { throw std::runtime_error("selector failed"); });
    // Main is called directly because CallThrowing keeps its result to itself when an exception
    // passes through.
    EXPECT_ANY_THROW(plugIn.Main(2, &h.Filter(), &data, &result));
  }
  FailNativeMessages(0);
  EXPECT_EQ(result, 1);
}
#endif

TEST_F(PlugInEntry, EachRunTimeStartsWithEmptySuiteBindings) {
  // A binding left from an earlier run (its host gone) is not carried on.
  THost h;
  TTessaryFilter filter;
  // The host's record has to be in place first, since the suite is acquired through it.
  filter.SetParameterBlock(&h.Filter());
  AcquireChannelPortsSuite();
  ASSERT_EQ(ChannelPortsSuiteUses(), 1);
  PlugInFinished = true;
  // The use counted above was never released, so the zero that follows can only come from starting
  // the run time.
  StartRunTime();
  EXPECT_EQ(ChannelPortsSuiteUses(), 0);
  // The next use acquires the suite again from the host.
  size_t calls = h.suiteCalls.size();
  AcquireChannelPortsSuite();
  // One more call seen by the host shows that the suite was really asked for again and not taken
  // from a kept pointer.
  EXPECT_EQ(h.suiteCalls.size(), calls + 1);
  ReleaseChannelPortsSuite();
  StopRunTime();
  // The record belongs to this test's host, so it is detached before that host goes away.
  filter.SetParameterBlock(nullptr);
}

TEST_F(PlugInEntry, NoCallbackOfAFinishedCallIsKept) {
  // The host may free its record once a call returns: a later run's start
  // (a colour reset converting through the host, say) must not reach into it.
  auto cleared = [] {
    return !HostCallbacks.colorServices && !HostCallbacks.bufferProcs &&
           !HostCallbacks.documentInfo && !HostCallbacks.basicSuite &&
           !HostCallbacks.getProperty && !HostCallbacks.progressProc;
  };
  {
    THost h;
    EXPECT_EQ(h.CallFilter(kFilter, 1), 0);
    // Parameters leaves the run time up, yet the callbacks are already gone: they last for a
    // single call, not for the sequence.
    EXPECT_TRUE(cleared()) << "filter";
    EXPECT_EQ(h.CallFilter(kFilter, 5), 0);
    EXPECT_TRUE(cleared()) << "filter finish";
  }
  {
    THost h;
    (void)h.CallSelection(kWorkPath, 2);
    // Selector 2 is unknown to this entry, so this covers a call that ends in an error; the result
    // itself does not matter here.
    EXPECT_TRUE(cleared()) << "selection";
  }
}

}  // namespace
