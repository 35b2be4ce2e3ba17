// The decisions of the work window's two button bars and of the button
// painters, kept apart from the windows: which buttons a bar holds, which
// view mode or channel mask a click gives, which buttons answer the mouse,
// and how a button's state shows.
#pragma once

#include <cstdint>
#include <vector>

// A button's state bits.
constexpr uint32_t kButtonHot = 1;
constexpr uint32_t kButtonChecked = 2;
constexpr uint32_t kButtonPressed = 4;

// Colour references: red in the low byte, then green and blue. Each of the
// three is (a + b) / 2, rounded down; the top byte is 0.
uint32_t BlendColours(uint32_t a, uint32_t b);

// How the classic painter shows a button.
enum class EButtonEdge { kNone, kRaised, kSunken };
enum class EButtonFill { kFace, kFaceAndLight, kFaceAndShadow };
struct TClassicLook {
  EButtonEdge edge;
  EButtonFill fill;
};
TClassicLook ClassicLook(bool frame, uint32_t state);
// The toolbar button part's state for the themed painter: 1 normal, 2 hot,
// 3 pressed, 5 checked, 6 hot and checked.
int32_t ThemedButtonState(bool frame, uint32_t state);
// Whether the icon moves by one pixel right and down.
bool IconPressedOffset(bool frame, uint32_t state, bool themed);

// ---- bottom bar ----
constexpr int32_t kOriginalButton = 209;
constexpr int32_t kSolidButton = 208;
constexpr int32_t kSingleLayerButton = 205;
constexpr int32_t kQuickMaskButton = 204;
constexpr int32_t kMaskButton = 206;
constexpr int32_t kCleanupButton = 207;
constexpr int32_t kCompositeButton = 186;

// The view buttons left to right. The filter shows its single-layer button,
// a selection plug-in its quick-mask button. The composite button only when
// there is a background layer and the view mode's range reaches mode 5: a
// button whose click the range clamps to another mode would click one
// button and check another.
std::vector<int32_t> BottomBarButtons(bool filter, bool hasBackground, int32_t viewModeMaximum);
// Any id that is no view button gives mode 0.
int32_t ViewModeOfButton(int32_t id);
// The button that shows a view mode among the bar's buttons, or 0 when the
// bar has none for it; modes outside 0..5 give the original view's button.
int32_t ButtonOfViewMode(int32_t mode, const std::vector<int32_t>& buttons);
// A checked button answers the mouse only when it is the solid or the
// quick-mask button, which take double clicks for their colours.
bool BottomBarCanPress(int32_t id, bool checked);

// ---- right bar ----
constexpr int32_t kAllChannelsButton = 210;

// The channel buttons' icons top to bottom for a host image mode, the
// all-channels button last; none for a mode without channel buttons.
std::vector<int32_t> RightBarIcons(int32_t imageMode);
// The channel mask after a click on key k (0 all channels, k channel k - 1)
// with `channels` colour channels: from all channels, or on key 0, the
// button's bit alone; else the bit toggled, where none or every channel bit
// gives all channels (1). Keys outside 0..channels leave the mask.
int32_t RightBarClick(int32_t mask, int32_t key, int32_t channels);
bool RightBarCanPress(int32_t key, int32_t mask);
// Key k shows checked exactly when bit k of the mask is set.
bool RightBarChecked(int32_t key, int32_t mask);
