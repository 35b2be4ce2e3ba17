#include "tools/Toolbox.h"

#include "core/framework/Tool.h"
#include "core/framework/ToolboxTool.h"

TStatic<TToolbox> Toolbox;

void ConstructToolbox() {
  // The state is module-wide data: without this a run would inherit the
  // last run's tool and mode whenever no preferences file sets them.
  ToolboxState = TToolboxState{};
  Toolbox.Construct();
  // The tools' activation reaches the toolbox only through this hook: without
  // it no choice of tool is recorded, saved in 'TBox' or given dual mode.
  ToolboxSelectTool = [](int32_t id) { TToolbox::SelectTool(uint32_t(id)); };
  TRunTime::AtStop([] { ToolboxSelectTool = nullptr; });
}

namespace {

struct TEmptyNotifier : IToolboxNotifier {};
TEmptyNotifier gEmptyNotifier;
IToolboxNotifier* gNotifier = &gEmptyNotifier;

bool MagicToolCurrent() { return IsMagicToolId(ToolboxState.currentTool); }

// One step of the cycle, without telling the palettes.
void StepMode() {
  switch (GetEraseRestoreMode()) {
    case kEraseMode:
      ToolboxState.restore = true;
      if (MagicToolCurrent()) ToolboxState.dual = false;
      break;
    case kRestoreMode:
      if (MagicToolCurrent()) {
        ToolboxState.dual = true;
      } else {
        ToolboxState.restore = false;
      }
      break;
    default:
      ToolboxState.dual = false;
      ToolboxState.restore = false;
      break;
  }
}

}  // namespace

void SetToolboxNotifier(IToolboxNotifier* notifier) { gNotifier = notifier ? notifier : &gEmptyNotifier; }
IToolboxNotifier& ToolboxNotifier() { return *gNotifier; }

void TToolbox::SelectTool(uint32_t id) {
  const bool wasMagic = MagicToolCurrent();
  ToolboxState.currentTool = id;
  IToolboxNotifier& palettes = ToolboxNotifier();
  palettes.MarkCurrentTool();
  // Between a magic tool and another the shown mode may differ.
  if (wasMagic != IsMagicToolId(id)) palettes.UpdateEraseRestoreButton();
  palettes.ShowOptionsPaneFor(id);
  palettes.FollowCurrentTool();
}

void TToolbox::SetMode(int32_t mode) {
  if (mode == GetEraseRestoreMode()) return;
  if (MagicToolCurrent()) ToolboxState.dual = mode == kDualMode;
  ToolboxState.restore = mode != kEraseMode;
  ToolboxNotifier().UpdateEraseRestoreButton();
}

void TToolbox::ToggleMode(bool shift) {
  StepMode();
  if (shift && MagicToolCurrent()) StepMode();
  ToolboxNotifier().UpdateEraseRestoreButton();
}

void TToolbox::SetDefaults() {
  if (FTool::sCurrent) FTool::PopToTool(nullptr);
  // The magic brush's activation reaches SelectTool.
  FTool::Select(FindTool(int32_t(kMagicBrushToolId)));
  FTool::ForgetLastChoice();
  if (GetEraseRestoreMode() != kEraseMode) {
    ToolboxState.dual = false;
    ToolboxState.restore = false;
    ToolboxNotifier().UpdateEraseRestoreButton();
  }
}

void TToolbox::ReadChunk(uint32_t key, uint32_t length, const uint8_t* data, bool workspace) {
  if (key != kToolboxRecordKey || length != 8) return;
  // A mode no toolbox has marks a damaged record: none of it is taken.
  const int32_t mode = GetRecordI32(data + 4);
  if (mode < kEraseMode || mode > kDualMode) return;
  // A tool id that no tool has keeps the current tool; the mode still applies.
  FTool* tool = FindTool(int32_t(GetRecordU32(data)));
  if (tool && tool != FTool::sCurrent) {
    FTool::Select(tool);
    FTool::ForgetLastChoice();
  }
  SetMode(mode);
  ToolboxNotifier().UpdateEraseRestoreButton();
}

void TToolbox::WriteChunks() {
  uint8_t payload[8];
  PutRecordU32(payload, ToolboxState.currentTool);
  PutRecordU32(payload + 4, uint32_t(GetEraseRestoreMode()));
  WritePreferenceRecord(kToolboxRecordKey, sizeof payload, payload);
}
