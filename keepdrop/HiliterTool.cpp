/*
 * Turns mouse presses, drags and modifier keys into document actions for both highlighters,
 * through one class whose stroke and cue state is shared in statics. A press sets the start point,
 * then runs either a region fill or the first stroke step. Each due drag step makes a footprint
 * from the last point to the pointer, wraps it in an action and hands that to the document.
 * Painting also adds sampled colours to the tool's list, and a fill click on existing highlight
 * empties it.
 */
#include "keepdrop/HiliterTool.h"

#include "core/framework/Cursor.h"
#include "core/framework/Document.h"
#include "core/framework/MagnifiedView.h"
#include "core/framework/Messages.h"
#include "core/framework/SettingsParameters.h"
#include "core/framework/View.h"
#include "core/host/HostSuites.h"
#include "core/host/PlugIn.h"
#include "keepdrop/HiliterAction.h"
#include "keepdrop/KeepDropArea.h"
#include "keepdrop/KeepDropColourLists.h"
#include "keepdrop/ResetKeepDropAreaAction.h"
#include "keepdrop/SampleDisc.h"

#include <cmath>
#include <memory>

TStatic<THiliterTool> KeepHighlighter;
TStatic<THiliterTool> DropHighlighter;
THighlightGridsHook RefreshHighlightGrids = nullptr;

int32_t THiliterTool::sMode = kHiliterPaint;
uint8_t THiliterTool::sFirstStep = 1;
THiliterPoint THiliterTool::sLastPoint{0, 0};
VShortPoint THiliterTool::sCueCentre{0, 0};
int32_t THiliterTool::sCueRadius = 0;

namespace {

// Redraws the current tool's cue when the pen size changes.
class THiliterSizeCue final : public TParameterUI {
 public:
  // The cue keeps its radius while it is shown, so it has to be hidden at the old radius and shown
  // again to pick up the new size.
  void ParameterChanged(uint32_t) override {
    if (!FTool::sCurrent) return;
    FTool::sCurrent->HideCue();
    FTool::sCurrent->ShowCue();
  }
};
TStatic<THiliterSizeCue> gSizeCue;

// Clamps, since a plain cast would wrap: 40000 gives 32767, not -25536, so a large circle keeps
// its sides in order.
int16_t ToShort(int32_t v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

bool Contains(const VRect& r, const VPoint& p) {
  return p.v >= r.top && p.v < r.bottom && p.h >= r.left && p.h < r.right;
}

// The area's bit at a pixel inside its bounds.
bool AreaBit(const TKeepDropArea& area, const VPoint& d) {
  TBitBuffer one(VRect{d.v, d.h, d.v + 1, d.h + 1}, false);
  area.ReadIntoBuffer(one);
  return one.BitAddress(d).Get();
}

VPoint DocumentPixel(const FView& view, VShortPoint point) {
  VPoint d{point.v, point.h};
  view.ViewToDocPoint(d);
  return d;
}

void RefreshGrids() {
  if (RefreshHighlightGrids) RefreshHighlightGrids();
}

}  // namespace

int32_t HiliterModeFor(ModifierWord modifiers) {
  if (modifiers & kControlBit) return kHiliterFill;
  if (modifiers & kAltBit) return kHiliterErase;
  return kHiliterPaint;
}

int32_t HiliterCursor(int32_t toolId, ModifierWord modifiers) {
  const bool keep = toolId == kKeepHighlighterId;
  if (modifiers & kControlBit) return keep ? kKeepHighlighterFillCursor : kDropHighlighterFillCursor;
  if (modifiers & kAltBit) return keep ? kKeepHighlighterEraseCursor : kDropHighlighterEraseCursor;
  if (modifiers & kCapsLockBit) return kCapsLockCursor;
  return keep ? kKeepHighlighterId : kDropHighlighterId;
}

double ViewZoom(const FView& view) {
  const FMagnifiedView* magnified = dynamic_cast<const FMagnifiedView*>(&view);
  return magnified && magnified->zoom > 0 ? magnified->zoom : 1.0;
}

THiliterPoint PenPosition(const FView& view, VShortPoint point) {
  const double zoom = ViewZoom(view);
  return {(double(point.h) + view.visible.left - view.origin.h) / zoom,
          (double(point.v) + view.visible.top - view.origin.v) / zoom};
}

// ---------------------------------------------------------------------------

TKeepDropList& THiliterTool::GetColourList() { return IsKeep() ? *KeepHighlightColours : *DropHighlightColours; }

TParameter* THiliterTool::GetParameter() { return HighlighterSize.Live() ? &*HighlighterSize : nullptr; }

void THiliterTool::SetCursor() {
  // Letting go of Alt in mid-stroke leaves the stroke erasing; the cursor below still follows the
  // keys.
  if (!sMouseDown) sMode = HiliterModeFor(sModifiers);
  CursorId = HiliterCursor(GetId(), sModifiers);
  UpdateCursor();
}

void THiliterTool::ShowCue() {
  // A cue on screen keeps the place it was drawn at, so that hiding it
  // erases it.
  if (!sCueShown && sView && HighlighterSize.Live()) {
    // Centred on the pointer's drawing position: area coordinates would
    // drift by multiples of 16384 once the view scrolls that far.
    sCueCentre = sPoint;
    // Rounds the radius in view pixels to the nearest whole number, halves up: size 5 at zoom 1
    // gives floor(0.5 + 2.5) = 3.
    sCueRadius = int32_t(std::floor(0.5 + (HighlighterSize->value * 0.5) * ViewZoom(*sView)));
  }
  if (!sCueShown) {
    DrawCue(true);
    sCueShown = true;
  }
}

// XOR makes the same call draw and erase, so the argument is ignored; the centre and radius must
// not change between the two calls.
void THiliterTool::DrawCue(bool) {
  if (!sView || !sView->window || sMode == kHiliterFill) return;
  const int32_t v = sCueCentre.v, h = sCueCentre.h, r = sCueRadius;
  sView->window->XorHollowEllipse(VShortRect{ToShort(v - r), ToShort(h - r), ToShort(v + r + 1), ToShort(h + r + 1)});
}

void THiliterTool::Activate() {
  TToolboxTool::Activate();
  if (gSizeCue.Live() && HighlighterSize.Live()) HighlighterSize->AddObserver(&*gSizeCue);
  // Shift on the first press after a tool change then has no earlier stroke to join.
  sFirstStep = 1;
}

void THiliterTool::Cancel() {
  FTool::Cancel();
  if (gSizeCue.Live() && HighlighterSize.Live()) HighlighterSize->RemoveObserver(&*gSizeCue);
}

void THiliterTool::MouseDown() {
  if (sView) {
    // The flag must be tested before it is reset: 0 means the previous stroke committed something,
    // so Shift keeps its end point. Otherwise the first step starts and ends at the pointer and
    // becomes a dot.
    if (!((sModifiers & kShiftBit) && sFirstStep == 0)) sLastPoint = PenPosition(*sView, sPoint);
    sFirstStep = 1;
  }
  SetUsed(true);
  if (sMode == kHiliterFill)
    FillClick();
  else
    MouseDrag();
}

void THiliterTool::MouseDrag() {
  if (sView && sMode != kHiliterFill && HighlighterSize.Live()) {
    FView& view = *sView;
    const THiliterPoint p = PenPosition(view, sPoint);
    const int32_t size = HighlighterSize->value;
    // With size 10 the squared distance must reach 19: a move by (4, 1) gives 17 and waits, (4, 2)
    // gives 20 and draws. A skipped move leaves sLastPoint alone, so slow movement adds up.
    if (HighlightStepDue(sLastPoint, p, size, sFirstStep != 0)) {
      auto stroke = MakeHighlightStroke(sLastPoint, p, size / 2.0, FilterRect,
                                        GetPortTileSize(GetKeepArea().Port(), 0));
      // Esc while the action is built leaves with XCancel before the last
      // point moves on; a band cancelled while it was made gives no stroke
      // and the stroke goes on from here.
      if (stroke) StrokeStep(view, *stroke);
      sLastPoint = p;
    }
  }
  TToolboxTool::MouseDrag();
}

void THiliterTool::StrokeStep(FView& view, ITiledBitmap& stroke) {
  std::unique_ptr<THiliterEraseAction> action;
  if (sMode == kHiliterErase) {
    action = std::make_unique<THiliterEraseAction>(stroke, IsKeep(), sFirstStep != 0);
  } else {
    action = std::make_unique<THiliterAction>(stroke, IsKeep(), sFirstStep != 0);
    // Comes before DoAction, while the area's bit still shows the state before this step, and
    // after the action is built, so an exception there adds no colour.
    SampleUnderPen(view);
  }
  // An empty action is dropped and sFirstStep stays 1, so the next step is due at any distance and
  // still opens the undo step.
  if (action->IsEmpty() || !view.document) return;
  FViewUpdater update(&view);
  view.document->DoAction(action.release());
  sFirstStep = 0;
}

void THiliterTool::SampleUnderPen(FView& view) {
  const VPoint d = DocumentPixel(view, sPoint);
  const TKeepDropArea& own = GetArea(IsKeep());
  // Outside the area there is no bit to read and no colour to take.
  if (!Contains(own.Bounds(), d) || AreaBit(own, d)) return;
  TKeepDropList& list = GetColourList();
  list.NewColour();
  TKeepDropColour sample;
  SampleDisc(sample, d.v, d.h, (HighlighterSize->value * 0.5) / ViewZoom(view));
  *list.Selection() = sample;
  list.NotifyColourChanged(list.Selection());
}

void THiliterTool::FillClick() {
  if (!sView) return;
  FView& view = *sView;
  const VPoint d = DocumentPixel(view, sPoint);
  TKeepDropArea& own = GetArea(IsKeep());
  // A seed outside the area would find no tile to start in.
  if (!Contains(own.Bounds(), d)) return;
  std::unique_ptr<THiliterEraseAction> action;
  if (AreaBit(own, d)) {
    action = std::make_unique<THiliterEraseAction>(d, IsKeep());
    // The highlight this click removes was where the colours came from:
    // every set goes, one fresh empty set is left.
    TKeepDropList& list = GetColourList();
    // The count is taken once, before the loop: since a fresh set remains, looping until the list
    // is empty would not end. Three sets mean three erasures from the front.
    for (size_t n = list.SetCount(); n > 0; --n) list.EraseSet(list.SetsBegin());
    RefreshGrids();
  } else {
    action = std::make_unique<THiliterAction>(d, IsKeep());
  }
  if (action->IsEmpty() || !view.document) return;
  FViewUpdater update(&view);
  view.document->DoAction(action.release());
}

void THiliterTool::Reselect(bool doubleClick) {
  if (!doubleClick || !sLastView || !sLastView->document) return;
  ModifierWord modifiers = 0;
  GetModifierKeys(modifiers);
  DoubleChoice(*sLastView->document, modifiers);
}

void THiliterTool::DoubleChoice(FDocument& document, ModifierWord modifiers) {
  if (modifiers & kAltBit) {
    // The area's reset goes through the document as an action; the colours are cleared directly,
    // and only once that call has returned.
    document.DoAction(new TResetKeepDropAreaAction(GetArea(IsKeep())));
    GetColourList().Clear();
    RefreshGrids();
    return;
  }
  TColourParameter& colour = IsKeep() ? *KeepHighlightColour : *DropHighlightColour;
  colour.ChooseColour(LoadResString(IsKeep() ? kKeepHighlightPrompt : kDropHighlightPrompt, 0));
}

// Both tools rely on this step: the drop highlighter's neither resets the statics nor makes
// gSizeCue, without which Activate registers no observer and a size change leaves the cue as it
// was.
void ConstructKeepHighlighter() {
  // The tools' shared state starts afresh with the first of them.
  THiliterTool::sMode = kHiliterPaint;
  THiliterTool::sFirstStep = 1;
  THiliterTool::sLastPoint = {0, 0};
  THiliterTool::sCueCentre = {0, 0};
  THiliterTool::sCueRadius = 0;
  gSizeCue.Construct();
  KeepHighlighter.Construct(kKeepHighlighterId);
}

void ConstructDropHighlighter() { DropHighlighter.Construct(kDropHighlighterId); }
