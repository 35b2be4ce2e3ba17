// The keep colours palette (1960, F9) and the drop colours palette (1962,
// F8): one list box of the palette's colour list over a row of three icon
// buttons (new set, new colour, trash) with a size grip in the corner. The
// id decides the list, the icons and tips, the eyedropper the buttons
// choose and the default place.
#pragma once

#include "core/framework/KeepDropPaletteRules.h"
#include "core/framework/win/PaletteWindow.h"
#include "ui/IconButton.h"
#include "ui/KeepDropListBox.h"
#include "ui/ParameterControls.h"
#include "ui/TrashButton.h"

#include <windows.h>

#include <cstdint>

class TKeepDropPalette : public FPreferencePaletteWindow {
 public:
  static constexpr int32_t kNewSet = 119, kNewColour = 120, kTrash = 121;

  ~TKeepDropPalette() override;

  bool Keep() const { return id == CKeepDropListBox::kKeepId; }
  TKeepDropList& List() const { return CKeepDropListBox::ListOf(id); }
  // The eyedropper that the new set and new colour buttons choose.
  int32_t EyedropperTool() const { return Keep() ? 3220 : 3240; }

  // The buttons' size, measured when the run starts (else when first used).
  static void Measure();

  // Stacked under the options palette, left of the tool tips palette; shown.
  void Reset() override;
  // The buttons' commands (notification code 0); true for each of them.
  bool OnCommand(WPARAM wParam, LPARAM lParam);

  CKeepDropListBox& ListBox() { return fList; }
  CIconButton& NewSetButton() { return fNewSet; }
  CIconButton& NewColourButton() { return fNewColour; }
  CTrashButton& TrashButton() { return fTrash; }
  CSizeGrip& SizeGrip() { return fGrip; }

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnCreate(LPARAM lParam);
  void OnSize(int32_t width, int32_t height);
  void ChooseEyedropper();
  static TKeepDropButtonSize ButtonSize();

  CKeepDropListBox fList;
  CIconButton fNewColour;
  CIconButton fNewSet;
  CTrashButton fTrash;
  CSizeGrip fGrip;
};

// The detail palette's reload of its grids, when it is there. Set by the
// detail palette while it exists; none until then.
extern void (*RefreshDetailGrids)();
