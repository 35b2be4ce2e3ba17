/*
 * Converts between the Choke amount, its slider position and its edit text. ChokeEditAnswer is the
 * centre: it reads the text through ReadSignedDecimal, settles the amount, then derives the slider
 * position from that amount, so the two agree.
 */
#include "core/framework/ChokeDialogRules.h"

#include <algorithm>
#include <limits>
#include <utility>

int32_t ChokeSliderPosition(int32_t amount) { return amount / 10; }

int32_t ChokeAmountOfSlider(int32_t position) {
  // Multiplied in 64 bits, since ten times a large position would overflow 32.
  const int64_t amount = int64_t(position) * 10;
  return int32_t(std::clamp<int64_t>(amount, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

std::string ChokeAmountText(int32_t amount) { return std::to_string(amount); }

std::optional<int32_t> ReadSignedDecimal(const std::string& text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  size_t i = 0;
  while (i < text.size() && blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const size_t first = i;
  int64_t value = 0;
  // One above the largest int32, so that "-2147483648" survives the negation below. Capping at
  // each digit also keeps the product within 64 bits however long the text is.
  constexpr int64_t kHeld = int64_t(std::numeric_limits<int32_t>::max()) + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), kHeld);
  // No digit was read: empty text, blanks or a lone sign.
  if (i == first) return std::nullopt;
  while (i < text.size() && blank(text[i])) ++i;
  if (i != text.size()) return std::nullopt;
  if (negative) value = -value;
  return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

TChokeEditAnswer ChokeEditAnswer(const std::string& text, int32_t amount, int32_t low, int32_t high) {
  // std::clamp is undefined when its lower bound exceeds the upper.
  if (low > high) std::swap(low, high);
  TChokeEditAnswer a;
  if (const std::optional<int32_t> typed = ReadSignedDecimal(text)) {
    a.amount = std::clamp(*typed, low, high);
    // With limits -500 and 500, a typed 700 becomes 500, beeps and puts the slider at 50.
    if (a.amount != *typed) {
      a.beep = true;
      a.rewrite = TChokeEditAnswer::kSelectAll;
    }
  } else if (text.empty() || text == "-") {
    a.amount = 0;
  } else {
    a.amount = amount;
    a.beep = true;
    a.rewrite = TChokeEditAnswer::kCaretAtEnd;
  }
  a.sliderPosition = ChokeSliderPosition(a.amount);
  return a;
}
