/*
 * Turns pointer events into edits of the keep or drop colour list. Both tools run the same class,
 * and the tool's id together with the modifiers picks the list anew at each event. A press decides
 * which entry is selected and overwrites it, and the drags that follow add to whatever entry is
 * then selected, so the press has to come first.
 */
#include "keepdrop/EyedropperTool.h"

#include "core/framework/Cursor.h"
#include "core/framework/SettingsParameters.h"
#include "keepdrop/KeepDropColourLists.h"
#include "keepdrop/SampleDisc.h"

TStatic<TEyedropperTool> KeepEyedropper;
TStatic<TEyedropperTool> DropEyedropper;

bool EyedropperTargetsKeep(int32_t toolId, ModifierWord modifiers) {
  // Comparing with != acts as an exclusive or: the keep tool with Ctrl gives true != true, the
  // drop list, and the drop tool with Ctrl gives false != true, the keep list.
  return (toolId == kKeepEyedropperId) != ((modifiers & kControlBit) != 0);
}

TKeepDropList& EyedropperTargetList(int32_t toolId, ModifierWord modifiers) {
  return GetColourList(EyedropperTargetsKeep(toolId, modifiers));
}

int32_t EyedropperCursor(int32_t toolId, ModifierWord modifiers) {
  if (modifiers & kCapsLockBit) return kCapsLockEyedropperCursor;
  const bool starts = (modifiers & (kShiftBit | kRightButtonBit)) != 0;
  if (EyedropperTargetsKeep(toolId, modifiers))
    return starts ? kKeepEyedropperNewCursor : kKeepEyedropperCursor;
  return starts ? kDropEyedropperNewCursor : kDropEyedropperCursor;
}

void TEyedropperTool::MouseDown() {
  SetUsed(true);
  TKeepDropList& list = EyedropperTargetList(GetId(), sModifiers);
  // Shift always starts a new colour, Alt alone never does, and a plain
  // press follows the option.
  const bool newColour =
      (sModifiers & kShiftBit) || (!(sModifiers & kAltBit) && EyedropperOption->value != 0);
  // The right button is tested first, so together with Shift it opens a set and NewColour is not
  // called as well.
  if (sModifiers & kRightButtonBit)
    list.AppendSet();
  else if (newColour)
    list.NewColour();
  // Sampled into a local entry, so the selected one is replaced whole, where a drag merges.
  TKeepDropColour sample;
  SampleUnderPointer(sample, kSampleRadius);
  *list.Selection() = sample;
  list.NotifyColourChanged(list.Selection());
}

void TEyedropperTool::MouseDrag() {
  TKeepDropList& list = EyedropperTargetList(GetId(), sModifiers);
  TKeepDropColour sample;
  SampleUnderPointer(sample, kSampleRadius);
  // Overlapping discs count their pixels again: the entry weighs where the
  // pointer lingered.
  list.Selection()->Merge(sample);
  list.NotifyColourChanged(list.Selection());
  TToolboxTool::MouseDrag();
}

void TEyedropperTool::SetCursor() {
  CursorId = EyedropperCursor(GetId(), sModifiers);
  UpdateCursor();
}

void ConstructKeepEyedropper() { KeepEyedropper.Construct(kKeepEyedropperId); }
void ConstructDropEyedropper() { DropEyedropper.Construct(kDropEyedropperId); }
