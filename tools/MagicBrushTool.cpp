#include "tools/MagicBrushTool.h"

#include "core/framework/Cursor.h"
#include "core/framework/Document.h"
#include "core/framework/SettingsParameters.h"
#include "core/framework/ToolboxState.h"
#include "core/host/DocumentChannels.h"
#include "core/host/PlugIn.h"
#include "keepdrop/KeepDropColourLists.h"
#include "keepdrop/SampleDisc.h"
#include "tools/MagicActions.h"

TStatic<TMagicBrushTool> MagicBrushTool;
bool TMagicBrushTool::sNewStep = true;

namespace {

// A sample without pixels (the disc missed the document) would leave a
// reference whose mean and ranges mean nothing: the previous one stays.
void TakeReference(const TKeepDropColour& sample) {
  if (sample.HasPixels()) *ReferenceColour = sample;
}

}  // namespace

void TMagicBrushTool::MouseDown() {
  SetUsed(true);
  TKeepDropColour sample;
  SampleUnderPointer(sample, kMagicBrushSampleRadius);
  TakeReference(sample);
  sNewStep = true;
  StartStroke();
}

void TMagicBrushTool::MouseDrag() { TBrushTool::MouseDrag(); }

void TMagicBrushTool::SetCursor() {
  if (sModifiers & kCapsLockBit) {
    CursorId = kCapsLockCursor;
  } else {
    switch (GetEraseRestoreMode()) {
      case kEraseMode: CursorId = kMagicBrushEraseCursor; break;
      case kRestoreMode: CursorId = kMagicBrushRestoreCursor; break;
      default: CursorId = kMagicBrushId; break;
    }
  }
  UpdateCursor();
}

void TMagicBrushTool::Reselect(bool doubleClick) {
  FView* view = sLastView;
  if (!doubleClick || !view || !view->document) return;
  TWaitCursor wait;
  TKeepDropColour sample;
  SampleDisc(sample, FilterRect.top, FilterRect.left, kMagicWholeSampleRadius);
  TakeReference(sample);
  view->document->DoAction(Is16Bit() ? NewMagicWholeSAction() : NewMagicWholeAction());
}

TParameter* TMagicBrushTool::GetSecondParameter() { return &*ThresholdTransition; }

FAction* TMagicBrushTool::NewStrokeAction(TBufferImage& mask, bool newStep) {
  return NewMagicStrokeAction(mask, newStep);
}
FAction* TMagicBrushTool::NewStrokeSAction(TSBufferImage& mask, bool newStep) {
  return NewMagicStrokeSAction(mask, newStep);
}

void ConstructMagicBrushTool() {
  // Module-wide data: a run that ended inside a stroke must not hand the
  // next run's first stroke a continued undo step.
  TMagicBrushTool::sNewStep = true;
  MagicBrushTool.Construct();
}
