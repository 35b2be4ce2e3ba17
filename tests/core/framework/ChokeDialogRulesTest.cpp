// The Choke dialog's rules for what is typed into its edit and where its
// slider goes, without the windows.
#include "core/framework/ChokeDialogRules.h"

#include <gtest/gtest.h>

namespace {

using A = TChokeEditAnswer;

TEST(ChokeDialogRules, TypedTextGivesTheAmountTheBeepAndTheRewrite) {
  struct {
    const char* text;
    int32_t before;
    int32_t amount, slider;
    bool beep;
    A::ERewrite rewrite;
  } const cases[] = {
      {"50", 0, 50, 5, false, A::kKeepText},
      {"503", 50, 500, 50, true, A::kSelectAll},
      {"-503", 50, -500, -50, true, A::kSelectAll},
      {"9999", 50, 500, 50, true, A::kSelectAll},
      {"500", 50, 500, 50, false, A::kKeepText},
      {"-500", 50, -500, -50, false, A::kKeepText},
      {"-7", 50, -7, 0, false, A::kKeepText},   // -7 / 10 is 0, toward zero
      {"-19", 50, -19, -1, false, A::kKeepText},
      {"19", 50, 19, 1, false, A::kKeepText},
      {"0", 50, 0, 0, false, A::kKeepText},
      {"+12", 50, 12, 1, false, A::kKeepText},
      {" 30 ", 50, 30, 3, false, A::kKeepText},
      {"", 50, 0, 0, false, A::kKeepText},       // so a sign can be typed
      {"-", 50, 0, 0, false, A::kKeepText},
      {"abc", 50, 50, 5, true, A::kCaretAtEnd},  // refused: the amount stays
      {"5a", -120, -120, -12, true, A::kCaretAtEnd},
      {"--5", 50, 50, 5, true, A::kCaretAtEnd},
      {"+", 50, 50, 5, true, A::kCaretAtEnd},
      {"- 5", 50, 50, 5, true, A::kCaretAtEnd},
      {"99999999999999999999", 50, 500, 50, true, A::kSelectAll},
      {"-99999999999999999999", 50, -500, -50, true, A::kSelectAll},
  };
  for (const auto& c : cases) {
    const A a = ChokeEditAnswer(c.text, c.before, -500, 500);
    EXPECT_EQ(a.amount, c.amount) << '"' << c.text << '"';
    EXPECT_EQ(a.sliderPosition, c.slider) << '"' << c.text << '"';
    EXPECT_EQ(a.beep, c.beep) << '"' << c.text << '"';
    EXPECT_EQ(a.rewrite, c.rewrite) << '"' << c.text << '"';
  }
}

TEST(ChokeDialogRules, TheRangeIsTheSlidersInTens) {
  // A slider that reports another range holds the amount to that one.
  EXPECT_EQ(ChokeEditAnswer("250", 0, -200, 200).amount, 200);
  EXPECT_EQ(ChokeEditAnswer("250", 0, 200, -200).amount, 200) << "a range given backwards";
  EXPECT_EQ(ChokeAmountOfSlider(kChokeSliderLowest), -500);
  EXPECT_EQ(ChokeAmountOfSlider(kChokeSliderHighest), 500);
  EXPECT_EQ(ChokeAmountOfSlider(3), 30);
  struct {
    int32_t amount, position;
  } const positions[] = {{50, 5}, {59, 5}, {-59, -5}, {-7, 0}, {7, 0}, {500, 50}, {-500, -50}};
  for (const auto& p : positions) EXPECT_EQ(ChokeSliderPosition(p.amount), p.position) << p.amount;
  EXPECT_EQ(ChokeAmountText(-7), "-7");
  EXPECT_EQ(ChokeAmountText(500), "500");
  // Every amount the edit can show reads back as itself.
  for (int32_t amount = -500; amount <= 500; ++amount) {
    const std::string text = ChokeAmountText(amount);
    EXPECT_LE(text.size(), size_t(kChokeEditLength));
    const A a = ChokeEditAnswer(text, 0, -500, 500);
    ASSERT_EQ(a.amount, amount);
    ASSERT_FALSE(a.beep);
  }
}

}  // namespace
