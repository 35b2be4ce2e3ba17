// The real TessaryMenu in the editor-like test program, called the way the
// menu host library calls it.
#include "minihost/win/LoopDriver.h"
#include "tests/hostmenu/win/MenuHostProgram.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace {
using Events = std::vector<std::string>;
using Ids = std::vector<UINT>;

// These ids hold for the first build of the entries when the library counts from kQuorvelFirstId.
// Each build takes three ids in this order: filter, select, make work path. The second build thus
// has +3, +4 and +5.
constexpr UINT kFilterEntry = kQuorvelFirstId;
constexpr UINT kSelectEntry = kQuorvelFirstId + 1;
constexpr UINT kMakeWorkPathEntry = kQuorvelFirstId + 2;

// Must match the text OnMessage records, letter for letter, since the tests compare whole event
// lists.
std::string Library(UINT id, int result) {
  return "library " + std::to_string(id) + " -> " + std::to_string(result);
}
std::string Editor(UINT id) { return "editor " + std::to_string(id); }

// What the window gets when the library passes the entry's command on.
Events Choose(TEditorWindow& editor, UINT entry) {
  // Earlier events are dropped, so the result holds just what this one command caused.
  editor.events.clear();
  PostMessageW(editor.Handle(), WM_COMMAND, entry, 0);
  // The pump has to deliver two rounds: the command posted here and then the editor command the
  // module posts while handling it.
  PumpFor(60);
  return editor.events;
}
}  // namespace

TEST(MenuModule, StringRowsHoldTheEditorsMenuNamesAndOurTexts) {
  // The strings are resources of the module itself, so the library is not needed.
  TMenuHostSession session(false);
  ASSERT_TRUE(session.Loaded());
  const std::pair<UINT, const char*> rows[] = {
      {16905, "Quorvel"},
      {16906, "Tessary 4.1..."},
      {16909, "Tessary 4.1 Select..."},
      {16910, "Tessary 4.1 Make Work Path..."},
      {16914, "Tessary 4.1 Select"},
      {16915, "Tessary 4.1 Select..."},
      {16916, "Tessary 4.1 Make Work Path..."},
      {16917, "Tessary 4.1..."},
      {16918, "Tessary 4.1"},
  };
  for (const auto& [row, text] : rows) {
    char loaded[256] = {};
    LoadStringA(session.Module(), row, loaded, sizeof loaded);
    EXPECT_STREQ(loaded, text) << "row " << row;
  }
  // LoadStringA returns 0 for a row that does not exist. This pass also covers the rows without an
  // expected text above, such as 16901 to 16904, which need only be present and not empty.
  for (UINT row = 16901; row <= 16918; ++row) {
    char loaded[256] = {};
    EXPECT_GT(LoadStringA(session.Module(), row, loaded, sizeof loaded), 0) << "row " << row;
  }
}

TEST(MenuModule, InitializeRegistersOnceAndAppendsTheTwoPopups) {
  TMenuHostSession session(true);
  ASSERT_TRUE(session.Loaded());
  TEditorWindow editor(session, EditorMenuBar());
  EXPECT_EQ(editor.Initialize(), 3) << "the library's own item and the two popups";
  const TQuorvelRegistration r = session.Registration();
  EXPECT_EQ(r.calls, 1);
  EXPECT_EQ(r.lastProductCode, 0x54737279u) << "'Tsry'";
  ASSERT_NE(r.lastCell, nullptr);
  HMODULE owner = nullptr;
  // With the address flag the second argument is taken as an address inside a module, not as a
  // name. The unchanged count matters because an extra reference would keep the module loaded
  // after the session frees it, and the next test would meet its old globals.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(r.lastCell), &owner);
  EXPECT_EQ(owner, session.Module()) << "the cell is the module's own";
  // Position 0 is the library's own About item, so the appended popups are at 1 and 2.
  EXPECT_EQ(ItemText(editor.HostMenu(), 1), "Tessary 4.1");
  EXPECT_EQ(ItemText(editor.HostMenu(), 2), "Tessary 4.1 Select");
  EXPECT_EQ(EntryIds(editor.Popup(1)), Ids{}) << "entries come when a menu opens";
  EXPECT_EQ(EntryIds(editor.Popup(2)), Ids{});
  EXPECT_EQ(session.IdsGiven(), 0);
}

TEST(MenuModule, EntriesPostTheEditorsOwnCommandsAfterTheLibrarysCallReturned) {
  TMenuHostSession session(true);
  ASSERT_TRUE(session.Loaded());
  TEditorWindow editor(session, EditorMenuBar());
  // Only the low 16 bits of the library's ids are the entries' ids.
  session.SetNextId(0x10000 + kQuorvelFirstId);
  ASSERT_EQ(editor.Initialize(), 3);
  // A result of 1 means the id belongs to no usable entry, and then no editor command follows; 0
  // means one was posted.
  EXPECT_EQ(Choose(editor, kFilterEntry), Events{Library(kFilterEntry, 1)}) << "nothing built yet";

  // The host menu fills both popups although the result is 1. The result is therefore no sign of
  // whether the entries were built; opening one of the popups themselves gives 0.
  EXPECT_EQ(session.DoInitMenuPopup(editor.HostMenu()), 1);
  ASSERT_EQ(EntryIds(editor.Popup(1)), Ids{kFilterEntry});
  ASSERT_EQ(EntryIds(editor.Popup(2)), (Ids{kSelectEntry, kMakeWorkPathEntry}));
  EXPECT_EQ(ItemText(editor.Popup(1), 0), "Tessary 4.1...");
  EXPECT_EQ(ItemText(editor.Popup(2), 0), "Tessary 4.1 Select...");
  EXPECT_EQ(ItemText(editor.Popup(2), 1), "Tessary 4.1 Make Work Path...");

  // Posted, not sent: the editor's command comes after DoCommand returned.
  EXPECT_EQ(Choose(editor, kFilterEntry), (Events{Library(kFilterEntry, 0), Editor(kEditorFilterId)}));
  EXPECT_EQ(Choose(editor, kSelectEntry), (Events{Library(kSelectEntry, 0), Editor(kEditorSelectId)}));
  EXPECT_EQ(Choose(editor, kMakeWorkPathEntry),
            (Events{Library(kMakeWorkPathEntry, 0), Editor(kEditorMakeWorkPathId)}));

  editor.events.clear();
  EXPECT_EQ(session.DoCommand(0x7FFF), 1) << "an id of no entry";
  // DoCommand is called directly here, not through the window, so no library line is recorded. The
  // one editor event expected below comes from this call, which also shows that the unknown id
  // before it posted nothing.
  EXPECT_EQ(session.DoCommand(0x30000 + kFilterEntry), 0) << "the high bits are not compared";
  PumpFor(60);
  EXPECT_EQ(editor.events, Events{Editor(kEditorFilterId)});

  // The editor's items go: the popups stay empty, and nothing is posted.
  HMENU bar = editor.Bar();
  // Position 1 in each of these menus is the "Quorvel" submenu, and DeleteMenu destroys it
  // together with the plug-ins' items in it.
  DeleteMenu(GetSubMenu(bar, 1), 1, MF_BYPOSITION);
  DeleteMenu(GetSubMenu(bar, 2), 1, MF_BYPOSITION);
  EXPECT_EQ(session.DoInitMenuPopup(editor.HostMenu()), 1);
  EXPECT_EQ(EntryIds(editor.Popup(1)), Ids{});
  EXPECT_EQ(EntryIds(editor.Popup(2)), Ids{});
  // The id was valid before the rebuild, so this shows that a rebuild which finds no editor item
  // also drops the old entry's command.
  EXPECT_EQ(Choose(editor, kFilterEntry), Events{Library(kFilterEntry, 1)});
  EXPECT_EQ(Choose(editor, kMakeWorkPathEntry), Events{Library(kMakeWorkPathEntry, 1)});
}

TEST(MenuModule, OnlyItsOwnMenusRebuildTheEntries) {
  TMenuHostSession session(true);
  ASSERT_TRUE(session.Loaded());
  TEditorWindow editor(session, EditorMenuBar());
  ASSERT_EQ(editor.Initialize(), 3);
  // A null menu and a menu of the editor's are both ignored: the count of ids given is still 0
  // after the two calls.
  EXPECT_EQ(session.DoInitMenuPopup(nullptr), 1);
  EXPECT_EQ(session.DoInitMenuPopup(GetSubMenu(editor.Bar(), 0)), 1);
  EXPECT_EQ(session.IdsGiven(), 0) << "the editor's own menu";
  EXPECT_EQ(session.DoInitMenuPopup(editor.Popup(1)), 0);
  // Opening one popup rebuilds both, which takes three ids: one for the filter and two for the
  // selection entries.
  EXPECT_EQ(session.IdsGiven(), 3);
  EXPECT_EQ(session.DoInitMenuPopup(editor.Popup(2)), 0);
  EXPECT_EQ(session.IdsGiven(), 6);
  // The second build counts on from the first: the filter has +3, so the two selection entries
  // have +4 and +5.
  EXPECT_EQ(EntryIds(editor.Popup(2)), (Ids{kQuorvelFirstId + 4, kQuorvelFirstId + 5})) << "fresh ids";
  EXPECT_EQ(Choose(editor, kSelectEntry), Events{Library(kSelectEntry, 1)}) << "the old id is gone";
  EXPECT_EQ(Choose(editor, kQuorvelFirstId + 4),
            (Events{Library(kQuorvelFirstId + 4, 0), Editor(kEditorSelectId)}));
}

TEST(MenuModule, PopupOneMirrorsWhetherTheEditorsFilterItemIsEnabled) {
  // Gray one item of the editor's way to its filter item.
  const struct {
    const char* name;
    // The functions go by position: 1 in the bar is the filter menu, 1 in that is the "Quorvel"
    // submenu, and 0 in that is the filter item. Graying any of the three must gray the entry.
    std::function<void(HMENU bar)> gray;
  } cases[] = {
      {"the filter item", [](HMENU bar) { EnableMenuItem(GetSubMenu(GetSubMenu(bar, 1), 1), 0, MF_BYPOSITION | MF_GRAYED); }},
      {"the category item", [](HMENU bar) { EnableMenuItem(GetSubMenu(bar, 1), 1, MF_BYPOSITION | MF_GRAYED); }},
      {"the top-level item", [](HMENU bar) { EnableMenuItem(bar, 1, MF_BYPOSITION | MF_GRAYED); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets fresh modules and a fresh bar, so no graying carries over and the ids start
    // again from kQuorvelFirstId.
    TMenuHostSession session(true);
    ASSERT_TRUE(session.Loaded());
    TEditorWindow editor(session, EditorMenuBar());
    ASSERT_EQ(editor.Initialize(), 3);
    session.DoInitMenuPopup(editor.HostMenu());
    EXPECT_TRUE(minihost::ReadMenuItem(editor.HostMenu(), kFilterEntry).enabled);
    c.gray(editor.Bar());
    // The state is read when the entries are built, so a second build is needed to see the change.
    session.DoInitMenuPopup(editor.HostMenu());
    // The first build used +0 to +2, so the filter's entry is now +3 and Make Work Path's is +5.
    const UINT entry = kQuorvelFirstId + 3;
    const minihost::TMenuItemView grayed = minihost::ReadMenuItem(editor.HostMenu(), entry);
    // Stops here if the entry is missing, so that "not enabled" is judged on an entry that exists.
    ASSERT_TRUE(grayed.found);
    EXPECT_EQ(grayed.text, "Tessary 4.1...");
    EXPECT_FALSE(grayed.enabled);
    EXPECT_TRUE(minihost::ReadMenuItem(editor.HostMenu(), kQuorvelFirstId + 5).enabled)
        << "the selection entries keep their state";
  }
}

TEST(MenuModule, WithoutTheLibraryEntriesHaveIdZeroAndNothingBreaks) {
  // A library left loaded by an earlier test would hand out real ids and defeat this one. The name
  // without an extension is looked up as a .dll.
  ASSERT_EQ(GetModuleHandleA("Quorvel Library"), nullptr);
  TMenuHostSession session(false);
  ASSERT_TRUE(session.Loaded());
  TEditorWindow editor(session, EditorMenuBar());
  EXPECT_EQ(editor.Initialize(), 3);
  EXPECT_EQ(session.DoInitMenuPopup(editor.HostMenu()), 1);
  // The entries are still built from the editor's items, but with no library to ask they all share
  // id 0.
  EXPECT_EQ(EntryIds(editor.Popup(1)), Ids{0});
  EXPECT_EQ(EntryIds(editor.Popup(2)), (Ids{0, 0}));
}

TEST(MenuModule, OwnerDrawnEditorItemsAreFoundByTheirText) {
  TMenuHostSession session(true);
  ASSERT_TRUE(session.Loaded());
  // Declared before the window, so it is destroyed after it and the items' data stays valid while
  // the menu exists.
  TItemDataStore store;
  TEditorWindow editor(session, EditorMenuBar(&store));
  ASSERT_EQ(editor.Initialize(), 3);
  session.DoInitMenuPopup(editor.HostMenu());
  EXPECT_EQ(Choose(editor, kMakeWorkPathEntry),
            (Events{Library(kMakeWorkPathEntry, 0), Editor(kEditorMakeWorkPathId)}));
}

TEST(MenuModule, EachSelectionEntryPostsTheItemOfItsOwnSubmenu) {
  // Make Work Path listed apart from Select, at a position where the Select
  // submenu holds another item.
  TMenuHostSession session(true);
  ASSERT_TRUE(session.Loaded());
  // Make Work Path is at position 1 of the filter's submenu, and position 1 of the selection's
  // submenu is "Other...". Looking the position up in the wrong submenu would post 2103 instead of
  // kEditorMakeWorkPathId.
  TEditorWindow editor(
      session, {Sub("Filter", {Sub("Quorvel", {Item("Tessary 4.1...", kEditorFilterId),
                                               Item("Tessary 4.1 Make Work Path...", kEditorMakeWorkPathId)})}),
                Sub("Select", {Sub("Quorvel", {Item("Tessary 4.1 Select...", kEditorSelectId),
                                               Item("Other...", 2103)})}),
                Sub("Products", {})});
  // The library's menu starts empty in this bar, so the count is the two popups alone, not three.
  ASSERT_EQ(editor.Initialize(), 2);
  session.DoInitMenuPopup(editor.HostMenu());
  EXPECT_EQ(Choose(editor, kMakeWorkPathEntry),
            (Events{Library(kMakeWorkPathEntry, 0), Editor(kEditorMakeWorkPathId)}));
  EXPECT_EQ(Choose(editor, kSelectEntry), (Events{Library(kSelectEntry, 0), Editor(kEditorSelectId)}));
}

TEST(MenuModule, AnEditorItemWithoutCommandIsNotPosted) {
  // The filter's name on a submenu: it has no command to post.
  TMenuHostSession session(true);
  ASSERT_TRUE(session.Loaded());
  // The filter's name is on an item that opens a submenu, for which GetMenuItemID gives UINT(-1)
  // and not a command id.
  TEditorWindow editor(session,
                       {Sub("Filter", {Sub("Quorvel", {Sub("Tessary 4.1...", {Item("Inner", 2999)})})}),
                        Sub("Select", {Sub("Quorvel", {Item("Tessary 4.1 Select...", kEditorSelectId),
                                                       Item("Tessary 4.1 Make Work Path...", kEditorMakeWorkPathId)})}),
                        Sub("Products", {})});
  ASSERT_EQ(editor.Initialize(), 2);
  session.DoInitMenuPopup(editor.HostMenu());
  // The entry is still listed, since the text was found; the refusal comes when it is chosen.
  ASSERT_EQ(EntryIds(editor.Popup(1)), Ids{kFilterEntry});
  EXPECT_EQ(Choose(editor, kFilterEntry), Events{Library(kFilterEntry, 1)});
  // The refusal concerns the filter's entry alone: an entry from the same build with a real
  // command still posts it.
  EXPECT_EQ(Choose(editor, kSelectEntry), (Events{Library(kSelectEntry, 0), Editor(kEditorSelectId)}));
}
