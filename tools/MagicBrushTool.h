// The magic brush, the default tool: wherever it passes, each pixel of the
// mask moves from its current value towards the keep/drop operator's result
// in proportion to the brush's coverage. Without keep or drop information
// the operator judges against the reference colour, which the press samples
// where the stroke starts. Chosen again quickly, or by Apply Tool To All, it
// runs the operator over the whole image in one undoable step.
#pragma once

#include "base/RunTime.h"
#include "tools/BrushTool.h"

#include <cstdint>

enum : int32_t {
  kMagicBrushId = 3260,  // also its dual-mode cursor
  kMagicBrushRestoreCursor = 3261,
  kMagicBrushEraseCursor = 3262,
};
constexpr char kMagicBrushKey = 'M';
constexpr uint32_t kMagicBrushSizeKey = 'MBSi';

// The reference colour's sample under the pointer at a press, in view pixels.
constexpr double kMagicBrushSampleRadius = 2.5;
// The whole-image command's sample at the working rectangle's top-left, in
// document pixels.
constexpr double kMagicWholeSampleRadius = 4.0;

class TMagicBrushTool final : public TBrushTool {
 public:
  TMagicBrushTool() : TBrushTool(kMagicBrushId, kMagicBrushSizeKey) {}

  // Used; the reference colour sampled under the pointer (a press outside the
  // document samples nothing and keeps the previous one); a new step; the
  // sampler running.
  void MouseDown() override;
  // The brush's stroke road with this tool's own new-step flag.
  void MouseDrag() override;
  // Caps Lock's cross, else erase 3262, restore 3261, dual 3260.
  void SetCursor() override;
  // With true, and a last view with a document: the whole-image action under
  // the wait cursor, the reference colour sampled at FilterRect's top-left.
  void Reselect(bool doubleClick) override;
  // The operator's threshold pair.
  TParameter* GetSecondParameter() override;
  FAction* NewStrokeAction(TBufferImage& mask, bool newStep) override;
  FAction* NewStrokeSAction(TSBufferImage& mask, bool newStep) override;

  // Whether the next committed drag step begins a new undo step.
  static bool sNewStep;

 protected:
  bool& NewStepFlag() override { return sNewStep; }
};

// The static instance, built at its place in the start-up order.
extern TStatic<TMagicBrushTool> MagicBrushTool;
void ConstructMagicBrushTool();
