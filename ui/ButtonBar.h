// The work window's button bars: a map of icon buttons that the bar paints,
// hit-tests and tracks with the mouse, and the two concrete bars bound to the
// work view's display parameters. The decisions are in
// core/framework/ButtonBarRules.h.
#pragma once

#include "core/framework/Parameter.h"
#include "core/framework/win/VisualStyles.h"
#include "core/framework/win/WindowObject.h"
#include "core/framework/HostRendering.h"
#include "ui/OpacitySlider.h"
#include "ui/ToolButton.h"

#include <windows.h>

#include <cstdint>
#include <map>
#include <vector>

class CBtnBar : public TWindowObject {
 public:
  // The button with the hot look and the button held down, over all bars;
  // -1 for none.
  static int32_t sHotId;
  static int32_t sPressedId;

  ~CBtnBar() override;

  virtual void OnButtonClicked(int32_t key) = 0;
  // Whether the button answers the mouse (hot look, press, double click).
  virtual bool CanPress(int32_t key) { return false; }
  virtual void OnButtonDoubleClicked(int32_t key) {}

  // The first button in key order whose rectangle holds the point, or -1.
  int32_t HitTest(POINT point) const;
  const std::map<int32_t, CToolBtn>& Buttons() const { return fButtons; }
  // The visual styles the bar paints with: the process's, or a test's.
  void UseVisualStyles(TVisualStyles& styles) { fStyles = &styles; }
  CToolBtn* Button(int32_t key);

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  // A visible child of the bar class (double clicks on).
  bool CreateBar(HWND parent, int32_t id, const RECT& rect);
  void InvalidateButton(int32_t key);
  virtual void Layout(int32_t cx, int32_t cy) {}
  virtual bool EraseBackground(HDC dc);

  void OnPaint();
  void OnMouseMove(POINT point);
  void OnLButtonDown(POINT point);
  void OnLButtonUp(POINT point);
  void OnLButtonDblClk(POINT point);
  void OnMouseLeave();

  std::map<int32_t, CToolBtn> fButtons;
  bool fLeaveTracked = false;
  TVisualStyles* fStyles = &VisualStyles();
};

// View-mode buttons right-aligned beside the highlighter opacity slider.
class CBottomBar : public CBtnBar, public TParameterUI {
 public:
  static constexpr int32_t kId = 127;
  static constexpr int32_t kSliderId = 130;

  // Observes the view mode and lets the slider observe the opacity. The
  // plug-in kind and the background layer come from the current call.
  bool Create(HWND parent, TParameter& viewMode, TParameter& opacity);
  bool Create(HWND parent, TParameter& viewMode, TParameter& opacity, bool filter,
              bool hasBackground);
  // Bound to a view's view mode and highlighter opacity.
  bool Create(HWND parent, TViewParameters& view, bool filter, bool hasBackground) {
    return Create(parent, view.viewMode, view.highlighterOpacity, filter, hasBackground);
  }

  COpacitySlider& Slider() { return fSlider; }
  // The button that carries the check mark, 0 none.
  int32_t CheckedButton() const { return fChecked; }
  const std::vector<int32_t>& Order() const { return fOrder; }

  void OnButtonClicked(int32_t id) override;
  bool CanPress(int32_t id) override;
  void OnButtonDoubleClicked(int32_t id) override;
  void ParameterChanged(uint32_t key) override;

 protected:
  void Layout(int32_t cx, int32_t cy) override;
  bool EraseBackground(HDC dc) override;

 private:
  int32_t fLayerButton = 205;
  int32_t fChecked = 0;
  std::vector<int32_t> fOrder;  // left to right
  COpacitySlider fSlider;
};

// One button for all channels (key 0, at the bottom) and one per colour
// channel (key k for channel k - 1, channel 1 at the top).
class CRightBar : public CBtnBar, public TParameterUI {
 public:
  static constexpr int32_t kId = 128;

  bool Create(HWND parent, TParameter& channelMask, int32_t imageMode);
  bool Create(HWND parent, TViewParameters& view, int32_t imageMode) {
    return Create(parent, view.channelMask, imageMode);
  }
  int32_t ButtonCount() const { return fCount; }

  void OnButtonClicked(int32_t key) override;
  bool CanPress(int32_t key) override;
  void ParameterChanged(uint32_t key) override;

 protected:
  void Layout(int32_t cx, int32_t cy) override;

 private:
  int32_t Mask() const;
  int32_t fCount = 0;
};
