// Palettes: floating tool windows owned by the main window, whose caption
// stays active with their family, which hide instead of closing and which
// hand the wheel to their owner. FPreferencePaletteWindow keeps its place and
// visibility in the preferences file.
#pragma once

#include "core/framework/Preferences.h"
#include "core/framework/win/FrameWindow.h"

// Marks a window of the run with its id, by which automation (our host's run
// scripts) finds a window whose title may be empty or not unique.
void SetRunWindowId(HWND window, int32_t id);

class FPaletteWindow : public FWindow {
 public:
  // Title = string id; owned by the thread's main window, created with a
  // zero rectangle and hidden. True when the window was made.
  bool Create(int32_t paletteId);
  // Hiding an active palette first activates its owner. Clears hiddenByTab.
  void ShowPalette(bool show);
  // Shown (activating) without the owner check; both flags set as shown.
  void Show();
  // Hidden as ShowPalette(false) hides, both flags cleared.
  void Hide();

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  bool hiddenByTab = false;  // hidden by the Tab toggle, or to be shown when loading ends
  bool shown = false;

 protected:
  HWND Owner() const { return GetWindow(Handle(), GW_OWNER); }
  // The palette, its owner or a sibling palette is the active window.
  bool FamilyActive() const;
};

class FPreferencePaletteWindow : public FPaletteWindow, public FPreference {
 public:
  // Hidden during the load and marked, so that a palette without a record
  // comes back when the load ends.
  void BeginLoad() override;
  // A 12-byte record with the palette's id: its place (kept on screen) and
  // whether it is to be shown after the load. Every other record is not ours.
  void ReadRecord(uint32_t key, uint32_t length, const uint8_t* payload, bool workspace) override;
  void EndLoad() override;
  // The placement record: visible when shown or hidden by Tab.
  void WriteRecords() override;
};
