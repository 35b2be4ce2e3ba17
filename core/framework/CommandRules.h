// The decisions of the application's commands, free of windows: the menu
// state of every command of the table from a record of the facts it depends
// on, and the value arithmetic of the view commands. The application
// (ApplicationCommands.cpp) gathers the facts and carries the results out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The command ids of the work window's menus, accelerators and palettes.
enum : uint32_t {
  kCmdNavigatorFirst = 230,  // 230 to 235: a navigator in view mode id - 230
  kCmdNavigatorLast = 235,
  kCmdOptionsPalette = 1940,
  kCmdKeepPalette = 1960,
  kCmdShowAllPalettes = 1961,
  kCmdDropPalette = 1962,
  kCmdToolboxPalette = 1963,
  kCmdTipsPalette = 1964,
  kCmdApply = 32768,
  kCmdLoadWorkspace = 32769,
  kCmdSaveWorkspace = 32770,
  kCmdExit = 32771,
  kCmdRevert = 32776,
  kCmdResetWorkspace = 32777,
  kCmdExitQuietly = 32778,  // no item: the same as Exit
  kCmdUserGuide = 32786,
  kCmdWelcomeScreen = 32788,
  kCmdChoke = 32790,
  kCmdRedo = 32791,
  kCmdUndo = 32792,
  kCmdUndoStroke = 32793,
  kCmdRedoStroke = 32794,
  kCmdInvertMask = 32795,
  kCmdApplyToolToAll = 32796,
  kCmdTablet = 32797,
  kCmdNewNavigator = 32803,
  kCmdHidePalettes = 32805,
  kCmdHidePalettesNotToolbox = 32806,
  kCmdZoomIn = 32850,
  kCmdZoomOut = 32851,
  kCmdFitOnScreen = 32852,
  kCmdActualPixels = 32853,
  kCmdReserved32854 = 32854,
  kCmdNeedsChannels = 32855,
  kCmdReserved32856 = 32856,
  kCmdOriginal = 32901,
  kCmdViewModeLast = 32906,  // 32902 to 32906: view modes 1 to 5
  kCmdSolidColour = 32907,
  kCmdQuickMaskColour = 32908,
  kCmdAllChannels = 32951,
  kCmdBlackChannel = 32955,  // 32952 to 32955: masks 2, 4, 8, 16
  kCmdDetailPalette = 32956,
  kCmdHighlighters = 33000,
  kCmdKeepColour = 33001,
  kCmdDropColour = 33002,
  kCmdReserved33003 = 33003,
  kCmdOpacityFirst = 33004,  // 33004 to 33013: 10 % to 100 %
  kCmdOpacityLast = 33013,
  kCmdTutorials = 33021,
  kCmdHelpMovieFirst = 33022,
  kCmdHelpMovieLast = 33023,
};

// Tool ids the rules name.
namespace tool_ids {
enum : int32_t {
  kKeepEyedropper = 3220,
  kDropEyedropper = 3240,
  kMagicBrush = 3260,
  kBrush = 3270,
  kMagicFill = 3280,
  kBucketFill = 3290,
  kMagicWand = 3300,
  kAirbrush = 3310,
  kHand = 3315,
  kZoom = 3320,
  kChisel = 3330,
  kKeepHighlighter = 3340,
  kDropHighlighter = 3350,
  kBlur = 3360,
  kPen = 3375,
  kMagicPen = 3376,
};
}  // namespace tool_ids

// The five tool palettes in the order the facts keep them: options, keep,
// drop, toolbox, tool tips.
constexpr std::array<uint32_t, 5> kToolPaletteIds = {kCmdOptionsPalette, kCmdKeepPalette,
                                                     kCmdDropPalette, kCmdToolboxPalette,
                                                     kCmdTipsPalette};
// The order in which Show All Tool Palettes shows them.
constexpr std::array<uint32_t, 5> kShowAllOrder = {kCmdKeepPalette, kCmdDropPalette,
                                                   kCmdToolboxPalette, kCmdOptionsPalette,
                                                   kCmdTipsPalette};

struct TPaletteFacts {
  bool registered = false;
  bool shown = false;
  bool hiddenByTab = false;
};

// Everything the menu state of the table depends on, read when a menu opens.
struct TCommandFacts {
  // The active work view: without one its zoom and parameters are not read.
  bool haveView = false;
  double zoom = 1.0, nextZoomIn = 1.0, nextZoomOut = 1.0;
  int32_t viewMode = 2, channelMask = 1, opacity = 128;
  // The document of the active work view (none: nothing can be undone).
  bool modified = false, canUndo = false, canRedo = false, colourChanged = false;
  int32_t channelCount = 0;  // DocumentChannelCount
  bool backgroundLayer = false;
  int32_t currentTool = 0;  // the top of the tool stack, 0 none
  bool keepOrDropColours = false;
  bool tabletEnabled = false;
  bool workWindow = false;
  // Items a menu may lack: Composite goes from the selection plug-in's modes
  // and from documents without a background layer, the channel items with
  // the channel popup (grey, duotone), Black outside CMYK.
  bool compositeItem = true, channelItems = true, blackItem = false;
  // A palette (the toolbox counted) or a navigator is hidden by Tab.
  bool anyHiddenByTab = false;
  std::array<TPaletteFacts, 5> palettes{};  // in kToolPaletteIds order
  int32_t navigatorCount = 0;
  std::array<bool, 6> navigatorWithTitle{};  // titles 12401 to 12406
};

// What UpdateCommand changes of one item; fields not named stay as they are.
struct TItemChange {
  bool setEnabled = false;
  bool enabled = true;
  bool setCheck = false;
  int32_t check = 1;  // 1 none, 2 check mark, 3 radio mark, 5 (Tab) none either
  int32_t textId = 0;  // a string row for the text, 0 the text stays
  friend bool operator==(const TItemChange&, const TItemChange&) = default;
};
// The change for an id of the table; none for ids that are not the
// application's.
std::optional<TItemChange> CommandItemChange(uint32_t id, const TCommandFacts& facts);
// Whether DoCommand carries the id out (the table's ids with an action).
bool IsApplicationCommand(uint32_t id);
// Whether a command whose menu item can be removed may be carried out now:
// its item is there and enabled. A removed item no longer stops its
// accelerator, so the command checks this itself whatever route it came by.
// Items that stay in the menu keep stopping their accelerators while
// disabled, and a command posted on purpose still reaches its tool.
bool CommandAvailable(uint32_t id, const TCommandFacts& facts);
// Whether the id's item can be removed, so that CommandAvailable can say no:
// the others need no facts gathered (nothing of the document is read).
bool CommandMayBeUnavailable(uint32_t id);

// Original (~): a mode other than 0 is remembered and 0 shown; from 0 the
// remembered mode comes back, or 2 when none (0) is remembered.
int32_t OriginalToggle(int32_t viewMode, int32_t& remembered);
// Hide / Show Highlighters: an opacity above 0 is remembered and 0 set; at
// 0 the remembered one comes back, or 128 when none (0) is remembered.
int32_t HighlighterToggle(int32_t opacity, int32_t& remembered);
// (n x 255 + 9) / 10 for the n-th opacity item: 26, 51, ... 255.
int32_t OpacityOfCommand(uint32_t id);
// The item whose percentage opacity x 100 / 255 gives, by integer division.
bool OpacityChecks(uint32_t id, int32_t opacity);
// The channel mask of 32951 to 32955; Black only in CMYK (modes 4 and 13): none else.
std::optional<int32_t> ChannelMaskOfCommand(uint32_t id, int32_t imageMode);

// The Exit question's answers, with the system's values.
enum : int32_t { kAnswerYes = 6, kAnswerNo = 7, kAnswerCancel = 2 };
// Exit: the quit code, or none to keep the run going. A changed document
// asks first (answer given), an unchanged one ends with 1110.
std::optional<int32_t> ExitQuitCode(bool modified, int32_t answer);
// The message after a workspace load: 0 none, 1013 another version, 1015
// any other failure.
int32_t WorkspaceLoadMessage(int32_t loadResult);
// The detail palette's page from the four lists' sets (keep, drop, keep
// highlight, drop highlight), walked in step, pass by pass: the first set
// with a sampled colour gives 1 in the first two lists, 0 in the others;
// none when no set has one.
std::optional<int32_t> DetailPageOf(const std::array<std::vector<bool>, 4>& lists);
// The user guide beside the module: the help path's folder (up to and with
// its last backslash), the help folder, a backslash and the file.
std::string UserGuidePath(const std::string& helpPath, const std::string& folder,
                          const std::string& file);
