// What the Choke dialog does with its controls, apart from the windows: the
// slider shows the amount in tens, the edit the amount itself, and text
// typed into the edit is taken, held to the slider's range or refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The slider's range and ticks, and the edit's length in characters.
constexpr int32_t kChokeSliderLowest = -50;
constexpr int32_t kChokeSliderHighest = 50;
constexpr int32_t kChokeSliderTicks = 10;
constexpr int32_t kChokeEditLength = 4;

// The slider position for an amount: amount / 10, toward zero.
int32_t ChokeSliderPosition(int32_t amount);
// The amount a slider position stands for.
int32_t ChokeAmountOfSlider(int32_t position);
// The amount as the edit shows it: a signed decimal.
std::string ChokeAmountText(int32_t amount);

// The edit's text as a signed decimal: blanks around it, one sign, digits;
// anything else is no number. Values too large for 32 bits are held there.
std::optional<int32_t> ReadSignedDecimal(const std::string& text);

// What one change of the edit's text does.
struct TChokeEditAnswer {
  enum ERewrite : uint8_t {
    kKeepText,      // the text stays as typed
    kSelectAll,     // the amount written back, all of it selected
    kCaretAtEnd,    // the amount written back, the caret after it
  };
  int32_t amount = 0;
  int32_t sliderPosition = 0;  // where the slider belongs
  bool beep = false;
  ERewrite rewrite = kKeepText;
};
// A number is held to low..high (a held one beeps and is written back,
// selected); an empty text or a lone "-" is 0, so a sign can be typed first;
// other text beeps and gives the amount back, the caret at its end.
TChokeEditAnswer ChokeEditAnswer(const std::string& text, int32_t amount, int32_t low, int32_t high);
