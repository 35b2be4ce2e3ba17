// The magic pen (key N): draws and edits the document's path like the pen,
// but every segment it makes is a trace that follows the strongest edge in
// the band around the straight line from the previous point to the pointer.
// The press acts on the hover state found before it; while the button is
// held the new anchor follows the pointer and the trace is re-routed live;
// the edit's action is recorded at the release. A click beside a closed path
// renders it into the mask. The cue is a circle of the band's radius. An
// edit that fails (a press, or the record at the release) puts the path back
// as it was before the press, records nothing, and the drag after a failed
// press does nothing.
#pragma once

#include "base/RunTime.h"
#include "core/framework/Action.h"
#include "core/framework/Parameter.h"
#include "core/framework/ToolboxTool.h"
#include "paths/MagicPenEdits.h"
#include "paths/PathEditRollback.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

enum : int32_t { kMagicPathToolId = 3376 };
constexpr uint32_t kMagicThresholdKey = 'MPAt';
constexpr uint32_t kMagicBandKey = 'MPAr';
constexpr int32_t kMagicThresholdDefault = 100, kMagicThresholdMax = 144;
constexpr int32_t kMagicBandDefault = 128, kMagicBandMax = 255;

// The band half-width of band width r: the brush radius of size r plus a
// half pixel, 0.5 for r = 0 and 128.5 for r = 255.
double MagicBandHalfWidth(int32_t r);
// The cursor of a hover state: 3507, 3508, 3504, 3502, 3507, 3501, the
// roller (3513 in restore or dual mode, 3514 in erase mode), the pen (3200
// under Caps Lock), 3504.
int32_t MagicPenCursor(TMagicHoverState state, ModifierWord modifiers, int32_t eraseRestoreMode);

class TMagicPathTool final : public TToolboxTool {
 public:
  // Joins the tool registry; both parameters join the preference registry,
  // and the brush cue watches the band width.
  TMagicPathTool();
  ~TMagicPathTool() override;

  // The band's circle at the pointer with the XOR pen, on the active work
  // view, except beside a closed path; what was drawn is erased by the next
  // call whatever the state has become since.
  void DrawCue(bool on) override;
  void ShowCue() override;
  void MouseDown() override;
  // The auto-scroll step; past the drag threshold, the drag step.
  void MouseDrag() override;
  // Records the pending action, wrapped into the close when the release
  // closes the path.
  void MouseUp(bool cancelled) override;
  void SetCursor() override;
  // Selected in the toolbox; the next path edit starts a new step.
  void Activate() override;
  TParameter* GetParameter() override { return &bandWidth; }
  TParameter* GetSecondParameter() override { return &threshold; }

  // The steps, on the document's path and the active work view.
  void MagicPenHoverState();
  void MagicPenPress();
  void MagicPenDragStep();
  // An edit that failed: the path as before the press, no action pending.
  void TakeBackEdit();

  TPreferenceParameter threshold;
  TPreferenceParameter bandWidth;

  TMagicHoverState hoverState = kMagicAppend;
  size_t currentIndex = 0;
  double position = 0;
  std::unique_ptr<FAction> pending;
  // The path as it was before the pending action's edit began.
  std::optional<TPathEditRollback> rollback;
  int32_t cueRadius = 0;
  bool dragStarted = false;
  // The press made its change: the drag steps go on with it.
  bool editing = false;

 private:
  // The press's change of the path by hover state.
  void PressEdit(IPathView& view, TPath& path, TMagicHoverState state, size_t n, int32_t t, double w);

  std::optional<VShortRect> fCueDrawn;
};

extern TStatic<TMagicPathTool> MagicPathTool;
void ConstructMagicPathTool();
