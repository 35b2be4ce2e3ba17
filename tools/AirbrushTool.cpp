/*
 * Paints brush strokes whose dabs are weakened by an intensity setting. The press sets the
 * inherited coverage scale before the base class begins the stroke, and cancelling restores full
 * coverage.
 */
#include "tools/AirbrushTool.h"

#include "tools/BrushEngine.h"
#include "tools/EraseRestoreActions.h"

TStatic<TAirbrushTool> AirbrushTool;
bool TAirbrushTool::sNewStep = true;

TAirbrushTool::TAirbrushTool()
    : TBrushTool(kAirbrushToolId, kAirbrushSizeKey),
      intensity(kAirbrushIntensityKey, kAirbrushIntensityDefault, kAirbrushIntensityMin, kAirbrushIntensityMax) {}

void TAirbrushTool::MouseDown() {
  // The default intensity of 5 gives a scale of 1280.
  SetCoverageScale(intensity.value * 256);
  TBrushTool::MouseDown();
}

void TAirbrushTool::Cancel() {
  SetCoverageScale(kFullCoverageScale);
  TBrushTool::Cancel();
}

void TAirbrushTool::SetCursor() {
  if (!sView) return;
  TBrushTool::SetCursor();
}

FAction* TAirbrushTool::NewStrokeAction(TBufferImage& mask, bool newStep) {
  return NewAirbrushStrokeAction(mask, newStep);
}
FAction* TAirbrushTool::NewStrokeSAction(TSBufferImage& mask, bool newStep) {
  return NewAirbrushStrokeSAction(mask, newStep);
}

void InitAirbrushTool() {
  // The flag is static, so constructing the tool does not reset it.
  TAirbrushTool::sNewStep = true;
  AirbrushTool.Construct();
}
