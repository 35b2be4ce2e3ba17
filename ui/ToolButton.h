// One icon button of the button bars, the toolbox and the icon buttons: a
// plain record with its three painters. Its icon id is also its tool-tip
// text and, in a bar, its identity.
#pragma once

#include "core/framework/ButtonBarRules.h"
#include "core/framework/win/VisualStyles.h"

#include <windows.h>

#include <cstdint>

class CToolBtn {
 public:
  // At (left, top): 26 x 22, framed, icon centred.
  CToolBtn(int32_t left, int32_t top, int32_t id, HWND owner = nullptr);
  CToolBtn(const RECT& rect, bool frame, bool centre, int32_t id, HWND owner = nullptr);

  void DrawClassicBackground(HDC dc) const;
  void DrawThemedBackground(HDC dc, TVisualStyles& styles = VisualStyles()) const;
  void DrawIcon(HDC dc, TVisualStyles& styles = VisualStyles()) const;

  bool Hot() const { return state & kButtonHot; }
  bool Checked() const { return state & kButtonChecked; }
  bool Pressed() const { return state & kButtonPressed; }
  void SetBit(uint32_t bit, bool on) { state = on ? state | bit : state & ~bit; }

  uint8_t frame;
  uint32_t state = 0;
  uint8_t centre;
  int32_t iconId;
  RECT rect;
};

// The classic painter's fill of a checked button that is not hot: the face
// blended with the highlight colour.
COLORREF CheckedButtonFill();
