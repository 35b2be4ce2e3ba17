// The base of the brush-like tools: the brush size pair, the cue of two
// circles (the brush's full radius and its reach), and the stroke road from
// the press through the mouse sampler and the brush engine to one undoable
// action per drag step. The magic brush, the brush, the airbrush, the blur
// and the chisel are built on it.
#pragma once

#include "core/framework/Parameter.h"
#include "base/RunTime.h"
#include "core/framework/ToolboxTool.h"
#include "core/framework/View.h"
#include "core/framework/MouseSampler.h"
#include "tools/BrushEngine.h"

#include <cstdint>
#include <optional>

class FAction;

// The stroke view of a framework view: its window's client origin on the
// screen, its scroll position (the visible area's top-left), its zoom (1 for
// a view without one) and its document. Stroke masks take the host mask
// channel's tiles, so a stroke action's buffer lies on the same grid.
class TViewStrokeView final : public IStrokeView {
 public:
  explicit TViewStrokeView(const FView& view) : fView(view) {}
  TStrokeViewOrigin ViewOrigin() const override;
  const void* StrokeDocument() const override;
  VRect DocumentBounds() const override;
  VPoint MaskTileSize() const override;

 private:
  const FView& fView;
};

// The cue's radii in screen pixels for size s and edge e at a zoom, rounded
// to the nearest pixel: the full radius and the reach.
struct TBrushCueRadii {
  int32_t inner, outer;
};
TBrushCueRadii BrushCueRadii(int32_t s, int32_t e, double zoom);
// The box whose inscribed circle is the cue circle of radius r at the centre.
VShortRect BrushCueBox(VShortPoint centre, int32_t r);

// The observer that redraws the current tool's cue when a size it watches
// changes. One lives per run, made by the first tool that needs it.
class TBrushCue final : public TDoubleParameterUI {
 public:
  // Makes the instance and stores it in the slot; the run's stop destroys it.
  static TBrushCue* Create();
  // The instance, or none before the first tool made it.
  static TBrushCue* Instance();
  ~TBrushCue() override;
  // Hides and shows the current tool's cue; the key is not looked at.
  void ParameterChanged(uint32_t key) override;

 private:
  TBrushCue() = default;
};

// The tablet under the pressure rule, a seam: the owner of the tablet switch
// and the tablet context (the work window) sets it. It gives the packet's
// pressure 0..100 and true while the switch is on; without it, packets do
// nothing.
using TBrushPressureSource = bool (*)(const TTabletPacket& packet, int32_t& pressure);
extern TBrushPressureSource BrushPressureSource;
// The rule the work window's source applies to its context's reading: it
// counts only while the switch is on and the current tool is a toolbox tool,
// cut to 0..100.
bool BrushPressureFrom(bool switchOn, FTool* current, int32_t reading, int32_t& pressure);

class TBrushTool : public TPreferenceParameterTool<TDoubleParameter> {
 public:
  // The tool joins the tool registry, its size pair (128, 144 in 0..255) the
  // preference registry; the cue is made when none exists and watches the pair.
  TBrushTool(int32_t toolId, uint32_t sizeKey);

  // Two XOR circles at the last pointer position, the outer one only when
  // it differs; drawing twice erases.
  void DrawCue(bool on) override;
  // Recomputes the radii and the centre for the event view, then draws
  // unless shown.
  void ShowCue() override;
  // Used, a new step, the sampler running.
  void MouseDown() override;
  // The shared drag step, then the stroke step.
  void MouseDrag() override;
  // Stops the sampler; unless cancelled, one more drag step for the last
  // points. A cancelled stroke ends where it stands and its unread points
  // go, so the next press does not continue it.
  void MouseUp(bool cancelled) override;
  // Caps Lock's cross, else id + 1 in restore and id + 2 in erase mode.
  void SetCursor() override;
  // Pressure narrows the soft edge: see ApplyPressure.
  void TabletPacket(TTabletPacket packet) override;
  TParameter* GetParameter() override { return &parameter; }

  // With true, and a last view with a document: the whole-image erase or
  // restore in one undoable step, under the wait cursor. The airbrush and
  // the bucket fill share it.
  void Reselect(bool doubleClick) override;

  // The undoable change for one drag step's stroke mask, or null; the mask
  // stays the caller's. The brush's erase or restore stroke.
  virtual FAction* NewStrokeAction(TBufferImage& mask, bool newStep);
  virtual FAction* NewStrokeSAction(TSBufferImage& mask, bool newStep);

  // One pressure reading 0..100 while a view is current: at the first
  // pressed packet the outer size is remembered; then (100 - p) x 2.6, cut
  // to an integer, lowers the outer size (never below the inner one, never
  // above the remembered size); a packet without pressure after a pressure
  // stroke puts the remembered size back.
  void ApplyPressure(int32_t pressure);

  TDoubleParameter& SizePair() { return parameter; }

  bool pressureIdle = true;
  int32_t savedOuterSize = 0;

  // The brush's new-step flag, shared with the blur and chisel tools.
  static bool sBrushNewStep;

 protected:
  // The flag the stroke road sets at the press and clears once an action of
  // the stroke has been committed.
  virtual bool& NewStepFlag() { return sBrushNewStep; }
  // Builds the step's mask from the sampler's new points and commits one
  // action for it; nothing without a view or without new points.
  void StrokeStep();
  // The event's pointer into the stroke ring when the sampler runs without
  // its thread (nothing otherwise).
  static void SampleFromMessage(bool buttonDown);
  // The sampler started with the press's own point as the stroke's first.
  static void StartStroke();
  // The event's point in screen coordinates; none without a view.
  static std::optional<TStrokePoint> EventStrokePoint();
};

// The whole-image erase or restore of the current mode in one undoable step,
// under the wait cursor, on the last view's document; nothing unless
// doubleClick (chosen again quickly, or Apply Tool To All). The brush, the
// airbrush and the bucket fill share it as their Reselect.
void ApplyModeToWholeImage(bool doubleClick);

enum : int32_t { kBrushToolId = 3270 };
constexpr char kBrushKey = 'B';
constexpr uint32_t kBrushSizeKey = 'BrSi';

// The brush's static instance, built at its place in the start-up order.
extern TStatic<TBrushTool> BrushTool;
void ConstructBrushTool();
