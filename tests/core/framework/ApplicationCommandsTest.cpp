/*
 * Drives the application's commands, menu states and keys without a real host or window. The
 * fixture installs fake targets, a scripted question box and a recording shell opener in
 * process-wide hooks, and puts the earlier ones back afterwards. Tests send ids through
 * CarryOutCommand or TheApplication and keys through HandleKeyDown and HandleKeyUp, while
 * CurrentCommandState tells what the menu would show. Results are read from the fake view's
 * parameters, the targets' log, the recorded quits and the message boxes. The tool stack and the
 * document's image mode are global too, so set-up and tear-down must cover them.
 */
#include "core/framework/Application.h"
#include "core/framework/ApplicationCommands.h"
#include "core/framework/ApplicationTargets.h"
#include "base/Exceptions.h"
#include "core/framework/File.h"
#include "core/framework/HostDoc.h"
#include "core/framework/MagnifiedView.h"
#include "core/framework/Preferences.h"
#include "base/RunTime.h"
#include "core/framework/SettingsParameters.h"
#include "core/framework/ToolKeys.h"
#include "core/framework/ToolboxTool.h"
#include "core/framework/Messages.h"
#include "core/framework/Shell.h"
#if !defined(_WIN32)
#include "core/framework/posix/NativeShell.h"
#endif
#include "module/PlugInEntry.h"
#include "tests/support/Boxes.h"
#include "tests/support/FakeViewWindow.h"
#include "tests/support/PreferenceFiles.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// A work view that hands its presses to the tools, as the real one does.
class TToolView final : public FMagnifiedView {
 public:
  void MouseDown(VShortPoint p, ModifierWord m) override { FTool::DispatchMouseDown(this, p, m); }
  void MouseDrag(VShortPoint p, ModifierWord m) override { FTool::DispatchMouseDrag(this, p, m); }
  void MouseUp(VShortPoint p, ModifierWord m, bool cancelled) override {
    // A cancelled press has no release point to act on. The current tool still hears of it, as
    // MouseUp with cancelled set, so that it can drop what it began.
    if (cancelled)
      FTool::CancelMouse();
    else
      FTool::DispatchMouseUp(this, p, m);
  }
};

class TFakeWorkView final : public IWorkViewTarget {
 public:
  // The window is built on the view and the view points at doc, so the members must stay declared
  // in the order doc, view, window. The visible area is 101 high, which the page key tests count
  // on.
  TFakeWorkView() : window(view) {
    view.SetDocument(&doc);
    view.visible = {0, 0, 101, 150};
  }
  FMagnifiedView& View() override { return view; }
  TParameter& HighlighterOpacity() override { return opacity; }
  TParameter& ChannelMask() override { return mask; }
  TParameter& ViewMode() override { return mode; }
  void CycleViewMode(bool down) override { cycles += down ? "down " : "up "; }

  TSizedDocument doc{VPoint{2000, 3000}};
  TToolView view;
  TFakeViewWindow window;
  // The numbers after the id are the starting value, the minimum and the maximum. Tests that
  // expect nothing to happen compare with these starting values, 128 for the opacity and 2 for the
  // mode.
  TParameter opacity{1041, 128, 0, 255};
  TParameter mask{'Chan', 1, 1, 16};
  TParameter mode{'VwMd', 2, 0, 5};
  std::string cycles;
};

class TFakePalette final : public IPaletteTarget {
 public:
  bool Shown() override { return shown; }
  bool HiddenByTab() override { return hiddenByTab; }
  void ShowPalette(bool show) override {
    shown = show;
    // Showing a palette ends its hidden-by-Tab state. Hiding does not set that state, so a test
    // that needs it sets the flag itself.
    if (show) hiddenByTab = false;
  }
  bool shown = false, hiddenByTab = false;
};

// Records what the commands ask of the higher layers.
class TFakeTargets final : public IApplicationTargets {
 public:
  IWorkViewTarget* WorkView() override { return workView; }
  int32_t CurrentToolboxToolId() override { return toolboxTool; }
  void ToggleEraseRestore(bool shift) override { log += shift ? "toggle(shift) " : "toggle "; }
  bool CanDecontaminate() override { return canDecontaminate; }
  void WorkspaceLoadStarts() override { log += "load-starts "; }
  IPaletteTarget* FindPalette(int32_t id) override {
    // An id that was not put into the map gives null, which is how tests present an unregistered
    // palette. Map entries do not move when others are added, so the pointer holds until its own
    // entry is erased.
    auto it = palettes.find(id);
    return it == palettes.end() ? nullptr : &it->second;
  }
  bool AnyPaletteHiddenByTab(bool countToolbox) override {
    // Id 1963 is the toolbox. With countToolbox false its flag is passed over, so a toolbox hidden
    // alone counts as nothing hidden.
    for (auto& [id, p] : palettes)
      if (p.hiddenByTab && (countToolbox || id != 1963)) return true;
    return false;
  }
  void ShowPalettes(bool show, bool includeToolbox) override {
    // Logs the request and leaves the palettes' own flags alone, so after a Tab key the test must
    // set hiddenByTab itself before the next key can see it.
    log += std::string("palettes(") + (show ? "show" : "hide") + (includeToolbox ? ",toolbox) " : ") ");
  }
  void ShowNavigators(bool show) override { log += show ? "navigators(show) " : "navigators(hide) "; }
  bool NavigatorExists(const std::string& title) override { return navigatorTitles.count(title) > 0; }
  void OpenNavigator(int32_t viewMode, const std::string& title) override {
    log += "navigator(" + std::to_string(viewMode) + "," + title + ") ";
    // Remembering the title makes NavigatorExists true from now on, so a second command for the
    // same navigator finds it open.
    navigatorTitles.insert(title);
  }
  std::set<std::string> navigatorTitles;
  void RunWelcomeScreen() override { log += "welcome "; }
  void OpenHelpLink(int32_t id) override { log += "help(" + std::to_string(id) + ") "; }
  void Revert() override { log += "revert "; }
  void InvertMask() override { log += "invert "; }
  void Choke() override { log += "choke "; }
  void DetailListSets(std::array<std::vector<bool>, 4>& sets) override { sets = detailSets; }
  void SelectDetailPage(int32_t page) override { log += "page(" + std::to_string(page) + ") "; }

  std::array<std::vector<bool>, 4> detailSets{};
  IWorkViewTarget* workView = nullptr;
  int32_t toolboxTool = 0;
  bool canDecontaminate = false;
  std::map<int32_t, TFakePalette> palettes;
  std::string log;
};

// A toolbox tool that logs its events; the hand counts as used once dragged
// and is not sticky.
class TKeyTool final : public TToolboxTool {
 public:
  // Building the tool is enough for the keys to find it by its id; no test passes the hand or the
  // zoom tool to the key code. The log pointer starts null and must be set before an event reaches
  // the tool.
  TKeyTool(int32_t id, std::string name, bool sticky = true, TParameter* first = nullptr,
           TParameter* second = nullptr)
      : TToolboxTool(id), fName(std::move(name)), fSticky(sticky), fFirst(first), fSecond(second) {}
  void MouseDown() override { *log += fName + ".down "; }
  void MouseDrag() override {
    *log += fName + ".drag ";
    // Releasing H goes back to the earlier tool just when the hand was used, and this is where a
    // drag records that.
    SetUsed(true);
  }
  void MouseUp(bool cancelled) override { *log += fName + (cancelled ? ".cancelled " : ".up "); }
  void Activate() override {}
  void Reselect(bool all) override { *log += fName + (all ? ".all " : ".reselect "); }
  bool IsSticky() override { return fSticky; }
  TParameter* GetParameter() override { return fFirst; }
  TParameter* GetSecondParameter() override { return fSecond; }
  std::string* log = nullptr;

 private:
  std::string fName;
  bool fSticky;
  TParameter* fFirst;
  TParameter* fSecond;
};

// An action that marks the document changed.
class TMarkAction final : public FAction {
 public:
  // With step true the action opens a new stroke, and with false it joins the one before. Stroke
  // undo relies on this: after true, false it takes back both actions at once. Apply leaves the
  // document's content alone, so tests watch its position and modified flag.
  explicit TMarkAction(bool step) { newStep = step; }
  FAction* Apply(FDocument&) override { return this; }
  uint32_t MemorySize() const override { return sizeof *this; }
};

// The Exit question's answers, and what was asked.
std::deque<int32_t> gAnswers;
std::vector<std::string> gQuestions;
int32_t AnswerQuestion(const std::string& text) {
  gQuestions.push_back(text);
  // A question nobody scripted an answer for gets 0, which Exit treats like Cancel, so an
  // unexpected question cannot quit the run.
  if (gAnswers.empty()) return 0;
  int32_t a = gAnswers.front();
  gAnswers.pop_front();
  return a;
}

struct TShellOpenRecord {
  std::string path, verb;
  void* parent;
};
std::vector<TShellOpenRecord> gOpens;
void RecordShellOpen(const std::string& path, const std::string& verb, void* parent) {
  gOpens.push_back({path, verb, parent});
}

class ApplicationCommands : public testing::Test {
 protected:
  void SetUp() override {
    // Ends a run that an earlier test may have left before the globals change. The host callbacks
    // and the image mode, 3 for RGB, are then in place before the new run starts.
    TRunTime::Stop();
    HostCallbacks = THostCallbacks{};
    DocumentImageMode = 3;
    DocumentChannelCount = 3;
    TRunTime::Start();
    fPreviousTargets = InstallApplicationTargets(&targets);
    targets.workView = &work;
    gAnswers.clear();
    gQuestions.clear();
    gOpens.clear();
    fPreviousBox = SetQuestionBox(&AnswerQuestion);
    fPreviousOpener = SetShellOpener(&RecordShellOpen);
    // This flag is global and decides how a key release treats the hand, so a value left by an
    // earlier test would change the key tests.
    HandChosenBySpace = false;
  }
  void TearDown() override {
    while (FTool::sCurrent) FTool::PopToTool(nullptr);
    // The tool framework's event state is the process's: leave it as found.
    FTool::sPoint = FTool::sAnchor = VShortPoint{0, 0};
    FTool::sModifiers = 0;
    FTool::sMouseDown = false;
    FTool::sLastSelectTick = 0;
    // The installed targets are a member of this fixture, so the hook must let go of them before
    // the fixture is destroyed.
    InstallApplicationTargets(fPreviousTargets);
    SetQuestionBox(fPreviousBox);
    SetShellOpener(fPreviousOpener);
    TRunTime::Stop();
    DocumentImageMode = -1;
    DocumentChannelCount = 0;
  }
  // The result tells whether the id was taken, not whether it changed anything: a command without
  // its view still returns true, while 32803 with no navigators returns false.
  bool Do(uint32_t id) { return CarryOutCommand(id, app); }
  void Key(uint32_t key, ModifierWord m = 0, bool repeat = false) {
    HandleKeyDown(key, m, repeat, app);
  }
  std::vector<std::string> Boxes() {
    // Taking the boxes empties the record, so a call returns those shown since the last one. An
    // entry reads kind, colon, text, as in "1:" followed by row 1016.
    std::vector<std::string> texts;
    for (auto& b : boxes.Take()) texts.push_back(std::to_string(b.kind) + ":" + b.text);
    return texts;
  }

  TBoxWatch boxes;
  TFakeTargets targets;
  TFakeWorkView work;
  int32_t rememberedOpacity = 0, rememberedMode = 0;
  uint8_t tablet = 0;
  std::vector<int32_t> quits;
  // The application works on the fixture's own variables, so a test can clear rememberedOpacity or
  // read tablet directly. They are declared above it and so exist before it and outlive it.
  // Quitting just adds its code to quits.
  TCommandApplication app{[this](int32_t c) { quits.push_back(c); }, rememberedOpacity,
                          rememberedMode, tablet, nullptr};

 private:
  IApplicationTargets* fPreviousTargets = nullptr;
  TQuestionBox fPreviousBox = nullptr;
  TShellOpener fPreviousOpener = nullptr;
};

TEST_F(ApplicationCommands, OriginalTwiceReturnsAndWithNothingRememberedShowsMode2) {
  // The first command stores mode 3 and shows 0, and the second brings 3 back. With 0 remembered
  // there is nothing to return to, so mode 2 is used.
  work.mode.SetValue(3);
  EXPECT_TRUE(Do(32901));
  EXPECT_EQ(work.mode.value, 0);
  EXPECT_TRUE(Do(32901));
  EXPECT_EQ(work.mode.value, 3);
  // A fresh run in mode 0 with nothing remembered.
  rememberedMode = 0;
  work.mode.SetValue(0);
  Do(32901);
  EXPECT_EQ(work.mode.value, 2);
  Do(32905);
  EXPECT_EQ(work.mode.value, 4);
}

TEST_F(ApplicationCommands, HighlightersHideShowAndTheOpacityItems) {
  // Hiding stores 77 before setting 0, and showing restores it. The stored value is the fixture's
  // rememberedOpacity, so clearing that below leads to the fallback of 128.
  work.opacity.SetValue(77);
  Do(33000);
  EXPECT_EQ(work.opacity.value, 0);
  Do(33000);
  EXPECT_EQ(work.opacity.value, 77);
  // Show with nothing remembered gives 128.
  rememberedOpacity = 0;
  work.opacity.SetValue(0);
  Do(33000);
  EXPECT_EQ(work.opacity.value, 128);
  Do(33004);
  // A tenth of 255 is 25.5, which ends up as 26.
  EXPECT_EQ(work.opacity.value, 26);
  Do(33013);
  EXPECT_EQ(work.opacity.value, 255);
  // The menu reads the same view: 100 % checked, the text says hide.
  EXPECT_EQ(CurrentCommandState(33013, app)->check, 2);
  EXPECT_EQ(CurrentCommandState(33000, app)->textId, 1072);
}

TEST_F(ApplicationCommands, BlackChannelOnlyInCmyk) {
  Do(32953);
  EXPECT_EQ(work.mask.value, 4);
  Do(32955);  // Ctrl+4 on RGB
  EXPECT_EQ(work.mask.value, 4);
  std::optional<TItemChange> black = CurrentCommandState(32955, app);
  // A false setEnabled means the state says nothing about enabling, so the item keeps what it had.
  // Tests for a disabled item therefore need setEnabled true and enabled false together.
  EXPECT_FALSE(black->setEnabled);  // still enabled
  DocumentImageMode = 4;
  Do(32955);
  EXPECT_EQ(work.mask.value, 16);
  // Either depth: the menu and the right bar offer black on both.
  const struct {
    int32_t mode;
    int32_t mask;
  } cases[] = {{3, 4}, {11, 4}, {9, 4}, {4, 16}, {13, 16}};
  for (const auto& c : cases) {
    // The mask goes back to 4 for each row, so a 4 afterwards means the command was refused and a
    // 16 cannot be left over from the row before.
    work.mask.SetValue(4);
    DocumentImageMode = c.mode;
    Do(32955);
    EXPECT_EQ(work.mask.value, c.mask) << "mode " << c.mode;
  }
}

TEST_F(ApplicationCommands, ViewCommandsWithoutAViewDoNothing) {
  // The fake view still exists but can no longer be reached through the targets. Its unchanged
  // parameters show that the commands gave up without a view.
  targets.workView = nullptr;
  for (uint32_t id : {32901u, 32904u, 32951u, 33000u, 33008u, 32850u, 32853u, 32792u})
    EXPECT_TRUE(Do(id)) << id;
  EXPECT_EQ(work.mode.value, 2);
  EXPECT_EQ(work.opacity.value, 128);
  EXPECT_FALSE(CurrentCommandState(32850, app)->enabled);
  EXPECT_FALSE(CurrentCommandState(32792, app)->enabled);
}

TEST_F(ApplicationCommands, ZoomStepsKeepTheVisibleCentre) {
  work.view.zoom = 1.0;
  Do(32850);
  EXPECT_GT(work.view.zoom, 1.0);
  double in = work.view.zoom;
  Do(32851);
  EXPECT_LT(work.view.zoom, in);
  Do(32853);
  EXPECT_EQ(work.view.zoom, 1.0);
}

TEST_F(ApplicationCommands, ExitAsksOnlyForAChangedDocument) {
  // An unchanged document quits at once with 1110. Once it is changed, Yes quits with 0, No with
  // 1110, and Cancel or an answer of 0 does not quit at all.
  Do(32771);
  EXPECT_EQ(quits, std::vector<int32_t>{1110});
  EXPECT_TRUE(gQuestions.empty());

  work.doc.DoAction(new TMarkAction(true));
  ASSERT_TRUE(work.doc.modified);
  const struct {
    int32_t answer;
    std::vector<int32_t> quits;
  } answers[] = {{kAnswerYes, {0}}, {kAnswerNo, {1110}}, {kAnswerCancel, {}}, {0, {}}};
  for (const auto& a : answers) {
    quits.clear();
    gQuestions.clear();
    gAnswers = {a.answer};
    Do(32778);
    EXPECT_EQ(quits, a.quits) << "answer " << a.answer;
    ASSERT_EQ(gQuestions.size(), 1u);
    EXPECT_EQ(gQuestions[0], LoadResString(25, 0));
  }
}

TEST_F(ApplicationCommands, ExitWithoutAnActiveViewAsksAboutTheRunsDocument) {
  targets.workView = nullptr;
  // With no view to name a document, Exit looks at the run's own one, so changes there are not
  // dropped without a question.
  THostDoc::Instance().DoAction(new TMarkAction(true));
  gAnswers = {kAnswerNo};
  Do(32771);
  EXPECT_EQ(quits, std::vector<int32_t>{1110});
  EXPECT_EQ(gQuestions.size(), 1u);
}

TEST_F(ApplicationCommands, ApplyUndoRedoAndTheTabletSwitch) {
  Do(32768);
  EXPECT_EQ(quits, std::vector<int32_t>{0});
  // The two actions form one stroke and leave the position at 2. Undo and redo by one action move
  // it to 1 and back to 2; undo by stroke goes to 0, and redo by stroke returns to 2.
  work.doc.DoAction(new TMarkAction(true));
  work.doc.DoAction(new TMarkAction(false));
  Do(32792);
  EXPECT_EQ(work.doc.Position(), 1u);
  Do(32791);
  EXPECT_EQ(work.doc.Position(), 2u);
  Do(32793);
  EXPECT_EQ(work.doc.Position(), 0u);
  Do(32793);  // nothing left to undo
  Do(32794);
  EXPECT_EQ(work.doc.Position(), 2u);
  Do(32797);
  EXPECT_EQ(tablet, 1);
  EXPECT_EQ(CurrentCommandState(32797, app)->textId, 1075);
  Do(32797);
  EXPECT_EQ(tablet, 0);
}

TEST_F(ApplicationCommands, UndoCancelsAPressInProgressFirst) {
  std::string log;
  TKeyTool brush(3270, "brush");
  brush.log = &log;
  FTool::Select(&brush);
  work.doc.DoAction(new TMarkAction(true));
  // The press gives the view the mouse capture and the tool its down event. Undo must end both
  // before it touches the document, or the tool would go on with a press begun on the earlier
  // state.
  work.view.ButtonPressed({5, 5}, kLeftButtonBit);
  Do(32792);
  EXPECT_EQ(log, "brush.down brush.cancelled ");
  EXPECT_EQ(FView::CaptureHolder(), nullptr);
  EXPECT_EQ(work.doc.Position(), 0u);
}

class WorkspaceCommands : public ApplicationCommands {
 protected:
  std::string folder = TestFileFolder("tessary-workspace-commands");
  // The folder's name already ends in a separator, so the file name is simply appended.
  std::string Path(const char* name) { return folder + name; }
};

TEST_F(WorkspaceCommands, SaveAndLoadRoundTrip) {
  KeepHighlightColour->SetValue(0x123456);
  {
    FFile file(folder, "round.tsw", true);
    SaveWorkspaceTo(file);
  }
  // Changing the value between save and load proves that the 0x123456 found afterwards came from
  // the file.
  KeepHighlightColour->SetValue(0x654321);
  {
    FFile file(folder, "round.tsw", false);
    LoadWorkspaceFrom(file);
  }
  EXPECT_EQ(KeepHighlightColour->value, 0x123456);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(WorkspaceCommands, FilesThatCannotBeLoadedSayWhy) {
  const struct {
    const char* name;
    TRecordBytes bytes;
    int32_t box;
    // Tells how far the load got. The first three files are refused before a setting changes, so
    // 0x654321 stays. The damaged one passes the signature check, and its lone 9 starts a record
    // that never completes, so the colour ends at the reset value instead of the file's 7.
    int32_t valueAfter;
  } cases[] = {
      {"another version", TRecordBytes().Record(kSignatureKey, "Tessary 9").Record('KepC', {7}),
       1013, 0x654321},
      {"no signature", TRecordBytes().U32('Xxxx').U32('KepC').U32(4).U32(7), 1015, 0x654321},
      {"empty", TRecordBytes(), 1015, 0x654321},
      // Damaged behind a signature: the engine has reset the settings by then.
      {"damaged", TRecordBytes().Record(kSignatureKey, "Tessary 4.0.1").Record('KepC', {7}).U32(9),
       1015, 0x00FF00},
  };
  for (const auto& c : cases) {
    // Set again for each file, because a load that fails late leaves another value behind.
    KeepHighlightColour->SetValue(0x654321);
    WriteTestFile(Path("case.tsw"), c.bytes.Bytes());
    FFile file(folder, "case.tsw", false);
    LoadWorkspaceFrom(file);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"0:" + LoadResString(c.box, 0)}) << c.name;
    EXPECT_EQ(KeepHighlightColour->value, c.valueAfter) << c.name;
  }
}

TEST_F(WorkspaceCommands, CancelledDialogsDoNothing) {
  KeepHighlightColour->SetValue(0x123456);
  // The native build's dialogs always answer Cancel.
  EXPECT_THROW(Do(32769), XCancel);
  EXPECT_THROW(Do(32770), XCancel);
  // One of the two commands announces itself before its dialog opens, so the note is there
  // although the dialog was cancelled.
  EXPECT_EQ(targets.log, "load-starts ");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(KeepHighlightColour->value, 0x123456);
}

TEST_F(WorkspaceCommands, AFailedSaveIsReportedAndKeepsThePreviousFile) {
  const std::vector<uint8_t> before = TRecordBytes().Record(kSignatureKey, "Tessary 4.0.1").Bytes();
  WriteTestFile(Path("kept.tsw"), before);
  // A folder where the save writes its new content beside the file makes
  // the write fail.
  std::filesystem::create_directories(Path("kept.tsw.new"));
  {
    FFile file(folder, "kept.tsw", false);
    SaveWorkspaceTo(file);
  }
  // Cleared before the checks, so a failed check cannot leave the blocking folder for a later run.
  std::filesystem::remove_all(Path("kept.tsw.new"));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"1:" + LoadResString(1016, 0)});
  // The new content goes to a file beside the old one first, so a write that fails there leaves
  // the old bytes as they were.
  EXPECT_EQ(ReadTestFile(Path("kept.tsw")), before);
}

TEST_F(ApplicationCommands, ResetWorkspaceHidesResetsAndShowsThePalettes) {
  KeepHighlightColour->SetValue(0x123456);
  Do(32777);
  EXPECT_EQ(KeepHighlightColour->value, KeepHighlightColour->defaultValue);
  // The palettes, toolbox included, are hidden before the settings are reset and shown after it.
  // The log holds just these two calls, so their order is checked exactly.
  EXPECT_EQ(targets.log, "palettes(hide,toolbox) palettes(show,toolbox) ");
}

TEST_F(ApplicationCommands, UserGuideMissingOrOpenedAtItsPath) {
  // The help lies beside the module: under Wine the test program's folder.
  std::string help = ModuleHelpPath();
  // Keeps everything up to and including the last backslash, which is the module's folder.
  std::string moduleFolder = help.substr(0, help.rfind('\\') + 1);
#if !defined(_WIN32)
  // Natively the module's folder is the test's, given as the system gives it.
  std::string folder = TestFileFolder("tessary-user-guide");
  // The test folder ends in its own separator, which is swapped for the backslash that the module
  // path is split at.
  moduleFolder = folder.substr(0, folder.size() - 1) + "\\";
  SetNativeModulePath(moduleFolder + "Tessary.8bf");
#else
  std::string folder = moduleFolder;
#endif
  // The first command must find no guide, and an earlier run that stopped halfway may have left
  // the folder.
  std::filesystem::remove_all(folder + "Tessary Help");
  // The window is just an address here. It is compared below to show that the opener was given it
  // as the parent.
  app.mainWindow = &work;
  Do(32786);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"2:" + LoadResString(2072, 0)});
  EXPECT_TRUE(gOpens.empty());

  std::filesystem::create_directories(folder + "Tessary Help");
  WriteTestFile(folder + "Tessary Help/Tessary 4 User Guide.pdf", {'%'});
  Do(32786);
  EXPECT_TRUE(Boxes().empty());
  ASSERT_EQ(gOpens.size(), 1u);
  EXPECT_EQ(gOpens[0].path, moduleFolder + "Tessary Help\\Tessary 4 User Guide.pdf");
  EXPECT_EQ(gOpens[0].verb, "Open");
  EXPECT_EQ(gOpens[0].parent, &work);
  std::filesystem::remove_all(folder + "Tessary Help");
#if !defined(_WIN32)
  // The module path belongs to the process, so the bare name is put back for the tests that
  // follow.
  SetNativeModulePath("Tessary.8bf");
#endif
}

TEST_F(ApplicationCommands, PaletteTogglesShowAllAndTab) {
  for (int32_t id : {1940, 1960, 1962, 1963, 1964}) targets.palettes[id].shown = true;
  targets.palettes[1960].shown = false;
  Do(1962);
  EXPECT_FALSE(targets.palettes[1962].shown);
  Do(1962);
  EXPECT_TRUE(targets.palettes[1962].shown);
  // Hidden by Tab counts as hidden: the toggle shows it.
  targets.palettes[1940].hiddenByTab = true;
  targets.palettes[1940].shown = false;
  EXPECT_EQ(CurrentCommandState(1940, app)->check, 5);
  EXPECT_EQ(CurrentCommandState(32805, app)->textId, 1074);
  Do(1940);
  EXPECT_TRUE(targets.palettes[1940].shown);
  // Command 1961 is enabled while at least one palette is hidden, here 1960. After it has shown
  // them all there is nothing left to do, and it is disabled.
  EXPECT_TRUE(CurrentCommandState(1961, app)->enabled);
  Do(1961);
  EXPECT_TRUE(targets.palettes[1960].shown);
  EXPECT_FALSE(CurrentCommandState(1961, app)->enabled);
  // Tab with nothing hidden hides; Shift+Tab leaves the toolbox out.
  Key(0x09);
  // With just the toolbox hidden by Tab, Shift+Tab does not count it, finds nothing hidden and
  // hides the other palettes. Plain Tab counts it and so shows everything. That gives the three
  // pairs in the log: hide, hide without toolbox, show.
  targets.palettes[1963].hiddenByTab = true;
  Key(0x09, kShiftBit);
  Key(0x09);
  EXPECT_EQ(targets.log,
            "palettes(hide,toolbox) navigators(hide) palettes(hide) navigators(hide) "
            "palettes(show,toolbox) navigators(show) ");
  // An unregistered palette is disabled and its toggle does nothing.
  targets.palettes.erase(1964);
  EXPECT_FALSE(CurrentCommandState(1964, app)->enabled);
  EXPECT_TRUE(Do(1964));
}

TEST_F(ApplicationCommands, SeamedCommandsAreDisabledAndDoNothing) {
  // 235 without a background layer as well.
  for (uint32_t id : {235u, 32852u}) {
    std::optional<TItemChange> s = CurrentCommandState(id, app);
    ASSERT_TRUE(s.has_value()) << id;
    // The state must disable the item outright; leaving enabled unmentioned would let the item
    // keep its menu setting.
    EXPECT_TRUE(s->setEnabled && !s->enabled) << id;
    EXPECT_TRUE(Do(id)) << id;
  }
  EXPECT_EQ(targets.log, "");
  EXPECT_TRUE(Boxes().empty());
  // Ctrl+N with no navigators is enabled and carries nothing out.
  EXPECT_TRUE(CurrentCommandState(32803, app)->enabled);
  EXPECT_FALSE(Do(32803));
}

TEST_F(ApplicationCommands, TheDetailCommandPicksThePageThenTogglesThePalette) {
  // Always enabled: without the palette it picks nothing and shows nothing.
  std::optional<TItemChange> s = CurrentCommandState(32956, app);
  // A missing state and one that does not mention enabling both leave the item enabled, so both
  // pass.
  EXPECT_FALSE(s && s->setEnabled && !s->enabled);
  EXPECT_TRUE(Do(32956));
  EXPECT_EQ(targets.log, "");

  // Looking up the id creates the palette, hidden at first.
  targets.palettes[32956];
  struct Case {
    const char* name;
    std::array<std::vector<bool>, 4> sets;  // keep, drop, keep highlight, drop highlight
    const char* log;
    // The rows share one palette, and each run toggles it, so this alternates from the hidden
    // start: true, false, true, false. Adding or moving a row changes the values after it. Four
    // empty lists choose no page, yet the palette still toggles.
    bool shownAfter;
  } cases[] = {
      {"nothing sampled: the page stays", {}, "", true},
      {"a drop colour", {{{false}, {true}, {true}, {}}}, "page(1) ", false},
      {"a highlighter colour in the first sets", {{{false, true}, {false}, {true}, {}}}, "page(0) ", true},
      {"a drop highlighter set before the keep list's second", {{{false, true}, {}, {false}, {true}}},
       "page(0) ", false},
  };
  for (const Case& c : cases) {
    targets.log.clear();
    targets.detailSets = c.sets;
    EXPECT_TRUE(Do(32956)) << c.name;
    EXPECT_EQ(targets.log, c.log) << c.name;
    EXPECT_EQ(targets.palettes[32956].shown, c.shownAfter) << c.name;
  }
}

TEST_F(ApplicationCommands, ANavigatorCommandOpensItsModeOnceByItsTitle) {
  for (int pass = 0; pass < 2; ++pass) {
    std::optional<TItemChange> s = CurrentCommandState(233, app);
    ASSERT_TRUE(s.has_value());
    // On the first pass no navigator has the title, so the command is enabled and opens one in
    // mode 3. On the second the title exists, so the command is disabled and, though still
    // accepted, opens nothing.
    EXPECT_EQ(s->setEnabled && !s->enabled, pass == 1) << "pass " << pass;
    EXPECT_TRUE(Do(233));
  }
  EXPECT_EQ(targets.log, "navigator(3," + LoadResString(12404, 0) + ") ");
}

TEST_F(ApplicationCommands, TheWelcomeScreenRunsBetweenThePalettesAndTheHelpLinksAreEnabled) {
  for (uint32_t id : {32788u, 33021u, 33022u, 33023u}) {
    std::optional<TItemChange> s = CurrentCommandState(id, app);
    ASSERT_TRUE(s.has_value()) << id;
    EXPECT_FALSE(s->setEnabled) << id << ": enabled as the menu has it";
    EXPECT_TRUE(Do(id)) << id;
  }
  EXPECT_EQ(targets.log,
            "palettes(hide,toolbox) welcome palettes(show,toolbox) help(33021) help(33022) "
            "help(33023) ");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ApplicationCommands, RevertFollowsTheModifiedFlagAndBothReachTheTargets) {
  // A fresh document has nothing to go back to, so Revert is disabled until an action sets the
  // modified flag.
  EXPECT_FALSE(CurrentCommandState(32776, app)->enabled) << "nothing changed yet";
  EXPECT_TRUE(CurrentCommandState(32795, app)->enabled) << "colours unchanged";
  work.doc.DoAction(new TMarkAction(true));
  EXPECT_TRUE(CurrentCommandState(32776, app)->enabled);
  EXPECT_TRUE(Do(32776));
  EXPECT_TRUE(Do(32795));
  EXPECT_EQ(targets.log, "revert invert ");
}

TEST_F(ApplicationCommands, ChokeIsEnabledAsTheMenuHasItAndReachesItsTarget) {
  std::optional<TItemChange> s = CurrentCommandState(32790, app);
  ASSERT_TRUE(s.has_value());
  EXPECT_FALSE(s->setEnabled);
  EXPECT_TRUE(Do(32790));
  EXPECT_EQ(targets.log, "choke ");
}

TEST_F(ApplicationCommands, ApplyToolToAllReselectsTheCurrentTool) {
  std::string log;
  TKeyTool chisel(3330, "chisel");
  chisel.log = &log;
  FTool::Select(&chisel);
  EXPECT_TRUE(CurrentCommandState(32796, app)->enabled);
  // Reselect is called with all set, which the tool logs as "chisel.all" rather than
  // "chisel.reselect".
  Do(32796);
  EXPECT_EQ(log, "chisel.all ");
}

// The keys.

TEST_F(ApplicationCommands, SpaceOverTheMagicBrushReturnsEvenWithoutADrag) {
  std::string log;
  TKeyTool magic(3260, "magic"), hand(3315, "hand", false);
  magic.log = hand.log = &log;
  FTool::Select(&magic);
  Key(' ');
  EXPECT_EQ(FTool::sCurrent, &hand);
  // The flag tells the release that Space brought the hand in. That is why the release below goes
  // back although the hand was not dragged, unlike after H.
  EXPECT_TRUE(HandChosenBySpace);
  // Held: the repeats choose nothing again.
  Key(' ', 0, true);
  Key(' ', 0, true);
  // A repeat that selected the hand again could put it on top of itself and lose the way back to
  // the magic brush.
  EXPECT_EQ(hand.below, &magic);
  HandleKeyUp(' ', 0);
  EXPECT_EQ(FTool::sCurrent, &magic);
}

TEST_F(ApplicationCommands, HReturnsOnlyAfterTheHandWasDragged) {
  std::string log;
  TKeyTool magic(3260, "magic"), hand(3315, "hand", false);
  magic.log = hand.log = &log;
  FTool::Select(&magic);
  Key('H');
  EXPECT_FALSE(HandChosenBySpace);
  HandleKeyUp('H', 0);
  EXPECT_EQ(FTool::sCurrent, &hand);  // not used: it stays

  FTool::Select(&magic);
  Key('H');
  // The drag runs through the view to the tool, where MouseDrag marks the hand as used; a press
  // and release alone would not.
  work.view.ButtonPressed({5, 5}, kLeftButtonBit);
  work.view.PointerMoved({9, 9}, kLeftButtonBit);
  work.view.ButtonReleased({9, 9}, 0);
  HandleKeyUp('H', 0);
  EXPECT_EQ(FTool::sCurrent, &magic);
}

TEST_F(ApplicationCommands, ReleasingTheKeyEndsTheTemporaryToolWhateverIsHeld) {
  std::string log;
  TKeyTool magic(3260, "magic"), zoom(3320, "zoom", false);
  magic.log = zoom.log = &log;
  const struct {
    const char* what;
    ModifierWord atRelease;
  } cases[] = {{"alone", 0}, {"under Ctrl", kControlBit}, {"under Shift and Alt", kShiftBit | kAltBit}};
  for (const auto& c : cases) {
    FTool::Select(&magic);
    Key('Z');
    ASSERT_EQ(FTool::sCurrent, &zoom) << c.what;
    // Marks the tool as used directly, as a drag would. Without it the release would leave the
    // zoom tool chosen.
    zoom.SetUsed(true);
    HandleKeyUp('Z', c.atRelease);
    EXPECT_EQ(FTool::sCurrent, &magic) << c.what;
    EXPECT_FALSE(FTool::OnStack(&zoom)) << c.what;
  }
  // Ctrl+Z chose no tool: its release leaves the stack alone.
  FTool::Select(&magic);
  Key('Z', kControlBit);
  HandleKeyUp('Z', kControlBit);
  // Ctrl+Z selected no tool, so its release must not pop one; the magic brush stays current with
  // nothing below it.
  EXPECT_EQ(FTool::sCurrent, &magic);
  EXPECT_EQ(magic.below, nullptr);
}

TEST_F(ApplicationCommands, CommandsWhoseItemIsGoneDoNothingWhateverTheRoute) {
  // No background layer natively: Composite's item is removed.
  work.mode.SetValue(2);
  // The command is accepted although its item is gone, so the caller does not look for another
  // handler.
  EXPECT_TRUE(Do(32906));
  EXPECT_EQ(work.mode.value, 2) << "mode 5 is not there to clamp to";
  // The same id sent through the application object must meet the same check, or a key could do
  // what the menu does not offer.
  EXPECT_TRUE(TheApplication->DoCommand(32906));
  EXPECT_EQ(work.mode.value, 2);
  Do(32905);
  EXPECT_EQ(work.mode.value, 4) << "the items that are there still act";
  // A grey document has no channel popup: Ctrl+~ to Ctrl+3 do nothing.
  DocumentImageMode = 1;
  work.mask.SetValue(1);
  for (uint32_t id : {32951u, 32952u, 32953u, 32954u, 32955u}) {
    EXPECT_TRUE(Do(id)) << id;
    EXPECT_EQ(work.mask.value, 1) << id;
  }
  DocumentImageMode = 3;
  // The check follows the image mode at the time of the command: back in RGB, the same id works
  // again.
  Do(32952);
  EXPECT_EQ(work.mask.value, 2);
}

TEST(CommandAvailability, CommandsOfRemovedItemsAreUnavailable) {
  struct Case {
    const char* what;
    uint32_t id;
    bool compositeItem, channelItems, blackItem, background;
    bool canUndo;
    bool available;
  };
  // These rows need no view or run, because the answer depends on the id and the facts alone.
  // Black needs its own item besides the channel items, so RGB refuses it and CMYK allows it.
  const Case cases[] = {
      {"Composite over a background", 32906, true, true, false, true, false, true},
      {"Composite without a background", 32906, true, true, false, false, false, false},
      {"Composite in the selection plug-in", 32906, false, true, false, true, false, false},
      {"Cleanup without a background", 32905, true, true, false, false, false, true},
      {"Red in RGB", 32952, true, true, false, false, false, true},
      {"All Channels in grey", 32951, true, false, false, false, false, false},
      {"Blue in grey", 32954, true, false, false, false, false, false},
      {"Black in RGB", 32955, true, true, false, false, false, false},
      {"Black in CMYK", 32955, true, true, true, false, false, true},
      {"Undo with nothing to undo: its item stays and stops its own keys", 32792, true, true, false,
       false, false, true},
      {"Apply", 32768, true, true, false, false, false, true},
  };
  for (const Case& c : cases) {
    TCommandFacts f;
    f.compositeItem = c.compositeItem;
    f.channelItems = c.channelItems;
    f.blackItem = c.blackItem;
    f.backgroundLayer = c.background;
    f.canUndo = c.canUndo;
    EXPECT_EQ(CommandAvailable(c.id, f), c.available) << c.what;
    // The two functions must agree: a command that can be unavailable but is not listed as such
    // would be carried out without its facts being looked at.
    if (!c.available) EXPECT_TRUE(CommandMayBeUnavailable(c.id)) << c.what;
  }
  // Commands whose items always stay gather nothing.
  for (uint32_t id : {32768u, 32771u, 32777u, 32805u, 32792u, 32796u})
    EXPECT_FALSE(CommandMayBeUnavailable(id)) << id;
}

TEST_F(ApplicationCommands, KeysDuringAPressAreIgnoredAndEscCancelsIt) {
  std::string log;
  TKeyTool brush(3270, "brush"), wand(3300, "wand");
  brush.log = wand.log = &log;
  FTool::Select(&brush);
  work.doc.DoAction(new TMarkAction(true));
  work.view.ButtonPressed({5, 5}, kLeftButtonBit);
  // Apart from the press, these keys would choose the wand, undo an action, hide palettes, step a
  // parameter, toggle or scroll. The tool, the position and the log stay as they were.
  for (uint32_t key : {uint32_t('W'), 0x08u, 0x09u, 0x27u, uint32_t('X'), 0x22u}) Key(key);
  EXPECT_EQ(FTool::sCurrent, &brush);
  EXPECT_EQ(work.doc.Position(), 1u);
  EXPECT_EQ(targets.log, "");
  // Esc is the one key let through: it cancels the press and frees the capture, after which keys
  // work as usual.
  Key(0x1B);
  EXPECT_EQ(log, "brush.down brush.cancelled ");
  EXPECT_EQ(FView::CaptureHolder(), nullptr);
  // Free again: the next key chooses its tool.
  Key('W');
  EXPECT_EQ(FTool::sCurrent, &wand);
}

TEST_F(ApplicationCommands, DirectKeys) {
  // Three actions make one stroke, opened by the first. Backspace goes from 3 to 2, and with Shift
  // it goes back to where the stroke began, 0.
  work.doc.DoAction(new TMarkAction(true));
  work.doc.DoAction(new TMarkAction(false));
  work.doc.DoAction(new TMarkAction(false));
  Key(0x08);  // Backspace: one action
  EXPECT_EQ(work.doc.Position(), 2u);
  Key(0x08, kShiftBit);  // the whole stroke
  EXPECT_EQ(work.doc.Position(), 0u);

  Key('Q');
  Key('Q', kShiftBit);
  EXPECT_EQ(work.cycles, "up down ");

  Key('X');
  Key('X', kShiftBit);
  Key('X', 0, true);  // a repeat never toggles again
  EXPECT_EQ(targets.log, "toggle toggle(shift) ");

  // Ctrl+D only where decontamination can run.
  Key('D', kControlBit);
  // Where decontamination cannot run the key is ignored. Otherwise each Ctrl+D flips the setting,
  // 0 to 1 and back to 0, while D without Ctrl leaves it alone.
  EXPECT_EQ(Decontaminate->value, 0);
  targets.canDecontaminate = true;
  Key('D', kControlBit);
  EXPECT_EQ(Decontaminate->value, 1);
  Key('D');
  EXPECT_EQ(Decontaminate->value, 1);
  Key('D', kControlBit);
  EXPECT_EQ(Decontaminate->value, 0);

  // Page Down with a visible height of 101 scrolls by 90.
  work.window.scrolls.clear();
  Key(0x22);
  EXPECT_EQ(work.view.visible.top, 90);
  Key(0x21);
  EXPECT_EQ(work.view.visible.top, 0);

  // Ctrl with the key that gives '+' with Shift zooms in.
  work.view.zoom = 1.0;
  Key(0xBB, kControlBit | kShiftBit);
  EXPECT_GT(work.view.zoom, 1.0);
}

TEST_F(ApplicationCommands, ArrowsAndTheWheelStepTheToolsParameters) {
  TParameter first(1, 50, 0, 100), second(2, 50, 0, 100);
  TKeyTool blur(3360, "blur", true, &first, &second);
  // The parameters come from the tool whose id the targets report as the toolbox's, so the tool
  // need not be selected.
  targets.toolboxTool = 3360;
  Key(0x27);  // Right
  // A plain arrow or bracket moves the first parameter by 2, from 50 to 52 and back. Shift makes
  // the step 1, and up and down act on the second parameter.
  EXPECT_EQ(first.value, 52);
  Key(0xDB);  // '['
  EXPECT_EQ(first.value, 50);
  Key(0x26, kShiftBit);  // Up: the second, one unit
  EXPECT_EQ(second.value, 51);
  Key(0x28, kControlBit);  // Down with Ctrl: to the minimum
  EXPECT_EQ(second.value, 0);
  // One notch is two steps; Ctrl takes the second parameter without its jump.
  HandleMouseWheel(1, 0);
  EXPECT_EQ(first.value, 52);
  HandleMouseWheel(-2, kControlBit);
  // Already at the minimum, so two notches down change nothing; the value stops at its bound.
  EXPECT_EQ(second.value, 0);
  HandleMouseWheel(3, kControlBit);
  // Three notches of two units lead from 0 to 6. With Ctrl an arrow key would have gone straight
  // to the bound.
  EXPECT_EQ(second.value, 6);
}

}  // namespace

namespace {

TEST_F(ApplicationCommands, TheApplicationObjectFillsMenuItemsAndCarriesCommandsOut) {
  ASSERT_NE(TheApplication, nullptr);
  FMenuItemState state;
  state.text = "Highlighters";
  state.enabled = false;
  ASSERT_TRUE(TheApplication->UpdateCommand(33000, state));
  EXPECT_EQ(state.text, LoadResString(1072, 0));
  EXPECT_FALSE(state.enabled) << "only the fields the table names change";
  state.text = "kept";
  // An unknown id is answered with false and leaves the item as it was, so a menu can still pass
  // it on.
  EXPECT_FALSE(TheApplication->UpdateCommand(40000, state));
  EXPECT_EQ(state.text, "kept");
  ASSERT_TRUE(TheApplication->UpdateCommand(32792, state));
  EXPECT_FALSE(state.enabled);

  // The switch is static and shared by the process, so the test compares with the value it found
  // and toggles a second time to put it back.
  const uint8_t tabletBefore = TTessaryApplication::sTabletPressureEnabled;
  EXPECT_TRUE(TheApplication->DoCommand(32797));
  EXPECT_NE(TTessaryApplication::sTabletPressureEnabled, tabletBefore);
  TheApplication->DoCommand(32797);
  EXPECT_FALSE(TheApplication->DoCommand(40000));
#if !defined(_WIN32)
  // Natively Quit only records its code; under Wine it would post the quit
  // message into the test's own queue.
  TheApplication->DoCommand(32768);
  EXPECT_EQ(TheApplication->QuitCode(), 0);
#endif

  // Keys go the same way: Page Down on the active view.
  TheApplication->KeyDown(0x22, 0, false);
  EXPECT_EQ(work.view.visible.top, 90);
}

}  // namespace
