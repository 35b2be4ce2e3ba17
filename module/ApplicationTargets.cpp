#include "module/ApplicationTargets.h"

#include "core/framework/ApplicationTargets.h"
#include "core/framework/RunTime.h"
#include "keepdrop/KeepDropColourLists.h"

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

  void DetailListSets(std::array<std::vector<bool>, 4>& sets) override {
    sets = {SampledSets(KeepColours), SampledSets(DropColours), SampledSets(KeepHighlightColours),
            SampledSets(DropHighlightColours)};
  }

 private:
  IApplicationTargets* fPrevious = nullptr;
};

TStatic<TModuleTargets> gTargets;

}  // namespace

void ConstructApplicationTargets() { gTargets.Construct(); }
