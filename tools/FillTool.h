// The bucket fill: a click changes the mask over the connected region around
// the released pixel in one undoable step (erase clears the region of pixels
// not yet transparent, restore makes the region of pixels not yet opaque
// opaque, with the host's colour back once colours have been changed). The
// press only marks the tool used and a drag only scrolls the view. Chosen
// again quickly, or by Apply Tool To All, it erases or restores the whole
// image as the brush does.
#pragma once

#include "base/RunTime.h"
#include "core/framework/ToolboxTool.h"

#include <cstdint>

enum : int32_t {
  kFillToolId = 3290,
  kFillRestoreCursor = 3291,
  kFillEraseCursor = 3292,
};
constexpr char kFillKey = 'G';

class TFillTool final : public TToolboxTool {
 public:
  TFillTool() : TToolboxTool(kFillToolId) {}

  // No cue of its own.
  void DrawCue(bool on) override {}
  // Unless cancelled or without a view: a release outside the current
  // mask's bounds does nothing; else under the wait cursor the fill grows
  // from the released pixel, an action that changes nothing is dropped and
  // any other is done on the view's document. The cursor comes back however
  // it ends; XCancel and std::bad_alloc leave with nothing recorded.
  void MouseUp(bool cancelled) override;
  // Caps Lock's cross, else erase 3292, restore 3291.
  void SetCursor() override;
  // The brush's whole-image erase or restore.
  void Reselect(bool doubleClick) override;
};

extern TStatic<TFillTool> FillTool;
void ConstructFillTool();
