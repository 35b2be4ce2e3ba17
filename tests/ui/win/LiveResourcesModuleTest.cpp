// Leaks through the real module: its owners count what they hold of the
// system's resources, and the module's diagnostic export reads the counts.
// Nothing may stay live once a run is over, however many runs there are.
#include "minihost/MiniHost.h"
#include "minihost/RunScript.h"
#include "minihost/win/HostMainWindow.h"
#include "minihost/win/MessageBoxCapture.h"
#include "minihost/win/RunScriptPlayer.h"
#include "tests/support/win/LoadedModule.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

using minihost::THost;
using minihost::TRunScriptPlayer;

namespace {

// The kinds the module counts, in the order of its ELiveResource.
constexpr std::array<const char*, 5> kKinds = {"windows", "device contexts", "GDI objects",
                                               "timers", "sampler threads"};
using TLiveCount = int32_t (*)(int32_t);

class LiveResources : public TLoadedModuleTest {
 protected:
  TLiveCount Counter() const {
    return reinterpret_cast<TLiveCount>(reinterpret_cast<void*>(
        GetProcAddress(static_cast<HMODULE>(sModule->Handle()), "TessaryDiagnosticLiveCount")));
  }
  std::array<int32_t, kKinds.size()> Counts() const {
    std::array<int32_t, kKinds.size()> counts{};
    for (size_t k = 0; k < kKinds.size(); ++k) counts[k] = Counter()(int32_t(k));
    return counts;
  }
  void ExpectNoneLive(const std::string& when) const {
    const auto counts = Counts();
    for (size_t k = 0; k < kKinds.size(); ++k) EXPECT_EQ(counts[k], 0) << kKinds[k] << " " << when;
  }

  // One filter run as a user works: two tools, a box during a drag (it takes
  // the capture), the map's menu command, then Save and Apply. Returns the
  // windows held while the work window was open.
  int32_t RunOnce() {
    THost h;
    h.document.width = 200;
    h.document.height = 120;
    h.geometry.filterRect = {0, 0, 120, 200};
    h.geometry.wholeSize = {120, 200};
    h.Build();
    std::vector<minihost::TScriptStep> steps;
    std::string error;
    EXPECT_TRUE(minihost::ParseRunScript(
        "key M\nwait 100\ndrag 20 20 to 120 80 in 6 steps\nwait 100\n"
        "key K\nwait 100\nmove 30 90\npress\nmove 60 90\nwait 60\nsend-host 1547\nwait 100\n"
        "release\nwait 100\ndrag 40 60 to 40 110 in 6 steps\nwait 100\n",
        steps, error))
        << error;
    auto player = std::make_unique<TRunScriptPlayer>(h, capture, &host,
                                                     static_cast<HMODULE>(sModule->Handle()), "");
    player->Load(steps);
    int32_t windowsDuring = 0;
    player->Driver().Do("count the windows", [&] { windowsDuring = Counter()(0); });
    std::vector<minihost::TScriptStep> end;
    EXPECT_TRUE(minihost::ParseRunScript("key Ctrl+S\n", end, error)) << error;
    player->Load(end);
    EXPECT_EQ(h.CallFilter(Entry("Tessary 4.1..."), 2), 0);
    player->Start();
    EXPECT_EQ(h.CallFilter(Entry("Tessary 4.1..."), 3), 0);
    EXPECT_EQ(h.CallFilter(Entry("Tessary 4.1..."), 5), 0);
    EXPECT_EQ(player->Failure(), "");
    return windowsDuring;
  }

  minihost::THostMainWindow host;
  minihost::TMessageBoxCapture capture;
};

TEST_F(LiveResources, NothingIsLiveAfterOneRunNorAfterThreeRunsInOneProcess) {
  ASSERT_NE(Counter(), nullptr);
  EXPECT_EQ(Counter()(int32_t(kKinds.size())), -1) << "a kind beyond the last";
  ExpectNoneLive("before the first run");
  // The work window, its view and bars were counted while open: the counts
  // see the module's windows at all.
  EXPECT_GT(RunOnce(), 2);
  ExpectNoneLive("after one run");
  for (int run = 2; run <= 3; ++run) RunOnce();
  ExpectNoneLive("after three runs");
  EXPECT_EQ(capture.Boxes().size(), 3u) << "one refusal box a run";
}

}  // namespace
