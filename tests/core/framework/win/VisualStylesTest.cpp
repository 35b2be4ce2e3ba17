/*
 * Checks that the theme library is loaded on first use, that its entries are looked up once, and
 * that a missing library or entry gives a fallback result. A fake loader counts loads and lookups
 * and hands out fake entries that log their calls. The entries are plain functions without an
 * object, so the log, the theme counter and the failure switch are file-level state, which the
 * fixture resets before each test. The last test uses the system's own library.
 */
#include "core/framework/win/VisualStyles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace {

// What the fake library's entries were asked, in order.
std::vector<std::string> sCalls;
// Fake themes are counting numbers, so the log tells which one was drawn or closed. Counting
// starts at 1 because 0 would be a null handle, which means a failed open.
int sNextTheme = 1;
bool sOpenFails = false;

ThemeHandle WINAPI FakeOpen(HWND, LPCWSTR classes) {
  if (sOpenFails) {
    sCalls.push_back("open failed");
    return nullptr;
  }
  const int theme = sNextTheme++;
  // A class list other than TOOLBAR adds " ?" to the entry, which makes the comparison of the
  // whole log fail.
  sCalls.push_back("open " + std::to_string(theme) + (std::wstring(classes) == L"TOOLBAR" ? "" : " ?"));
  return reinterpret_cast<ThemeHandle>(intptr_t(theme));
}
HRESULT WINAPI FakeClose(ThemeHandle theme) {
  sCalls.push_back("close " + std::to_string(intptr_t(theme)));
  return S_OK;
}
HRESULT WINAPI FakeDraw(ThemeHandle theme, HDC, int part, int state, const RECT* r, const RECT* clip) {
  // Left and bottom are enough to show that the rectangle came through: RECT{4, 5, 6, 7} is logged
  // as "at 4,7".
  sCalls.push_back("draw " + std::to_string(intptr_t(theme)) + " part " + std::to_string(part) +
                   " state " + std::to_string(state) + " at " + std::to_string(r->left) + "," +
                   std::to_string(r->bottom) + (clip ? " clipped" : ""));
  return S_OK;
}
BOOL WINAPI FakeThemed() { return TRUE; }

// A loader that has the library or not; the library lacks SetWindowTheme.
class TFakeLoader final : public IThemeLibraryLoader {
 public:
  explicit TFakeLoader(bool present) : fPresent(present) {}
  int loads = 0;
  std::map<std::string, int> finds;

  HMODULE Load() override {
    ++loads;
    // A made-up value that is never used as a module; Find only checks that the same one comes
    // back.
    return fPresent ? reinterpret_cast<HMODULE>(intptr_t(0x5000)) : nullptr;
  }
  FARPROC Find(HMODULE module, const char* name) override {
    EXPECT_EQ(module, reinterpret_cast<HMODULE>(intptr_t(0x5000)));
    // Counted before the name is matched, so asking for an entry the library lacks counts too.
    ++finds[name];
    const std::string n = name;
    // The entries differ in signature, so each is cast through this common function type. It stays
    // null for a name not listed below, as GetProcAddress would give.
    void (*entry)() = nullptr;
    if (n == "OpenThemeData") entry = reinterpret_cast<void (*)()>(&FakeOpen);
    if (n == "CloseThemeData") entry = reinterpret_cast<void (*)()>(&FakeClose);
    if (n == "DrawThemeBackground") entry = reinterpret_cast<void (*)()>(&FakeDraw);
    if (n == "IsAppThemed") entry = reinterpret_cast<void (*)()>(&FakeThemed);
    return reinterpret_cast<FARPROC>(entry);
  }

 private:
  bool fPresent;
};

class VisualStylesTest : public testing::Test {
 protected:
  void SetUp() override {
    sCalls.clear();
    sNextTheme = 1;
    sOpenFails = false;
  }
};

TEST_F(VisualStylesTest, MissingLibraryIsTriedOnceAndEveryOperationGivesItsFallback) {
  TFakeLoader loader(false);
  TVisualStyles styles(loader);
  // Both rounds share one styles object, so the second shows that the failed load is remembered
  // and not tried again.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round ? "second use" : "first use");
    TThemeHolder holder;
    EXPECT_FALSE(OpenToolbarTheme(holder, nullptr, styles));
    EXPECT_EQ(holder.Theme(), nullptr);
    CloseTheme(holder);
    const RECT r{0, 0, 10, 10};
    EXPECT_EQ(DrawThemeBackgroundLazy(holder, nullptr, 1, r, styles), E_FAIL);
    EXPECT_EQ(DisableWindowTheme(nullptr, styles), E_FAIL);
    EXPECT_EQ(IsAppThemedLazy(styles), FALSE);
    EXPECT_EQ(styles.CloseThemeData(nullptr), E_FAIL);
  }
  EXPECT_EQ(loader.loads, 1);
  // Without a module there is nothing to search, so no lookup may happen at all.
  EXPECT_TRUE(loader.finds.empty());
}

TEST_F(VisualStylesTest, EachEntryIsLookedUpOnceAndAMissingOneKeepsItsFallback) {
  TFakeLoader loader(true);
  TVisualStyles styles(loader);
  {
    // The block ends the holder before the log is compared, which gives the final "close 2";
    // styles is declared outside because the holder still needs it then.
    TThemeHolder holder;
    for (int round = 0; round < 2; ++round) {
      EXPECT_TRUE(OpenToolbarTheme(holder, nullptr, styles));
      EXPECT_EQ(DrawThemeBackgroundLazy(holder, nullptr, 3, RECT{4, 5, 6, 7}, styles), S_OK);
      EXPECT_EQ(DisableWindowTheme(nullptr, styles), E_FAIL) << "the library lacks the entry";
      EXPECT_EQ(IsAppThemedLazy(styles), TRUE);
    }
  }
  EXPECT_EQ(loader.loads, 1);
  for (const char* name :
       {"OpenThemeData", "CloseThemeData", "DrawThemeBackground", "SetWindowTheme", "IsAppThemed"})
    EXPECT_EQ(loader.finds[name], 1) << name;
  // The toolbar button part, no clip; a reopen closes the open theme first;
  // the holder closes its theme when it goes.
  const std::vector<std::string> expected = {
      "open 1", "draw 1 part 1 state 3 at 4,7", "close 1", "open 2", "draw 2 part 1 state 3 at 4,7",
      "close 2"};
  EXPECT_EQ(sCalls, expected);
}

TEST_F(VisualStylesTest, AFailedReopenLeavesTheHolderEmptyWithThePreviousThemeClosed) {
  TFakeLoader loader(true);
  TVisualStyles styles(loader);
  TThemeHolder holder;
  ASSERT_TRUE(OpenToolbarTheme(holder, nullptr, styles));
  sOpenFails = true;
  EXPECT_FALSE(OpenToolbarTheme(holder, nullptr, styles));
  EXPECT_EQ(holder.Theme(), nullptr);
  // Closing the empty holder must add nothing to the log; a second "close 1" would mean the old
  // handle had been kept.
  CloseTheme(holder);
  const std::vector<std::string> expected = {"open 1", "close 1", "open failed"};
  EXPECT_EQ(sCalls, expected);
}

// The system's library is found and its entry answers (the fallback gives E_FAIL).
TEST_F(VisualStylesTest, TheSystemLibraryTurnsStylesOffForAWindow) {
  HWND button = CreateWindowExW(0, L"BUTTON", L"", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(button, nullptr);
  // Called without a styles argument, so the default one with the real library is used, not the
  // fake loader.
  EXPECT_EQ(DisableWindowTheme(button), S_OK);
  DestroyWindow(button);
}

}  // namespace
