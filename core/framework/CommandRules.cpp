/*
 * Decides from a record of facts how each menu command shows and whether it may run, and works out
 * the values the view commands set. CommandItemChange tests id ranges first and single ids in a
 * switch. IsApplicationCommand asks the same function whether it knows an id, so an id added there
 * also counts as a command unless it is excluded by name. The results go back to the caller, which
 * also owns the remembered values of the two toggles.
 */
#include "core/framework/CommandRules.h"

namespace {
TItemChange Enabled(bool enabled) {
  TItemChange c;
  c.setEnabled = true;
  c.enabled = enabled;
  return c;
}
TItemChange Checked(bool checked) {
  TItemChange c;
  c.setCheck = true;
  c.check = checked ? 2 : 1;
  return c;
}
TItemChange Text(int32_t id) {
  TItemChange c;
  c.textId = id;
  return c;
}
TItemChange Unchanged() { return TItemChange(); }

// The index found here also selects the entry in the facts' palettes, so both arrays must keep one
// order.
int32_t PaletteIndex(uint32_t id) {
  for (size_t i = 0; i < kToolPaletteIds.size(); ++i)
    if (kToolPaletteIds[i] == id) return int32_t(i);
  return -1;
}

// The magic brush and wand qualify only when there are keep or drop colours; the other listed
// tools qualify without them.
bool AppliesToAll(const TCommandFacts& f) {
  using namespace tool_ids;
  switch (f.currentTool) {
    case kMagicBrush:
    case kMagicWand:
      return f.keepOrDropColours;
    case kBrush:
    case kMagicFill:
    case kAirbrush:
    case kBucketFill:
    case kChisel:
    case kBlur:
      return true;
    default:
      return false;
  }
}
}  // namespace

std::optional<TItemChange> CommandItemChange(uint32_t id, const TCommandFacts& f) {
  if (id >= kCmdNavigatorFirst && id <= kCmdNavigatorLast) {
    // The item is enabled while no navigator has its title: id 232 looks at entry 2. The last one
    // needs a background layer as well.
    bool free = !f.navigatorWithTitle[id - kCmdNavigatorFirst];
    if (id == kCmdNavigatorLast) free = free && f.backgroundLayer;
    return Enabled(free);
  }
  if (int32_t i = PaletteIndex(id); i >= 0) {
    const TPaletteFacts& p = f.palettes[size_t(i)];
    TItemChange c = Enabled(p.registered);
    c.setCheck = true;
    // Hidden by Tab is tested first and wins over shown.
    c.check = p.hiddenByTab ? 5 : p.shown ? 2 : 1;
    return c;
  }
  // The original view's id is left out and handled in the switch. Only the last mode's item also
  // has its enabled state set.
  if (id > kCmdOriginal && id <= kCmdViewModeLast) {
    int32_t mode = int32_t(id - kCmdOriginal);
    TItemChange c = Checked(f.viewMode == mode);
    if (id == kCmdViewModeLast) {
      c.setEnabled = true;
      c.enabled = f.backgroundLayer;
    }
    return c;
  }
  // The distance from the first id is the bit number: 32953 tests bit 2, mask 4.
  if (id >= kCmdAllChannels && id <= kCmdBlackChannel)
    return Checked((f.channelMask & (1 << (id - kCmdAllChannels))) != 0);
  if (id >= kCmdOpacityFirst && id <= kCmdOpacityLast) return Checked(OpacityChecks(id, f.opacity));
  if (id >= kCmdTutorials && id <= kCmdHelpMovieLast) return Unchanged();

  switch (id) {
    // These ids are known but their items need no change. An empty change, unlike nullopt, still
    // lets IsApplicationCommand accept them.
    case kCmdApply:
    case kCmdLoadWorkspace:
    case kCmdSaveWorkspace:
    case kCmdExit:
    case kCmdExitQuietly:
    case kCmdResetWorkspace:
    case kCmdHidePalettesNotToolbox:
    case kCmdActualPixels:
    case kCmdReserved32854:
    case kCmdReserved32856:
    case kCmdReserved33003:
    case kCmdSolidColour:
    case kCmdQuickMaskColour:
    case kCmdKeepColour:
    case kCmdDropColour:
    case kCmdUserGuide:
    case kCmdWelcomeScreen:
    case kCmdChoke:
    case kCmdDetailPalette:
      return Unchanged();
    case kCmdRevert:
      return Enabled(f.modified);
    case kCmdRedo:
    case kCmdRedoStroke:
      return Enabled(f.canRedo);
    case kCmdUndo:
    case kCmdUndoStroke:
      return Enabled(f.canUndo);
    case kCmdApplyToolToAll:
      return Enabled(AppliesToAll(f));
    case kCmdInvertMask:
      return Enabled(!f.colourChanged);
    case kCmdTablet:
      return Text(f.tabletEnabled ? 1075 : 1076);
    case kCmdNewNavigator:
      return Enabled(f.navigatorCount < 20);
    case kCmdHidePalettes:
      return Text(f.anyHiddenByTab ? 1074 : 1073);
    case kCmdZoomIn:
      // A next step that is no larger than the present zoom means there is nothing further to zoom
      // in to.
      return Enabled(f.haveView && f.nextZoomIn > f.zoom);
    case kCmdZoomOut:
      return Enabled(f.haveView && f.nextZoomOut < f.zoom);
    case kCmdFitOnScreen:
      return Enabled(f.workWindow);
    case kCmdNeedsChannels:
      return Enabled(f.channelCount > 1);
    case kCmdOriginal:
      return Checked(f.viewMode == 0);
    case kCmdHighlighters:
      return Text(f.opacity > 0 ? 1072 : 1071);
    case kCmdShowAllPalettes: {
      // Enabled only when all five palettes are registered and at least one is not shown.
      bool all = true, oneHidden = false;
      for (const TPaletteFacts& p : f.palettes) {
        all = all && p.registered;
        oneHidden = oneHidden || !p.shown;
      }
      return Enabled(all && oneHidden);
    }
    default:
      return std::nullopt;
  }
}

bool IsApplicationCommand(uint32_t id) {
  switch (id) {
    case kCmdNewNavigator:
    case kCmdReserved32854:
    case kCmdNeedsChannels:
    case kCmdReserved32856:
    case kCmdReserved33003:
      return false;  // in the table for their menu state; nothing to carry out
    default:
      // Default facts are enough, because whether a change is returned at all depends on the id
      // alone.
      return CommandItemChange(id, TCommandFacts()).has_value();
  }
}

bool CommandAvailable(uint32_t id, const TCommandFacts& f) {
  if (id == kCmdViewModeLast) return f.compositeItem && f.backgroundLayer;
  // Missing channel items rule out Black too, before its own flag is looked at.
  if (id >= kCmdAllChannels && id <= kCmdBlackChannel && !f.channelItems) return false;
  if (id == kCmdBlackChannel) return f.blackItem;
  return true;
}

// Must cover each id that CommandAvailable can refuse; add an id to both together.
bool CommandMayBeUnavailable(uint32_t id) {
  return id == kCmdViewModeLast || (id >= kCmdAllChannels && id <= kCmdBlackChannel);
}

// For example, mode 4 gives 0 and remembers 4, and the next call with 0 gives 4 again. Coming back
// leaves the remembered mode in place.
int32_t OriginalToggle(int32_t viewMode, int32_t& remembered) {
  if (viewMode != 0) {
    remembered = viewMode;
    return 0;
  }
  return remembered != 0 ? remembered : 2;
}

int32_t HighlighterToggle(int32_t opacity, int32_t& remembered) {
  if (opacity > 0) {
    remembered = opacity;
    return 0;
  }
  return remembered > 0 ? remembered : 128;
}

// Adding 9 rounds up, which OpacityChecks relies on: the first item gives 26, and 2600 / 255 is 10
// again, whereas 25 would give 9 and check no item.
int32_t OpacityOfCommand(uint32_t id) { return (int32_t(id - kCmdReserved33003) * 255 + 9) / 10; }

bool OpacityChecks(uint32_t id, int32_t opacity) {
  // An opacity between the steps checks no item: 100 gives 39.
  return opacity * 100 / 255 == int32_t(id - kCmdReserved33003) * 10;
}

std::optional<int32_t> ChannelMaskOfCommand(uint32_t id, int32_t imageMode) {
  if (id < kCmdAllChannels || id > kCmdBlackChannel) return std::nullopt;
  // CMYK of either depth (4, 13): both show the Black item and button.
  if (id == kCmdBlackChannel && imageMode != 4 && imageMode != 13) return std::nullopt;
  return 1 << (id - kCmdAllChannels);
}

// The answer counts only for a changed document. Any answer other than yes or no keeps the run
// going.
std::optional<int32_t> ExitQuitCode(bool modified, int32_t answer) {
  if (!modified) return 1110;
  if (answer == kAnswerYes) return 0;
  if (answer == kAnswerNo) return 1110;
  return std::nullopt;
}

int32_t WorkspaceLoadMessage(int32_t loadResult) {
  if (loadResult == 0) return 0;
  return loadResult == 2 ? 1013 : 1015;
}

std::optional<int32_t> DetailPageOf(const std::array<std::vector<bool>, 4>& lists) {
  // The lists may differ in length; the walk ends at the first pass beyond the longest. An earlier
  // pass beats an earlier list: with the first list {false, true} and the third {true}, the third
  // is found in pass 0 and gives 0.
  for (size_t pass = 0;; ++pass) {
    bool any = false;
    for (size_t l = 0; l < lists.size(); ++l) {
      if (pass >= lists[l].size()) continue;
      any = true;
      if (lists[l][pass]) return l < 2 ? 1 : 0;
    }
    if (!any) return std::nullopt;
  }
}

std::string UserGuidePath(const std::string& helpPath, const std::string& folder,
                          const std::string& file) {
  // Without a backslash the base is empty and the result is a relative path, folder\file.
  size_t cut = helpPath.rfind('\\');
  std::string base = cut == std::string::npos ? std::string() : helpPath.substr(0, cut + 1);
  return base + folder + "\\" + file;
}
