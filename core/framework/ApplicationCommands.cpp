/*
 * Turns command ids, keys and wheel notches into calls on the document, the tools, the display
 * parameters and the installed targets. DoCommand and part of the key handling meet in
 * CarryOutCommand, which checks that the id is known and its item available before the id ranges
 * and then the switch act on it. Menu updates take the same facts from GatherCommandFacts, so an
 * item's state and its command agree. State that must outlast a command is reached through the
 * references in TCommandApplication, while HandChosenBySpace links a key's press to its release.
 */
#include "core/framework/ApplicationCommands.h"

#include "core/framework/Application.h"
#include "core/framework/ApplicationTargets.h"
#include "core/framework/Document.h"
#include "core/framework/File.h"
#include "core/framework/HostDoc.h"
#include "core/framework/MagnifiedView.h"
#include "core/framework/Messages.h"
#include "core/framework/Preferences.h"
#include "core/framework/SettingsParameters.h"
#include "core/framework/Shell.h"
#include "core/framework/Tool.h"
#include "core/framework/ToolKeys.h"
#include "core/framework/WorkWindowRules.h"
#include "core/host/HostServices.h"
#include "core/host/DocumentChannels.h"
#include "core/host/PlugIn.h"

namespace {

// Virtual keys the key handling names, with the system's values.
enum : uint32_t {
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkEscape = 0x1B,
  kVkSpace = 0x20,
  kVkPageUp = 0x21,
  kVkPageDown = 0x22,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkOpenBracket = 0xDB,
  kVkCloseBracket = 0xDD,
};

// These are ids of resource strings read with LoadResString, except kWorkspaceNotSaved and
// kHelpMissing, which go to ShowMessageText. For kNavigatorTitles the second argument of
// LoadResString picks the title, counted from 0.
constexpr int32_t kWorkspaceFilter = 21;
constexpr int32_t kSignature = 1034;
constexpr int32_t kApplyQuestion = 25;
constexpr int32_t kWorkspaceNotSaved = 1016;
constexpr int32_t kNavigatorTitles = 12401;
constexpr int32_t kHelpFolder = 20105;
constexpr int32_t kUserGuide = 20106;
constexpr int32_t kHelpMissing = 2072;

bool HasBackgroundLayer() {
  try {
    return GetBackgroundColourChannels() != nullptr;
  } catch (...) {
    return false;  // no layers to ask about: no composite
  }
}

// The visible rectangle is turned into document coordinates while the old zoom still holds, and
// only then handed to ZoomToRect with the new factor. Converting it after the zoom would give a
// different part of the document.
void ZoomActiveView(double newZoom) {
  FMagnifiedView& view = ActiveWorkView()->View();  // the caller checked there is one
  VRect area = view.GetVisibleRect();
  view.ViewToDocRect(area);
  view.ZoomToRect(area, newZoom);
}

void TogglePalette(uint32_t id) {
  IPaletteTarget* p = ApplicationTargets().FindPalette(int32_t(id));
  if (!p) return;
  // A palette that is marked shown but hidden by Tab counts as out of sight: Shown true with
  // HiddenByTab true gives ShowPalette(true), so the command brings it back instead of hiding it
  // for good.
  p->ShowPalette(!(p->Shown() && !p->HiddenByTab()));
}

void ChooseColour(TStatic<TColourParameter>& colour, int32_t prompt) {
  // The parameter is a static object of the run time, so it is touched only while it is live.
  if (colour.Live()) colour->ChooseColour(LoadResString(prompt, 0));
}

// The palettes hidden around a modal window come back also when it throws.
class TPalettesHidden {
 public:
  TPalettesHidden() { ApplicationTargets().ShowPalettes(false, true); }
  ~TPalettesHidden() {
    // An exception that left a destructor would end the program, so a failure to bring the
    // palettes back is dropped here.
    try {
      ApplicationTargets().ShowPalettes(true, true);
    } catch (...) {
    }
  }
  TPalettesHidden(const TPalettesHidden&) = delete;
  TPalettesHidden& operator=(const TPalettesHidden&) = delete;
};

// The question is put only for a modified document; otherwise the answer passed on is 0.
// ExitQuitCode turns both into a quit code, and when it gives none the loop simply goes on.
void Exit(TCommandApplication& app) {
  FDocument* doc = ExitDocument();
  bool modified = doc && doc->modified;
  int32_t answer = modified ? AskYesNoCancel(LoadResString(kApplyQuestion, 0)) : 0;
  if (std::optional<int32_t> code = ExitQuitCode(modified, answer)) app.quit(*code);
}

// The mouse capture is cancelled before the history is asked, so that no press is still under way
// when the document changes. CanUndo guards both undo forms and CanRedo both redo forms; the
// caller passes just these four ids, so the default is the stroke redo.
void UndoCommand(uint32_t id) {
  CancelMouseCapture();
  FDocument* doc = CommandDocument();
  if (!doc) return;
  bool undo = id == kCmdUndo || id == kCmdUndoStroke;
  if (undo ? !doc->CanUndo() : !doc->CanRedo()) return;
  switch (id) {
    case kCmdUndo:
      doc->Undo();
      break;
    case kCmdUndoStroke:
      doc->UndoStroke();
      break;
    case kCmdRedo:
      doc->Redo();
      break;
    default:
      doc->RedoStroke();
      break;
  }
}

void TabCommand(uint32_t id) {
  IApplicationTargets& t = ApplicationTargets();
  bool withToolbox = id == kCmdHidePalettes;
  // One decision serves palettes and navigators alike, which keeps them in step. If a single
  // navigator is hidden by Tab, show is true and everything comes back; only when nothing is
  // hidden does the key hide.
  bool show = t.AnyPaletteHiddenByTab(withToolbox) || t.AnyNavigatorHiddenByTab();
  t.ShowPalettes(show, withToolbox);
  t.ShowNavigators(show);
}

void OpenNavigator(uint32_t id) {
  IApplicationTargets& t = ApplicationTargets();
  // The offset from the first navigator id is both the index of the title and the view mode of the
  // new window. The title also identifies the window, so a second one of the same title is not
  // opened.
  int32_t n = int32_t(id - kCmdNavigatorFirst);
  std::string title = LoadResString(kNavigatorTitles, n);
  if (t.NavigatorExists(title)) return;
  if (id == kCmdNavigatorLast && !HasBackgroundLayer()) return;
  t.OpenNavigator(n, title);
}

void DetailPalette() {
  IApplicationTargets& t = ApplicationTargets();
  std::array<std::vector<bool>, 4> sets;
  t.DetailListSets(sets);
  // The page is selected before the palette is toggled, so it already shows the right colours when
  // it appears. Without a page from DetailPageOf the current one stays.
  if (std::optional<int32_t> page = DetailPageOf(sets)) t.SelectDetailPage(*page);
  TogglePalette(kCmdDetailPalette);
}

// The commands on the active work view's display parameters; nothing
// without one.
bool ViewParameterCommand(uint32_t id, TCommandApplication& app) {
  IWorkViewTarget* view = ActiveWorkView();
  if (id == kCmdOriginal) {
    // OriginalToggle works on the remembered mode through a reference, so what it stores there is
    // still known at the next toggle.
    if (view) view->ViewMode().SetValue(OriginalToggle(view->ViewMode().value, app.rememberedViewMode));
    return true;
  }
  // kCmdOriginal itself was dealt with above, so the offset starts at 1: the id kCmdOriginal + 2
  // sets view mode 2.
  if (id > kCmdOriginal && id <= kCmdViewModeLast) {
    if (view) view->ViewMode().SetValue(int32_t(id - kCmdOriginal));
    return true;
  }
  if (id >= kCmdAllChannels && id <= kCmdBlackChannel) {
    // The mask depends on the image mode. A channel the mode does not have gives no mask; the
    // command then changes nothing but still counts as handled.
    std::optional<int32_t> mask = ChannelMaskOfCommand(id, DocumentImageMode);
    if (view && mask) view->ChannelMask().SetValue(*mask);
    return true;
  }
  if (id == kCmdHighlighters) {
    if (view)
      view->HighlighterOpacity().SetValue(
          HighlighterToggle(view->HighlighterOpacity().value, app.rememberedOpacity));
    return true;
  }
  if (id >= kCmdOpacityFirst && id <= kCmdOpacityLast) {
    if (view) view->HighlighterOpacity().SetValue(OpacityOfCommand(id));
    return true;
  }
  if (id == kCmdZoomIn || id == kCmdZoomOut || id == kCmdActualPixels) {
    // ZoomActiveView uses the view without a test, so a missing one must be turned away here.
    if (!view) return true;
    FMagnifiedView& v = view->View();
    ZoomActiveView(id == kCmdZoomIn ? v.NextZoomIn() : id == kCmdZoomOut ? v.NextZoomOut() : 1.0);
    return true;
  }
  return false;
}

}  // namespace

FDocument* CommandDocument() {
  IWorkViewTarget* view = ActiveWorkView();
  return view ? view->View().document : nullptr;
}

FDocument* ExitDocument() {
  if (FDocument* doc = CommandDocument()) return doc;
  return THostDoc::Exists() ? &THostDoc::Instance() : nullptr;
}

void LoadWorkspaceFrom(FFile& file) {
  int32_t r = LoadPreferences(file, LoadResString(kSignature, 0), true);
  // A result of 0 from WorkspaceLoadMessage means there is nothing to tell the user.
  if (int32_t message = WorkspaceLoadMessage(r)) ShowMessageText(message, kMessageError);
  file.Close();
}

void SaveWorkspaceTo(FFile& file) {
  // The engine writes beside the file and replaces it whole, so a failed
  // save leaves the previous workspace; it must still be said.
  int32_t r = SavePreferences(LoadResString(kSignature, 0), file);
  // The file is closed before the warning, so it is not held open while the box waits for an
  // answer.
  file.Close();
  if (r != kPrefsLoaded) ShowMessageText(kWorkspaceNotSaved, kMessageWarning);
}

void OpenUserGuide(void* parentWindow) {
  std::string path = UserGuidePath(ModuleHelpPath(), LoadResString(kHelpFolder, 0),
                                   LoadResString(kUserGuide, 0));
  if (FileExists(path))
    ShellOpen(path, "Open", parentWindow);
  else
    ShowMessageText(kHelpMissing, kMessageInformation);
}

// The result says whose id it is, not whether something happened: true also comes back for an
// unavailable item or a missing view. The id ranges must be taken before the switch, because its
// default treats whatever is left as a tool palette.
bool CarryOutCommand(uint32_t id, TCommandApplication& app) {
  if (!IsApplicationCommand(id)) return false;
  // Handled, and nothing done, when its item is gone from the menu.
  if (CommandMayBeUnavailable(id) && !CommandAvailable(id, GatherCommandFacts(app))) return true;
  if (ViewParameterCommand(id, app)) return true;
  IApplicationTargets& t = ApplicationTargets();
  if (id >= kCmdNavigatorFirst && id <= kCmdNavigatorLast) {
    OpenNavigator(id);
    return true;
  }
  if (id >= kCmdTutorials && id <= kCmdHelpMovieLast) {
    t.OpenHelpLink(int32_t(id));
    return true;
  }
  switch (id) {
    case kCmdApply:
      app.quit(0);
      break;
    case kCmdLoadWorkspace: {
      // This runs before the dialog opens, so it has taken effect even if the user cancels. The
      // constructor then throws, and LoadWorkspaceFrom is not reached.
      t.WorkspaceLoadStarts();
      FFile file(FFile::OpenDialogForm{}, GetWorkspaceFolder(), LoadResString(kWorkspaceFilter, 0),
                 nullptr);
      LoadWorkspaceFrom(file);
      break;
    }
    case kCmdSaveWorkspace: {
      FFile file(FFile::SaveDialogForm{}, GetDefaultWorkspaceName(), GetWorkspaceFolder(),
                 LoadResString(kWorkspaceFilter, 0), nullptr);
      SaveWorkspaceTo(file);
      break;
    }
    case kCmdExit:
    case kCmdExitQuietly:
      Exit(app);
      break;
    case kCmdRevert:
      t.Revert();
      break;
    case kCmdResetWorkspace: {
      // The braces set how long the palettes stay hidden: the guard lives until every preference
      // in the list has been reset.
      TPalettesHidden hidden;
      for (FPreference* p = FPreference::sFirst; p; p = p->Next()) p->Reset();
      break;
    }
    case kCmdRedo:
    case kCmdUndo:
    case kCmdUndoStroke:
    case kCmdRedoStroke:
      UndoCommand(id);
      break;
    case kCmdApplyToolToAll:
      if (FTool::sCurrent) FTool::sCurrent->Reselect(true);
      break;
    case kCmdInvertMask:
      t.InvertMask();
      break;
    case kCmdChoke:
      t.Choke();
      break;
    case kCmdTablet:
      // The flag is a reference to the process-wide one, so the change outlives this call; any
      // value but 0 is switched to 0.
      app.tabletEnabled = app.tabletEnabled ? 0 : 1;
      break;
    case kCmdHidePalettes:
    case kCmdHidePalettesNotToolbox:
      TabCommand(id);
      break;
    case kCmdFitOnScreen:
      if (t.HasWorkWindow()) t.FitWorkWindow();
      break;
    case kCmdSolidColour:
      ChooseColour(SolidColour, 1051);
      break;
    case kCmdKeepColour:
      ChooseColour(KeepHighlightColour, 1052);
      break;
    case kCmdDropColour:
      ChooseColour(DropHighlightColour, 1053);
      break;
    case kCmdQuickMaskColour:
      ChooseColour(QuickMaskColour, 1054);
      break;
    case kCmdDetailPalette:
      DetailPalette();
      break;
    case kCmdShowAllPalettes:
      // The order of kShowAllOrder is the order in which the palettes appear, and an id without a
      // registered palette is passed over.
      for (uint32_t pid : kShowAllOrder)
        if (IPaletteTarget* p = t.FindPalette(int32_t(pid)); p && !p->Shown()) p->ShowPalette(true);
      break;
    case kCmdUserGuide:
      OpenUserGuide(app.mainWindow);
      break;
    case kCmdWelcomeScreen: {
      TPalettesHidden hidden;
      t.RunWelcomeScreen();
      break;
    }
    default:
      TogglePalette(id);  // the five tool palettes
      break;
  }
  return true;
}

// Takes a fresh snapshot on each call and keeps nothing. Facts about a view or document that does
// not exist stay at the defaults of TCommandFacts.
TCommandFacts GatherCommandFacts(const TCommandApplication& app) {
  IApplicationTargets& t = ApplicationTargets();
  TCommandFacts f;
  if (IWorkViewTarget* view = ActiveWorkView()) {
    FMagnifiedView& v = view->View();
    f.haveView = true;
    f.zoom = v.zoom;
    f.nextZoomIn = v.NextZoomIn();
    f.nextZoomOut = v.NextZoomOut();
    f.viewMode = view->ViewMode().value;
    f.channelMask = view->ChannelMask().value;
    f.opacity = view->HighlighterOpacity().value;
  }
  if (FDocument* doc = CommandDocument()) {
    f.modified = doc->modified;
    f.canUndo = doc->CanUndo();
    f.canRedo = doc->CanRedo();
    // Only a host document knows whether its colours changed; for other kinds the fact keeps its
    // default.
    if (auto* host = dynamic_cast<THostDoc*>(doc)) f.colourChanged = host->colourChanged;
  }
  f.channelCount = DocumentChannelCount;
  f.backgroundLayer = HasBackgroundLayer();
  f.compositeItem = PlugInKind != kPlugInKindSelection;
  // The image mode indexes a table, so it is checked first: modes 0 to 13 are looked up, while -1
  // or 14 is taken as pixel map mode 0.
  const bool knownMode = DocumentImageMode >= 0 && DocumentImageMode < 14;
  const int32_t pixelMapMode = knownMode ? PixelMapModePerMode[DocumentImageMode] : 0;
  f.channelItems = PlanViewMenu(true, pixelMapMode, true).channelPopup != 0;
  f.blackItem = ChannelMaskOfCommand(kCmdBlackChannel, DocumentImageMode).has_value();
  f.currentTool = FTool::sCurrent ? FTool::sCurrent->GetId() : 0;
  f.keepOrDropColours = t.HasKeepOrDropColours();
  f.tabletEnabled = app.tabletEnabled != 0;
  f.workWindow = t.HasWorkWindow();
  f.anyHiddenByTab = t.AnyPaletteHiddenByTab(true) || t.AnyNavigatorHiddenByTab();
  for (size_t i = 0; i < kToolPaletteIds.size(); ++i) {
    if (IPaletteTarget* p = t.FindPalette(int32_t(kToolPaletteIds[i])))
      f.palettes[i] = {true, p->Shown(), p->HiddenByTab()};
  }
  f.navigatorCount = t.NavigatorCount();
  // These are the titles OpenNavigator uses, so a window it created is found again here.
  for (int32_t n = 0; n < 6; ++n)
    f.navigatorWithTitle[size_t(n)] = t.NavigatorExists(LoadResString(kNavigatorTitles, n));
  return f;
}

std::optional<TItemChange> CurrentCommandState(uint32_t id, const TCommandApplication& app) {
  // The first call, on default facts, only finds out whether the id is known, which spares foreign
  // ids the whole gathering. This needs CommandItemChange to give or withhold a result by the id
  // alone.
  if (!CommandItemChange(id, TCommandFacts())) return std::nullopt;
  return CommandItemChange(id, GatherCommandFacts(app));
}

void HandleKeyDown(uint32_t key, ModifierWord modifiers, bool repeat, TCommandApplication& app) {
  // A press in progress owns the keyboard: Esc cancels it, nothing else acts.
  if (FView::CaptureHolder()) {
    if (key == kVkEscape) FTool::CancelMouse();
    return;
  }
  // Repeats of a held key must not push its tool again; they go on to the keys below.
  if (!repeat) {
    if (FTool* tool = ToolForKey(key, modifiers)) {
      // This must be noted before PushTemporary, which may change the current tool. Space pressed
      // over another tool gives true; space with the hand already current, or another key for the
      // hand, gives false. HandleKeyUp reads it on release.
      if (tool->GetId() == tool_ids::kHand)
        HandChosenBySpace = key == kVkSpace && FTool::sCurrent != tool;
      FTool::PushTemporary(tool);
      return;
    }
  }
  IApplicationTargets& t = ApplicationTargets();
  // The character is asked for without modifiers, so Shift and Ctrl do not change which case is
  // met. All three letters end the handling, even when their condition fails, as with d pressed
  // without Ctrl.
  switch (KeyCharacter(int32_t(key), 0)) {
    case 'd':
      if ((modifiers & kControlBit) && t.CanDecontaminate() && Decontaminate.Live())
        Decontaminate->SetValue(Decontaminate->value == 0 ? 1 : 0);
      return;
    case 'q':
      if (IWorkViewTarget* view = ActiveWorkView()) view->CycleViewMode((modifiers & kShiftBit) != 0);
      return;
    case 'x':
      // A held key would otherwise flip the mode back and forth with each repeat.
      if (!repeat) t.ToggleEraseRestore((modifiers & kShiftBit) != 0);
      return;
    default:
      break;
  }
  switch (key) {
    case kVkBack:
      // Unlike UndoCommand this cancels no capture, since keys are turned away above while a view
      // holds the mouse.
      if (FDocument* doc = CommandDocument(); doc && doc->CanUndo()) {
        if (modifiers & kShiftBit)
          doc->UndoStroke();
        else
          doc->Undo();
      }
      return;
    case kVkTab:
      // Going through CarryOutCommand applies the same availability check as the menu item.
      CarryOutCommand((modifiers & kShiftBit) ? kCmdHidePalettesNotToolbox : kCmdHidePalettes, app);
      return;
    case kVkPageUp:
    case kVkPageDown:
      if (IWorkViewTarget* view = ActiveWorkView()) {
        FView& v = view->View();
        v.ScrollBy(VPoint{PageScrollDistance(v.GetVisibleSize().v, key == kVkPageDown), 0}, true);
      }
      return;
    // The last argument picks the parameter: false the first, true the second. These cases break
    // instead of returning, because on some layouts such a key is also the plus key tested below.
    case kVkLeft:
    case kVkOpenBracket:
      AdjustToolParameter(-2.0, modifiers, false);
      break;
    case kVkRight:
    case kVkCloseBracket:
      AdjustToolParameter(2.0, modifiers, false);
      break;
    case kVkUp:
      AdjustToolParameter(2.0, modifiers, true);
      break;
    case kVkDown:
      AdjustToolParameter(-2.0, modifiers, true);
      break;
    default:
      break;
  }
  // The plus key of layouts where the accelerator's '=' key is not plus.
  if ((modifiers & kControlBit) && KeyCharacter(int32_t(key), kShiftBit) == '+')
    CarryOutCommand(kCmdZoomIn, app);
}

void HandleKeyUp(uint32_t key, ModifierWord modifiers) {
  // The release ends the tool its press chose whatever is held now: z
  // pressed alone and let go under Ctrl must still end the zoom. A key that
  // chose nothing under its modifiers (Ctrl+Z) leaves a tool not on the stack alone.
  FTool* tool = ToolForKey(key, 0);
  if (!tool) return;
  if (!ToolForKey(key, modifiers) && !FTool::OnStack(tool)) return;
  // The press is cancelled while its tool is still in place, before EndTemporary takes the tool
  // away.
  FTool::CancelMouse();
  // Released from a space-bar choice, the hand always goes back to the tool
  // below, dragged or not.
  if (tool->GetId() == tool_ids::kHand && FTool::sCurrent == tool && HandChosenBySpace)
    tool->SetUsed(true);
  FTool::EndTemporary(tool);
}

void HandleMouseWheel(double notches, ModifierWord modifiers) {
  // The sign of the notches gives the direction, and fractions count: half a notch up is 2.0 *
  // 0.5, one step.
  AdjustToolParameter(2.0 * notches, modifiers & ~ModifierWord(kControlBit),
                      (modifiers & kControlBit) != 0);
}

namespace {
// The result holds references to the statics and to the application itself, so it must not outlive
// the application; each caller builds one for a single call.
TCommandApplication CommandsOf(TTessaryApplication& app) {
  return TCommandApplication{[&app](int32_t code) { app.Quit(code); },
                             TTessaryApplication::sRememberedOpacity,
                             TTessaryApplication::sRememberedViewMode,
                             TTessaryApplication::sTabletPressureEnabled, app.MainWindow()};
}
}  // namespace

bool TTessaryApplication::DoCommand(uint32_t id) {
  TCommandApplication commands = CommandsOf(*this);
  return CarryOutCommand(id, commands);
}

bool TTessaryApplication::UpdateCommand(uint32_t id, FMenuItemState& state) {
  std::optional<TItemChange> change = CurrentCommandState(id, CommandsOf(*this));
  if (!change) return false;
  // Only what the change marks is written, so the caller's other values stand; a textId of 0
  // leaves the item's text alone.
  if (change->setEnabled) state.enabled = change->enabled;
  if (change->setCheck) state.check = change->check;
  if (change->textId) state.text = LoadResString(change->textId, 0);
  return true;
}

void TTessaryApplication::KeyDown(uint32_t key, ModifierWord modifiers, bool repeat) {
  TCommandApplication commands = CommandsOf(*this);
  HandleKeyDown(key, modifiers, repeat, commands);
}

void TTessaryApplication::KeyUp(uint32_t key, ModifierWord modifiers) { HandleKeyUp(key, modifiers); }

void TTessaryApplication::MouseWheel(double notches, ModifierWord modifiers) {
  HandleMouseWheel(notches, modifiers);
}
