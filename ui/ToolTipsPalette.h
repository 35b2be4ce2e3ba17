// The tool tips palette (1964, F11): a tab control over two tabs, overview
// and shortcuts, and the help pane of the shown tool on the chosen tab. It
// follows every tool change; before the first it shows the airbrush's
// overview. It keeps its place and visibility in the small palette record.
#pragma once

#include "core/framework/HelpPaneRules.h"
#include "core/framework/win/ControlWindow.h"
#include "core/framework/win/CornerPaletteWindow.h"

#include <windows.h>

#include <cstdint>

class CHelpPane;

class TTTPalette : public FCornerPaletteWindow {
 public:
  ~TTTPalette() override;

  // After the current tool changed: its pane on the chosen tab replaces the
  // shown one, unless that is the one shown.
  void FollowCurrentTool();
  // The default place: against the right edge at the top of the work
  // window's usable area, shown without taking the activation.
  void Reset() override;

  int32_t ShownTool() const { return fState.ShownTool(); }
  bool ShortcutsTab() const { return fState.Shortcuts(); }
  // The pane now shown, or none.
  CHelpPane* ShownPane() const;
  HWND TabControl() const { return fTab.Handle(); }

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnCreate(LPARAM lParam);
  void Apply(const THelpPaneSwitch& change);

  THelpPaneState fState;
  TControlWindow fTab;
};
