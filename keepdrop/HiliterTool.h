// The keep and drop highlighters: a round pen that paints the keep or the
// drop area (and clears the other one under it), erases it with Alt, or
// fills a region of it with a Ctrl click; painting samples the colour under
// the pen into the highlight colour lists. Each drag message is one
// possible stroke step at the pointer (no sampler thread); every step that
// changes something is one undoable action, the first of a stroke starting
// the undo step. One class, told apart by the tool id.
#pragma once

#include "core/framework/ModifierKeys.h"
#include "core/framework/Parameter.h"
#include "base/RunTime.h"
#include "core/framework/ToolboxTool.h"
#include "core/image/Geometry.h"
#include "keepdrop/HiliterStroke.h"
#include "keepdrop/KeepDropList.h"

#include <cstdint>

class FDocument;
class FView;

enum : int32_t {
  kKeepHighlighterId = 3340,
  kDropHighlighterId = 3350,
  // The painting cursors are the ids; Alt (erase) and Ctrl (fill) forms.
  kKeepHighlighterEraseCursor = 3342,
  kKeepHighlighterFillCursor = 3343,
  kDropHighlighterEraseCursor = 3351,
  kDropHighlighterFillCursor = 3352,
  // The colour picker's prompts for the highlights' display colours.
  kKeepHighlightPrompt = 1052,
  kDropHighlightPrompt = 1053,
};
// The keys that choose them; constants until the key table exists.
constexpr char kKeepHighlighterKey = 'K';
constexpr char kDropHighlighterKey = 'L';

enum : int32_t { kHiliterPaint = 0, kHiliterErase = 1, kHiliterFill = 2 };

// Ctrl fills, else Alt erases, else the pen paints.
int32_t HiliterModeFor(ModifierWord modifiers);
// Ctrl's and Alt's forms first, then Caps Lock's cross for painting.
int32_t HiliterCursor(int32_t toolId, ModifierWord modifiers);
// The pointer of a view in document coordinates, unrounded.
THiliterPoint PenPosition(const FView& view, VShortPoint point);
// The zoom of a magnified view; 1 for any other.
double ViewZoom(const FView& view);

// The keep/drop detail palette reloads its grids through this hook after a
// highlighter empties a highlight colour list; the palette sets it while it
// exists, and until then the lists' own listeners are all there is.
using THighlightGridsHook = void (*)();
extern THighlightGridsHook RefreshHighlightGrids;

class THiliterTool final : public TToolboxTool {
 public:
  explicit THiliterTool(int32_t toolId) : TToolboxTool(toolId) {}

  // The pen's circle around the pointer in XOR; none in fill mode.
  void DrawCue(bool on) override;
  void ShowCue() override;
  // Shift after a stroke that committed something keeps its last point, so
  // the first step is a straight band from there. Fill mode clicks; else
  // the press paints its first step at once.
  void MouseDown() override;
  // One stroke step when the pen has moved far enough, then the shared
  // drag step.
  void MouseDrag() override;
  // Latches the mode while no press is in progress.
  void SetCursor() override;
  void Activate() override;
  void Cancel() override;
  // A double choice: with Alt (read now) the own area and its colours are
  // cleared, else the host's picker asks for the highlight's colour.
  void Reselect(bool doubleClick) override;
  TParameter* GetParameter() override;

  bool IsKeep() { return GetId() == kKeepHighlighterId; }
  TKeepDropList& GetColourList();
  // The double choice on a document with the given modifiers.
  void DoubleChoice(FDocument& document, ModifierWord modifiers);
  // The press in fill mode.
  void FillClick();

  // Shared by both highlighters.
  static int32_t sMode;
  static uint8_t sFirstStep;
  static THiliterPoint sLastPoint;
  static VShortPoint sCueCentre;
  static int32_t sCueRadius;

 private:
  void StrokeStep(FView& view, ITiledBitmap& stroke);
  void SampleUnderPen(FView& view);
};

extern TStatic<THiliterTool> KeepHighlighter;
extern TStatic<THiliterTool> DropHighlighter;

// The keep highlighter's step also starts the tools' shared state afresh.
void ConstructKeepHighlighter();
void ConstructDropHighlighter();
