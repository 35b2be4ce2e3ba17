// The toolbox: which toolbox tool is current and the painting tools' erase,
// restore or dual mode (the state itself is ToolboxState, below the tools),
// saved as the preference record 'TBox'. The palettes that show the state
// hear of every change through the notifier.
#pragma once

#include "core/framework/Preferences.h"
#include "base/RunTime.h"
#include "core/framework/ToolboxState.h"

#include <cstdint>

// What the toolbox tells the palettes. Every call does nothing here: the
// palettes that exist set a notifier of their own.
class IToolboxNotifier {
 public:
  // The toolbox palette marks the current tool.
  virtual void MarkCurrentTool() {}
  // The toolbox palette shows the mode again.
  virtual void UpdateEraseRestoreButton() {}
  // The options palette shows the tool's pane unless it shows it already.
  virtual void ShowOptionsPaneFor(uint32_t toolId) {}
  // The tool tips palette follows the current tool.
  virtual void FollowCurrentTool() {}

 protected:
  ~IToolboxNotifier() = default;
};

// None: the empty notifier.
void SetToolboxNotifier(IToolboxNotifier* notifier);
IToolboxNotifier& ToolboxNotifier();

constexpr uint32_t kToolboxRecordKey = 'TBox';

class TToolbox : public FPreference {
 public:
  // The current tool becomes id; the palettes follow.
  static void SelectTool(uint32_t id);
  // 0 erase, 1 restore, 2 dual; with a tool other than the magic ones 2 sets restore.
  static void SetMode(int32_t mode);
  // Magic tools: erase -> restore -> dual -> erase, with Shift the other way
  // round; every other tool erase <-> restore, Shift changing nothing.
  static void ToggleMode(bool shift);
  // The magic brush, the only active tool, in erase mode.
  static void SetDefaults();
  static void ReadChunk(uint32_t key, uint32_t length, const uint8_t* data, bool workspace);
  static void WriteChunks();

  void Reset() override { SetDefaults(); }
  void ReadRecord(uint32_t key, uint32_t length, const uint8_t* payload, bool workspace) override {
    ReadChunk(key, length, payload, workspace);
  }
  void WriteRecords() override { WriteChunks(); }
};

extern TStatic<TToolbox> Toolbox;
void ConstructToolbox();
