// The magic wand: while the button is held it gathers the colours under the
// pointer into the reference colour (which the operator judges against when
// there are no keep or drop colours or areas); at the release it grows the
// region around the released pixel in one undoable step. Chosen again
// quickly, or by Apply Tool To All, it runs the magic brush's whole-image
// command.
#pragma once

#include "base/RunTime.h"
#include "core/framework/ToolboxTool.h"

#include <cstdint>

enum : int32_t {
  kWandToolId = 3300,
  kWandRestoreCursor = 3301,
  kWandEraseCursor = 3302,
};
constexpr char kWandKey = 'W';

// The reference colour's sample under the pointer, in view pixels.
constexpr double kWandSampleRadius = 2.5;

class TWandTool final : public TToolboxTool {
 public:
  TWandTool() : TToolboxTool(kWandToolId) {}

  // The wand shows no cue.
  void DrawCue(bool on) override {}
  // Used; the reference colour replaced by the disc under the pointer (a
  // press outside the document samples nothing and keeps the previous one).
  void MouseDown() override;
  // The view scrolls when the pointer has left it; the disc under the
  // pointer merges into the reference colour.
  void MouseDrag() override;
  // Unless cancelled or without a view: under the wait cursor, the region
  // grows from the released pixel when it lies inside FilterRect; an action
  // that changes nothing is dropped, any other is done on the view's
  // document. The cursor comes back however it ends.
  void MouseUp(bool cancelled) override;
  // Caps Lock's cross, else erase 3302, restore and dual 3301.
  void SetCursor() override;
  // The magic brush's whole-image command.
  void Reselect(bool doubleClick) override;
  // The operator's threshold pair, as the magic brush.
  TParameter* GetSecondParameter() override;
};

extern TStatic<TWandTool> WandTool;
void ConstructWandTool();
