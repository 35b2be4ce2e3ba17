// The toolbox's state: the current toolbox tool and whether the painting
// tools erase, restore or (the magic brush and the magic fill) work in dual
// mode. It lives here, below every tool and operator that reads the mode;
// TToolbox (tools/) is the one that changes it. Module-wide values: each
// start of the run time puts them back to these initial values, and the run
// then sets them from the preferences.
#pragma once

#include <cstdint>

enum : int32_t { kEraseMode = 0, kRestoreMode = 1, kDualMode = 2 };

constexpr uint32_t kMagicBrushToolId = 3260;
constexpr uint32_t kMagicFillToolId = 3280;

constexpr bool IsMagicToolId(uint32_t id) { return id == kMagicBrushToolId || id == kMagicFillToolId; }

struct TToolboxState {
  uint32_t currentTool = 0;  // 0 while no tool has been selected
  bool restore = false;
  // Changed only while a magic tool is current, so a dual choice made there
  // reads as restore for every other tool and as dual again on return.
  bool dual = true;
};

extern TToolboxState ToolboxState;

// 2 when a magic tool is current and the dual flag is set, else 1 for
// restore, else 0. Read at every pixel by the operators: keep it inline.
inline int32_t GetEraseRestoreMode() {
  if (ToolboxState.dual && IsMagicToolId(ToolboxState.currentTool)) return kDualMode;
  return ToolboxState.restore ? kRestoreMode : kEraseMode;
}
