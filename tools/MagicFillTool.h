// The magic fill: at the press and at every drag step it cleans the square
// of the speck size around the pointer, filling the holes that lie wholly
// inside it (restore), clearing such islands (erase), or both, holes first
// (dual). Chosen again quickly, or by Apply Tool To All, it removes every
// speck no larger than the speck size from the whole image. One press with
// its drag is one undo stroke; passes that change nothing leave no step.
#pragma once

#include "base/RunTime.h"
#include "core/framework/Parameter.h"
#include "core/framework/ToolboxTool.h"

#include <cstdint>

enum : int32_t {
  kMagicFillId = 3280,  // also its dual-mode cursor
  kMagicFillRestoreCursor = 3281,
  kMagicFillEraseCursor = 3282,
};
constexpr char kMagicFillKey = 'F';
constexpr uint32_t kMagicFillSizeKey = 'MFAr';

// The cue square's side in view pixels, and the square in view coordinates
// around the centre: {c - z/2, c - z/2, + z + 1, + z + 1}.
int32_t MagicFillCueSide(int32_t speckSize, double zoom);
VShortRect MagicFillCueRect(VShortPoint centre, int32_t side);

class TMagicFillTool final : public TPreferenceParameterTool<TPreferenceParameter> {
 public:
  // The speck size 'MFAr', 64 in 1..127, watched by the brush cue.
  TMagicFillTool();

  // The square in XOR around the cue's centre; drawing twice erases.
  void DrawCue(bool on) override;
  // The centre and side for the event view, then drawn unless shown.
  void ShowCue() override;
  // Used, a new step, then the first click step.
  void MouseDown() override;
  // The click step: scrolls when the pointer left the view, then cleans the
  // square at the pointer.
  void MouseDrag() override;
  // Caps Lock's cross, else erase 3282, restore 3281, dual 3280.
  void SetCursor() override;
  // With true, and a last view with a document: the whole-image passes
  // under the wait cursor.
  void Reselect(bool doubleClick) override;
  TParameter* GetParameter() override { return &parameter; }
};

extern TStatic<TMagicFillTool> MagicFillTool;
void InitMagicFillTool();
