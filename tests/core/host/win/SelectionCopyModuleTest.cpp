// The selection plug-in of the real module fills the host's new selection
// from the existing selection before its interactive run.
#include "minihost/MiniHost.h"
#include "tests/support/Boxes.h"
#include "tests/support/win/LeaveRun.h"
#include "tests/support/win/LoadedModule.h"

#include <gtest/gtest.h>

#include <optional>

using minihost::THost;

namespace {

class ModuleSelectionCopy : public TLoadedModuleTest {
 protected:
  static host::PlugInEntryProc Select() { return Entry("Tessary 4.1 Select..."); }
  TBoxWatch boxes;
};

// Gives 3 to 252, clear of both 0 and 255, so a selected sample differs from an unselected and
// from a fully selected one. Row 6, column 9 gives (78 + 27) % 250 + 3 = 108.
uint8_t Selected(int32_t v, int32_t h) { return uint8_t((v * 13 + h * 3) % 250 + 3); }

TEST_F(ModuleSelectionCopy, NewSelectionHoldsTheSelectionInsideItsBoundsOrEverythingWithout) {
  struct Case {
    const char* what;
    bool selection;
    std::optional<host::HVRect> bounds;
    int32_t depth;
  } cases[] = {{"no selection", false, std::nullopt, 8},
               {"selection in part of the document", true, host::HVRect{6, 9, 41, 58}, 8},
               {"selection in part, 16 bits", true, host::HVRect{0, 20, 30, 64}, 16}};
  for (const Case& c : cases) {
    THost h;
    // Mode and depth are set together: a 16-bit document needs the 16-bit RGB mode.
    h.document.mode = c.depth == 16 ? host::plugInModeRGB48 : host::plugInModeRGBColor;
    h.document.depth = c.depth;
    h.document.tileSize = {16, 16};
    h.document.hasSelection = c.selection;
    h.document.selectionBounds = c.bounds;
    const host::HVRect sb = c.bounds ? *c.bounds : host::HVRect{0, 0, 48, 64};
    // Samples are stored for the bounds alone, row by row: {6, 9, 41, 58} gives 35 rows of 49.
    for (int32_t v = sb.top; v < sb.bottom; ++v)
      for (int32_t x = sb.left; x < sb.right; ++x)
        h.document.selection.push_back(c.depth == 16 ? minihost::Sample8To16(Selected(v, x))
                                                     : Selected(v, x));
    h.Build();
    // 7 is neither 0 nor the full value, so a pixel the copy skipped outside the bounds, or
    // without a selection, shows up.
    h.NewSelectionChannel().Fill(7);
    {
      TLeaveRunAtOnce leave;  // left at once: nothing more is written
      // 1110 is the result of leaving the window unchanged; the filled channel must survive it.
      EXPECT_EQ(h.CallSelection(Select(), 1), 1110) << c.what;
    }
    EXPECT_TRUE(boxes.Take().empty()) << c.what;
    const minihost::TChannel& out = h.NewSelectionChannel();
    for (int32_t v = 0; v < 48; ++v)
      for (int32_t x = 0; x < 64; ++x) {
        // Half-open on both axes. {0, 20, 30, 64} touches the top and right edges of the document,
        // so its outside is columns 0 to 19 and the rows from 30 down.
        bool inside = v >= sb.top && v < sb.bottom && x >= sb.left && x < sb.right;
        uint16_t expected = !c.selection ? 255 : !inside ? 0 : Selected(v, x);
        // Zero outside the selection is left as it is; other expected values are written in 8 bits
        // above and scaled here.
        if (c.depth == 16 && (inside || !c.selection)) expected = minihost::Sample8To16(uint8_t(expected));
        ASSERT_EQ(out.Sample(v, x), expected) << c.what << " at " << v << "," << x;
      }
  }
}

}  // namespace
