// What a view hands the host: the images chosen by plug-in kind and view
// mode, the pixel arithmetic on each piece, the parameters of a view and the
// division of the update region, seen through the mini host's recording of
// every display call.
#include "base/RunTime.h"
#include "core/host/DocumentChannels.h"
#include "core/framework/HostRendering.h"
#include "module/PlugInEntry.h"
#include "core/image/BitBuffer.h"
#include "keepdrop/AreaHighlights.h"
#include "minihost/MiniHost.h"
#include "tests/support/DeviceContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using minihost::ECallback;
using minihost::TDisplayCall;

namespace {

// (x + 127) * 65793 >> 24: the division by 255 the blends use.
int32_t Div255(int32_t x) { return int32_t((int64_t(x) + 127) * 65793 >> 24); }

// The twelve components all differ, so a swapped overlay or a swapped component shows up in the
// comparisons.
constexpr TOverlayColour kSolid{1, 2, 3}, kQuick{4, 5, 6}, kKeep{7, 8, 9}, kDrop{10, 11, 12};

// A tiny document whose every source holds its own constant: colour
// (200, 100, 50), layer transparency 77, layer mask (the filter's mask) 160,
// selection 33; the selection plug-in's mask is its new selection, 66. The
// keep area covers the left half, the drop area the right half.
struct TRenderHost {
  // The sides differ so that exchanged height and width are noticed, and the width is even so that
  // keep and drop get three columns each. The 24 in later tests is this 4 by 6.
  static constexpr int32_t kHeight = 4, kWidth = 6;
  minihost::THost host;
  TTessaryFilter filter;
  TTessarySelection selection;
  TAreaHighlights highlights;
  TTestDeviceContext dc{64, 64};

  // Order matters here: the document gets its defaults, shape may change them, and Build then
  // makes the host's records from the result. After that the parameter block is bound, the image
  // mode and channel count are set, the run starts and the two areas are painted.
  TRenderHost(int32_t kind, const std::function<void(minihost::THost&)>& shape = {},
              int32_t mode = host::plugInModeRGBColor) {
    minihost::TDocument& d = host.document;
    d.mode = mode;
    d.width = kWidth;
    d.height = kHeight;
    const int32_t planes = minihost::ChannelsOfMode(mode);
    const size_t pixels = size_t(kWidth * kHeight);
    const uint16_t colour[4] = {200, 100, 50, 20};
    for (size_t p = 0; p < pixels; ++p)
      for (int32_t c = 0; c < planes; ++c) d.colour.push_back(colour[c]);
    d.transparency.assign(pixels, 77);
    // A filter gets a layer mask and a selection, the selection plug-in neither. That is why the
    // role table expects mask 160 for the one and the layer transparency 77 for the other.
    d.targetLayerMask = kind == kPlugInKindFilter;
    d.layerMask.assign(pixels, 160);
    d.hasSelection = kind == kPlugInKindFilter;
    d.selection.assign(pixels, 33);
    host.geometry.filterRect = {0, 0, kHeight, kWidth};
    host.geometry.wholeSize = {kHeight, kWidth};
    // Runs after the defaults and before Build, so a test can override a default without repeating
    // the rest.
    if (shape) shape(host);
    host.Build();
    host.NewSelectionChannel().Fill(66);
    if (kind == kPlugInKindFilter)
      filter.SetParameterBlock(&host.Filter());
    else
      selection.SetParameterBlock(&host.Selection());
    DocumentImageMode = mode;
    DocumentChannelCount = planes;
    host.recordDisplayData = true;
    TRunTime::Start();
    Paint(GetKeepArea(), {0, 0, kHeight, kWidth / 2});
    Paint(GetDropArea(), {0, kWidth / 2, kHeight, kWidth});
  }
  // Ends the run while the parameter block is still bound, then detaches both plug-in objects,
  // though the constructor bound just one. The image mode and channel count outlive this object,
  // so they go back to 0 for the next case.
  ~TRenderHost() {
    TRunTime::Stop();
    filter.SetParameterBlock(nullptr);
    selection.SetParameterBlock(nullptr);
    DocumentImageMode = 0;
    DocumentChannelCount = 0;
  }
  // Sets the whole of r in the area by writing a buffer of ones of the same bounds. A scaled read
  // later gives 255 for these pixels and 0 outside them.
  static void Paint(TKeepDropArea& area, const VRect& r) {
    TBitBuffer bits(r, true);
    area.WriteBits(r, {bits.Words(), 0, WordsPerRow(XRect(r).Width())});
  }
  // The defaults show all channels (mask 1) at zoom 1, where a view pixel is a document pixel, so
  // expected values need no scaling. A test that changes the document's size must also replace the
  // zoom and sizes filled in here.
  TRenderRequest Request(int32_t kind, int32_t viewMode, int32_t channelMask = 1,
                         int32_t opacity = 100) const {
    return TRenderRequest{kind,  viewMode, channelMask, opacity, 1.0, {kHeight, kWidth}, {0, 0},
                          {kHeight, kWidth}, kSolid,   kQuick,      kKeep,   kDrop};
  }
  // Passes on the result of RenderImagePart, which is false when the view mode has no picture to
  // show. The default region is the whole small document.
  bool Render(const TRenderRequest& q, const VRect& region = {0, 0, kHeight, kWidth}) {
    return TRendering::RenderImagePart(XRegion(region), q, &highlights, dc.Context());
  }
};

// What one overlay of a display call must hold. A plane of 0 or more is a constant expected at
// each pixel; the negative codes stand for planes that depend on the column.
struct TOverlayExpect {
  TOverlayColour colour;
  int32_t opacity;
  int32_t plane;  // -1: the keep area (255 on the left half), -2: the drop area
};

// Up to four leading samples are enough to recognise a wrong source by its constant. The cast to
// int prints numbers, since a stream would write uint8_t as characters.
std::string Describe(const TDisplayCall& d) {
  std::ostringstream s;
  s << " mode " << d.map.imageMode << " pixels";
  for (size_t i = 0; i < d.pixels.size() && i < 4; ++i) s << ' ' << int(d.pixels[i]);
  return s.str();
}

// Walks the view modes of both plug-in kinds and compares the complete display call with the
// table. The overlays are compared by index, so their order counts too: drop comes before keep,
// and both follow the selection or mask overlay. The constants identify the source: 100 is channel
// 1 of the current colour, 160 the layer mask, 66 the new selection, and 128 either of these masks
// after the clean-up quantisation.
TEST(HostRendering, RoleTableChoosesPictureMaskAndOverlaysByPlugInKindAndViewMode) {
  const TOverlayExpect keep{kKeep, 100, -1}, drop{kDrop, 100, -2};
  struct Case {
    int32_t kind, mode;
    std::vector<uint8_t> picture;  // one pixel
    int32_t mask;                  // -1: none
    std::vector<TOverlayExpect> overlays;
  };
  const int32_t F = kPlugInKindFilter, S = kPlugInKindSelection;
  const TOverlayExpect quickSel{kQuick, 128, 33}, solidMask{kSolid, 255, 160};
  const TOverlayExpect quickNew{kQuick, 128, 66}, solidNew{kSolid, 255, 66};
  // Channel mask 4 shows channel 1 alone in the current colour, so the
  // picture tells the document's colour (all channels) from the current one.
  const Case cases[] = {
      {F, 0, {200, 100, 50}, 160, {quickSel, drop, keep}},
      {F, 1, {100}, -1, {solidMask, quickSel, drop, keep}},
      {F, 2, {100}, 160, {quickSel, drop, keep}},
      {F, 3, {160}, -1, {quickSel, drop, keep}},
      {F, 4, {128}, -1, {quickSel, drop, keep}},
      {F, 5, {100}, 160, {quickSel, drop, keep}},  // no background layer: as mode 2
      // The new selection has no host data of its own: no initial mask.
      {S, 0, {200, 100, 50}, 77, {drop, keep}},
      {S, 1, {100}, 77, {solidNew, drop, keep}},
      {S, 2, {100}, 77, {quickNew, drop, keep}},
      {S, 3, {66}, 77, {drop, keep}},
      {S, 4, {128}, 77, {drop, keep}},
  };
  for (const Case& c : cases) {
    const std::string what = (c.kind == F ? "filter mode " : "selection mode ") + std::to_string(c.mode);
    // A new host for each case, so displays starts empty and the single call found belongs to this
    // case.
    TRenderHost b(c.kind);
    ASSERT_TRUE(b.Render(b.Request(c.kind, c.mode, 4))) << what;
    ASSERT_EQ(b.host.displays.size(), 1u) << what;
    const TDisplayCall& d = b.host.displays[0];
    ASSERT_TRUE(d.recorded) << what;
    EXPECT_EQ(d.map.version, 2) << what;
    EXPECT_EQ(d.Width(), TRenderHost::kWidth) << what;
    EXPECT_EQ(d.Height(), TRenderHost::kHeight) << what;
    // Samples per pixel: 1 means the picture went out as grey, 3 as RGB. The packed size follows
    // from it, 24 bytes for grey and 72 for colour.
    const size_t n = c.picture.size();
    EXPECT_EQ(d.map.imageMode, n == 1 ? host::plugInModeGrayScale : host::plugInModeRGBColor) << what;
    ASSERT_EQ(d.pixels.size(), n * TRenderHost::kWidth * TRenderHost::kHeight) << what << Describe(d);
    for (size_t i = 0; i < d.pixels.size(); ++i)
      ASSERT_EQ(d.pixels[i], c.picture[i % n]) << what << " sample " << i;
    EXPECT_EQ(d.hasMask, c.mask >= 0) << what;
    if (c.mask >= 0) {
      // The mask has one byte per pixel whatever the picture's channels, so the colour case
      // divides its 72 samples by 3 to get 24.
      EXPECT_EQ(d.maskPlane, std::vector<uint8_t>(d.pixels.size() / n, uint8_t(c.mask))) << what;
    }
    ASSERT_EQ(d.overlayPlanes.size(), c.overlays.size()) << what;
    for (size_t o = 0; o < c.overlays.size(); ++o) {
      const TOverlayExpect& e = c.overlays[o];
      const minihost::TRecordedOverlay& r = d.overlayPlanes[o];
      EXPECT_EQ(r.r, e.colour.red) << what << " overlay " << o;
      EXPECT_EQ(r.g, e.colour.green) << what << " overlay " << o;
      EXPECT_EQ(r.b, e.colour.blue) << what << " overlay " << o;
      EXPECT_EQ(r.opacity, e.opacity) << what << " overlay " << o;
      EXPECT_EQ(r.algorithm, 0) << what << " overlay " << o;
      for (int32_t i = 0; i < int32_t(r.plane.size()); ++i) {
        // The planes are packed six to a row, so i % 6 is the column: pixel 8 is column 2 and
        // belongs to keep, pixel 9 is column 3 and belongs to drop.
        const bool left = i % TRenderHost::kWidth < TRenderHost::kWidth / 2;
        const int32_t want = e.plane == -1 ? (left ? 255 : 0) : e.plane == -2 ? (left ? 0 : 255) : e.plane;
        ASSERT_EQ(r.plane[size_t(i)], want) << what << " overlay " << o << " pixel " << i;
      }
    }
  }
}

TEST(HostRendering, ChannelMaskShowsOneChannelAllOrBlanksTheClearOnes) {
  // Bit 0 asks for all channels and bit c + 1 for channel c. One channel bit gives a grey picture:
  // 8 is bit 3, channel 2, value 50. Several bits keep the colour picture and blank the rest: 10
  // is bits 1 and 3, so channels 0 and 2 stay and channel 1 becomes 0.
  struct Case {
    int32_t mask;
    std::vector<uint8_t> picture;
  } cases[] = {
      {1, {200, 100, 50}},
      {2, {200}},
      {8, {50}},
      // There is no channel 3 in RGB: all channels rather than one that does not exist.
      {16, {200, 100, 50}},
      {6, {200, 100, 0}},
      {10, {200, 0, 50}},
      {12, {0, 100, 50}},
  };
  for (const Case& c : cases) {
    TRenderHost b(kPlugInKindFilter);
    ASSERT_TRUE(b.Render(b.Request(kPlugInKindFilter, kViewSingleLayer, c.mask)));
    ASSERT_EQ(b.host.displays.size(), 1u);
    const TDisplayCall& d = b.host.displays[0];
    // The size tells whether the picture went out as one channel or three, before the first pixel
    // is compared.
    ASSERT_EQ(d.pixels.size(), c.picture.size() * 24) << "mask " << c.mask;
    for (size_t i = 0; i < c.picture.size(); ++i) EXPECT_EQ(d.pixels[i], c.picture[i]) << "mask " << c.mask;
  }
}

TEST(HostRendering, ChannelBlankingLeavesTheDocumentColourAndTheMaskPicturesAlone) {
  // Mask 6 blanks blue of the current colour only: the original shows the
  // document as it is, the mask modes a grey mask that has no blue to blank.
  struct Case {
    // The view mode, and the samples of one pixel expected from it. The clean-up value 128 is the
    // layer mask's 160 quantised, as it is neither 0 nor 255.
    int32_t mode;
    std::vector<uint8_t> picture;
  } cases[] = {{kViewOriginal, {200, 100, 50}}, {kViewMask, {160}}, {kViewCleanup, {128}}};
  for (const Case& c : cases) {
    TRenderHost b(kPlugInKindFilter);
    ASSERT_TRUE(b.Render(b.Request(kPlugInKindFilter, c.mode, 6)));
    ASSERT_EQ(b.host.displays.size(), 1u);
    const TDisplayCall& d = b.host.displays[0];
    ASSERT_EQ(d.pixels.size(), c.picture.size() * 24) << "mode " << c.mode;
    for (size_t i = 0; i < d.pixels.size(); ++i)
      ASSERT_EQ(d.pixels[i], c.picture[i % c.picture.size()]) << "mode " << c.mode << " sample " << i;
  }
}

TEST(HostRendering, HighlighterOpacityZeroReadsNoAreaAndSendsNoHighlighter) {
  // 0 switches the highlighters off; 1 is the smallest opacity that still reads and sends them,
  // 255 the largest.
  for (int32_t opacity : {0, 1, 255}) {
    TRenderHost b(kPlugInKindSelection);
    // Counted from here, so that reads made while the host was set up do not enter the difference.
    const int32_t before = b.host.Calls(ECallback::kPortReadScaled);
    ASSERT_TRUE(b.Render(b.Request(kPlugInKindSelection, kViewMask, 1, opacity)));
    // Nothing else reads scaled at zoom 1: only the two areas do.
    EXPECT_EQ(b.host.Calls(ECallback::kPortReadScaled) - before, opacity ? 2 : 0) << opacity;
    ASSERT_EQ(b.host.displays.size(), 1u);
    const TDisplayCall& d = b.host.displays[0];
    // The selection plug-in's mask view has no overlay of its own, so what is found here is drop
    // and keep alone.
    ASSERT_EQ(d.overlayPlanes.size(), opacity ? 2u : 0u) << opacity;
    for (const auto& o : d.overlayPlanes) EXPECT_EQ(o.opacity, opacity);
  }
}

TEST(HostRendering, CompositeBlendsOverTheBackgroundLayerWithAndWithoutItsTransparency) {
  // Background layer below the target: colour (40, 60, 80), opacity 90.
  auto twoLayers = [](minihost::THost& h) {
    // Layer 0 is the background and layer 1 the target. The fourth colour value has no meaning in
    // an RGB document.
    h.document.layers.resize(2);
    h.document.layers[0].colour = {40, 60, 80, 0};
    h.document.layers[0].opacity = 90;
    h.document.targetLayerIndex = 1;
    h.document.targetLayerMask = false;  // the mask is the transparency, 77
  };
  for (bool withTransparency : {true, false}) {
    TRenderHost b(kPlugInKindFilter, twoLayers);
    // Must follow the constructor, because the layer descriptors come from Build. Without the
    // pointer the background counts as opaque, which selects the plain blend.
    if (!withTransparency) b.host.LayerDescriptors()[0]->transparency = nullptr;
    ASSERT_NE(GetBackgroundColourChannels(), nullptr);
    ASSERT_TRUE(b.Render(b.Request(kPlugInKindFilter, kViewComposite)));
    ASSERT_EQ(b.host.displays.size(), 1u);
    const TDisplayCall& d = b.host.displays[0];
    const int32_t t = 77, bgT = 90, picture[3] = {200, 100, 50}, under[3] = {40, 60, 80};
    // The coverage of both layers together: (178 * 90 + 77 * 255) is 35655, which Div255 turns
    // into 140.
    const int32_t coverage = Div255((255 - t) * bgT + t * 255);
    for (int32_t c = 0; c < 3; ++c) {
      // With transparency the background contributes what the coverage leaves over the picture's
      // share: red is (63 * 40 + 200 * 77 + 70) / 140 = 128, where adding 70 rounds the division.
      // Without it the weights are 178 and 77 of 255, and red is Div255(22520) = 88.
      const int32_t want = withTransparency
                               ? ((coverage - t) * under[c] + picture[c] * t + coverage / 2) / coverage
                               : Div255((255 - t) * under[c] + picture[c] * t);
      EXPECT_EQ(d.pixels[size_t(c)], want) << "channel " << c << " transparency " << withTransparency;
    }
    // The coverage goes out as the mask plane, so the opaque background needs none.
    EXPECT_EQ(d.hasMask, withTransparency);
    if (withTransparency) {
      ASSERT_FALSE(d.maskPlane.empty());
      EXPECT_EQ(d.maskPlane[0], coverage);
    }
  }
}

TEST(HostRendering, CleanupQuantisationKeepsOnlyEmptyAndFull) {
  // Two rows of two columns with a stride of three; the 99s are the padding between the rows. 1
  // and 254 are the values closest to empty and full, and they already have to become 128.
  uint8_t bytes[2][3] = {{0, 1, 99}, {254, 255, 99}};
  QuantizeForCleanup(2, 2, &bytes[0][0], 3);
  EXPECT_EQ(bytes[0][0], 0);
  EXPECT_EQ(bytes[0][1], 128);
  EXPECT_EQ(bytes[1][0], 128);
  EXPECT_EQ(bytes[1][1], 255);
  // Bytes past the columns are not touched.
  EXPECT_EQ(bytes[0][2], 99);
  EXPECT_EQ(bytes[1][2], 99);
}

TEST(HostRendering, ChannelBlankingUsesEachModesEmptyValue) {
  // Blanking writes the value that means no colour in the mode: 0 in RGB, 128 in Lab, 255 in CMYK.
  // Mask 18 is bits 1 and 4, so CMYK keeps channels 0 and 3. Mask 0 names no channel and blanks
  // all three of Lab48, while the one-channel modes stay as they are. Unlike the picture choice
  // above, a single bit here still blanks the others in place.
  struct Case {
    const char* what;
    int32_t mode, channels, mask;
    std::vector<uint8_t> pixel;
  } cases[] = {
      {"RGB 6", host::plugInModeRGBColor, 3, 6, {11, 22, 0}},
      {"RGB48 8", host::plugInModeRGB48, 3, 8, {0, 0, 33}},
      {"Lab 6", host::plugInModeLabColor, 3, 6, {11, 22, 128}},
      {"Lab48 0", host::plugInModeLab48, 3, 0, {128, 128, 128}},
      {"CMYK 6", host::plugInModeCMYKColor, 4, 6, {11, 22, 255, 255}},
      {"CMYK64 18", host::plugInModeCMYK64, 4, 18, {11, 255, 255, 44}},
      {"grey", host::plugInModeGrayScale, 1, 0, {11}},
      {"duotone", host::plugInModeDuotone, 1, 6, {11}},
  };
  for (const Case& c : cases) {
    const uint8_t source[4] = {11, 22, 33, 44};
    std::vector<uint8_t> pixels;
    // Four equal pixels make the two by two image. Just the mode's channels are copied, so pixels
    // lie packed and a row is 2 * channels bytes, also for the 16-bit modes, whose samples are
    // bytes here.
    for (int32_t p = 0; p < 4; ++p) pixels.insert(pixels.end(), source, source + c.channels);
    BlankChannels({pixels.data(), c.channels, 2 * c.channels}, 2, 2, c.mask, c.mode);
    for (int32_t p = 0; p < 4; ++p)
      for (int32_t ch = 0; ch < c.channels; ++ch)
        EXPECT_EQ(pixels[size_t(p * c.channels + ch)], c.pixel[size_t(ch)]) << c.what << " channel " << ch;
  }
}

TEST(HostRendering, CompositeArithmeticOnTwoByTwo) {
  // T and bgT run over 0, partial and full.
  const uint8_t t[4] = {0, 100, 255, 30}, bgT[4] = {0, 200, 17, 255};
  // The four pixels pair with the transparencies above: nothing in either layer, partial in both,
  // a full picture, and a partial picture over a full background.
  const uint8_t pictureIn[4] = {250, 10, 128, 77}, under[4] = {5, 240, 64, 199};
  for (bool withTransparency : {true, false}) {
    uint8_t picture[4], coverage[4];
    std::copy(pictureIn, pictureIn + 4, picture);
    std::copy(bgT, bgT + 4, coverage);
    const VRasterRows tRows{const_cast<uint8_t*>(t), 2}, cRows{coverage, 2};
    // The coverage rows work in both directions: they go in holding the background's transparency
    // and come back holding the coverage. A null pointer selects the plain blend, and coverage is
    // then left out of the checks.
    CompositeOverBackground({picture, 1, 2}, {const_cast<uint8_t*>(under), 1, 2}, 2, 2, tRows,
                            withTransparency ? &cRows : nullptr);
    for (int32_t i = 0; i < 4; ++i) {
      if (withTransparency) {
        const int32_t c = Div255((255 - t[i]) * bgT[i] + t[i] * 255);
        EXPECT_EQ(coverage[i], c) << i;
        // Pixel 0 has coverage 0, where there is nothing to divide by, and keeps its 250. Pixel 1
        // has coverage 222 and becomes (122 * 240 + 10 * 100 + 111) / 222 = 136.
        const int32_t want = c > 0 ? ((c - t[i]) * under[i] + pictureIn[i] * t[i] + c / 2) / c : pictureIn[i];
        EXPECT_EQ(picture[i], want) << "by coverage, pixel " << i;
      } else {
        // Here the background is opaque, so pixel 0 with transparency 0 shows the background's 5
        // instead of keeping 250.
        EXPECT_EQ(picture[i], Div255((255 - t[i]) * under[i] + pictureIn[i] * t[i])) << "blend, pixel " << i;
      }
    }
  }
}

TEST(HostRendering, ParameterRangesFollowTheImageModeAndThePlugIn) {
  // The channel maximum is two to the power of the channel count plus one: 16 for three channels,
  // 32 for four. One-channel modes have just the value 1. The view maximum is 5 for a filter with
  // a background layer and 4 otherwise, so the selection plug-in stays at 4 even with one.
  struct Case {
    int32_t imageMode, kind;
    bool background;
    int32_t channelMax, viewMax;
  } cases[] = {
      {host::plugInModeRGBColor, kPlugInKindFilter, false, 16, 4},
      {host::plugInModeRGB48, kPlugInKindFilter, true, 16, 5},
      {host::plugInModeLabColor, kPlugInKindSelection, true, 16, 4},
      {host::plugInModeLab48, kPlugInKindSelection, false, 16, 4},
      {host::plugInModeCMYKColor, kPlugInKindFilter, true, 32, 5},
      {host::plugInModeCMYK64, kPlugInKindSelection, false, 32, 4},
      {host::plugInModeGrayScale, kPlugInKindFilter, false, 1, 4},
      {host::plugInModeGray16, kPlugInKindFilter, true, 1, 5},
      {host::plugInModeDuotone, kPlugInKindFilter, false, 1, 4},
  };
  for (const Case& c : cases) {
    TViewParameters p(c.imageMode, c.kind, c.background);
    EXPECT_EQ(p.highlighterOpacity.key, 1041u);
    EXPECT_EQ(p.highlighterOpacity.value, 128);
    EXPECT_EQ(p.highlighterOpacity.maximum, 255);
    EXPECT_EQ(p.channelMask.key, host::FourCC("Chan"));
    EXPECT_EQ(p.channelMask.maximum, c.channelMax) << c.imageMode;
    EXPECT_EQ(p.channelMask.value, 1) << c.imageMode;
    EXPECT_EQ(p.viewMode.key, host::FourCC("VwMd"));
    EXPECT_EQ(p.viewMode.maximum, c.viewMax) << c.imageMode;
    EXPECT_EQ(p.viewMode.value, 2) << c.imageMode;
    // A grey document shows all channels whatever is asked.
    p.channelMask.SetValue(8);
    // SetValue clamps to the range: 8 fits under 16 and 32 but becomes 1 in the one-channel modes.
    EXPECT_EQ(p.channelMask.value, std::min(8, c.channelMax)) << c.imageMode;
  }
}

// Counts notifications whatever parameter they name, so a test can tell a real change from a call
// that changed nothing.
struct TCountingUI : TParameterUI {
  void ParameterChanged(uint32_t) override { ++changes; }
  int changes = 0;
};

TEST(HostRendering, CycleViewModeWrapsBothWaysAndNotifiesOnChange) {
  for (int32_t maximum : {4, 5}) {
    TViewParameters p(host::plugInModeRGBColor, kPlugInKindFilter, maximum == 5);
    TCountingUI ui;
    p.viewMode.AddObserver(&ui);
    p.viewMode.SetValue(maximum);
    // Setting the start value may have notified already; from here the count covers the four steps
    // alone.
    ui.changes = 0;
    // False steps up and true steps down. With maximum 4 the values run 4, 0, 4, 3, 4: both wraps
    // and one plain step each way, hence four notifications.
    CycleViewMode(p.viewMode, false);
    EXPECT_EQ(p.viewMode.value, 0);
    CycleViewMode(p.viewMode, true);
    EXPECT_EQ(p.viewMode.value, maximum);
    CycleViewMode(p.viewMode, true);
    EXPECT_EQ(p.viewMode.value, maximum - 1);
    CycleViewMode(p.viewMode, false);
    EXPECT_EQ(p.viewMode.value, maximum);
    EXPECT_EQ(ui.changes, 4);
  }
  // A range of one value changes nothing and tells no one.
  TParameter single(1, 3, 3, 3);
  TCountingUI ui;
  single.AddObserver(&ui);
  // Both wraps lead back to 3, the value already held.
  CycleViewMode(single, false);
  CycleViewMode(single, true);
  EXPECT_EQ(single.value, 3);
  EXPECT_EQ(ui.changes, 0);
}

TEST(HostRendering, UpdateRegionSplitsAtTheImageCutAt32767) {
  struct Case {
    const char* what;
    VPoint viewSize, offset;
    VRect update, image;
    int64_t backgroundPixels;
  } cases[] = {
      {"inside", {100, 200}, {0, 0}, {10, 10, 20, 20}, {10, 10, 20, 20}, 0},
      {"right and below", {100, 200}, {0, 0}, {90, 190, 110, 210}, {90, 190, 100, 200}, 400 - 100},
      {"wide zoom", {100, 40000}, {0, 0}, {0, 32700, 10, 32800}, {0, 32700, 10, 32767}, 330},
      {"scrolled past 16384", {100, 40000}, {0, 16384}, {0, 23600, 10, 23700},
       {0, 23600, 10, 23616}, 840},
      {"all outside", {100, 200}, {0, 0}, {0, 300, 10, 310}, {0, 0, 0, 0}, 100},
  };
  for (const Case& c : cases) {
    // The view rectangle shifted by the scroll offset and cut at 32767. Scrolled by 16384, a width
    // of 40000 ends at 23616, so of the 100 updated columns 16 are image and 84 background, which
    // over 10 rows makes 840 pixels.
    const VRect imageRect = ImageRectInDrawing(c.viewSize, c.offset);
    EXPECT_LE(imageRect.right, 32767) << c.what;
    EXPECT_LE(imageRect.bottom, 32767) << c.what;
    XRegion image, background;
    SplitUpdateRegion(XRegion(c.update), imageRect, image, background);
    EXPECT_EQ(image.Bounds(), XRect(c.image)) << c.what;
    EXPECT_EQ(background.PixelCount(), c.backgroundPixels) << c.what;
    // Together with the bounds above, the sum shows that the split neither loses update pixels nor
    // counts some twice.
    EXPECT_EQ(image.PixelCount() + background.PixelCount(), XRegion(c.update).PixelCount()) << c.what;
  }
  // The frame lies one pixel outside the image on all four sides.
  EXPECT_EQ(BackgroundFrameRect({100, 200}, {0, 0}), (VRect{-1, -1, 101, 201}));
}

// Sizes are {height, width}. The view's extent rounds up, the pictures'
// down; a view cut shorter than the pictures cuts them.
TEST(HostRendering, PictureExtentFollowsEachSideOfPortraitLandscapeAndSquareDocuments) {
  // 80 at a third is 26.67: the view takes 27 and the pictures 26, so they do not reach past the
  // document. At zoom 4 the portrait would be 320 high, and the view's 200 cuts it.
  const struct {
    const char* what;
    VPoint document;
    double zoom;
    VPoint view, extent;
  } cases[] = {
      {"portrait at 1/3", {80, 30}, 1.0 / 3, {27, 10}, {26, 10}},
      {"portrait at 2", {80, 30}, 2, {160, 60}, {160, 60}},
      {"portrait at 4 in a shorter view", {80, 30}, 4, {200, 120}, {200, 120}},
      {"landscape at 1/3", {30, 80}, 1.0 / 3, {10, 27}, {10, 26}},
      {"landscape at 4", {30, 80}, 4, {120, 320}, {120, 320}},
      {"square at 2/3", {50, 50}, 2.0 / 3, {34, 34}, {33, 33}},
      {"square at 3", {50, 50}, 3, {150, 150}, {150, 150}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PictureExtent(c.document, c.zoom, c.view), c.extent) << c.what;
  }
}

TEST(HostRendering, ZoomBeyond32767ViewPixelsHandsNoRectanglePastIt) {
  // 2 x 2048 at zoom 16 is 32768 view pixels wide.
  TRenderHost b(kPlugInKindFilter, [](minihost::THost& h) {
    // The constructor filled these planes for 24 pixels, which does not fit 2 by 2048, so they are
    // emptied along with the change of size.
    h.document.width = 2048;
    h.document.height = 2;
    h.document.colour.clear();
    h.document.transparency.clear();
    h.document.layerMask.clear();
    h.document.selection.clear();
    h.geometry.filterRect = {0, 0, 2, 2048};
    h.geometry.wholeSize = {2, 2048};
  });
  const VPoint viewSize{32, 32768};
  const VRect imageRect = ImageRectInDrawing(viewSize, {0, 0});
  XRegion image, background;
  // The update ends at 32768, one column past the cut; that column goes to the background and the
  // image part stops at 32767.
  SplitUpdateRegion(XRegion(VRect{0, 32600, 32, 32768}), imageRect, image, background);
  TRenderRequest q = b.Request(kPlugInKindFilter, kViewSingleLayer);
  q.zoom = 16;
  q.viewSize = viewSize;
  q.documentSize = {2, 2048};
  // Called directly because the region is already split, where Render would build one from a
  // rectangle.
  ASSERT_TRUE(TRendering::RenderImagePart(image, q, &b.highlights, b.dc.Context()));
  ASSERT_FALSE(b.host.displays.empty());
  int32_t right = 0;
  // The part may go out in several display calls, so the furthest right edge among them is taken.
  // Equality then also shows that the last permitted column is reached.
  for (const TDisplayCall& d : b.host.displays) right = std::max(right, d.sourceRect.right);
  EXPECT_EQ(right, 32767);
}

TEST(HostRendering, MaskModesWithoutAMaskChannelDrawNothing) {
  TRenderHost b(kPlugInKindFilter, [](minihost::THost& h) {
    // Both sources of a filter's mask have to go: with the layer mask alone switched off, the
    // transparency would take its place.
    h.document.targetLayerMask = false;
    h.document.targetTransparency = false;
  });
  ASSERT_EQ(GetMaskChannel(), nullptr);
  EXPECT_FALSE(b.Render(b.Request(kPlugInKindFilter, kViewMask)));
  EXPECT_TRUE(b.host.displays.empty());
  // The colour modes still show, without a mask plane.
  EXPECT_TRUE(b.Render(b.Request(kPlugInKindFilter, kViewSingleLayer)));
  ASSERT_EQ(b.host.displays.size(), 1u);
  EXPECT_FALSE(b.host.displays[0].hasMask);
}

}  // namespace
