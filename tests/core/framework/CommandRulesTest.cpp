/*
 * Checks the rules that turn a command id and a set of facts about the application into a menu
 * item's new state, and the small decisions made when commands are carried out. The large table
 * fills a fresh set of facts per row, asks for the item's change and compares it whole, so an
 * unwanted extra change fails as well. The later tests cover the toggles that remember an earlier
 * value through a reference, the id-to-value mappings, exit and workspace answers, the choice of
 * detail page and the guide's path.
 */
#include "core/framework/CommandRules.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// This and the next three helpers build expected changes. Each one fills in only its own part and
// leaves the rest at the defaults, so comparing with the result also proves that the other parts
// were left untouched.
TItemChange Enable(bool on) {
  TItemChange c;
  c.setEnabled = true;
  c.enabled = on;
  return c;
}
// In the table below 2 is the marked state and 1 the unmarked one; palettes hidden by Tab use 5.
TItemChange Check(int32_t check) {
  TItemChange c;
  c.setCheck = true;
  c.check = check;
  return c;
}
// Text has no flag of its own: textId alone says whether and how the caption changes.
TItemChange Text(int32_t id) {
  TItemChange c;
  c.textId = id;
  return c;
}
TItemChange EnableCheck(bool on, int32_t check) {
  TItemChange c = Enable(on);
  c.setCheck = true;
  c.check = check;
  return c;
}

TCommandFacts WithView() {
  TCommandFacts f;
  f.haveView = true;
  return f;
}

// The function edits default facts, so a row states only what matters to its rule and everything
// else stays at its default.
struct StateCase {
  const char* name;
  uint32_t id;
  std::function<void(TCommandFacts&)> facts;
  TItemChange expected;
};

// An expected TItemChange() means that the command is in the table but nothing about its item is
// to change. That differs from an empty result, which the next test expects for ids outside the
// table.
TEST(CommandRules, MenuStateOfTheCommandTable) {
  using namespace tool_ids;
  const StateCase cases[] = {
      // Opacities: 10 % is 26 and still 27 (27 x 100 / 255 = 10); 30 gives 11, no item.
      {"26 checks 10%", 33004, [](TCommandFacts& f) { f.opacity = 26; }, Check(2)},
      {"27 checks 10%", 33004, [](TCommandFacts& f) { f.opacity = 27; }, Check(2)},
      {"30 checks no 10%", 33004, [](TCommandFacts& f) { f.opacity = 30; }, Check(1)},
      {"30 checks no 20%", 33005, [](TCommandFacts& f) { f.opacity = 30; }, Check(1)},
      {"128 checks 50%", 33008, [](TCommandFacts& f) { f.opacity = 128; }, Check(2)},
      {"255 checks 100%", 33013, [](TCommandFacts& f) { f.opacity = 255; }, Check(2)},
      // The three text toggles.
      {"highlighters shown: hide", 33000, [](TCommandFacts& f) { f.opacity = 1; }, Text(1072)},
      {"highlighters hidden: show", 33000, [](TCommandFacts& f) { f.opacity = 0; }, Text(1071)},
      {"tablet on: disable", 32797, [](TCommandFacts& f) { f.tabletEnabled = true; }, Text(1075)},
      {"tablet off: enable", 32797, [](TCommandFacts& f) { f.tabletEnabled = false; }, Text(1076)},
      {"nothing hidden by Tab", 32805, [](TCommandFacts& f) {}, Text(1073)},
      {"hidden by Tab: show", 32805, [](TCommandFacts& f) { f.anyHiddenByTab = true; }, Text(1074)},
      // A background layer.
      {"composite without background", 32906, [](TCommandFacts& f) { f.viewMode = 5; },
       EnableCheck(false, 2)},
      {"composite with background", 32906, [](TCommandFacts& f) { f.backgroundLayer = true; },
       EnableCheck(true, 1)},
      {"composite navigator without background", 235, [](TCommandFacts& f) {}, Enable(false)},
      {"composite navigator with background", 235,
       [](TCommandFacts& f) { f.backgroundLayer = true; }, Enable(true)},
      // Navigators: one per title; Ctrl+N up to 20.
      {"original navigator open", 230,
       [](TCommandFacts& f) { f.navigatorWithTitle[0] = true; }, Enable(false)},
      {"mask navigator free", 233, [](TCommandFacts& f) { f.navigatorWithTitle[0] = true; },
       Enable(true)},
      {"solid navigator free", 231, [](TCommandFacts& f) {}, Enable(true)},
      {"20 navigators", 32803, [](TCommandFacts& f) { f.navigatorCount = 20; }, Enable(false)},
      {"19 navigators", 32803, [](TCommandFacts& f) { f.navigatorCount = 19; }, Enable(true)},
      // Invert while colours were changed, and the other document rules.
      {"invert, colours unchanged", 32795, [](TCommandFacts& f) {}, Enable(true)},
      {"invert, colours changed", 32795, [](TCommandFacts& f) { f.colourChanged = true; }, Enable(false)},
      {"revert on a changed document", 32776, [](TCommandFacts& f) { f.modified = true; }, Enable(true)},
      {"revert on an unchanged document", 32776, [](TCommandFacts& f) {}, Enable(false)},
      {"undo", 32792, [](TCommandFacts& f) { f.canUndo = true; }, Enable(true)},
      {"undo stroke, nothing to undo", 32793, [](TCommandFacts& f) { f.canRedo = true; },
       Enable(false)},
      {"redo stroke", 32794, [](TCommandFacts& f) { f.canRedo = true; }, Enable(true)},
      // Apply Tool To All.
      {"magic brush without colours", 32796, [](TCommandFacts& f) { f.currentTool = kMagicBrush; },
       Enable(false)},
      {"magic wand with colours", 32796,
       [](TCommandFacts& f) {
         // The wand is enabled here because colours exist; the brush row above has none and is
         // disabled. The chisel row below is enabled without them.
         f.currentTool = kMagicWand;
         f.keepOrDropColours = true;
       },
       Enable(true)},
      {"chisel", 32796, [](TCommandFacts& f) { f.currentTool = kChisel; }, Enable(true)},
      {"keep eyedropper", 32796,
       [](TCommandFacts& f) {
         // Colours are present here too, yet the item stays disabled: for this tool the tool
         // itself decides, not the colours.
         f.currentTool = kKeepEyedropper;
         f.keepOrDropColours = true;
       },
       Enable(false)},
      // Palettes: 5 (no mark) while hidden by Tab, else shown or not.
      {"toolbox unregistered", 1963, [](TCommandFacts& f) {}, EnableCheck(false, 1)},
      {"toolbox shown", 1963, [](TCommandFacts& f) { f.palettes[3] = {true, true, false}; },
       EnableCheck(true, 2)},
      {"toolbox hidden by Tab", 1963, [](TCommandFacts& f) { f.palettes[3] = {true, false, true}; },
       EnableCheck(true, 5)},
      {"keep palette hidden", 1960, [](TCommandFacts& f) { f.palettes[1] = {true, false, false}; },
       EnableCheck(true, 1)},
      {"show all, one hidden", 1961,
       [](TCommandFacts& f) {
         // The three values are registered, shown and hidden by Tab, in that order. A single
         // registered palette that is not shown is enough to enable the command.
         for (auto& p : f.palettes) p = {true, true, false};
         f.palettes[4].shown = false;
       },
       Enable(true)},
      {"show all, all shown", 1961,
       [](TCommandFacts& f) {
         // With every palette on screen there is nothing left to show, so the item is disabled.
         for (auto& p : f.palettes) p = {true, true, false};
       },
       Enable(false)},
      {"show all, one unregistered", 1961,
       [](TCommandFacts& f) {
         // The other palettes are registered and hidden, which would enable the item, but one
         // unregistered palette is enough to disable it.
         for (auto& p : f.palettes) p = {true, false, false};
         f.palettes[0].registered = false;
       },
       Enable(false)},
      // View modes and channels.
      {"original in mode 0", 32901, [](TCommandFacts& f) { f.viewMode = 0; }, Check(2)},
      {"mask in mode 3", 32904, [](TCommandFacts& f) { f.viewMode = 3; }, Check(2)},
      {"cleanup in mode 3", 32905, [](TCommandFacts& f) { f.viewMode = 3; }, Check(1)},
      {"all channels", 32951, [](TCommandFacts& f) { f.channelMask = 1; }, Check(2)},
      {"green of mask 4", 32953, [](TCommandFacts& f) { f.channelMask = 4; }, Check(2)},
      {"black of mask 4", 32955, [](TCommandFacts& f) { f.channelMask = 4; }, Check(1)},
      {"one channel", 32855, [](TCommandFacts& f) { f.channelCount = 1; }, Enable(false)},
      {"three channels", 32855, [](TCommandFacts& f) { f.channelCount = 3; }, Enable(true)},
      // Zoom steps beyond the view's zoom, none without a view.
      {"zoom in below the top", 32850,
       [](TCommandFacts& f) {
         // WithView replaces the whole set of facts, so it has to come before the zoom step is
         // set; the other way round would wipe the step. The rows with a view but no step show
         // that the default means no further zoom, and the row with a step but no view is disabled
         // as well.
         f = WithView();
         f.nextZoomIn = 2;
       },
       Enable(true)},
      {"zoom in at the top", 32850, [](TCommandFacts& f) { f = WithView(); }, Enable(false)},
      {"zoom out above the bottom", 32851,
       [](TCommandFacts& f) {
         f = WithView();
         f.nextZoomOut = 0.5;
       },
       Enable(true)},
      {"zoom in without a view", 32850, [](TCommandFacts& f) { f.nextZoomIn = 2; },
       Enable(false)},
      // Seams and items without a rule.
      {"fit without a work window", 32852, [](TCommandFacts& f) {}, Enable(false)},
      {"choke, always there", 32790, [](TCommandFacts& f) {}, TItemChange()},
      {"welcome screen", 32788, [](TCommandFacts& f) {}, TItemChange()},
      {"detail palette, always there", 32956, [](TCommandFacts& f) {}, TItemChange()},
      {"tutorials", 33021, [](TCommandFacts& f) {}, TItemChange()},
      {"first help movie", 33022, [](TCommandFacts& f) {}, TItemChange()},
      {"second help movie", 33023, [](TCommandFacts& f) {}, TItemChange()},
      {"apply", 32768, [](TCommandFacts& f) {}, TItemChange()},
      {"exit", 32771, [](TCommandFacts& f) {}, TItemChange()},
      {"user guide", 32786, [](TCommandFacts& f) {}, TItemChange()},
  };
  for (const StateCase& c : cases) {
    // Built anew for each row, so no fact leaks from one case into the next.
    TCommandFacts f;
    c.facts(f);
    std::optional<TItemChange> got = CommandItemChange(c.id, f);
    // ASSERT rather than EXPECT, because the lines below dereference the optional, which is
    // undefined when it is empty. It ends the test at the first such row.
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(*got, c.expected) << c.name << ": enabled " << got->setEnabled << got->enabled
                                << " check " << got->setCheck << got->check << " text "
                                << got->textId;
  }
}

TEST(CommandRules, IdsOutsideTheTableAreNotTheApplications) {
  // Several of these sit just outside a run of known ids: 229 and 236 enclose the navigator ids
  // 230 to 235, and 33024 follows the second help movie, 33023.
  for (uint32_t id : {0u, 229u, 236u, 1965u, 32767u, 32772u, 32909u, 33014u, 33024u}) {
    EXPECT_FALSE(CommandItemChange(id, TCommandFacts()).has_value()) << id;
    EXPECT_FALSE(IsApplicationCommand(id)) << id;
  }
  // In the table for their state, but with nothing to carry out.
  for (uint32_t id : {32803u, 32854u, 32855u, 32856u, 33003u}) {
    // Having a menu state and being a command to carry out are separate answers, so an id may
    // yield a change here and still be refused by IsApplicationCommand.
    EXPECT_TRUE(CommandItemChange(id, TCommandFacts()).has_value()) << id;
    EXPECT_FALSE(IsApplicationCommand(id)) << id;
  }
  for (uint32_t id : {230u, 1961u, 32768u, 32778u, 32806u, 33013u, 33023u})
    EXPECT_TRUE(IsApplicationCommand(id)) << id;
}

TEST(CommandRules, OriginalTogglesBackToTheRememberedMode) {
  int32_t remembered = 0;
  // From mode 3 to 0 and back.
  EXPECT_EQ(OriginalToggle(3, remembered), 0);
  // The second argument is both input and output: leaving mode 3 stores it, and the call from mode
  // 0 reads it back.
  EXPECT_EQ(remembered, 3);
  EXPECT_EQ(OriginalToggle(0, remembered), 3);
  // Nothing remembered in mode 0: mode 2.
  int32_t none = 0;
  EXPECT_EQ(OriginalToggle(0, none), 2);
  // Starting from mode 0 must not store anything, and the fallback mode 2 is returned without
  // being remembered.
  EXPECT_EQ(none, 0);
}

TEST(CommandRules, HighlightersHideAndComeBack) {
  int32_t remembered = 0;
  // Hiding stores the opacity 77 and returns 0; the next call finds 0 and returns the stored 77.
  // With nothing stored the fallback is 128, the 50% item's value.
  EXPECT_EQ(HighlighterToggle(77, remembered), 0);
  EXPECT_EQ(HighlighterToggle(0, remembered), 77);
  int32_t none = 0;
  EXPECT_EQ(HighlighterToggle(0, none), 128);
}

TEST(CommandRules, OpacityItemsAndChannelMasks) {
  // These are tenths of 255 with halves rounded up: 10% is 25.5 and becomes 26. Rounding down
  // would break the check mark, since 25 x 100 / 255 truncates to 9 and the 10% item would not
  // match its own value.
  const int32_t opacities[] = {26, 51, 77, 102, 128, 153, 179, 204, 230, 255};
  for (uint32_t id = 33004; id <= 33013; ++id) {
    EXPECT_EQ(OpacityOfCommand(id), opacities[id - 33004]) << id;
    // Each item checks at its own value.
    EXPECT_TRUE(OpacityChecks(id, opacities[id - 33004])) << id;
  }
  // The mask is a single bit counted from 32951: 32951 gives 1, 32954 gives 8 and 32955 gives 16.
  // The second argument is the image mode, and the fourth colour channel exists only in the CMYK
  // modes 4 and 13.
  EXPECT_EQ(ChannelMaskOfCommand(32951, 3), 1);
  EXPECT_EQ(ChannelMaskOfCommand(32954, 3), 8);
  EXPECT_EQ(ChannelMaskOfCommand(32955, 4), 16);
  EXPECT_EQ(ChannelMaskOfCommand(32955, 13), 16);  // CMYK64
  EXPECT_FALSE(ChannelMaskOfCommand(32955, 11).has_value());  // RGB48
  EXPECT_FALSE(ChannelMaskOfCommand(32955, 3).has_value());  // Ctrl+4 on RGB
  EXPECT_FALSE(ChannelMaskOfCommand(32956, 4).has_value());
}

TEST(CommandRules, ExitAndWorkspaceOutcomes) {
  // With false the answer does not count, and even Cancel yields 1110. With true, Yes gives 0 and
  // No gives 1110, while Cancel and an unrecognised 0 give no quit code at all.
  EXPECT_EQ(ExitQuitCode(false, kAnswerCancel), 1110);
  EXPECT_EQ(ExitQuitCode(true, kAnswerYes), 0);
  EXPECT_EQ(ExitQuitCode(true, kAnswerNo), 1110);
  EXPECT_FALSE(ExitQuitCode(true, kAnswerCancel).has_value());
  EXPECT_FALSE(ExitQuitCode(true, 0).has_value());  // a box that could not be shown
  // Zero means success and has no message. Only 2 has its own text; the other results tried, even
  // a negative one, share 1015.
  EXPECT_EQ(WorkspaceLoadMessage(0), 0);
  EXPECT_EQ(WorkspaceLoadMessage(1), 1015);
  EXPECT_EQ(WorkspaceLoadMessage(2), 1013);
  EXPECT_EQ(WorkspaceLoadMessage(3), 1015);
  EXPECT_EQ(WorkspaceLoadMessage(-7), 1015);
}

TEST(CommandRules, DetailPageFromTheFirstSampledSetWalkingTheListsInStep) {
  struct Case {
    const char* name;
    // The order is keep, drop, keep highlight, drop highlight. Pass n looks at the nth set of each
    // list in that order and skips lists that have run out, and the first sampled set decides. A
    // hit in the keep list gives page 1 and one in the keep highlight list page 0. In the last row
    // keep and drop highlight both hit in pass 0, and keep wins by coming first.
    std::array<std::vector<bool>, 4> lists;
    std::optional<int32_t> page;
  };
  const Case cases[] = {
      {"all empty", {}, std::nullopt},
      {"nothing sampled", {{{false}, {false, false}, {}, {false}}}, std::nullopt},
      // Pass 0 meets the keep highlight set before the drop list's second set.
      {"highlight in the first pass", {{{false}, {false, true}, {true}, {}}}, 0},
      // The keep list's third set is met in pass 2, after the drop
      // highlight list ran out in pass 1.
      {"eyedropper in a later pass", {{{false, false, true}, {}, {}, {false, false}}}, 1},
      {"keep before drop highlight", {{{true}, {}, {}, {true}}}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(DetailPageOf(c.lists), c.page) << c.name;
}

TEST(CommandRules, UserGuideLiesInTheHelpFolderBesideTheModule) {
  EXPECT_EQ(UserGuidePath("C:\\Plug-ins\\Tessary.hlp", "Tessary Help", "Guide.pdf"),
            "C:\\Plug-ins\\Tessary Help\\Guide.pdf");
  // A module path without a folder gives a relative result, with no backslash put in front.
  EXPECT_EQ(UserGuidePath("Tessary.hlp", "Help", "Guide.pdf"), "Help\\Guide.pdf");
}

}  // namespace
