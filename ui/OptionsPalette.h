// The options palette (1940, F6): the settings of the current tool on one of
// twelve option panes, exactly one shown. Its record also carries the
// application's tablet-support switch from one run to the next.
#pragma once

#include "core/framework/win/PaletteWindow.h"
#include "ui/OptionsPane.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>

// The twelve panes, made together by the palette and gone with it.
class TOptionsPaneSet {
 public:
  TOptionsPaneSet();
  // Each pane's dialog as a child of the palette, in the palette's order;
  // false when one cannot be made.
  bool Create(HWND palette);
  // The pane on that template, or none.
  TOptionsPane* Pane(int32_t templateId) const;
  const std::array<std::unique_ptr<TOptionsPane>, 12>& Panes() const { return fPanes; }
  HWND Parent() const { return fParent; }

 private:
  std::array<std::unique_ptr<TOptionsPane>, 12> fPanes;
  HWND fParent = nullptr;
};

// The pane of the tool: none while there is no pane set (no options
// palette) or for an id of no tool.
TOptionsPane* OptionsPaneForTool(int32_t toolId);

class TOptionsPalette : public FPreferencePaletteWindow {
 public:
  static constexpr int32_t kId = 1940;
  ~TOptionsPalette() override;

  // The tool's pane replaces the shown one unless it is the same pane.
  void ShowPaneFor(int32_t toolId);
  int32_t ShownTool() const { return fShownTool; }

  // At the top of the usable area, left of the tool tips palette's column.
  void Reset() override;
  // Record 1940 of 8 bytes only: the tablet switch, the place (kept on a
  // monitor) and whether to show the palette when the load ends.
  void ReadRecord(uint32_t key, uint32_t length, const uint8_t* payload, bool workspace) override;
  void WriteRecords() override;

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnCreate(LPARAM lParam);
  void FitToPanes();

  int32_t fShownTool = 0;
};
