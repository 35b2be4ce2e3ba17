// The keep and drop eyedroppers: a press samples a small disc under the
// pointer into one entry of a colour list, a drag grows that entry along the
// way. They change the lists directly; samples are not undoable.
#pragma once

#include "core/framework/ModifierKeys.h"
#include "base/RunTime.h"
#include "core/framework/ToolboxTool.h"
#include "keepdrop/KeepDropList.h"

#include <cstdint>

enum : int32_t {
  kKeepEyedropperId = 3220,
  kDropEyedropperId = 3240,
  // The sampling forms: plain, and with Shift or the right button (a new
  // colour or a new set).
  kKeepEyedropperCursor = 3230,
  kKeepEyedropperNewCursor = 3231,
  kDropEyedropperCursor = 3250,
  kDropEyedropperNewCursor = 3251,
};

// Ctrl turns each eyedropper into the other; read at every event, so a
// change during a drag moves the following samples to the other list.
bool EyedropperTargetsKeep(int32_t toolId, ModifierWord modifiers);
TKeepDropList& EyedropperTargetList(int32_t toolId, ModifierWord modifiers);
// Caps Lock's cross first, then the target list's form.
int32_t EyedropperCursor(int32_t toolId, ModifierWord modifiers);

class TEyedropperTool final : public TToolboxTool {
 public:
  explicit TEyedropperTool(int32_t toolId) : TToolboxTool(toolId) {}

  // No cue: the cursor shows where the sample is taken.
  void DrawCue(bool on) override {}
  // Starts a set (right button) or a colour (Shift, or 'EyAA' unless Alt),
  // or keeps the selected entry, and replaces that entry by the sample.
  void MouseDown() override;
  // Merges the sample into the selected entry, then the shared drag step.
  void MouseDrag() override;
  void SetCursor() override;
};

extern TStatic<TEyedropperTool> KeepEyedropper;
extern TStatic<TEyedropperTool> DropEyedropper;

void ConstructKeepEyedropper();
void ConstructDropEyedropper();
