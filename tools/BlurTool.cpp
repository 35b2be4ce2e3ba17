/*
 * Turns the tool's amount into a radius and hands it to the blur actions: amount 10 gives 0.5 for
 * a stroke and 1.0 for the whole mask.
 */
#include "tools/BlurTool.h"

#include "core/framework/Cursor.h"
#include "core/framework/Document.h"
#include "core/host/DocumentChannels.h"
#include "tools/BlurActions.h"

TStatic<TBlurTool> BlurTool;

TBlurTool::TBlurTool()
    : TBrushTool(kBlurToolId, kBlurSizeKey),
      amount(kBlurAmountKey, kBlurAmountDefault, kBlurAmountMin, kBlurAmountMax) {}

void TBlurTool::SetCursor() {
  CursorId = (sModifiers & kCapsLockBit) ? kCapsLockCursor : kBlurToolId;
  UpdateCursor();
}

// Goes on only for a double click with a document in the last view; the action gets the sample
// depth in force at that moment.
void TBlurTool::Reselect(bool doubleClick) {
  FView* view = sLastView;
  if (!doubleClick || !view || !view->document) return;
  TWaitCursor wait;
  view->document->DoAction(NewBlurWholeAction(Is16Bit(), BlurWholeRadius(amount.value)));
}

FAction* TBlurTool::NewStrokeAction(TBufferImage& mask, bool newStep) {
  return NewBlurStrokeAction(mask, newStep, BlurStrokeRadius(amount.value));
}
FAction* TBlurTool::NewStrokeSAction(TSBufferImage& mask, bool newStep) {
  return NewBlurStrokeSAction(mask, newStep, BlurStrokeRadius(amount.value));
}

void InitBlurTool() { BlurTool.Construct(); }
