/*
 * Holds the palette's fixed button table and answers questions about it from plain values, without
 * a window or stored state. A pointer position becomes a button id through ToolboxButtonAt, and
 * ToolboxHotAfterMove turns that id into the button to light. Id 0 means no button throughout.
 */
#include "core/framework/ToolboxPaletteRules.h"

#include "core/framework/CommandRules.h"
#include "core/framework/ToolboxState.h"

namespace {

constexpr TToolboxButton Tool(int32_t id, int32_t left, int32_t top) {
  // Right and bottom are exclusive, so a button at 3, 33 covers x 3..28 and y 33..54.
  return {id, {left, top, left + 26, top + 22}};
}

// Two columns, x 3 and x 30; kept in id order, the order of hit tests.
using namespace tool_ids;
constexpr std::array<TToolboxButton, 17> kButtons = {{
    Tool(kKeepEyedropper, 3, 33),
    Tool(kDropEyedropper, 30, 33),
    Tool(kMagicBrush, 3, 84),
    Tool(kBrush, 30, 84),
    Tool(kMagicFill, 3, 107),
    Tool(kBucketFill, 30, 107),
    Tool(kMagicWand, 3, 130),
    Tool(kAirbrush, 30, 130),
    Tool(kHand, 3, 209),
    Tool(kZoom, 30, 209),
    Tool(kChisel, 3, 153),
    Tool(kKeepHighlighter, 3, 56),
    Tool(kDropHighlighter, 30, 56),
    Tool(kBlur, 30, 153),
    Tool(kPen, 30, 181),
    Tool(kMagicPen, 3, 181),
    {kEraseRestoreButton, {5, 235, 53, 283}},
}};

constexpr bool InIdOrder() {
  // Strictly rising, so a duplicate id fails the build as well as a misplaced one.
  for (size_t i = 1; i < kButtons.size(); ++i)
    if (kButtons[i - 1].id >= kButtons[i].id) return false;
  return true;
}
static_assert(InIdOrder(), "hit tests walk the buttons in id order");

bool IsEyedropper(uint32_t id) { return id == uint32_t(kKeepEyedropper) || id == uint32_t(kDropEyedropper); }

}  // namespace

const std::array<TToolboxButton, 17>& ToolboxButtons() { return kButtons; }

int32_t ToolboxButtonAt(int32_t x, int32_t y) {
  // Gaps belong to no button: x 29, y 40 lies between the columns and gives 0.
  for (const TToolboxButton& b : kButtons)
    if (b.rect.Holds(x, y)) return b.id;
  return 0;
}

int32_t EraseRestoreIconId(uint32_t currentTool, int32_t mode) {
  if (IsMagicToolId(currentTool)) {
    if (mode == kRestoreMode) return 144;
    if (mode == kDualMode) return 145;
    return 147;
  }
  // Outside the magic tools dual shares the restore icon, since only erase is told apart.
  return mode == kEraseMode ? 3531 : 3530;
}

bool ToolboxButtonCanLight(int32_t id, uint32_t currentTool) {
  return !(uint32_t(id) == currentTool && IsEyedropper(currentTool));
}

int32_t ToolboxHotAfterMove(int32_t hit, int32_t hot, int32_t pressed, uint32_t currentTool) {
  // The old light goes out first, so leaving a pressed button for another lights neither; coming
  // back lights the pressed one again.
  if (hot != 0 && (hit != hot || !ToolboxButtonCanLight(hot, currentTool))) hot = 0;
  if (hit != 0 && hit != hot && (pressed == 0 || hit == pressed) && ToolboxButtonCanLight(hit, currentTool))
    hot = hit;
  return hot;
}
