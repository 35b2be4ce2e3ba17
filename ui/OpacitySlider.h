// The highlighter opacity slider of the work window's bottom bar. While the
// thumb is held the slider shows a value of its own and the view keeps its
// opacity (a re-render per pointer move would be slow); the release commits.
#pragma once

#include "ui/Slider.h"

class COpacitySlider : public CSlider {
 public:
  static constexpr UINT_PTR kTrackTimer = 606;

  COpacitySlider() : CSlider(nullptr) {}
  explicit COpacitySlider(TParameter* opacity) : CSlider(opacity) {}
  ~COpacitySlider() override;

  // Observes the view's highlighter opacity (0..255).
  void Observe(TParameter& opacity);

  RECT GetTrackRect() override;
  RECT GetThumbRect() override;
  RECT GetTextRect() override;
  int32_t GetValue() override;
  void SetValue(int32_t v) override;
  int32_t GetMinimum() override;
  int32_t GetMaximum() override;
  void BeginTrack(POINT point) override;
  void EndTrack(POINT point) override;

  void DrawLabel(HDC dc);
  int32_t HeldValue() const { return fHeld; }
  int32_t LabelWidth() const { return fLabelWidth; }

  void ParameterChanged(uint32_t key) override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void Paint(HDC dc) override;

 private:
  TParameter* Opacity() const;
  uint32_t fOpacityKey = 0;
  bool fHasOpacity = false;
  int32_t fHeld = 0;
  int32_t fLabelWidth = 0;
};
