// One-colour conversion and the colour picker through the mini host's colour
// services, with the HSB hue carried in degrees on the host's side.
#include "base/HostErrors.h"
#include "core/host/ColourServices.h"
#include "core/host/HostSuites.h"
#include "tests/core/host/BoundHost.h"

#include <gtest/gtest.h>

#include <string>

using minihost::ECallback;

namespace {

// In each holder the first number is the component count and the second the colour mode. The count
// agrees with the number of components a same-mode copy moves in the first test, from one for grey
// to four for CMYK.
constexpr TColourHolder kGrey{1, host::plugInModeGrayScale};
constexpr TColourHolder kRGB{3, host::plugInModeRGBColor};
constexpr TColourHolder kCMYK{4, host::plugInModeCMYKColor};
constexpr TColourHolder kHSB{3, host::plugInModeHSBColor};
constexpr TColourHolder kRGB48{3, host::plugInModeRGB48};

// With equal modes ConvertColour has nothing to convert, so it must succeed even when the host
// offers no colour services at all.
TEST(ColourServices, SameModeCopiesTheSourceChannelsOnlyAndNeverCallsTheHost) {
  struct Case {
    TColourHolder holder;
    int copied;
  } cases[] = {{kGrey, 1}, {kRGB, 3}, {kCMYK, 4}, {kHSB, 3}};
  TBoundHost b;
  b.host.services.colorServices = false;  // not even needed
  b.Rebuild();
  for (const Case& c : cases) {
    const uint16_t source[4] = {11, 22, 33, 44};
    // The nines mark components that must stay untouched. Copying grey gives {11, 9, 9, 9}, while
    // CMYK replaces all four.
    uint16_t destination[4] = {9, 9, 9, 9};
    EXPECT_EQ(ConvertColour(c.holder, c.holder, source, destination), 0) << c.copied;
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(destination[i], i < c.copied ? source[i] : 9) << c.copied << " component " << i;
  }
  EXPECT_EQ(b.host.Calls(ECallback::kColourServices), 0);
}

TEST(ColourServices, ConversionAsksTheHostWithTheModesSpaces) {
  TBoundHost b;
  const uint16_t white[4] = {255, 255, 255, 0};
  uint16_t out[4] = {};
  // The destination holder comes first and the source second. RGB48 is sent as the plain RGB
  // space, so the request names a colour space and not a bit depth.
  EXPECT_EQ(ConvertColour(kCMYK, kRGB48, white, out), 0);
  ASSERT_EQ(b.host.colourRequests.size(), 1u);
  const host::ColorServicesInfo& r = b.host.colourRequests[0];
  EXPECT_EQ(r.selector, host::plugIncolorServicesConvertColor);
  EXPECT_EQ(r.sourceSpace, host::plugIncolorServicesRGBSpace);
  EXPECT_EQ(r.resultSpace, host::plugIncolorServicesCMYKSpace);
  EXPECT_EQ(r.selectorParameter.pickerPrompt, nullptr);
  EXPECT_EQ(out[3], 0);  // no black ink in white
  // A host result is handed back, not thrown.
  b.host.FailCalls(ECallback::kColourServices, host::paramErr);
  EXPECT_EQ(ConvertColour(kGrey, kRGB, white, out), host::paramErr);
}

// Our side keeps a hue in 0 to 255, the host in degrees, and the two ends of each table row follow
// that scaling. Rows starting from HSB check the hue in the request, rows ending in HSB check
// component 0 of the result. For {255, 0, 4} the hue is 60 * (0 - 4) / 255, about -0.94, which
// wraps to 359 degrees and comes back as 255.
TEST(ColourServices, HsbHueTravelsInDegreesAndBack) {
  struct Case {
    const char* what;
    TColourHolder from, to;
    uint16_t colour[4];
    int16_t hostHue;     // the hue the host receives (from HSB) or gives (to HSB)
    uint16_t resultHue;  // component 0 of our result
  } cases[] = {
      {"255 out as 359", kHSB, kRGB, {255, 255, 255, 0}, 359, 255},
      {"128 out as 180", kHSB, kRGB, {128, 255, 255, 0}, 180, 0},
      {"359 back as 255", kRGB, kHSB, {255, 0, 4, 0}, 359, 255},
      {"180 back as 128", kRGB, kHSB, {0, 255, 255, 0}, 180, 128},
  };
  for (const Case& c : cases) {
    TBoundHost b;
    uint16_t out[4] = {};
    ASSERT_EQ(ConvertColour(c.to, c.from, c.colour, out), 0) << c.what;
    ASSERT_EQ(b.host.colourRequests.size(), 1u) << c.what;
    if (c.from.mode == host::plugInModeHSBColor) {
      EXPECT_EQ(b.host.colourRequests[0].colorComponents[0], c.hostHue) << c.what;
    } else {
      EXPECT_EQ(out[0], c.resultHue) << c.what;
    }
  }
  // Through the host and back: 255 stays 255, 128 stays 128.
  for (uint16_t hue : {255, 128}) {
    // A hue of 128 leaves as 180 degrees, becomes cyan, is measured as 180 again and returns as
    // 128, so rounding must not drift over one full trip.
    TBoundHost b;
    const uint16_t hsb[4] = {hue, 255, 255, 0};
    uint16_t rgb[4], back[4];
    ASSERT_EQ(ConvertColour(kRGB, kHSB, hsb, rgb), 0);
    ASSERT_EQ(ConvertColour(kHSB, kRGB, rgb, back), 0);
    EXPECT_EQ(back[0], hue);
  }
}

// ConvertColour skips the host between equal modes, but the picker has to ask it, so the hue
// scaling cannot hang on the two modes being different.
TEST(ColourServices, PickerScalesTheHueEvenBetweenOneModeAndPassesItsPrompt) {
  TBoundHost b;
  // The mini host takes its picker answers from this queue. Once the queue is empty a pick ends as
  // cancelled, which is why the later call with the long prompt expects -128.
  b.host.pickerAnswers.push_back(std::array<int16_t, 4>{180, 10, 20, 0});
  const uint16_t source[4] = {255, 1, 2, 0};
  uint16_t out[4] = {};
  EXPECT_EQ(PickColour("Keep colour", source, kHSB, kHSB, out, false), 0);
  ASSERT_EQ(b.host.colourRequests.size(), 1u);
  EXPECT_EQ(b.host.colourRequests[0].selector, host::plugIncolorServicesChooseColor);
  EXPECT_EQ(b.host.colourRequests[0].colorComponents[0], 359);
  EXPECT_EQ(b.host.pickerPrompts[0], "Keep colour");
  EXPECT_EQ(out[0], 128);
  EXPECT_EQ(out[1], 10);
  // Longer prompts are cut to the 255 characters a length byte can count.
  EXPECT_EQ(PickColour(std::string(300, 'x'), source, kRGB, kRGB, out, false), -128);
  EXPECT_EQ(b.host.pickerPrompts[1], std::string(255, 'x'));
}

TEST(ColourServices, SixteenBitPickerGoesThroughEightBitsAndAlwaysReleasesTheSuite) {
  TBoundHost b;
  b.host.document.depth = 16;
  b.Rebuild();
  // Sixteen-bit components run from 0 to 32768. Going down, 32768 becomes 255 and 16448 * 255 /
  // 32768 rounds to 128. Coming back, 1 becomes 32768 / 255 = 128.5, rounded to 129, and 255
  // becomes 32768 again.
  const uint16_t source[4] = {32768, 16448, 0, 0};
  const char* const kSuite = "Photoshop ColorSpace Suite for Plug-ins";

  // Answered: 16 -> 8 -> picker -> 8 -> 16.
  b.host.pickerAnswers.push_back(std::array<int16_t, 4>{1, 128, 255, 0});
  uint16_t out[4] = {};
  EXPECT_EQ(PickColour("p", source, kRGB48, kRGB48, out, true), 0);
  const host::ColorServicesInfo& r = b.host.colourRequests.back();
  EXPECT_EQ(r.colorComponents[0], 255);
  EXPECT_EQ(r.colorComponents[1], 128);
  EXPECT_EQ(out[0], 129);
  EXPECT_EQ(out[1], 16448);
  EXPECT_EQ(out[2], 32768);
  ASSERT_EQ(b.host.conversions.size(), 2u);
  EXPECT_FALSE(b.host.conversions[0].to16);
  // All four array entries are converted each way, although RGB48 has just three components.
  EXPECT_EQ(b.host.conversions[0].count, 4);
  EXPECT_TRUE(b.host.conversions[1].to16);
  EXPECT_EQ(b.host.conversions[1].count, 4);
  EXPECT_EQ(ColorSpaceSuiteUses(), 0);
  EXPECT_EQ(b.host.SuiteUses(kSuite), 0);

  // Cancelled: the host's cancel code, the suite given back.
  EXPECT_EQ(PickColour("p", source, kRGB48, kRGB48, out, true), host::userCanceledErr);
  EXPECT_EQ(b.host.SuiteUses(kSuite), 0);

  // A failing conversion throws its suite exception, and still releases.
  b.host.FailCalls(ECallback::kConvert8To16, 'Parm');
  // An answer is needed here, since a cancelled picker would return before the failing conversion
  // back to 16 bits is reached.
  b.host.pickerAnswers.push_back(std::array<int16_t, 4>{1, 2, 3, 0});
  EXPECT_THROW(PickColour("p", source, kRGB48, kRGB48, out, true), suites::generic_exception);
  // Two counts must both drop to zero: the plug-in's own count of suite users and the host's count
  // of acquisitions.
  EXPECT_EQ(ColorSpaceSuiteUses(), 0);
  EXPECT_EQ(b.host.SuiteUses(kSuite), 0);

  // The 16-bit flag on an 8-bit document changes nothing.
  TBoundHost eight;
  eight.host.pickerAnswers.push_back(std::array<int16_t, 4>{7, 8, 9, 0});
  const uint16_t small[4] = {1, 2, 3, 0};
  EXPECT_EQ(PickColour("p", small, kRGB, kRGB, out, true), 0);
  EXPECT_TRUE(eight.host.conversions.empty());
  EXPECT_EQ(out[0], 7);
}

}  // namespace
