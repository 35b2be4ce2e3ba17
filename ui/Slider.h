// The program's own sliders, drawn by hand and bound to settings. Every
// slider observes its parameter, so a change from anywhere moves the thumb
// and rewrites the label. The arithmetic is in core/framework/SliderScale.h.
#pragma once

#include "core/framework/Parameter.h"
#include "core/framework/win/WindowObject.h"
#include "core/image/Geometry.h"

#include <windows.h>

#include <cstdint>

class CSlider : public TWindowObject, public TParameterUI {
 public:
  // The parameter may be none: the slider then shows 0 of an empty range.
  explicit CSlider(TParameter* parameter);
  ~CSlider() override;

  // A visible child with the control id.
  bool Create(HWND parent, int32_t id, const RECT& rect);
  // Takes the dialog's item of that id into this slider, which then behaves
  // as one that made its own window. The item is of the slider class (see
  // RegisterSliderClass) or any plain window.
  bool AttachItem(HWND dialog, int32_t id);
  // The class a dialog template names for a slider item; registered before
  // such a template is made. False when the system refuses.
  static bool RegisterSliderClass();
  static const wchar_t kClassName[];
  // The window that shows the value in percent (not owned), or none.
  void SetLabelWindow(HWND label) { fLabel = label; }
  HWND LabelWindow() const { return fLabel; }

  virtual RECT GetTrackRect();
  virtual RECT GetThumbRect();
  virtual RECT GetTextRect();
  virtual int32_t GetValue();
  virtual void SetValue(int32_t v);
  virtual int32_t GetMinimum();
  virtual int32_t GetMaximum();
  virtual void DrawTrack(HDC dc, const RECT& track);
  virtual void TrackTo(int32_t x);
  virtual void BeginTrack(POINT point) {}
  virtual void EndTrack(POINT point) {}

  // The whole slider, with a filled or an outline thumb.
  void Draw(HDC dc, bool filled);
  void UpdateLabel();
  bool Tracking() const { return fTracking; }

  void ParameterChanged(uint32_t key) override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  // The slider's parameter while it lives.
  TParameter* Parameter() const;
  RECT ClientRect() const;
  // The paint handler's drawing.
  virtual void Paint(HDC dc);
  // Draws in a client device context now.
  void Redraw();

 private:
  void EndTracking(POINT point, bool moveFirst);
  uint32_t fKey = 0;
  bool fHasParameter = false;
  bool fTracking = false;
  HWND fLabel = nullptr;
};

// Two thumbs over the pair of a TDoubleParameter: a press in the lower half
// moves the pair, one in the upper half the high value alone.
class CDoubleSlider : public CSlider, public TDoubleParameterUI {
 public:
  explicit CDoubleSlider(TDoubleParameter* pair);

  RECT GetTrackRect() override;
  int32_t GetValue() override;
  void SetValue(int32_t v) override;
  int32_t GetMinimum() override;
  int32_t GetMaximum() override;
  void TrackTo(int32_t x) override;
  void BeginTrack(POINT point) override;

  void DrawDouble(HDC dc);
  void UpdateLabels();
  void SetHigh(int32_t v);
  void SetLabelWindows(HWND high, HWND low) {
    fHighLabel = high;
    fLowLabel = low;
  }
  // The upper and lower halves of the control as rectangle tool tips.
  void AddToolTips(int32_t upperTextId, int32_t lowerTextId);
  bool MovesPair() const { return fMovePair; }

  void ParameterChanged(uint32_t key) override;

 protected:
  TDoubleParameter* Pair() const;
  void Paint(HDC dc) override;

 private:
  uint32_t fPairKey = 0;
  bool fHasPair = false;
  bool fMovePair = false;
  HWND fHighLabel = nullptr;
  HWND fLowLabel = nullptr;
};

// A brush's inner and outer size over a black-to-white ramp.
class TBrushEdgeAndSizeSlider : public CDoubleSlider {
 public:
  using CDoubleSlider::CDoubleSlider;
  void DrawTrack(HDC dc, const RECT& track) override;
};

// The keep/drop threshold and transition over their falling ramp.
class TThresholdAndTransitionSlider : public CDoubleSlider {
 public:
  using CDoubleSlider::CDoubleSlider;
  void DrawTrack(HDC dc, const RECT& track) override;
};

// Shown through the host's display; nothing for an empty rectangle or an
// empty ramp.
void DrawBrushRamp(const VShortRect& rect, int32_t low, int32_t high, int32_t minimum,
                   int32_t maximum, HDC dc);
// Reads ThresholdTransition.
void DrawThresholdRamp(const VShortRect& rect, HDC dc);
