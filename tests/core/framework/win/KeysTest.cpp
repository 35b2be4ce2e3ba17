#include "core/framework/Messages.h"
#include "core/framework/ModifierKeys.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

TEST(Keys, KeyCharacterFollowsShiftAndCapsLock) {
  struct Case {
    int32_t vk;
    uint32_t modifiers;
    char expected;
  } cases[] = {{'A', 0, 'a'}, {'A', 4, 'A'}, {'A', 128, 'A'}, {'Z', 0, 'z'},
               {'1', 0, '1'}, {VK_SPACE, 0, ' '}, {VK_SHIFT, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(KeyCharacter(c.vk, c.modifiers), c.expected) << "key " << c.vk << " mods " << c.modifiers;
}

TEST(Keys, TildeKeyIsTheKeyAtScanCode29OrEsc) {
  // The test display's keyboard is the US layout: the key at scan code 0x29
  // is the grave accent key. (A layout without a key there gives Esc, 27;
  // Wine maps every layout through the display's keymap, so no test here
  // can reach that case.)
  EXPECT_EQ(GetTildeKey(), VK_OEM_3);
  // "~" in a text becomes that key's character.
  EXPECT_EQ(ReplaceTilde("Press ~ to cycle"), "Press ` to cycle");
}

}  // namespace

namespace {

TEST(Keys, ModifierKeysFollowTheKeyboardAndKeepOtherBits) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = VK_SHIFT;
  SendInput(1, &in, sizeof in);
  ModifierWord m = kLeftButtonBit | 16 | kControlBit;  // Ctrl is not down: cleared
  GetModifierKeys(m);
  EXPECT_EQ(m & kShiftBit, kShiftBit);
  EXPECT_EQ(m & (kLeftButtonBit | 16), kLeftButtonBit | 16u);
  EXPECT_EQ(m & kControlBit, 0u);
  in.ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(1, &in, sizeof in);
  GetModifierKeys(m);
  EXPECT_EQ(m & kShiftBit, 0u);
}

}  // namespace
