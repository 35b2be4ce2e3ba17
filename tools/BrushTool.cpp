/*
 * Turns pointer events into undoable brush strokes and draws the two cue circles around the
 * pointer. A press raises the new-step flag and starts the sampler; each drag builds a mask from
 * the points not yet read and commits one action for it; the release stops the sampler and runs a
 * last drag. The size pair feeds the mask and the cue alike, and tablet pressure acts by changing
 * its high value. The cue's centre and radii are file-wide state, so what was drawn can be erased
 * by drawing it again.
 */
#include "tools/BrushTool.h"

#include "core/framework/Action.h"
#include "core/framework/Cursor.h"
#include "core/framework/Document.h"
#include "core/framework/MagnifiedView.h"
#include "core/framework/MouseSampler.h"
#include "base/RunTime.h"
#include "core/framework/ToolboxState.h"
#include "core/host/DocumentChannels.h"
#include "core/host/PlugIn.h"
#include "tools/EraseRestoreActions.h"

#include <cmath>
#include <memory>

TBrushPressureSource BrushPressureSource = nullptr;
bool TBrushTool::sBrushNewStep = true;
TStatic<TBrushTool> BrushTool;

namespace {

TBrushCue* gBrushCue = nullptr;

// The cue as last computed: centre in view coordinates, radii in screen pixels.
VShortPoint gCueCentre{0, 0};
TBrushCueRadii gCueRadii{0, 0};

double ZoomOf(const FView& view) {
  const FMagnifiedView* magnified = dynamic_cast<const FMagnifiedView*>(&view);
  return magnified && magnified->zoom > 0 ? magnified->zoom : 1.0;
}

// Halves go up: 2.5 gives 3.
int32_t RoundedRadius(double r) { return int32_t(std::floor(r + 0.5)); }

// Saturates where a plain cast would wrap: 32760 + 20 + 1 = 32781 becomes 32767, not -32755.
int16_t CutSide(int32_t v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

}  // namespace

TStrokeViewOrigin TViewStrokeView::ViewOrigin() const {
  const VShortPoint client = fView.window ? fView.window->ClientOriginOnScreen() : VShortPoint{0, 0};
  return TStrokeViewOrigin{client.h, client.v, fView.visible.left, fView.visible.top, ZoomOf(fView)};
}

const void* TViewStrokeView::StrokeDocument() const { return fView.document; }

VRect TViewStrokeView::DocumentBounds() const {
  if (!fView.document) return VRect{0, 0, 0, 0};
  const VPoint size = fView.document->GetSize();
  return VRect{0, 0, size.v, size.h};
}

VPoint TViewStrokeView::MaskTileSize() const {
  const host::ReadChannelDesc* mask = GetMaskChannel();
  // Without a mask channel no action can be made from the mask; any grid does.
  if (!mask || mask->tileSize.v <= 0 || mask->tileSize.h <= 0) return VPoint{64, 64};
  return VPoint{mask->tileSize.v, mask->tileSize.h};
}

bool BrushPressureFrom(bool switchOn, FTool* current, int32_t reading, int32_t& pressure) {
  // The cast of a null tool is null, so having no current tool also gives false; pressure is then
  // left untouched.
  if (!switchOn || !dynamic_cast<TToolboxTool*>(current)) return false;
  pressure = reading < 0 ? 0 : reading > 100 ? 100 : reading;
  return true;
}

TBrushCueRadii BrushCueRadii(int32_t s, int32_t e, double zoom) {
  return TBrushCueRadii{RoundedRadius(BrushRadius(s) * zoom), RoundedRadius(BrushReach(e, s) * zoom)};
}

VShortRect BrushCueBox(VShortPoint c, int32_t r) {
  // The extra 1 makes the side odd, so the centre pixel has r pixels on either side: centre 10 and
  // r 3 give 7 to 14, a width of 7.
  return VShortRect{CutSide(c.v - r), CutSide(c.h - r), CutSide(c.v + r + 1), CutSide(c.h + r + 1)};
}

TBrushCue* TBrushCue::Create() {
  // Call this only while Instance() is null, as the constructor does: a second call would replace
  // the pointer while the first cue still exists.
  gBrushCue = new TBrushCue();
  TRunTime::AtStop([] {
    delete gBrushCue;
    gBrushCue = nullptr;
  });
  return gBrushCue;
}

TBrushCue* TBrushCue::Instance() { return gBrushCue; }

TBrushCue::~TBrushCue() {
  if (gBrushCue == this) gBrushCue = nullptr;
}

void TBrushCue::ParameterChanged(uint32_t) {
  if (FTool* tool = FTool::sCurrent) {
    // Hiding must come first: it erases with the old radii, and ShowCue takes new ones only while
    // the cue is hidden.
    tool->HideCue();
    tool->ShowCue();
  }
}

TBrushTool::TBrushTool(int32_t toolId, uint32_t sizeKey) : TPreferenceParameterTool(toolId, sizeKey, 128, 144) {
  TBrushCue* cue = TBrushCue::Instance();
  if (!cue) cue = TBrushCue::Create();
  parameter.AddObserver(cue);
}

void TBrushTool::DrawCue(bool) {
  FView* view = sView;
  if (!view || !view->window) return;
  view->window->XorHollowEllipse(BrushCueBox(gCueCentre, gCueRadii.inner));
  // Two equal circles would cancel each other under XOR and leave nothing visible.
  if (gCueRadii.outer != gCueRadii.inner) view->window->XorHollowEllipse(BrushCueBox(gCueCentre, gCueRadii.outer));
}

void TBrushTool::ShowCue() {
  FView* view = sView;
  if (!view) return;
  // While the cue is on screen its radii and centre stay frozen, because erasing must repeat
  // exactly the circles that were drawn.
  if (!sCueShown) {
    // The pair stores inner and outer size, the engine wants size and edge: 128 and 144 give s =
    // 128, e = 16.
    gCueRadii = BrushCueRadii(parameter.Low(), parameter.High() - parameter.Low(), ZoomOf(*view));
    gCueCentre = sPoint;
  }
  FTool::ShowCue();
}

std::optional<TStrokePoint> TBrushTool::EventStrokePoint() {
  FView* view = sView;
  if (!view) return std::nullopt;
  // Stroke points are screen points: the client origin plus the view point
  // less the drawing origin.
  const VShortPoint client = view->window ? view->window->ClientOriginOnScreen() : VShortPoint{0, 0};
  return TStrokePoint{int16_t(client.v + sPoint.v - view->origin.v), int16_t(client.h + sPoint.h - view->origin.h)};
}

void TBrushTool::SampleFromMessage(bool buttonDown) {
  const std::optional<TStrokePoint> p = EventStrokePoint();
  if (!p || !IsSamplingFromMessages()) return;
  SampleMouseMessage(*p, (sModifiers & kShiftBit) != 0, buttonDown);
}

void TBrushTool::StartStroke() { StartMouseSampler(EventStrokePoint(), (sModifiers & kShiftBit) != 0); }

void TBrushTool::MouseDown() {
  SetUsed(true);
  NewStepFlag() = true;
  StartStroke();
}

void TBrushTool::MouseDrag() {
  TToolboxTool::MouseDrag();
  // Comes before the stroke step, so that this event's point is already in the ring when the mask
  // is built.
  SampleFromMessage(true);
  StrokeStep();
}

void TBrushTool::MouseUp(bool cancelled) {
  if (cancelled) {
    StopMouseSampler();
    EndCancelledStroke();
    return;
  }
  // The release point and the end marker: from the message when the messages
  // are the samples, else as the thread's last sample.
  SampleFromMessage(false);
  StopMouseSampler(EventStrokePoint());
  // Runs after the stop so that the last step also reads the release point; the call is virtual,
  // so a derived tool's own drag handling applies.
  MouseDrag();
}

void TBrushTool::SetCursor() {
  if (sModifiers & kCapsLockBit)
    CursorId = kCapsLockCursor;
  else
    CursorId = GetId() + (GetEraseRestoreMode() == kEraseMode ? 2 : 1);
  UpdateCursor();
}

void TBrushTool::TabletPacket(TTabletPacket packet) {
  int32_t pressure = 0;
  // A reading of 0 is passed on too, since that is what ends a pressure stroke in ApplyPressure.
  if (!BrushPressureSource || !sView || !BrushPressureSource(packet, pressure)) return;
  ApplyPressure(pressure);
}

void TBrushTool::ApplyPressure(int32_t p) {
  if (p > 0) {
    // Only the first pressed packet saves the size; a later one would save a value that pressure
    // has already lowered.
    if (pressureIdle) {
      savedOuterSize = parameter.High();
      pressureIdle = false;
    }
    // With 144 saved, p = 50 gives 130 and sets it; p = 40 gives 156, which is not below 144, so
    // the pair stays as it is.
    const int32_t v = int32_t((100 - p) * 2.6);
    // SetHigh keeps the outer size at least the inner one.
    if (v < savedOuterSize) parameter.SetHigh(v);
  } else if (!pressureIdle) {
    // Reached only after a pressed packet, so the 0 that savedOuterSize holds while idle is never
    // written to the pair.
    parameter.SetHigh(savedOuterSize);
    pressureIdle = true;
    savedOuterSize = 0;
  }
}

void TBrushTool::StrokeStep() {
  FView* view = sView;
  if (!view) return;
  const int32_t s = parameter.Low(), e = parameter.High() - parameter.Low();
  const TViewStrokeView strokeView(*view);
  std::unique_ptr<FAction> action;
  // The mask goes at the end of the step, also when the action throws.
  if (Is16Bit()) {
    std::unique_ptr<TSBufferImage> mask = BuildStrokeSMask(strokeView, s, e);
    if (!mask) return;
    // The mask is destroyed at the end of this block, before DoAction runs, so the action must not
    // keep a reference to it.
    action.reset(NewStrokeSAction(*mask, NewStepFlag()));
  } else {
    std::unique_ptr<TBufferImage> mask = BuildStrokeMask(strokeView, s, e);
    if (!mask) return;
    action.reset(NewStrokeAction(*mask, NewStepFlag()));
  }
  // A null action (its allocation failed) commits nothing, and the stroke's
  // first committed action must still start the undo step.
  if (!action || !view->document) return;
  // Ownership passes to the document here. The flag is cleared only afterwards, so if DoAction
  // throws, the next action still starts the undo step.
  view->document->DoAction(action.release());
  NewStepFlag() = false;
  if (view->window && view->window->WindowExists()) view->window->UpdateNow();
}

void ApplyModeToWholeImage(bool doubleClick) {
  FView* view = FTool::sLastView;
  if (!doubleClick || !view || !view->document) return;
  TWaitCursor wait;
  view->document->DoAction(Is16Bit() ? NewWholeImageSAction() : NewWholeImageAction());
}

void TBrushTool::Reselect(bool doubleClick) { ApplyModeToWholeImage(doubleClick); }

FAction* TBrushTool::NewStrokeAction(TBufferImage& mask, bool newStep) { return NewBrushStrokeAction(mask, newStep); }
FAction* TBrushTool::NewStrokeSAction(TSBufferImage& mask, bool newStep) {
  return NewBrushStrokeSAction(mask, newStep);
}

void ConstructBrushTool() {
  // A run that ended inside a stroke must not hand the next run's first
  // stroke a continued undo step.
  TBrushTool::sBrushNewStep = true;
  BrushTool.Construct(kBrushToolId, kBrushSizeKey);
}
