/*
 * Pure rules that turn button state bits, ids, view modes and channel masks into a look, a button
 * list or a new mask. They hold no state: the caller passes the present values in and keeps the
 * result. The three painter rules agree that a press counts only while the button is also hot, and
 * that a button without a frame shows no state.
 */
#include "core/framework/ButtonBarRules.h"

uint32_t BlendColours(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  // Each byte is masked out before adding, so a carry cannot reach the next colour: 0xFF and 0xFF
  // add to 510 and halve to 255.
  for (int shift = 0; shift < 24; shift += 8)
    out |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
  return out;
}

TClassicLook ClassicLook(bool frame, uint32_t state) {
  if (!frame) return {EButtonEdge::kNone, EButtonFill::kFace};
  const bool hot = state & kButtonHot, checked = state & kButtonChecked,
             pressed = state & kButtonPressed;
  TClassicLook look{EButtonEdge::kNone, EButtonFill::kFace};
  // Pressed without hot still has a state bit set, so state 4 draws a raised edge; checked sinks
  // the edge whatever the other bits are.
  if (state != 0) look.edge = (pressed && hot) || checked ? EButtonEdge::kSunken : EButtonEdge::kRaised;
  if (checked) {
    if (!hot) look.fill = EButtonFill::kFaceAndLight;
    else if (pressed) look.fill = EButtonFill::kFaceAndShadow;
  }
  return look;
}

int32_t ThemedButtonState(bool frame, uint32_t state) {
  if (!frame) return 1;
  const bool hot = state & kButtonHot, checked = state & kButtonChecked,
             pressed = state & kButtonPressed;
  // Tested before checked, so state 7 gives 3, not 6. Pressed without hot falls through: 6 gives 5
  // and 4 gives 1.
  if (pressed && hot) return 3;
  if (checked) return hot ? 6 : 5;
  return hot ? 2 : 1;
}

bool IconPressedOffset(bool frame, uint32_t state, bool themed) {
  const bool hot = state & kButtonHot, checked = state & kButtonChecked,
             pressed = state & kButtonPressed;
  return frame && ((pressed && hot) || (checked && !themed));
}

std::vector<int32_t> BottomBarButtons(bool filter, bool hasBackground, int32_t viewModeMaximum) {
  std::vector<int32_t> ids = {kOriginalButton, kSolidButton,
                              filter ? kSingleLayerButton : kQuickMaskButton, kMaskButton,
                              kCleanupButton};
  if (hasBackground && viewModeMaximum >= 5) ids.push_back(kCompositeButton);
  return ids;
}

int32_t ViewModeOfButton(int32_t id) {
  switch (id) {
    case kSolidButton: return 1;
    case kSingleLayerButton:
    case kQuickMaskButton: return 2;
    case kMaskButton: return 3;
    case kCleanupButton: return 4;
    case kCompositeButton: return 5;
    default: return 0;
  }
}

int32_t ButtonOfViewMode(int32_t mode, const std::vector<int32_t>& buttons) {
  if (mode < 0 || mode > 5) mode = 0;
  // Two ids share mode 2, so the bar's own list decides which one is returned: 205 or 204,
  // whichever it holds.
  for (int32_t id : buttons)
    if (ViewModeOfButton(id) == mode) return id;
  return 0;
}

bool BottomBarCanPress(int32_t id, bool checked) {
  return !checked || id == kQuickMaskButton || id == kSolidButton;
}

std::vector<int32_t> RightBarIcons(int32_t imageMode) {
  switch (imageMode) {
    case 3:   // RGB
    case 11:  // RGB48
      return {211, 212, 213, kAllChannelsButton};
    case 4:   // CMYK
    case 13:  // CMYK64
      return {214, 215, 216, 217, kAllChannelsButton};
    case 9:   // Lab
    case 12:  // Lab48
      return {222, 223, 224, kAllChannelsButton};
    default:
      return {};
  }
}

int32_t RightBarClick(int32_t mask, int32_t key, int32_t channels) {
  // The limit of 30 keeps the shifted bit below the sign bit.
  if (key < 0 || key > channels || key > 30) return mask;
  const int32_t bit = int32_t(1) << key;
  if (mask == 1 || key == 0) return bit;
  const int32_t toggled = mask ^ bit;
  // Bit 0 stands for all channels, so the channel bits start at bit 1. With 3 channels this is 7
  // << 1 = 14: mask 6 and key 3 toggle to 14, which becomes 1.
  const int32_t every = ((int32_t(1) << channels) - 1) << 1;
  return toggled == 0 || toggled == every ? 1 : toggled;
}

bool RightBarCanPress(int32_t key, int32_t mask) { return !(key == 0 && mask == 1); }

bool RightBarChecked(int32_t key, int32_t mask) {
  // The range is tested first because a shift by a negative or too large count is undefined.
  return key >= 0 && key < 31 && (mask >> key) & 1;
}
