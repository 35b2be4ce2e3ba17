// The toolbox palette's decisions, kept apart from its window: the fixed
// layout of its buttons, which button a point hits, which icon the
// erase/restore toggle shows, and how the pointer lights and presses the
// buttons of the toolbox and of the icon buttons.
#pragma once

#include <array>
#include <cstdint>

// The client area, fixed.
constexpr int32_t kToolboxClientWidth = 59;
constexpr int32_t kToolboxClientHeight = 285;

// The erase/restore toggle's button id (also its tool-tip id).
constexpr int32_t kEraseRestoreButton = 3532;

// A rectangle in client pixels: left and top inside, right and bottom outside.
struct TToolboxRect {
  int32_t left, top, right, bottom;
  constexpr bool Holds(int32_t x, int32_t y) const {
    return x >= left && x < right && y >= top && y < bottom;
  }
};

// The logo band's link to the maker's site.
constexpr TToolboxRect kToolboxLogoLink{3, 3, 51, 22};
// Where the etched separators run (their top edges, x 3..56).
constexpr std::array<int32_t, 4> kToolboxSeparatorRows = {80, 177, 205, 233};

struct TToolboxButton {
  int32_t id;  // the tool's id: icon, tip and command; or the toggle's
  TToolboxRect rect;
};
// The sixteen tool buttons (26 x 22) and the 48 x 48 toggle, in id order.
const std::array<TToolboxButton, 17>& ToolboxButtons();
// The first button in id order whose rectangle holds the point, else 0.
int32_t ToolboxButtonAt(int32_t x, int32_t y);

// The toggle's icon and tip for the current tool and mode (0 erase,
// 1 restore, 2 dual): the magic brush and magic fill have three, every
// other tool two.
int32_t EraseRestoreIconId(uint32_t currentTool, int32_t mode);

// The eyedroppers' buttons never light while their tool is current: a
// press there would choose nothing new.
bool ToolboxButtonCanLight(int32_t id, uint32_t currentTool);
// The hot button after the pointer moved onto `hit` (0 none), with `hot`
// lit before and `pressed` held down (0 none): a held press lights only
// its own button.
int32_t ToolboxHotAfterMove(int32_t hit, int32_t hot, int32_t pressed, uint32_t currentTool);
// A release chooses only over the button that was pressed.
constexpr bool ToolboxReleaseChooses(int32_t pressed, int32_t hitAtRelease) {
  return pressed != 0 && hitAtRelease == pressed;
}

// An icon button is hot under its own capture while the pointer is inside
// it; otherwise whenever the left button is up, so that a press begun
// elsewhere does not light it on the way.
constexpr bool IconButtonHot(bool holdsCapture, bool inside, bool leftHeld) {
  return holdsCapture ? inside : !leftHeld;
}
