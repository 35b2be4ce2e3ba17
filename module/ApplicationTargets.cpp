#include "module/ApplicationTargets.h"

#include "core/framework/ApplicationTargets.h"
#include "base/RunTime.h"
#include "core/framework/HelpLinks.h"
#include "core/framework/HostDoc.h"
#include "core/framework/InteractiveRun.h"
#include "core/framework/ToolboxState.h"
#include "core/host/DocumentChannels.h"
#include "keepdrop/KeepDropColourLists.h"
#include "keepdrop/KeepDropOp.h"
#include "tools/ChokePrefs.h"
#include "tools/InvertAction.h"
#include "tools/PathTool.h"
#include "tools/RevertActions.h"
#include "tools/Toolbox.h"

namespace {

// Whether each set of a list holds a sampled colour.
std::vector<bool> SampledSets(TStatic<TKeepDropList>& list) {
  std::vector<bool> sets;
  if (!list.Live()) return sets;
  for (const TKeepDropSet& set : list->Sets()) sets.push_back(set.HasSampledColour());
  return sets;
}

class TModuleTargets final : public IApplicationTargets {
 public:
  TModuleTargets() { fPrevious = InstallApplicationTargets(this); }
  ~TModuleTargets() override { InstallApplicationTargets(fPrevious); }

  IWorkViewTarget* WorkView() override { return ModuleWorkView(); }

  int32_t CurrentToolboxToolId() override { return int32_t(ToolboxState.currentTool); }
  void ToggleEraseRestore(bool shift) override { TToolbox::ToggleMode(shift); }
  // Asked while a menu opens: where the areas cannot be read the answer is
  // no, and the item shows disabled rather than the menu failing.
  bool HasKeepOrDropColours() override {
    try {
      return ::HasKeepOrDropColours();
    } catch (...) {
      return false;
    }
  }
  bool CanDecontaminate() override {
    try {
      return ::CanDecontaminate();
    } catch (...) {
      return false;
    }
  }

  // From here on the keep/drop records may report a document mismatch.
  void WorkspaceLoadStarts() override { LoadingPreferencesFile = false; }

  bool HasWorkWindow() override { return ModuleHasWorkWindow(); }
  void FitWorkWindow() override { ModuleFitWorkWindow(); }

  IPaletteTarget* FindPalette(int32_t id) override { return ModuleFindPalette(id); }
  bool AnyPaletteHiddenByTab(bool countToolbox) override {
    return ModuleAnyPaletteHiddenByTab(countToolbox);
  }
  void ShowPalettes(bool show, bool includeToolbox) override {
    ModuleShowPalettes(show, includeToolbox);
  }

  int32_t NavigatorCount() override { return ModuleNavigatorCount(); }
  bool NavigatorExists(const std::string& title) override { return ModuleNavigatorExists(title); }
  void OpenNavigator(int32_t viewMode, const std::string& title) override {
    ModuleOpenNavigator(viewMode, title);
  }
  bool AnyNavigatorHiddenByTab() override { return ModuleAnyNavigatorHiddenByTab(); }
  void ShowNavigators(bool show) override { ModuleShowNavigators(show); }

  void RunWelcomeScreen() override { ModuleRunWelcomeDialog(); }
  void OpenHelpLink(int32_t id) override { ::OpenHelpLink(id); }

  // All three act on the run's document; a choke that would change nothing
  // is not committed.
  void Choke() override { RunChokeCommand(THostDoc::Instance(), &ModuleRunChokeDialog); }
  void Revert() override { THostDoc::Instance().DoAction(NewRevertAction()); }
  void InvertMask() override {
    if (!GetMaskChannel()) return;
    THostDoc::Instance().DoAction(new TInvertAction());
  }

  // Both pens render with the pen's softness.
  TParameter* PenEdgeSoftness() override { return PathTool.Live() ? &PathTool->parameter : nullptr; }

  void DetailListSets(std::array<std::vector<bool>, 4>& sets) override {
    sets = {SampledSets(KeepColours), SampledSets(DropColours), SampledSets(KeepHighlightColours),
            SampledSets(DropHighlightColours)};
  }
  void SelectDetailPage(int32_t page) override { ModuleSelectDetailPage(page); }

 private:
  IApplicationTargets* fPrevious = nullptr;
};

TStatic<TModuleTargets> gTargets;

}  // namespace

void ConstructApplicationTargets() { gTargets.Construct(); }
