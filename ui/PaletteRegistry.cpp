#include "ui/PaletteRegistry.h"

#include "core/framework/RunTime.h"

#include <iterator>

FPaletteWindow* ToolboxPalette = nullptr;
FPaletteWindow* KeepColoursPalette = nullptr;
FPaletteWindow* DropColoursPalette = nullptr;
FPaletteWindow* OptionsPalette = nullptr;
FPaletteWindow* ToolTipsPalette = nullptr;
FPaletteWindow* KeepDropDetailPalette = nullptr;
FPaletteWindow* WebPalette = nullptr;

namespace {

TPaletteRegistry& Registry() {
  static TPaletteRegistry registry;
  return registry;
}

bool gStopRegistered = false;

// The palettes' factories join this table as their Parts are built.
const TPaletteRegistry::TRow kPalettes[] = {
    {kToolboxPalette, nullptr, [](FPaletteWindow* p) { ToolboxPalette = p; }},
    {kKeepColoursPalette, nullptr, [](FPaletteWindow* p) { KeepColoursPalette = p; }},
    {kDropColoursPalette, nullptr, [](FPaletteWindow* p) { DropColoursPalette = p; }},
    {kOptionsPalette, nullptr, [](FPaletteWindow* p) { OptionsPalette = p; }},
    {kToolTipsPalette, nullptr, [](FPaletteWindow* p) { ToolTipsPalette = p; }},
    {kKeepDropDetailPalette, nullptr, [](FPaletteWindow* p) { KeepDropDetailPalette = p; }},
    {kWebPalette, nullptr, [](FPaletteWindow* p) { WebPalette = p; }},
};

}  // namespace

void CreatePalettesFrom(const TPaletteRegistry::TRow* rows, size_t count) {
  // A run that ends without DestroyPalettes still leaves no palette behind.
  if (TRunTime::Started() && !gStopRegistered) {
    TRunTime::AtStop([] {
      gStopRegistered = false;
      DestroyPalettes();
    });
    gStopRegistered = true;
  }
  Registry().Create(rows, count);
}

void CreatePalettes() { CreatePalettesFrom(kPalettes, std::size(kPalettes)); }

void DestroyPalettes() { Registry().Destroy(); }

FPaletteWindow* FindPalette(int32_t id) { return Registry().Find(id); }

bool AnyPaletteHiddenByTab(bool includeToolbox) { return Registry().AnyHiddenByTab(includeToolbox); }

void ShowPalettes(bool show, bool includeToolbox) { Registry().Show(show, includeToolbox); }

const std::vector<FPaletteWindow*>& PaletteList() { return Registry().CreationOrder(); }
