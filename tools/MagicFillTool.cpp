/*
 * Turns presses and drags into magic fill actions and draws the square cue. MouseDown sets the
 * step flag and runs MouseDrag, so a click without movement already fills once. MouseDrag builds
 * the square under the pointer and commits a filling of holes, a clearing of islands or both;
 * Reselect does the same over the whole image. Commit drops actions that change nothing and clears
 * the step flag after the first real one of a press, so that later ones continue its undo step.
 */
#include "tools/MagicFillTool.h"

#include "core/framework/Cursor.h"
#include "core/framework/Document.h"
#include "core/framework/HostDoc.h"
#include "core/framework/MagnifiedView.h"
#include "core/framework/ToolboxState.h"
#include "core/framework/View.h"
#include "core/host/DocumentChannels.h"
#include "core/host/PlugIn.h"
#include "tools/BrushTool.h"
#include "tools/BufferAction.h"
#include "tools/MagicFillActions.h"

#include <cmath>
#include <memory>
#include <type_traits>

TStatic<TMagicFillTool> MagicFillTool;

namespace {

// The cue as last shown: centre in view coordinates, side in view pixels.
VShortPoint gCueCentre{0, 0};
int32_t gCueSide = 0;

// A view that is not magnified, or whose zoom is not positive, counts as 1.0.
double ZoomOf(const FView& view) {
  const FMagnifiedView* magnified = dynamic_cast<const FMagnifiedView*>(&view);
  return magnified && magnified->zoom > 0 ? magnified->zoom : 1.0;
}

// Clamped before the cast: 40000 becomes 32767 instead of wrapping to -25536.
int16_t CutSide(int32_t v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

bool ColoursChanged() { return THostDoc::Instance().colourChanged; }

// Done on the document when it changes something (the first one of a press
// takes the step flag with it), else destroyed.
template <class Action>
void Commit(FDocument& document, std::unique_ptr<Action> action, bool clearsStep) {
  bool unchanged;
  if constexpr (std::is_base_of_v<TSBufferAction, Action>)
    unchanged = TSBufferAction::DiscardIfUnchanged(*action);
  else
    unchanged = TBufferAction::DiscardIfUnchanged(*action);
  if (unchanged) return;
  document.DoAction(action.release());
  // Reached only after DoAction returns. If the action was discarded or DoAction threw, the flag
  // stays set and the next action still begins a new undo step.
  if (clearsStep) MagicFillStep = false;
}

}  // namespace

// The fraction is cut off: size 5 at zoom 0.5 gives 2.
int32_t MagicFillCueSide(int32_t speckSize, double zoom) { return int32_t(double(speckSize) * zoom); }

VShortRect MagicFillCueRect(VShortPoint c, int32_t z) {
  // The far edges lie z + 1 away, so even z = 0 leaves a rectangle one pixel wide; z = 10 around
  // {50, 50} gives {45, 45, 56, 56}.
  const int32_t top = c.v - z / 2, left = c.h - z / 2;
  return VShortRect{CutSide(top), CutSide(left), CutSide(top + z + 1), CutSide(left + z + 1)};
}

TMagicFillTool::TMagicFillTool() : TPreferenceParameterTool(kMagicFillId, kMagicFillSizeKey, 64, 1, 127) {
  TBrushCue* cue = TBrushCue::Instance();
  if (!cue) cue = TBrushCue::Create();
  parameter.AddObserver(cue);
}

// The argument is not needed: XORing the same rectangle a second time erases it.
void TMagicFillTool::DrawCue(bool) {
  FView* view = sView;
  if (!view || !view->window) return;
  view->window->XorHollowRect(MagicFillCueRect(gCueCentre, gCueSide));
}

void TMagicFillTool::ShowCue() {
  FView* view = sView;
  if (!view) return;
  // Centre and side are taken only while the cue is hidden. Changed while it shows, they would
  // make the erasing XOR miss the old outline and leave it on the screen.
  if (!sCueShown) {
    gCueCentre = sPoint;
    gCueSide = MagicFillCueSide(parameter.value, ZoomOf(*view));
  }
  FTool::ShowCue();
}

void TMagicFillTool::MouseDown() {
  SetUsed(true);
  MagicFillStep = true;
  MouseDrag();
}

void TMagicFillTool::MouseDrag() {
  TToolboxTool::MouseDrag();
  FView* view = sView;
  if (!view || !view->document) return;
  FViewUpdater update(view);
  // A copy is converted, since the speck size counts document pixels while sPoint must stay in
  // view coordinates for the cue.
  VPoint p{sPoint.v, sPoint.h};
  view->ViewToDocPoint(p);
  const VRect square = MagicFillSquare(p, parameter.value, FilterRect);
  if (IsEmptyRect(square)) return;
  const int32_t mode = GetEraseRestoreMode();
  FDocument& document = *view->document;
  const bool deep = Is16Bit();
  // Every mode but erase fills holes and every mode but restore clears islands, so the dual mode
  // does both, holes first. The second action is built after the first has gone to the document,
  // and joins its undo step if that one changed something.
  if (mode != kEraseMode) {
    if (ColoursChanged()) {
      if (deep)
        Commit(document, std::make_unique<TSMagicFillAction>(square), true);
      else
        Commit(document, std::make_unique<TMagicFillAction>(square), true);
    } else if (deep) {
      Commit(document, std::make_unique<TSMagicFillOpacityAction>(square, true), true);
    } else {
      Commit(document, std::make_unique<TMagicFillOpacityAction>(square, true), true);
    }
  }
  if (mode != kRestoreMode) {
    if (deep)
      Commit(document, std::make_unique<TSMagicFillOpacityAction>(square, false), true);
    else
      Commit(document, std::make_unique<TMagicFillOpacityAction>(square, false), true);
  }
}

void TMagicFillTool::SetCursor() {
  if (sModifiers & kCapsLockBit) {
    CursorId = kCapsLockCursor;
  } else {
    switch (GetEraseRestoreMode()) {
      case kEraseMode: CursorId = kMagicFillEraseCursor; break;
      case kRestoreMode: CursorId = kMagicFillRestoreCursor; break;
      default: CursorId = kMagicFillId; break;
    }
  }
  UpdateCursor();
}

void TMagicFillTool::Reselect(bool doubleClick) {
  FView* view = sLastView;
  if (!doubleClick || !view || !view->document) return;
  TWaitCursor wait;
  FDocument& document = *view->document;
  const int32_t s = parameter.value;
  const int32_t mode = GetEraseRestoreMode();
  const bool deep = Is16Bit();
  // Whole-image actions carry their own new-step value of true, so false is passed to leave
  // MagicFillStep alone. In the dual mode two passes that both change something are therefore two
  // undo steps.
  if (mode != kEraseMode) {
    if (ColoursChanged()) {
      if (deep)
        Commit(document, std::make_unique<TSMagicFillAction>(s), false);
      else
        Commit(document, std::make_unique<TMagicFillAction>(s), false);
    } else if (deep) {
      Commit(document, std::make_unique<TSMagicFillOpacityAction>(s, true), false);
    } else {
      Commit(document, std::make_unique<TMagicFillOpacityAction>(s, true), false);
    }
  }
  if (mode != kRestoreMode) {
    // 16-bit islands with 16-bit samples: through 8 bits, islands that round
    // to 0 would be missed and every touched sample rounded.
    if (deep)
      Commit(document, std::make_unique<TSMagicFillOpacityAction>(s, false), false);
    else
      Commit(document, std::make_unique<TMagicFillOpacityAction>(s, false), false);
  }
}

void InitMagicFillTool() {
  // Module-wide data: a run that ended inside a press must not hand the
  // next run's first press a continued undo step.
  MagicFillStep = true;
  MagicFillTool.Construct();
}
