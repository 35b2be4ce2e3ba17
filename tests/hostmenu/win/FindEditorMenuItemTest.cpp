// The search for the editor's plug-in items over synthetic menu bars.
#include "hostmenu/EditorMenuSearch.h"
#include "hostmenu/MenuItemText.h"
#include "tests/hostmenu/win/EditorMenus.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace {
using hostmenu::FindEditorMenuItem;

// Fourteen characters, so 28 bytes as UTF-16, which is the length the text records below start
// from.
constexpr const char* kFilter = "Tessary 4.1...";

// Whether the page at the address still has its guard.
bool HasGuard(uintptr_t page) {
  // VirtualQuery reports the protection without touching the page. Reading the page instead would
  // raise the guard exception and clear PAGE_GUARD, destroying the evidence this check looks for.
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(reinterpret_cast<const void*>(page), &info, sizeof info) != sizeof info) return false;
  return (info.Protect & PAGE_GUARD) != 0;
}

// One menu bar and the search expected to succeed or fail on it. The bar is a function rather than
// a ready list because owner-drawn items hold raw addresses into a store that is created anew for
// each case. A case that makes a guard page reports its address through guarded; otherwise that
// stays 0.
struct TSearchCase {
  const char* name;
  std::function<std::vector<TMenuSpec>(TItemDataStore&, uintptr_t& guarded)> bar;
  std::string category;
  std::string item;
  UINT foundId;  // 0: no match
  // Compared only when foundId is not 0; a failed search must always give false.
  bool enabled;
};

std::vector<TSearchCase> Cases() {
  const auto plain = [](TItemDataStore&, uintptr_t&) {
    // The search is given only the category and the item, so the mnemonic in the top-level title
    // does not matter here. The wanted item is the second one of its submenu.
    return std::vector<TMenuSpec>{
        Sub("&File", {Item("&Open...", 100)}),
        Sub("Fi&lter", {Item("Blur", 200), Sub("Quorvel", {Item("Other...", 2000), Item(kFilter, 2001)})})};
  };
  // An owner-drawn filter item with the item data made by the function.
  const auto drawn = [](std::function<uintptr_t(TItemDataStore&, uintptr_t&)> data) {
    // The function is captured by value because the returned lambda runs after this call, and
    // after Cases itself, has ended. The cases that use the local texts copy them for the same
    // reason.
    return [data](TItemDataStore& store, uintptr_t& guarded) {
      return std::vector<TMenuSpec>{
          Sub("Filter", {Sub("Quorvel", {Item("Other...", 2000), Drawn(2001, data(store, guarded))})})};
    };
  };
  const std::wstring filterText = TItemDataStore::Wide(kFilter);
  // 127 characters make 254 bytes, the longest record accepted; one more character makes 256
  // bytes, which is refused.
  const std::string longest(127, 'T');
  const std::string tooLong(128, 'T');
  return {
      {"the exact text", plain, "Quorvel", kFilter, 2001, true},
      {"other letter case", plain, "QUORVEL", "tessary 4.1...", 2001, true},
      {"a mnemonic is not ignored",
       [](TItemDataStore&, uintptr_t&) {
         // The ampersand counts as part of the compared text, so "&Quorvel" differs from
         // "Quorvel".
         return std::vector<TMenuSpec>{Sub("Filter", {Sub("&Quorvel", {Item(kFilter, 2001)})})};
       },
       "Quorvel", kFilter, 0, false},
      {"an empty category matches nothing", plain, "", kFilter, 0, false},
      {"no items in the bar", [](TItemDataStore&, uintptr_t&) { return std::vector<TMenuSpec>{}; },
       "Quorvel", kFilter, 0, false},
      {"the first top-level menu holding the item wins",
       [](TItemDataStore&, uintptr_t&) {
         // The first menu has the category but not the item, so the search must go on past it. It
         // must then stop at 2001 and not reach 3001.
         return std::vector<TMenuSpec>{Sub("Image", {Sub("Quorvel", {Item("Other...", 1000)})}),
                                       Sub("Filter", {Sub("Quorvel", {Item(kFilter, 2001)})}),
                                       Sub("Select", {Sub("Quorvel", {Item(kFilter, 3001)})})};
       },
       "Quorvel", kFilter, 2001, true},
      {"a grayed item is found, not enabled",
       [](TItemDataStore&, uintptr_t&) {
         return std::vector<TMenuSpec>{Sub("Filter", {Sub("Quorvel", {Grayed(Item(kFilter, 2001))})})};
       },
       "Quorvel", kFilter, 2001, false},
      {"a grayed top-level menu",
       [](TItemDataStore&, uintptr_t&) {
         // The item itself is enabled here; the gray state of the menu above it has to carry down
         // to the result.
         return std::vector<TMenuSpec>{Grayed(Sub("Filter", {Sub("Quorvel", {Item(kFilter, 2001)})}))};
       },
       "Quorvel", kFilter, 2001, false},
      {"a grayed category without the item says nothing of the one with it",
       [](TItemDataStore&, uintptr_t&) {
         // Two categories share a name in one menu. The gray state seen on the first must not leak
         // into the result for the second, which holds the item.
         return std::vector<TMenuSpec>{
             Sub("Filter", {Grayed(Sub("Quorvel", {Item("Other...", 1000)})), Sub("Quorvel", {Item(kFilter, 2001)})})};
       },
       "Quorvel", kFilter, 2001, true},
      {"owner-drawn through byte 36",
       drawn([](TItemDataStore& s, uintptr_t&) { return s.Described(kFilter); }), "Quorvel", kFilter, 2001,
       true},
      {"owner-drawn category item",
       [](TItemDataStore& s, uintptr_t&) {
         // The category needs both owner-drawn data for its name and a submenu. FillMenu attaches
         // the submenu because items is not empty, although popup stays false.
         TMenuSpec category = Drawn(0, s.Described("Quorvel"));
         category.items = {Item(kFilter, 2001)};
         return std::vector<TMenuSpec>{Sub("Filter", {category})};
       },
       "Quorvel", kFilter, 2001, true},
      {"through byte 40 when 36 is null",
       drawn([=](TItemDataStore& s, uintptr_t&) { return s.Block(0, s.Record(filterText)); }), "Quorvel",
       kFilter, 2001, true},
      {"through byte 40 when 36 is misaligned",
       drawn([=](TItemDataStore& s, uintptr_t&) { return s.Block(s.Record(L"Wrong") + 2, s.Record(filterText)); }),
       "Quorvel", kFilter, 2001, true},
      {"through byte 40 when 36 is unreadable",
       drawn([=](TItemDataStore& s, uintptr_t&) {
         // The record's contents are valid, so the page protection is the only obstacle. The
         // failed read must be survived and the pointer at byte 40 tried next.
         const uint32_t record[2] = {uint32_t(filterText.size() * 2), uint32_t(s.Text(filterText))};
         return s.Block(s.Page(record, sizeof record, PAGE_NOACCESS), s.Record(filterText));
       }),
       "Quorvel", kFilter, 2001, true},
      {"a record of odd length",
       drawn([=](TItemDataStore& s, uintptr_t&) {
         // The length becomes 27 bytes, which cannot be a whole number of UTF-16 characters. The
         // text behind it is intact, so the odd length alone causes the refusal.
         return s.Block(s.Record(uint32_t(filterText.size() * 2 - 1), s.Text(filterText)), 0);
       }),
       "Quorvel", kFilter, 0, false},
      {"a record of 254 bytes",
       drawn([=](TItemDataStore& s, uintptr_t&) { return s.Block(s.Record(TItemDataStore::Wide(longest)), 0); }),
       "Quorvel", longest, 2001, true},
      {"a record above 254 bytes",
       drawn([=](TItemDataStore& s, uintptr_t&) { return s.Block(s.Record(TItemDataStore::Wide(tooLong)), 0); }),
       "Quorvel", tooLong, 0, false},
      {"a misaligned item description",
       drawn([](TItemDataStore& s, uintptr_t&) { return s.Described(kFilter) + 1; }), "Quorvel", kFilter, 0,
       false},
      {"a misaligned text",
       drawn([=](TItemDataStore& s, uintptr_t&) {
         // Adding 2 bytes skips the "x" and lands exactly on the right text, at an address that is
         // no longer a multiple of 4. Only the alignment can make this case fail.
         const uintptr_t text = s.Text(L"x" + filterText) + 2;
         return s.Block(s.Record(uint32_t(filterText.size() * 2), text), 0);
       }),
       "Quorvel", kFilter, 0, false},
      {"a guard page behind the record pointer",
       drawn([=](TItemDataStore& s, uintptr_t& guarded) {
         const uint32_t record[2] = {uint32_t(filterText.size() * 2), uint32_t(s.Text(filterText))};
         // The page is filled before the guard is set, so the first read afterwards would trip it.
         // Byte 40 is null, leaving no other way to the text.
         guarded = s.Page(record, sizeof record, PAGE_READWRITE | PAGE_GUARD);
         return s.Block(guarded, 0);
       }),
       "Quorvel", kFilter, 0, false},
      {"a guard page behind the text",
       drawn([=](TItemDataStore& s, uintptr_t& guarded) {
         // Here the record is readable and only the text it points to is guarded, so the check has
         // to be made at the second pointer too.
         guarded = s.Page(filterText.data(), filterText.size() * 2, PAGE_READWRITE | PAGE_GUARD);
         return s.Block(s.Record(uint32_t(filterText.size() * 2), guarded), 0);
       }),
       "Quorvel", kFilter, 0, false},
  };
}
}  // namespace

TEST(FindEditorMenuItem, FindsTheItemUnderTheCategoryAsTheUserSeesIt) {
  HWND window = CreateWindowExA(0, "STATIC", "editor", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  for (const TSearchCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // Declared before the bar is built and kept through the search, since the menu items store
    // plain addresses into its memory.
    TItemDataStore store;
    uintptr_t guarded = 0;
    HMENU bar = BuildMenuBar(c.bar(store, guarded));
    // SetMenu does not destroy the bar it replaces, so the previous case's bar is fetched first
    // and destroyed once detached. The last bar goes with the window in DestroyWindow.
    HMENU old = GetMenu(window);
    SetMenu(window, bar);
    if (old) DestroyMenu(old);
    // The outputs start with values that a failed search must overwrite; starting from null, 0 and
    // false would hide outputs left untouched.
    HMENU submenu = reinterpret_cast<HMENU>(1);
    int position = -1;
    bool enabled = true;
    const int result = FindEditorMenuItem(window, c.category.c_str(), c.item.c_str(), &submenu, &position,
                                          &enabled);
    if (c.foundId) {
      ASSERT_EQ(result, 0);
      ASSERT_NE(submenu, nullptr);
      // The returned position counts from 1, while GetMenuItemID counts from 0. For the plain bar
      // the item is at position 2, index 1.
      EXPECT_EQ(GetMenuItemID(submenu, position - 1), c.foundId);
      EXPECT_EQ(enabled, c.enabled);
    } else {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(submenu, nullptr) << "the outputs are cleared";
      EXPECT_EQ(position, 0);
      EXPECT_FALSE(enabled);
    }
    if (guarded) {
      // A search that read the page and swallowed the exception would still report no match, but
      // the guard would be gone.
      EXPECT_TRUE(HasGuard(guarded)) << "the page keeps its guard";
    }
  }
  DestroyWindow(window);
}

TEST(FindEditorMenuItem, WindowWithoutMenuBarFindsNothing) {
  HMENU submenu = nullptr;
  int position = 0;
  bool enabled = false;
  // A null window and a window without a menu both give 1, the same result as an item that is not
  // found.
  EXPECT_EQ(FindEditorMenuItem(nullptr, "Quorvel", kFilter, &submenu, &position, &enabled), 1);
  HWND window = CreateWindowExA(0, "STATIC", "editor", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
  EXPECT_EQ(FindEditorMenuItem(window, "Quorvel", kFilter, &submenu, &position, &enabled), 1);
  DestroyWindow(window);
}

TEST(MenuItemText, SeparatorsAndBitmapsHaveNoText) {
  TItemDataStore store;
  HMENU menu = CreatePopupMenu();
  // Owner-drawn data that would read as a text, on items that are not text.
  AppendMenuA(menu, MF_SEPARATOR | MF_OWNERDRAW, 0, reinterpret_cast<LPCSTR>(store.Described("Quorvel")));
  // The same kind of data as on the separator, this time on a real item, showing that the data is
  // readable and the item type decides.
  AppendMenuA(menu, MF_OWNERDRAW, 7, reinterpret_cast<LPCSTR>(store.Described("Quorvel")));
  // Filled beforehand so that the empty result for the separator has to be written. The last call
  // likewise starts with "Quorvel" left in the buffer.
  char text[hostmenu::kMenuTextSize] = "x";
  // Positions count from 1, as in the search's result: 1 is the separator, 2 the owner-drawn item,
  // and 3 lies past the end.
  hostmenu::GetMenuItemText(menu, 1, text);
  EXPECT_STREQ(text, "");
  hostmenu::GetMenuItemText(menu, 2, text);
  EXPECT_STREQ(text, "Quorvel");
  hostmenu::GetMenuItemText(menu, 3, text);
  EXPECT_STREQ(text, "") << "past the last item";
  DestroyMenu(menu);
}
