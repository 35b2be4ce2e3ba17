// The work window's interaction state, like the framework's, is the run's:
// whatever a run (or anything between runs) leaves in it is gone at the
// stop and again at the next start.
#include "base/RunTime.h"
#include "ui/ButtonBar.h"
#include "ui/HostView.h"
#include "ui/WorkView.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowInteractionState, EveryRunStartsAndEndsWithNoneOfTheLastRunsState) {
  TRunTime::Stop();
  // Never dereferenced: only the pointers' values are looked at.
  alignas(TWorkView) unsigned char stale[sizeof(TWorkView)];
  auto dirty = [&] {
    TWorkView::sActive = reinterpret_cast<TWorkView*>(stale);
    THostView::sActiveWorkView = reinterpret_cast<THostView*>(stale);
    TWorkView::sVisibleRect = VRect{10, 20, 300, 400};
    CBtnBar::sHotId = 7;
    CBtnBar::sPressedId = 7;
  };
  auto expectFresh = [](const char* when) {
    EXPECT_EQ(TWorkView::sActive, nullptr) << when;
    EXPECT_EQ(THostView::sActiveWorkView, nullptr) << when;
    EXPECT_EQ(TWorkView::sVisibleRect, (VRect{0, 0, 0, 0})) << when;
    EXPECT_EQ(CBtnBar::sHotId, -1) << when;
    EXPECT_EQ(CBtnBar::sPressedId, -1) << when;
  };
  for (int run = 0; run < 3; ++run) {
    dirty();  // between runs (a test, or a call without a run)
    TRunTime::Start();
    expectFresh("at the start");
    dirty();  // how a run can end: a button held, the view scrolled
    TRunTime::Stop();
    expectFresh("after the stop");
  }
}

}  // namespace
