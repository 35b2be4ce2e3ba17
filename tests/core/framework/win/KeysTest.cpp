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
  int32_t vk = GetTildeKey();
  UINT mapped = MapVirtualKeyA(0x29, 1);
  EXPECT_EQ(vk, mapped ? int32_t(mapped) : 27);
  // "~" in a text becomes that key's character.
  char c = KeyCharacter(vk, 0);
  std::string replaced = ReplaceTilde("Press ~ to cycle");
  EXPECT_EQ(replaced, c ? std::string("Press ") + c + " to cycle" : std::string("Press  to cycle"));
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
