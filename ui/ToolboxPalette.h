// The toolbox: a floating palette (1963, F7) with one button per tool in two
// columns, the current tool marked, the erase/restore toggle below them and
// the logo band above, whose link opens the maker's site. A release over a
// button chooses through the tool framework and the toolbox state; the
// marks change only when the toolbox state tells the palette so. The layout
// and the pointer rules are in core/framework/ToolboxPaletteRules.h.
#pragma once

#include "core/framework/ToolboxPaletteRules.h"
#include "core/framework/win/PaletteWindow.h"
#include "ui/ToolButton.h"

#include <windows.h>

#include <cstdint>
#include <map>

// The maker's home page, which the logo opens.
extern const char kMakerSiteAddress[];

class TToolboxPalette : public FPreferencePaletteWindow {
 public:
  static constexpr int32_t kId = 1963;

  // The button of the current tool carries the check mark, and only it.
  void MarkCurrentTool();
  // The toggle's icon and tip follow the current tool and mode.
  void UpdateEraseRestoreButton();
  // The first button in id order holding the client point, else 0.
  int32_t ButtonAt(POINT point) const;
  void InvalidateButton(int32_t id);
  // Shown at the top-left of the work window's fit area.
  void Reset() override;

  const std::map<int32_t, CToolBtn>& Buttons() const { return fButtons; }
  int32_t MarkedTool() const { return fMarkedTool; }
  int32_t HotButton() const { return fHot; }
  int32_t PressedButton() const { return fPressed; }

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  LRESULT OnCreate(LPARAM lParam);
  void OnPaint();
  void OnMouseMove(POINT point);
  void OnMouseLeave();
  void OnLButtonDown(POINT point);
  void OnLButtonUp(POINT point);

 private:
  CToolBtn* Button(int32_t id);
  // Sets the client area to the fixed size unless it has it already.
  void KeepClientSize();
  void Choose(int32_t id);

  int32_t fMarkedTool = 0;
  std::map<int32_t, CToolBtn> fButtons;
  // The pointer's state: one toolbox in a run, so the palette's own.
  int32_t fHot = 0;
  int32_t fPressed = 0;
  bool fLeaveTracked = false;
};
