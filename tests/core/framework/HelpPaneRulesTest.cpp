/*
 * Checks two sets of rules as plain calculations, with no window involved: which help pane belongs
 * to a tool and tab, and when the web palette loads or shows a page. The pane and page states are
 * small objects that take one request at a time and answer with what to hide, show or load. Their
 * tests therefore run a table of steps in order on one object, and a step's expected result
 * depends on the steps before it.
 */
#include "core/framework/HelpPaneRules.h"
#include "core/framework/WebPageRules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// A tool's overview pane has an even template number and its shortcut pane the next one, and the
// pairs run from 236 to 267 without a gap.
TEST(HelpPaneRules, EveryToolHasItsOwnPairOnTemplatesInCreationOrder) {
  struct Case {
    int32_t tool, overview, shortcut, movie;
  };
  const Case cases[] = {
      {3320, 236, 237, 0},     {3315, 238, 239, 0},     {3290, 240, 241, 0},     {3300, 242, 243, 12417},
      {3375, 244, 245, 0},     {3376, 246, 247, 12412}, {3280, 248, 249, 12416}, {3360, 250, 251, 0},
      {3310, 252, 253, 0},     {3260, 254, 255, 12415}, {3340, 256, 257, 12414}, {3350, 258, 259, 12414},
      {3270, 260, 261, 0},     {3330, 262, 263, 12413}, {3220, 264, 265, 0},     {3240, 266, 267, 0},
  };
  // Collects the distinct templates: 16 tools with two panes give 32, which must equal
  // kHelpPaneCount. A template shared by two panes would make the set smaller.
  std::set<int32_t> templates;
  for (const Case& c : cases) {
    const int32_t o = HelpPaneIndex(false, c.tool), s = HelpPaneIndex(true, c.tool);
    EXPECT_EQ(HelpPaneTemplate(o), c.overview) << c.tool;
    EXPECT_EQ(HelpPaneTemplate(s), c.shortcut) << c.tool;
    EXPECT_EQ(HelpPaneMovieRow(o), c.movie) << c.tool;
    EXPECT_EQ(HelpPaneMovieRow(s), 0) << c.tool << ": shortcut panes carry no link";
    templates.insert(HelpPaneTemplate(o));
    templates.insert(HelpPaneTemplate(s));
  }
  EXPECT_EQ(templates.size(), size_t(kHelpPaneCount));
  // Tools without panes give index -1 on both tabs.
  for (int32_t none : {0, 3230, 3380, -1}) {
    EXPECT_EQ(HelpPaneIndex(false, none), -1) << none;
    EXPECT_EQ(HelpPaneIndex(true, none), -1) << none;
  }
  // An index just outside either end of the range gives row 0, meaning no movie, so the -1 of a
  // tool without panes can be passed straight on.
  EXPECT_EQ(HelpPaneMovieRow(-1), 0);
  EXPECT_EQ(HelpPaneMovieRow(kHelpPaneCount), 0);
}

// The panes hidden and shown along a run of tool and tab changes, from a
// palette just made (the airbrush overview shown, whatever tool is current).
TEST(HelpPaneRules, PanesFollowToolsAndTabsFromTheAirbrushOverview) {
  const int32_t airO = HelpPaneIndex(false, 3310), airS = HelpPaneIndex(true, 3310);
  const int32_t wandO = HelpPaneIndex(false, 3300), wandS = HelpPaneIndex(true, 3300);
  const int32_t keepS = HelpPaneIndex(true, 3220), dropS = HelpPaneIndex(true, 3240);
  const int32_t dropO = HelpPaneIndex(false, 3240);
  // The expected switch is the pane to hide, then the pane to show. An empty one means that
  // nothing changes, and -1 means that there is no pane on that side.
  struct Step {
    const char* what;
    int32_t tool;  // 0 with tab: the tab switch
    bool tab;
    THelpPaneSwitch expected;
    int32_t shownTool;
    bool shortcuts;
  };
  const Step steps[] = {
      {"the airbrush chosen first: its pane is already shown", 3310, false, {}, 3310, false},
      {"the magic wand", 3300, false, {airO, wandO}, 3300, false},
      {"the wand again", 3300, false, {}, 3300, false},
      {"the shortcuts tab", 0, true, {wandO, wandS}, 3300, true},
      {"the keep eyedropper on the shortcuts tab", 3220, false, {wandS, keepS}, 3220, true},
      {"the drop eyedropper swaps the pane", 3240, false, {keepS, dropS}, 3240, true},
      {"back to the overview tab", 0, true, {dropS, dropO}, 3240, false},
      {"a tool without panes hides the shown one", 0, false, {dropO, -1}, 0, false},
      {"the airbrush after it shows its pane alone", 3310, false, {-1, airO}, 3310, false},
      {"the tab and back", 0, true, {airO, airS}, 3310, true},
  };
  // One state object runs through all the steps, so moving or removing a row changes what the
  // later rows must expect.
  THelpPaneState state;
  EXPECT_EQ(state.ShownPane(), airO);
  for (const Step& s : steps) {
    // Switching the tab keeps the tool and changes to its other pane, while following a tool keeps
    // the tab. That is why the keep eyedropper, chosen on the shortcuts tab, brings up its
    // shortcut pane at once.
    const THelpPaneSwitch got = s.tab ? state.SwitchTab() : state.Follow(s.tool);
    EXPECT_EQ(got.hide, s.expected.hide) << s.what;
    EXPECT_EQ(got.show, s.expected.show) << s.what;
    EXPECT_EQ(state.ShownTool(), s.shownTool) << s.what;
    EXPECT_EQ(state.Shortcuts(), s.shortcuts) << s.what;
  }
}

TEST(HelpPaneRules, SizeAndDefaultPlaceComeFromTheirMeasures) {
  // The palette is larger than its content by 7 across and 12 down: 250 + 7 = 257 and 410 + 12 =
  // 422.
  EXPECT_EQ(TipsPaletteSize(250, 410), (TPaletteSize{257, 422}));
  // The point lies 2 in from the right edge and 2 below the top: 1280 - 2 = 1278 and 30 + 2 = 32.
  // The next check shows that the same sums hold for negative coordinates.
  EXPECT_EQ(TipsPaletteDefaultTopLeft(TPaletteRect{0, 30, 1280, 990}), (TPalettePoint{1278, 32}));
  EXPECT_EQ(TipsPaletteDefaultTopLeft(TPaletteRect{-1600, -20, -10, 1180}), (TPalettePoint{-12, -18}));
}

TEST(HelpPaneRules, MoviePathsAppendTheRowToTheFolderUnchanged) {
  // No separator is added, so the row has to bring its own leading backslash. If either part is
  // empty, the whole result is empty.
  EXPECT_EQ(ProgramFilesPath("C:\\Program Files", "\\Quorvel Software\\a.html"),
            "C:\\Program Files\\Quorvel Software\\a.html");
  EXPECT_EQ(ProgramFilesPath("", "\\a.html"), "");
  EXPECT_EQ(ProgramFilesPath("C:\\Program Files", ""), "");
}

// Requests to the web palette as (what, address or hide, browser, load, show,
// current address after).
TEST(WebPageRules, LinksLoadOnceAndHidingReplacesThePageWithoutShowing) {
  const std::string a = "C:\\P\\a.html", b = "C:\\P\\b.html";
  struct Step {
    const char* what;
    bool hide;
    std::string address;
    bool browser;
    // The first value says whether to load the address, the second whether to show the palette.
    TWebPageStep expected;
    std::string current;
  };
  // Loading depends on whether the address differs from the current one. Hiding makes the no-page
  // address current, so the same link afterwards counts as new and is loaded again.
  const Step steps[] = {
      {"a first link", false, a, true, {true, true}, a},
      {"the same link again: shown, not loaded", false, a, true, {false, true}, a},
      {"hidden: the no-page address, never shown", true, "", true, {true, false}, kNoPageAddress},
      {"hidden again: already there", true, "", true, {false, false}, kNoPageAddress},
      {"the same link after the hide loads afresh", false, a, true, {true, true}, a},
      {"another link", false, b, true, {true, true}, b},
  };
  TWebPageState state;
  EXPECT_EQ(state.CurrentAddress(), "");
  for (const Step& s : steps) {
    const TWebPageStep got = s.hide ? state.Hiding(s.browser) : state.Navigate(s.address, s.browser);
    EXPECT_EQ(got, s.expected) << s.what;
    EXPECT_EQ(state.CurrentAddress(), s.current) << s.what;
  }
}

TEST(WebPageRules, WithoutABrowserALinkStillShowsThePalette) {
  TWebPageState state;
  // With no browser nothing is loaded, yet the address is remembered and the palette is shown.
  EXPECT_EQ(state.Navigate("C:\\a.html", false), (TWebPageStep{false, true}));
  EXPECT_EQ(state.CurrentAddress(), "C:\\a.html");
  // Hiding without a browser asks for no step and keeps the remembered address, since there is no
  // page to replace.
  EXPECT_EQ(state.Hiding(false), (TWebPageStep{}));
  EXPECT_EQ(state.CurrentAddress(), "C:\\a.html");
}

}  // namespace
