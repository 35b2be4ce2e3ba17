/*
 * Exercises a colour parameter against a simulated host. The parameter keeps one packed RGB
 * integer and, beside it, the same colour converted to the document's mode; setting, resetting,
 * loading or picking a colour has to update both before observers are told. Each test that builds
 * a parameter first sets up the host and the document globals, because the parameter reads them
 * while it is being constructed. The fixture clears that global state around each test.
 */
#include "core/framework/ColourParameter.h"
#include "base/RunTime.h"
#include "core/host/HostServices.h"
#include "tests/core/host/BoundHost.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <vector>

namespace {

using Colour = std::array<uint16_t, 4>;

// Counts change notices. Constructing it on a parameter is enough to receive them, and as a local
// declared after the parameter it is destroyed first.
class TCounter : public TParameterUI {
 public:
  explicit TCounter(TParameter* p) : TParameterUI(p) {}
  void ParameterChanged(uint32_t) override { ++count; }
  int count = 0;
};

Colour Converted(const TColourParameter& p) {
  return {p.converted[0], p.converted[1], p.converted[2], p.converted[3]};
}
// Starts from zeros, so a component that GetColour does not write for a holder with fewer channels
// compares as 0.
Colour Get(const TColourParameter& p, TColourHolder holder) {
  Colour c{};
  p.GetColour(holder.channels, holder.mode, c.data());
  return c;
}
// Expected colours come from the same ConvertColour the parameter can use, so the tests pin which
// conversions are applied and in what order, not the host's colour arithmetic. The destination
// holder comes first.
Colour Convert(TColourHolder to, TColourHolder from, Colour c) {
  Colour out = c;
  EXPECT_EQ(ConvertColour(to, from, c.data(), out.data()), 0);
  return out;
}

constexpr TColourHolder kRGB{3, host::plugInModeRGBColor};
constexpr TColourHolder kCMYK{4, host::plugInModeCMYKColor};
constexpr TColourHolder kLab{3, host::plugInModeLabColor};
constexpr TColourHolder kGrey{1, host::plugInModeGrayScale};

class ColourParameters : public testing::Test {
 protected:
  // No callbacks of an earlier host may linger: the colour parameters look
  // at the document and the colour services when built.
  void SetUp() override {
    TRunTime::Stop();
    HostCallbacks = THostCallbacks{};
    DocumentImageMode = -1;
    DocumentChannelCount = 0;
  }
  // The host is a local of the test body and is already gone here, so the same reset drops the
  // callbacks that led to it.
  void TearDown() override { SetUp(); }
  // Mode and depth have to be in the host's document before Rebuild. The two globals are then set
  // by hand to agree with it. The mode indexes ChannelsPerMode, so -1 for no document must not be
  // passed.
  void UseDocument(TBoundHost& b, int32_t mode, int32_t depth) {
    b.host.document.mode = mode;
    b.host.document.depth = depth;
    b.Rebuild();
    DocumentImageMode = mode;
    DocumentChannelCount = ChannelsPerMode[mode];
  }
};

// 39372 is 0x99CC: the low byte 0xCC gives red 204, the next byte 0x99 gives green 153. The top
// byte is kept as the fourth component, which is why -1 yields four times 255.
TEST_F(ColourParameters, ColourReferenceHoldsRedInTheLowestByte) {
  struct Case {
    int32_t value;
    Colour components;
  } cases[] = {
      {39372, {204, 153, 0, 0}}, {-1, {255, 255, 255, 255}}, {65280, {0, 255, 0, 0}},
      {255, {255, 0, 0, 0}},     {0x00123456, {0x56, 0x34, 0x12, 0}},
  };
  for (const Case& c : cases) {
    Colour got{};
    ColourReferenceComponents(c.value, got.data());
    EXPECT_EQ(got, c.components) << c.value;
  }
}

TEST_F(ColourParameters, DocumentHolderFollowsTheMaskDepth) {
  struct Case {
    const char* name;
    int32_t mode, depth;
    TColourHolder holder;
  } cases[] = {
      {"RGB", host::plugInModeRGBColor, 8, {3, 3}},
      {"CMYK", host::plugInModeCMYKColor, 8, {4, 4}},
      {"grey", host::plugInModeGrayScale, 8, {1, 1}},
      {"Lab", host::plugInModeLabColor, 8, {3, 9}},
      {"RGB 48", host::plugInModeRGB48, 16, {3, 11}},
      {"grey 16", host::plugInModeGray16, 16, {1, 10}},
  };
  for (const Case& c : cases) {
    TBoundHost b;
    UseDocument(b, c.mode, c.depth);
    TColourHolder h = DocumentColourHolder();
    EXPECT_EQ(h.channels, c.holder.channels) << c.name;
    EXPECT_EQ(h.mode, c.holder.mode) << c.name;
  }
  DocumentImageMode = -1;
  EXPECT_EQ(DocumentColourHolder().mode, -1);
}

TEST_F(ColourParameters, WithoutColourServicesTheValuePersistsUnclamped) {
  TBoundHost b;
  b.host.services.colorServices = false;
  UseDocument(b, host::plugInModeRGBColor, 8);
  const int32_t white = -1;
  TColourParameter p('SolC', &white);
  EXPECT_EQ(p.minimum, INT_MIN);
  EXPECT_EQ(p.maximum, INT_MAX);
  EXPECT_EQ(Converted(p), (Colour{255, 255, 255, 255}));

  uint8_t record[4];
  // INT_MIN is 0x80000000, so only the top byte is set and the components read 0, 0, 0, 128. A
  // clamp to the 24-bit colour range would lose exactly this value.
  PutRecordU32(record, uint32_t(INT_MIN));
  p.ReadRecord('SolC', 4, record, false);
  p.ReadRecord('SolC', 8, record, false);  // wrong length: ignored
  EXPECT_EQ(p.value, INT_MIN);
  p.EndLoad();
  EXPECT_EQ(Converted(p), (Colour{0, 0, 0, 128}));

  p.Reset();
  EXPECT_EQ(p.value, -1);
  EXPECT_EQ(Converted(p), (Colour{255, 255, 255, 255}));
}

TEST_F(ColourParameters, SetColourStoresRGBAlwaysNotifiesAndNeedsAMode) {
  TBoundHost b;
  b.host.services.colorServices = false;
  UseDocument(b, host::plugInModeRGBColor, 8);
  const int32_t red = 255;
  TColourParameter p('DrpC', &red);
  TCounter watcher(&p);
  const Colour same{255, 0, 0, 0};
  p.SetColour(same.data(), 3, host::plugInModeRGBColor);
  EXPECT_EQ(watcher.count, 1) << "stored without comparison";
  // 0x100 is cut to 0 and 0x1FF to 0xFF, which lands in bits 16 to 23 as 0xFF0000.
  const Colour blue{0x100, 0, 0x1FF, 0};  // only the low bytes count
  p.SetColour(blue.data(), 3, host::plugInModeRGBColor);
  EXPECT_EQ(p.value, 0xFF0000);
  EXPECT_EQ(Converted(p), (Colour{0, 0, 255, 0}));
  EXPECT_EQ(watcher.count, 2);

  // An unknown mode, a mode that needs the absent service and a picker that cannot open must each
  // leave the value alone and send no notice, so the count stays at 2.
  p.SetColour(same.data(), 3, -1);
  p.SetColour(same.data(), 3, host::plugInModeLabColor);  // no service to convert it
  p.ChooseColour("Pick");
  EXPECT_EQ(p.value, 0xFF0000);
  EXPECT_EQ(watcher.count, 2);
}

TEST_F(ColourParameters, ConvertedColourIsInTheDocumentsMode) {
  TBoundHost b;
  UseDocument(b, host::plugInModeCMYKColor, 8);
  const int32_t green = 65280;
  TColourParameter p('KepC', &green);
  const Colour rgb{0, 255, 0, 0};
  const Colour cmyk = Convert(kCMYK, kRGB, rgb);
  EXPECT_EQ(Converted(p), cmyk);
  EXPECT_EQ(Get(p, kCMYK), cmyk);
  EXPECT_EQ(Get(p, kRGB), rgb);
  // The expected grey is made from the CMYK colour, not from the stored RGB: for a third mode
  // GetColour starts from the converted copy.
  EXPECT_EQ(Get(p, kGrey)[0], Convert(kGrey, kCMYK, cmyk)[0]);

  // A colour given in another mode is stored as its RGB equivalent.
  const Colour lab{200, 100, 150, 0};
  Colour asRGB = Convert(kRGB, kLab, lab);
  p.SetColour(lab.data(), 3, host::plugInModeLabColor);
  EXPECT_EQ(Get(p, kRGB), (Colour{asRGB[0], asRGB[1], asRGB[2], 0}));
  // The converted copy is derived from the stored RGB bytes, not straight from the Lab input, so
  // it matches what a later load of the same value would give.
  EXPECT_EQ(Converted(p), Convert(kCMYK, kRGB, Get(p, kRGB)));
}

// Remembers the converted colour it finds when told of a change.
class TConvertedAtNotice : public TParameterUI {
 public:
  explicit TConvertedAtNotice(TColourParameter* p) : TParameterUI(p), fParameter(p) {}
  // Reads the colour during the notice itself. A parameter that notified first and converted
  // afterwards would pass a check made later but fail this one.
  void ParameterChanged(uint32_t) override { seen.push_back(Converted(*fParameter)); }
  std::vector<Colour> seen;

 private:
  TColourParameter* fParameter;
};

TEST_F(ColourParameters, ObserversToldOfAResetOrALoadedRecordReadTheNewConvertedColour) {
  TBoundHost b;
  UseDocument(b, host::plugInModeCMYKColor, 8);
  const int32_t green = 65280;
  const Colour greenCMYK = Convert(kCMYK, kRGB, {0, 255, 0, 0});
  const Colour blueCMYK = Convert(kCMYK, kRGB, {0, 0, 255, 0});
  const uint8_t blueRecord[4] = {0, 0, 255, 0};
  struct Case {
    const char* name;
    Colour startRGB;  // set through SetColour, so the converted colour matches it
    // A plain function pointer suffices because the lambdas capture nothing; the record is handed
    // in as an argument for that reason.
    void (*change)(TColourParameter&, const uint8_t*);
    Colour expected;
  } cases[] = {
      {"reset from blue", {0, 0, 255, 0},
       [](TColourParameter& p, const uint8_t*) { p.Reset(); }, greenCMYK},
      {"record of blue", {0, 255, 0, 0},
       [](TColourParameter& p, const uint8_t* record) { p.ReadRecord('KepC', 4, record, false); },
       blueCMYK},
  };
  for (const Case& c : cases) {
    TColourParameter p('KepC', &green);
    // The start colour differs from the expected one, so a stale converted copy shows up. The
    // observer is attached only afterwards, which keeps this call out of its list and lets the
    // size check demand exactly one notice.
    p.SetColour(c.startRGB.data(), 3, host::plugInModeRGBColor);
    TConvertedAtNotice observer(&p);
    c.change(p, blueRecord);
    ASSERT_EQ(observer.seen.size(), 1u) << c.name;
    EXPECT_EQ(observer.seen[0], c.expected) << c.name;
    EXPECT_EQ(Converted(p), c.expected) << c.name;
  }
}

TEST_F(ColourParameters, ChooseColourStoresOnlyAPickedColour) {
  TBoundHost b;
  UseDocument(b, host::plugInModeRGBColor, 8);
  const int32_t quick = 39372;
  TColourParameter p('QuiC', &quick);
  TCounter watcher(&p);
  b.host.pickerAnswers.push_back(std::nullopt);  // the user cancels
  p.ChooseColour(std::string(300, 'x'));
  EXPECT_EQ(p.value, 39372);
  EXPECT_EQ(watcher.count, 0);
  ASSERT_EQ(b.host.pickerPrompts.size(), 1u);
  // The prompt of 300 characters reaches the host cut to 254, even though the user then cancels.
  EXPECT_EQ(b.host.pickerPrompts[0], std::string(254, 'x'));

  b.host.pickerAnswers.push_back(std::array<int16_t, 4>{10, 20, 30, 0});
  p.ChooseColour("Quick mask colour");
  EXPECT_EQ(p.value, 10 | 20 << 8 | 30 << 16);
  EXPECT_EQ(watcher.count, 1);
  // The picker started from the colour in the document's mode.
  const host::ColorServicesInfo& asked = b.host.colourRequests.back();
  EXPECT_EQ(asked.selector, host::plugIncolorServicesChooseColor);
  // These are the components of 39372, the value held before the pick, and not the 10, 20, 30 that
  // the picker returned.
  EXPECT_EQ(asked.colorComponents[0], 204);
  EXPECT_EQ(asked.colorComponents[1], 153);
  EXPECT_EQ(asked.colorComponents[2], 0);
}

}  // namespace
