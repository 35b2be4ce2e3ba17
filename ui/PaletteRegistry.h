// The seven floating palettes of an interactive run: created after the work
// window in a fixed order, destroyed before it, found by id, hidden and shown
// together by Tab and Shift+Tab. A palette whose Part is not built yet has no
// factory in the table and is simply absent, as is one whose window could
// not be made; every user of FindPalette and of the pointers below is ready
// for none.
#pragma once

#include "core/framework/PaletteRegistry.h"
#include "core/framework/win/PaletteWindow.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

template <>
struct TPaletteOps<FPaletteWindow> {
  static bool Shown(const FPaletteWindow& p) { return p.shown; }
  static bool HiddenByTab(const FPaletteWindow& p) { return p.hiddenByTab; }
  // The plain show command; shown, no longer hidden by Tab.
  static void ShowPlain(FPaletteWindow& p) { p.Show(); }
  // An active palette hands the activation to its owner first.
  static void HideByTab(FPaletteWindow& p) {
    p.ShowPalette(false);
    p.hiddenByTab = true;
  }
};

using TPaletteRegistry = TPaletteRegistryOf<FPaletteWindow>;

// The palettes' ids, in creation order.
enum : int32_t {
  kToolboxPalette = 1963,
  kKeepColoursPalette = 1960,
  kDropColoursPalette = 1962,
  kOptionsPalette = 1940,
  kToolTipsPalette = 1964,
  kKeepDropDetailPalette = 32956,
  kWebPalette = 1967,
};

// One pointer per palette for the code that uses it directly; null while
// the palette does not exist.
extern FPaletteWindow* ToolboxPalette;
extern FPaletteWindow* KeepColoursPalette;
extern FPaletteWindow* DropColoursPalette;
extern FPaletteWindow* OptionsPalette;
extern FPaletteWindow* ToolTipsPalette;
extern FPaletteWindow* KeepDropDetailPalette;
extern FPaletteWindow* WebPalette;

// A factory for a palette class: constructs it and creates its window with
// the id; null (the object deleted) when the window cannot be made.
template <class P>
std::unique_ptr<FPaletteWindow> MakePalette(int32_t id) {
  auto palette = std::make_unique<P>();
  if (!palette->Create(id)) return nullptr;
  return palette;
}

// The registry's start-up row: empty in every run, destroyed at its stop.
void ConstructPaletteRegistry();

// Creates the seven in order (each stored in its pointer, registered by id
// and listed in creation order). Palettes left by an earlier call stay.
void CreatePalettes();
// The same over rows of the caller's (tests).
void CreatePalettesFrom(const TPaletteRegistry::TRow* rows, size_t count);
// Destroys every palette; their pointers and the creation-order list are
// cleared before any palette goes.
void DestroyPalettes();
FPaletteWindow* FindPalette(int32_t id);
bool AnyPaletteHiddenByTab(bool includeToolbox);
void ShowPalettes(bool show, bool includeToolbox);
// The palettes in creation order (for the work window's fit to the screen).
const std::vector<FPaletteWindow*>& PaletteList();
