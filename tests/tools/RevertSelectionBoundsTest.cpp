// Revert in the selection plug-in over a document whose selection is kept
// over less than the whole document, with colours changed: the colour comes
// back everywhere, the mask within the selection's bounds and 0 beyond them,
// and undo gives the edit back, at both depths.
#include "base/RunTime.h"
#include "core/framework/HostDoc.h"
#include "core/framework/ToolboxState.h"
#include "core/host/DocumentChannels.h"
#include "core/host/HostServices.h"
#include "minihost/MiniHost.h"
#include "module/PlugInEntry.h"
#include "tools/RevertActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int32_t kHeight = 40, kWidth = 70;
// Top, left, bottom, right, with the ends exclusive: 22 rows by 40 columns inside a document of 40
// by 70.
constexpr host::HVRect kSelection{8, 10, 30, 50};

// Binds a small host to the selection plug-in for one test case. The constructor and destructor
// set and clear globals (image mode, channel count, toolbox state, run time), so two of these must
// not be alive at once.
struct TSelectionRevertHost {
  minihost::THost host;
  TTessarySelection selection;
  int32_t depth;

  // The order matters: the document is filled before Build, the parameter block is taken from the
  // built host, and the run time starts once block, mode and channel count are in place. The depth
  // is set first because Scale reads it while the samples are made.
  explicit TSelectionRevertHost(int32_t sampleDepth) : depth(sampleDepth) {
    host.keepOriginals = true;
    minihost::TDocument& d = host.document;
    d.mode = host::plugInModeRGBColor;
    d.depth = depth;
    d.width = kWidth;
    d.height = kHeight;
    d.tileSize = {16, 16};
    // Samples are interleaved by channel within a pixel. The sum can pass 255 and wraps in the
    // cast: row 39, column 69, channel 2 gives 355, stored as 99.
    for (int32_t v = 0; v < kHeight; ++v)
      for (int32_t x = 0; x < kWidth; ++x)
        for (int32_t c = 0; c < 3; ++c) d.colour.push_back(Scale(uint8_t(20 + v * 3 + x * 2 + c * 40)));
    d.hasSelection = true;
    d.selectionBounds = kSelection;
    // Only the 880 samples within the bounds are supplied. They run from 50 to 194 before scaling,
    // so no selected pixel starts from the 0 expected outside.
    for (int32_t v = kSelection.top; v < kSelection.bottom; ++v)
      for (int32_t x = kSelection.left; x < kSelection.right; ++x) d.selection.push_back(Scale(uint8_t(v * 5 + x)));
    host.geometry.filterRect = {0, 0, kHeight, kWidth};
    host.geometry.wholeSize = {kHeight, kWidth};
    host.Build();
    selection.SetParameterBlock(&host.Selection());
    DocumentImageMode = d.mode;
    DocumentChannelCount = 3;
    TRunTime::Start();
    ToolboxState = TToolboxState();
  }
  // The run time stops while the parameter block and image mode are still set; they are cleared
  // after it.
  ~TSelectionRevertHost() {
    TRunTime::Stop();
    ToolboxState = TToolboxState();
    selection.SetParameterBlock(nullptr);
    DocumentImageMode = 0;
    DocumentChannelCount = 0;
  }

  uint16_t Scale(uint8_t v) const { return depth == 16 ? minihost::Sample8To16(v) : v; }
  // Follows the host's linked list of composite channels. Both port kinds come in list order, so
  // index c names the same channel in either result.
  std::vector<minihost::TChannel*> Planes(bool written) {
    std::vector<minihost::TChannel*> planes;
    for (host::ReadChannelDesc* c = host.DocumentInfo().targetCompositeChannels; c; c = c->next)
      planes.push_back(host.Channel(written ? c->writePort : c->port));
    return planes;
  }
  minihost::TChannel& Mask() { return *host.Channel(GetMaskChannel()->writePort); }
  // Row by row, so the sample at row v, column x sits at v * kWidth + x, which the test uses to
  // index the edited planes.
  static std::vector<uint16_t> Samples(const minihost::TChannel& plane) {
    std::vector<uint16_t> all;
    for (int32_t v = 0; v < kHeight; ++v)
      for (int32_t x = 0; x < kWidth; ++x) all.push_back(plane.Sample(v, x));
    return all;
  }
  std::vector<std::vector<uint16_t>> Written() {
    std::vector<std::vector<uint16_t>> all;
    for (minihost::TChannel* p : Planes(true)) all.push_back(Samples(*p));
    all.push_back(Samples(Mask()));
    return all;
  }
};

TEST(RevertSelectionBounds, TheColourComesBackEverywhereAndTheMaskOverTheSelectionsBounds) {
  for (int32_t depth : {8, 16})
    for (bool colour : {true, false}) {
      const std::string name = std::to_string(depth) + (colour ? "-bit colour form" : "-bit mask form");
      TSelectionRevertHost b(depth);
      ASSERT_NE(GetMaskChannel(), nullptr);
      // A null read port would take revert down its other route, where the whole mask becomes
      // opaque.
      ASSERT_NE(GetMaskChannel()->port, nullptr) << "the selection is read";
      // The run's edit: every written sample changed.
      for (minihost::TChannel* p : b.Planes(true))
        for (int32_t v = 0; v < kHeight; ++v)
          for (int32_t x = 0; x < kWidth; ++x) p->SetSample(v, x, b.Scale(uint8_t(7 + (v ^ x))));
      // The values stay between 92 and 200 before scaling, so a 0 beyond the bounds can only come
      // from the revert.
      for (int32_t v = 0; v < kHeight; ++v)
        for (int32_t x = 0; x < kWidth; ++x) b.Mask().SetSample(v, x, b.Scale(uint8_t(200 - v - x)));
      THostDoc& doc = THostDoc::Instance();
      // The edit above went straight to the ports and not through an action, so the flag has to be
      // set by hand.
      doc.colourChanged = colour;
      const auto edited = b.Written();

      doc.DoAction(NewRevertAction());
      ASSERT_EQ(doc.HistoryLength(), 1u) << name;
      const std::vector<minihost::TChannel*> own = b.Planes(false);
      const minihost::TChannel& selection = *b.host.Channel(GetMaskChannel()->port);
      size_t wrong = 0;
      std::string first;
      for (int32_t v = 0; v < kHeight; ++v)
        for (int32_t x = 0; x < kWidth; ++x) {
          const bool inside = v >= kSelection.top && v < kSelection.bottom && x >= kSelection.left &&
                              x < kSelection.right;
          // The selection plane is sampled only inside its bounds; elsewhere the expected mask is
          // 0.
          const uint16_t mask = inside ? selection.Sample(v, x) : 0;
          std::vector<uint16_t> want, got;
          for (size_t c = 0; c < 3; ++c) {
            // The mask form must leave the edited colours alone, so it expects them and not the
            // host's own.
            want.push_back(colour ? own[c]->Sample(v, x) : edited[c][size_t(v * kWidth + x)]);
            got.push_back(b.Planes(true)[c]->Sample(v, x));
          }
          want.push_back(mask);
          got.push_back(b.Mask().Sample(v, x));
          // The right side of the && runs only on a mismatch, so wrong counts the bad pixels and
          // first keeps the earliest. One message then reports the lot.
          if (want != got && wrong++ == 0) first = "row " + std::to_string(v) + " column " + std::to_string(x);
        }
      EXPECT_EQ(wrong, 0u) << name << ": first at " << first;
      EXPECT_FALSE(doc.colourChanged) << name;

      doc.Undo();
      EXPECT_EQ(b.Written(), edited) << name << ": undone";
      EXPECT_EQ(doc.colourChanged, colour) << name;
    }
}

}  // namespace
