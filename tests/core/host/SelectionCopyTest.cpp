// The selection plug-in's execute fills its output from the existing
// selection before the interactive run: the selection inside its own bounds,
// 0 outside them, or everything selected when there is none.
#include "core/framework/Cursor.h"
#include "core/framework/Messages.h"
#include "module/PlugInEntry.h"
#include "minihost/MiniHost.h"
#include "tests/support/Boxes.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using minihost::THost;

namespace {

// Keeps the cursor ids in the order they were asked for, so the test can compare the whole
// sequence and not just the last id.
class TRecordingCursorPort : public ICursorPort {
 public:
  void ShowCursor(int32_t id) override { shown.push_back(id); }
  std::vector<int32_t> shown;
};

// Gives 1 to 254, so a selected sample can't be mistaken for the 0 outside the bounds or for a
// full 255. Row 8, column 10 gives (88 + 50) % 254 + 1 = 139.
uint8_t Selected(int32_t v, int32_t h) { return uint8_t((v * 11 + h * 5) % 254 + 1); }

TEST(SelectionCopy, OutputStartsFromTheSelectionCutToItsBoundsOrFullyWithout) {
  struct Case {
    const char* what;
    bool selection;
    std::optional<host::HVRect> bounds;
    int32_t mode, depth;
    host::HVPoint tile;
  } cases[] = {
      {"no selection", false, std::nullopt, 3, 8, {16, 16}},
      {"no selection, 16 bits", false, std::nullopt, 11, 16, {64, 64}},
      {"selection over the whole document", true, std::nullopt, 3, 8, {16, 16}},
      {"selection in part of the document", true, host::HVRect{8, 10, 40, 50}, 1, 8, {16, 16}},
      {"selection in part, 16 bits", true, host::HVRect{5, 3, 30, 33}, 10, 16, {16, 32}},
  };
  for (const Case& c : cases) {
    TBoxWatch boxes;
    THost h;
    h.document.mode = c.mode;
    h.document.depth = c.depth;
    h.document.tileSize = c.tile;
    h.document.hasSelection = c.selection;
    h.document.selectionBounds = c.bounds;
    // Without bounds the selection spans 48 rows by 64 columns, the same range the check below
    // walks.
    const host::HVRect sb = c.bounds ? *c.bounds : host::HVRect{0, 0, 48, 64};
    // The samples are stored row by row and for the bounds alone: {8, 10, 40, 50} gives 32 rows of
    // 40 samples.
    for (int32_t v = sb.top; v < sb.bottom; ++v)
      for (int32_t x = sb.left; x < sb.right; ++x) {
        uint8_t s = Selected(v, x);
        h.document.selection.push_back(c.depth == 16 ? minihost::Sample8To16(s) : s);
      }
    h.Build();
    h.NewSelectionChannel().Fill(7);  // whatever the host left there goes

    TRecordingCursorPort port;
    // Taken before the call, since the run changes the cursor and has to put this id back.
    int32_t cursor = CursorId;
    {
      TCursorPortOverride over(port);
      // The interactive run is behind its seam and reports that; the copy
      // has happened before it.
      EXPECT_EQ(h.CallSelection(&TessarySelectionEntry, 1), 1) << c.what;
    }
    EXPECT_EQ(boxes.Take().size(), 1u) << c.what;
    EXPECT_EQ(CursorId, cursor) << c.what;
    // Exactly two changes in this order: the wait cursor first, then the id that was set before
    // the call.
    EXPECT_EQ(port.shown, (std::vector<int32_t>{kWaitCursor, cursor})) << c.what;

    const uint16_t full = c.depth == 16 ? 32768 : 255;
    const minihost::TChannel& out = h.NewSelectionChannel();
    for (int32_t v = 0; v < 48; ++v)
      for (int32_t x = 0; x < 64; ++x) {
        // Bottom and right are exclusive: with {8, 10, 40, 50} row 39 is inside and row 40 is not.
        bool inside = v >= sb.top && v < sb.bottom && x >= sb.left && x < sb.right;
        uint16_t expected = !c.selection ? full : !inside ? 0 : Selected(v, x);
        // Only the formula's value needs scaling: full already has the 16-bit value, and 0 outside
        // the bounds stays 0.
        if (c.selection && inside && c.depth == 16) expected = minihost::Sample8To16(uint8_t(expected));
        ASSERT_EQ(out.Sample(v, x), expected) << c.what << " at " << v << "," << x;
      }
  }
}

}  // namespace
