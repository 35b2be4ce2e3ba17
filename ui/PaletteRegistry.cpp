#include "ui/PaletteRegistry.h"

#include "base/RunTime.h"
#include "tools/Toolbox.h"
#include "ui/KeepDropDetailPalette.h"
#include "ui/KeepDropPalette.h"
#include "ui/OptionsPalette.h"
#include "ui/ToolTipsPalette.h"
#include "ui/ToolboxPalette.h"
#include "ui/WebPalette.h"

#include <iterator>
#include <stdexcept>

FPaletteWindow* ToolboxPalette = nullptr;
FPaletteWindow* KeepColoursPalette = nullptr;
FPaletteWindow* DropColoursPalette = nullptr;
FPaletteWindow* OptionsPalette = nullptr;
FPaletteWindow* ToolTipsPalette = nullptr;
FPaletteWindow* KeepDropDetailPalette = nullptr;
FPaletteWindow* WebPalette = nullptr;

namespace {

// A start-up row: a new, empty registry in every run. The palettes made
// during a run have their own stop step, registered when they are made, so
// they go before every row.
TStatic<TPaletteRegistry> gRegistry;

bool gStopRegistered = false;

// The toolbox state reaches the palettes through this, and only while they
// exist.
class TPaletteNotifier final : public IToolboxNotifier {
 public:
  void MarkCurrentTool() override {
    if (TToolboxPalette* toolbox = Toolbox()) toolbox->MarkCurrentTool();
  }
  void UpdateEraseRestoreButton() override {
    if (TToolboxPalette* toolbox = Toolbox()) toolbox->UpdateEraseRestoreButton();
  }
  void ShowOptionsPaneFor(uint32_t toolId) override {
    if (auto* options = dynamic_cast<TOptionsPalette*>(OptionsPalette)) options->ShowPaneFor(int32_t(toolId));
  }
  void FollowCurrentTool() override {
    if (auto* tips = dynamic_cast<TTTPalette*>(ToolTipsPalette)) tips->FollowCurrentTool();
  }

 private:
  static TToolboxPalette* Toolbox() { return dynamic_cast<TToolboxPalette*>(ToolboxPalette); }
};
TPaletteNotifier gNotifier;

// The palettes' factories join this table as their Parts are built.
const TPaletteRegistry::TRow kPalettes[] = {
    {kToolboxPalette, [] { return MakePalette<TToolboxPalette>(kToolboxPalette); }, [](FPaletteWindow* p) { ToolboxPalette = p; }},
    {kKeepColoursPalette, [] { return MakePalette<TKeepDropPalette>(kKeepColoursPalette); },
     [](FPaletteWindow* p) { KeepColoursPalette = p; }},
    {kDropColoursPalette, [] { return MakePalette<TKeepDropPalette>(kDropColoursPalette); },
     [](FPaletteWindow* p) { DropColoursPalette = p; }},
    {kOptionsPalette, [] { return MakePalette<TOptionsPalette>(kOptionsPalette); },
     [](FPaletteWindow* p) { OptionsPalette = p; }},
    {kToolTipsPalette, [] { return MakePalette<TTTPalette>(kToolTipsPalette); },
     [](FPaletteWindow* p) { ToolTipsPalette = p; }},
    {kKeepDropDetailPalette, [] { return MakePalette<CKeepDropDlg>(kKeepDropDetailPalette); },
     [](FPaletteWindow* p) { KeepDropDetailPalette = p; }},
    {kWebPalette, [] { return MakePalette<TWebPalette>(kWebPalette); }, [](FPaletteWindow* p) { WebPalette = p; }},
};

}  // namespace

void ConstructPaletteRegistry() {
  gRegistry.Construct();
  SetToolboxNotifier(&gNotifier);
  TRunTime::AtStop([] { SetToolboxNotifier(nullptr); });
}

void CreatePalettesFrom(const TPaletteRegistry::TRow* rows, size_t count) {
  if (!gRegistry.Live()) throw std::logic_error("palettes are made outside a run");
  // A run that ends without DestroyPalettes still leaves no palette behind.
  if (TRunTime::Started() && !gStopRegistered) {
    TRunTime::AtStop([] {
      gStopRegistered = false;
      DestroyPalettes();
    });
    gStopRegistered = true;
  }
  gRegistry->Create(rows, count);
}

void CreatePalettes() { CreatePalettesFrom(kPalettes, std::size(kPalettes)); }

// Outside a run there are no palettes.
void DestroyPalettes() {
  if (gRegistry.Live()) gRegistry->Destroy();
}

FPaletteWindow* FindPalette(int32_t id) { return gRegistry.Live() ? gRegistry->Find(id) : nullptr; }

bool AnyPaletteHiddenByTab(bool includeToolbox) {
  return gRegistry.Live() && gRegistry->AnyHiddenByTab(includeToolbox);
}

void ShowPalettes(bool show, bool includeToolbox) {
  if (gRegistry.Live()) gRegistry->Show(show, includeToolbox);
}

const std::vector<FPaletteWindow*>& PaletteList() {
  static const std::vector<FPaletteWindow*> none;
  return gRegistry.Live() ? gRegistry->CreationOrder() : none;
}
