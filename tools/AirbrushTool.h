// The airbrush: the brush's stroke road with a gentle dab. While it paints,
// a dab's full coverage is the intensity (1..96 of 255), so repeated passes
// move the mask step by step; pixels painted as keep never change. Its
// undo steps start with its own flag.
#pragma once

#include "core/framework/Parameter.h"
#include "base/RunTime.h"
#include "tools/BrushTool.h"

#include <cstdint>

enum : int32_t { kAirbrushToolId = 3310 };
constexpr uint32_t kAirbrushSizeKey = 'AirS';
constexpr uint32_t kAirbrushIntensityKey = 'AirI';
constexpr int32_t kAirbrushIntensityDefault = 5;
constexpr int32_t kAirbrushIntensityMin = 1;
constexpr int32_t kAirbrushIntensityMax = 96;

class TAirbrushTool final : public TBrushTool {
 public:
  // The size pair joins the registries before the intensity.
  TAirbrushTool();

  // The coverage scale becomes the intensity x 256, then the brush's press.
  void MouseDown() override;
  // Full coverage again, then the press (if any) ends as cancelled.
  void Cancel() override;
  // Nothing without a current view; else as the brush (3200, 3311, 3312).
  void SetCursor() override;
  TParameter* GetSecondParameter() override { return &intensity; }
  FAction* NewStrokeAction(TBufferImage& mask, bool newStep) override;
  FAction* NewStrokeSAction(TSBufferImage& mask, bool newStep) override;

  TPreferenceParameter intensity;

  // The airbrush's own new-step flag; the stroke road sets and clears it.
  static bool sNewStep;

 protected:
  bool& NewStepFlag() override { return sNewStep; }
};

extern TStatic<TAirbrushTool> AirbrushTool;
void InitAirbrushTool();
