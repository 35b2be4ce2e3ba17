// What the application's commands and keys act on that lives above the
// framework: the active work view with its display parameters, the toolbox,
// the keep/drop engine, the palettes, the navigators and the help windows.
// The layers that own them implement IApplicationTargets and install it;
// until then every member answers "not there", so its command does nothing
// and its menu item shows disabled.
#pragma once

#include "core/framework/Parameter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class FMagnifiedView;

// The work view the commands act on, with its three display parameters.
class IWorkViewTarget {
 public:
  virtual FMagnifiedView& View() = 0;
  virtual TParameter& HighlighterOpacity() = 0;  // 1041, 0..255
  virtual TParameter& ChannelMask() = 0;         // 'Chan'
  virtual TParameter& ViewMode() = 0;            // 'VwMd'
  // One view mode up, or down, wrapping at the ends of the view's range.
  virtual void CycleViewMode(bool down) = 0;

 protected:
  ~IWorkViewTarget() = default;
};

// One palette of the registry as the commands see it.
class IPaletteTarget {
 public:
  virtual bool Shown() = 0;
  virtual bool HiddenByTab() = 0;
  // Shows or hides it; showing marks it shown and clears the Tab mark.
  virtual void ShowPalette(bool show) = 0;

 protected:
  ~IPaletteTarget() = default;
};

class IApplicationTargets {
 public:
  virtual ~IApplicationTargets() = default;

  // The work view that was activated last, none while there is none.
  virtual IWorkViewTarget* WorkView() { return nullptr; }

  // The toolbox: its current tool id (0 none) and the erase/restore toggle.
  virtual int32_t CurrentToolboxToolId() { return 0; }
  virtual void ToggleEraseRestore(bool shift) {}
  // The pen tools' edge softness 'PthE', which Alt steps on the magic pen.
  virtual TParameter* PenEdgeSoftness() { return nullptr; }

  // The keep/drop engine's predicates.
  virtual bool HasKeepOrDropColours() { return false; }
  virtual bool CanDecontaminate() { return false; }

  // A workspace load begins: the run's "reading the preferences file" flag
  // goes off, so that the keep/drop records may report a document mismatch.
  virtual void WorkspaceLoadStarts() {}

  // The work window: fit to the image; false when there is none.
  virtual bool HasWorkWindow() { return false; }
  virtual void FitWorkWindow() {}

  // The palette registry.
  virtual IPaletteTarget* FindPalette(int32_t id) { return nullptr; }
  virtual bool AnyPaletteHiddenByTab(bool countToolbox) { return false; }
  virtual void ShowPalettes(bool show, bool includeToolbox) {}

  // Revert: a new revert action committed (none: nothing). Invert Mask: a
  // new invert action committed.
  virtual void Revert() {}
  virtual void InvertMask() {}

  // Choke: the amount dialog on the stored value, then on OK the
  // whole-image choke.
  virtual void Choke() {}

  // Seams of the commands whose windows and actions come with later work.
  // Each says whether it is there; an absent one shows its item disabled.
  // Navigator windows: their count, whether one of a title exists, creating
  // one in a view mode, and Tab.
  virtual int32_t NavigatorCount() { return 0; }
  virtual bool NavigatorExists(const std::string& title) { return false; }
  virtual void OpenNavigator(int32_t viewMode, const std::string& title) {}
  virtual bool AnyNavigatorHiddenByTab() { return false; }
  virtual void ShowNavigators(bool show) {}
  // The keep/drop detail palette: its page (0 highlighter colours, 1
  // eyedropper colours), chosen from the sets of the keep, drop, keep
  // highlight and drop highlight lists, each set given as whether it holds
  // a sampled colour.
  virtual void DetailListSets(std::array<std::vector<bool>, 4>& sets) {}
  virtual void SelectDetailPage(int32_t page) {}
  // The welcome screen on the show-at-start flag, which takes the dialog's
  // answer, and the help links 33021 to 33023.
  virtual void RunWelcomeScreen() {}
  virtual void OpenHelpLink(int32_t id) {}
};

// The installed targets, or the absent ones.
IApplicationTargets& ApplicationTargets();
// Installs targets (none: the absent ones again); gives the previous ones.
IApplicationTargets* InstallApplicationTargets(IApplicationTargets* targets);
// The installed targets' work view.
IWorkViewTarget* ActiveWorkView();
