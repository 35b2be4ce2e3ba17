// The document's channels as the plug-in chooses them: the mask channel of
// both plug-in kinds, its depth, the target and background layers, the port
// arrays and the host image adapters, over the mini host's document model.
#include "base/RunTime.h"
#include "core/host/DocumentChannels.h"
#include "core/host/HostImages.h"
#include "core/host/HostServices.h"
#include "module/PlugInEntry.h"
#include "core/image/RasterRows.h"
#include "minihost/MiniHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using minihost::TChannel;
using minihost::THost;

namespace {

// A mini host bound as a plug-in call of the given kind binds it.
struct TBoundKind {
  // The host is declared first, so it is destroyed last and outlives both plug-in objects that
  // were given pointers into it.
  THost host;
  TTessaryFilter filter;
  TTessarySelection selection;
  int32_t kind = kPlugInKindFilter;

  explicit TBoundKind(int32_t k = kPlugInKindFilter) : kind(k) {}
  // The parameter blocks belong to the host member and the two document values are globals that
  // outlast the test. Clearing them here, while the host still exists, keeps the next test from
  // seeing this one's document.
  ~TBoundKind() {
    filter.SetParameterBlock(nullptr);
    selection.SetParameterBlock(nullptr);
    DocumentImageMode = 0;
    DocumentChannelCount = 0;
  }
  // Set up the document and services before calling this, because Build makes the host's records
  // from them. A test that needs to alter a finished record does so after Bind, through
  // DocumentInfo or LayerDescriptors.
  void Bind() {
    host.Build();
    if (kind == kPlugInKindSelection) selection.SetParameterBlock(&host.Selection());
    else filter.SetParameterBlock(&host.Filter());
    DocumentImageMode = host.document.mode;
    DocumentChannelCount = ChannelsPerMode[host.document.mode];
  }
  // The port must belong to this host, as the result is dereferenced without a check.
  TChannel& Of(host::PIChannelPort port) { return *host.Channel(port); }
};

// Planes lie 50 apart, rows 3 and columns 1, so a swapped plane or a shifted row or column changes
// the value. For example, plane 2 at row 3, column 4 gives 100 + 9 + 4 = 113.
uint16_t Colour(int32_t plane, int32_t v, int32_t h) { return uint16_t((plane * 50 + v * 3 + h) % 256); }

// Fills the colour samples pixel by pixel with the planes interleaved. In a document 64 columns
// wide with three planes, row 1, column 2, plane 1 lands at (64 + 2) * 3 + 1 = 199. Call it before
// Bind and after choosing the mode, which fixes the number of planes.
void FillColour(minihost::TDocument& d) {
  int32_t planes = minihost::ChannelsOfMode(d.mode);
  d.colour.resize(size_t(d.width) * size_t(d.height) * size_t(planes));
  for (int32_t v = 0; v < d.height; ++v)
    for (int32_t h = 0; h < d.width; ++h)
      for (int32_t p = 0; p < planes; ++p)
        d.colour[(size_t(v) * size_t(d.width) + size_t(h)) * size_t(planes) + size_t(p)] =
            Colour(p, v, h);
}

// The substitute is the record made for a selection plug-in when the document has no selection to
// read.
enum class EChoice { kLayerMask, kTransparency, kAlpha1, kAlpha2, kSelection, kSubstitute, kNone };

// For a filter the order is layer mask, then transparency, then the targeted alpha channel, and
// null if none is targeted. A selection plug-in ignores those targets: both of its rows set all of
// them, and the answer depends only on whether a selection exists.
TEST(DocumentChannels, MaskChannelFollowsItsTableForBothPlugInKinds) {
  struct Case {
    const char* what;
    int32_t kind;
    bool layerMask, transparency;
    int32_t alphas, targetAlpha;  // -1: none targeted
    bool selection;
    EChoice expected;
  } cases[] = {
      {"filter, layer mask and transparency targeted", kPlugInKindFilter, true, true, 1, -1, false,
       EChoice::kLayerMask},
      {"filter, transparency targeted", kPlugInKindFilter, false, true, 1, 0, false,
       EChoice::kTransparency},
      {"filter, second of two alphas targeted", kPlugInKindFilter, false, false, 2, 1, false,
       EChoice::kAlpha2},
      {"filter, first alpha targeted", kPlugInKindFilter, false, false, 2, 0, false,
       EChoice::kAlpha1},
      {"filter, nothing targeted", kPlugInKindFilter, false, false, 2, -1, true, EChoice::kNone},
      {"selection with a selection", kPlugInKindSelection, true, true, 1, 0, true,
       EChoice::kSelection},
      {"selection without a selection", kPlugInKindSelection, true, true, 1, 0, false,
       EChoice::kSubstitute},
  };
  for (const Case& c : cases) {
    TBoundKind b(c.kind);
    b.host.document.targetLayerMask = c.layerMask;
    b.host.document.targetTransparency = c.transparency;
    b.host.document.alphaChannels = c.alphas;
    // A negative index turns the alpha target off, so the -1 stored on the next line goes with a
    // cleared flag.
    b.host.document.targetAlpha = c.targetAlpha >= 0;
    b.host.document.targetAlphaIndex = c.targetAlpha;
    b.host.document.hasSelection = c.selection;
    b.Bind();
    // The expected channels are compared by address, so GetMaskChannel must hand out the host's
    // own record and not a copy of it.
    host::ReadImageDocumentDesc& d = b.host.DocumentInfo();
    host::ReadChannelDesc* mask = GetMaskChannel();
    switch (c.expected) {
      case EChoice::kLayerMask: EXPECT_EQ(mask, d.targetLayerMask) << c.what; break;
      case EChoice::kTransparency: EXPECT_EQ(mask, d.targetTransparency) << c.what; break;
      case EChoice::kAlpha1: EXPECT_EQ(mask, d.alphaChannels) << c.what; break;
      case EChoice::kAlpha2: EXPECT_EQ(mask, d.alphaChannels->next) << c.what; break;
      case EChoice::kNone: EXPECT_EQ(mask, nullptr) << c.what; break;
      case EChoice::kSelection:
        ASSERT_EQ(mask, d.selection) << c.what;
        // Writing the document's selection writes the new selection.
        EXPECT_EQ(mask->writePort, b.host.Selection().newSelection->port) << c.what;
        break;
      // The substitute can be written but not read: its port is null, while its write port, depth,
      // bounds and version limit come from the host's new selection.
      case EChoice::kSubstitute: {
        ASSERT_NE(mask, nullptr) << c.what;
        const host::WriteChannelDesc& n = *b.host.Selection().newSelection;
        EXPECT_EQ(mask->channelType, 19) << c.what;
        EXPECT_EQ(mask->port, nullptr) << c.what;
        EXPECT_EQ(mask->writePort, n.port) << c.what;
        EXPECT_EQ(mask->next, nullptr) << c.what;
        EXPECT_EQ(mask->target, 1) << c.what;
        EXPECT_EQ(mask->shown, 0) << c.what;
        EXPECT_EQ(mask->maxVersion, n.maxVersion) << c.what;
        EXPECT_EQ(mask->depth, n.depth) << c.what;
        EXPECT_EQ(mask->bounds.bottom, n.bounds.bottom) << c.what;
        EXPECT_EQ(mask->name, n.name) << c.what;
        break;
      }
    }
    // For a filter the general lookup and the filter-only one must agree, also when both find
    // nothing.
    if (c.kind == kPlugInKindFilter) {
      EXPECT_EQ(GetFilterMaskChannel(), mask) << c.what;
    }
  }
  TBoundKind b;
  b.Bind();
  // This filter document does have a mask channel by default, so the null result comes from the
  // missing plug-in kind alone.
  PlugInKind = 0;
  EXPECT_EQ(GetMaskChannel(), nullptr);
}

// A run lies between TRunTime::Start and TRunTime::Stop. Lookups made within it keep their first
// answer even if another host is bound meanwhile, and the next Start makes them look again.
TEST(DocumentChannels, ValuesAreKeptForOneRunAndTakenAfreshInTheNext) {
  TBoundKind b(kPlugInKindSelection);
  b.Bind();
  TRunTime::Start();
  host::PIChannelPort firstPort = GetMaskChannel()->writePort;
  host::ReadLayerDesc* target = GetTargetLayer();
  ASSERT_NE(target, nullptr);
  // The next call's records come from a second host while the first one's
  // stay alive, so the two ports cannot share an address.
  TBoundKind next(kPlugInKindSelection);
  next.host.document.targetLayerIndex = 5;  // no such layer, but not asked again within the run
  next.Bind();
  // If both hosts had the same port, the next check would pass whether or not the value was kept.
  ASSERT_NE(next.host.Selection().newSelection->port, firstPort);
  EXPECT_EQ(GetMaskChannel()->writePort, firstPort);
  EXPECT_EQ(GetTargetLayer(), target);
  TRunTime::Stop();
  TRunTime::Start();
  // The new run sees the second host, so the mask is written to that host's new selection, and
  // layer index 5 matches no layer, which gives a null target.
  EXPECT_EQ(GetMaskChannel()->writePort, next.host.Selection().newSelection->port);
  EXPECT_EQ(GetTargetLayer(), nullptr);
  TRunTime::Stop();
}

// The depth is read from the mask channel and not from the image mode. The third row has a 16-bit
// mode and depth, yet yields false because nothing is targeted. The last row yields true because
// the substitute copies its depth from the new selection.
TEST(DocumentChannels, Is16BitFollowsTheMaskChannelDepth) {
  struct Case {
    const char* what;
    int32_t kind, mode, depth;
    bool transparency;
    bool expected;
  } cases[] = {{"16-bit filter document", kPlugInKindFilter, 11, 16, true, true},
               {"8-bit filter document", kPlugInKindFilter, 3, 8, true, false},
               {"filter document without a mask channel", kPlugInKindFilter, 11, 16, false, false},
               {"16-bit selection without a selection", kPlugInKindSelection, 10, 16, false, true}};
  for (const Case& c : cases) {
    TBoundKind b(c.kind);
    b.host.document.mode = c.mode;
    b.host.document.depth = c.depth;
    b.host.document.targetTransparency = c.transparency;
    b.Bind();
    EXPECT_EQ(Is16Bit(), c.expected) << c.what;
  }
}

// Layers run from the bottom, A, to the top, D, with B hidden. Each has its own values, so a
// sample tells which layer it came from: C has the colour 30, 31, 32 and opacity 102.
std::vector<minihost::TLayer> FourLayers() {
  std::vector<minihost::TLayer> layers(4);
  const char* names[] = {"A", "B", "C", "D"};
  for (int i = 0; i < 4; ++i) {
    layers[size_t(i)].name = names[i];
    layers[size_t(i)].colour = {uint8_t(10 * (i + 1)), uint8_t(10 * (i + 1) + 1),
                                uint8_t(10 * (i + 1) + 2), 0};
    layers[size_t(i)].opacity = uint8_t(100 + i);
  }
  layers[1].visible = false;
  return layers;
}

// The search goes down from the target and stops at the first visible layer. From C it passes
// hidden B and reaches A; from D it stops at C at once. It yields null when the target itself is
// hidden, when nothing lies below it, or when the host offers no property procedures.
TEST(DocumentChannels, BackgroundIsTheLastVisibleLayerBelowTheVisibleTarget) {
  struct Case {
    const char* what;
    int32_t target;
    bool targetHidden;
    bool properties;
    const char* expected;  // null: none
  } cases[] = {{"A, hidden B, target C", 2, false, true, "A"},
               {"target D above visible C", 3, false, true, "C"},
               {"target C hidden", 2, true, true, nullptr},
               {"target A", 0, false, true, nullptr},
               {"no property procedures", 2, false, false, nullptr}};
  for (const Case& c : cases) {
    TBoundKind b;
    b.host.document.layers = FourLayers();
    if (c.targetHidden) b.host.document.layers[size_t(c.target)].visible = false;
    b.host.document.targetLayerIndex = c.target;
    b.host.services.propertyProcs = c.properties;
    b.Bind();
    host::ReadLayerDesc* background = GetBackgroundLayer();
    if (!c.expected) {
      EXPECT_EQ(background, nullptr) << c.what;
      // Both channel lookups build on the background layer, so without one they must return null
      // and not fail.
      EXPECT_EQ(GetBackgroundColourChannels(), nullptr) << c.what;
      EXPECT_EQ(GetBackgroundTransparencyChannel(), nullptr) << c.what;
      continue;
    }
    ASSERT_NE(background, nullptr) << c.what;
    EXPECT_EQ(std::string(background->name), c.expected) << c.what;
    // The adapters take no layer argument and find the background themselves, so they are built
    // only once one is known to exist.
    TBackgroundColourHostImage colour;
    TBackgroundTransparencyHostImage opacity;
    EXPECT_EQ(colour.channelCount, 3) << c.what;
    VPixelLock lock = LockPixels8(colour, {1, 1, 2, 2}, false);
    // The layer's letter gives its place, counted from one. For C, n is 3, so the colour
    // components checked are 30 and 32, and the opacity is 100 + 3 - 1 = 102.
    int32_t n = c.expected[0] - 'A' + 1;
    EXPECT_EQ(lock.Bytes()[0], 10 * n) << c.what;
    EXPECT_EQ(lock.Bytes()[2], 10 * n + 2) << c.what;
    // A lock is ended with the same rectangle it was taken with, here before the variable is used
    // for the opacity image.
    colour.Unlock8({1, 1, 2, 2});
    lock = LockPixels8(opacity, {1, 1, 2, 2}, false);
    EXPECT_EQ(lock.Bytes()[0], 100 + n - 1) << c.what;
    opacity.Unlock8({1, 1, 2, 2});
  }
}

// A layer's two flags as a host writes them: on i686 straight into the bytes
// of the published layout (pixel-based at 32, visible at 40), so that the
// choice below cannot follow a flag that our header merely agrees on.
void SetLayerFlags(host::ReadLayerDesc* layer, bool pixelBased, bool visible) {
#if defined(__i386__)
  unsigned char* bytes = reinterpret_cast<unsigned char*>(layer);
  bytes[32] = pixelBased ? 1 : 0;
  bytes[40] = visible ? 1 : 0;
#else
  // Elsewhere pointers may be wider and the byte offsets differ, so the fields are set by name.
  layer->isPixelBased = pixelBased ? 1 : 0;
  layer->isVisible = visible ? 1 : 0;
#endif
}

// The two flags disagree in every row's layer B, so following the wrong one picks another layer.
// In the first row the pixel-based flag would choose B instead of A, in the second A instead of B,
// and in the last two it would choose B.
TEST(DocumentChannels, BackgroundFollowsTheVisibleFlagAndNotThePixelBasedOne) {
  struct TFlags {
    bool pixelBased, visible;
  };
  struct Case {
    const char* what;
    TFlags a, b;           // the two layers below the target C
    const char* expected;  // null: none
  } cases[] = {
      {"B hidden right below the target, pixel-based", {true, true}, {true, false}, "A"},
      {"B visible but not pixel-based", {true, true}, {false, true}, "B"},
      {"both below hidden, both pixel-based", {true, false}, {true, false}, nullptr},
      {"A visible, not pixel-based, under hidden B", {false, true}, {true, false}, "A"},
  };
  for (const Case& c : cases) {
    TBoundKind b;
    b.host.document.layers = FourLayers();
    b.host.document.targetLayerIndex = 2;
    b.Bind();
    std::vector<host::ReadLayerDesc*> layers = b.host.LayerDescriptors();
    ASSERT_EQ(layers.size(), 4u) << c.what;
    // The flags go straight into the built records, replacing what Bind derived from FourLayers.
    // Target C stays visible because a hidden target has no background, and D lies above it, so
    // its flag has no say.
    SetLayerFlags(layers[0], c.a.pixelBased, c.a.visible);
    SetLayerFlags(layers[1], c.b.pixelBased, c.b.visible);
    SetLayerFlags(layers[2], true, true);
    SetLayerFlags(layers[3], true, false);
    host::ReadLayerDesc* background = GetBackgroundLayer();
    if (!c.expected) {
      EXPECT_EQ(background, nullptr) << c.what;
      EXPECT_EQ(GetBackgroundColourChannels(), nullptr) << c.what;
      continue;
    }
    ASSERT_NE(background, nullptr) << c.what;
    EXPECT_EQ(std::string(background->name), c.expected) << c.what;
    EXPECT_EQ(GetBackgroundColourChannels(), background->compositeChannelsList) << c.what;
  }
}

// FindTargetLayer does more than search. It copies the target and shown flags from the document's
// own channel lists into the layer it finds, and clears the targets in the other layers, so code
// walking the layers afterwards sees a single targeted one.
TEST(DocumentChannels, TargetLayerTakesTheDocumentFlagsAndOtherLayersLoseTheirTargets) {
  TBoundKind b;
  b.host.document.layers = FourLayers();
  b.host.document.targetLayerIndex = 2;
  b.host.document.targetLayerMask = true;
  b.Bind();
  host::ReadImageDocumentDesc& d = b.host.DocumentInfo();
  std::vector<host::ReadLayerDesc*> layers = b.host.LayerDescriptors();
  ASSERT_EQ(layers.size(), 4u);
  // Every colour channel starts as targeted, so a zero found later can only have been written by
  // the call.
  for (host::ReadLayerDesc* l : layers)
    for (host::ReadChannelDesc* c = l->compositeChannelsList; c; c = c->next) c->target = 1;
  layers[0]->transparency->target = 1;
  // These settings are uneven on purpose: the first channel is targeted but not shown, the second
  // is not targeted, the third is left alone. A copy that gave every channel the same flags would
  // be noticed below.
  d.targetCompositeChannels->shown = 0;
  d.targetCompositeChannels->next->target = 0;
  d.targetTransparency->target = 0;
  d.targetTransparency->shown = 0;

  EXPECT_EQ(FindTargetLayer(), layers[2]);
  host::ReadChannelDesc* c = layers[2]->compositeChannelsList;
  EXPECT_EQ(c->target, 1);
  EXPECT_EQ(c->shown, 0);
  EXPECT_EQ(c->next->target, 0);
  EXPECT_EQ(c->next->next->target, 1);
  EXPECT_EQ(layers[2]->transparency->target, 0);
  EXPECT_EQ(layers[2]->transparency->shown, 0);
  // The layer mask takes part as well, with its flag coming from targetLayerMask set before Bind.
  EXPECT_EQ(layers[2]->layerMask->target, 1);
  for (size_t i : {0u, 1u, 3u}) {
    for (host::ReadChannelDesc* o = layers[i]->compositeChannelsList; o; o = o->next)
      EXPECT_EQ(o->target, 0) << i;
    EXPECT_EQ(layers[i]->transparency->target, 0) << i;
  }
  EXPECT_TRUE(IsTargetLayer(layers[2]));
  EXPECT_FALSE(IsTargetLayer(layers[1]));
}

// With an index the image holds one colour plane and reports mode 1, grey; without one it holds
// all three and reports mode 3, RGB. The second argument, 1.0, leaves the size unscaled.
TEST(DocumentChannels, ColourImageAtAnIndexReadsThatChannelAsGrey) {
  TBoundKind b;
  FillColour(b.host.document);
  b.Bind();
  TInColourHostImage blue(2, 1.0);
  EXPECT_EQ(blue.channelCount, 1);
  EXPECT_EQ(blue.imageMode, 1);
  EXPECT_EQ(blue.Ports().size(), 1u);
  TInColourHostImage all;
  EXPECT_EQ(all.channelCount, 3);
  EXPECT_EQ(all.imageMode, 3);
  // The order is top, left, bottom, right, so this is 6 rows by 16 columns. Position (0, 0) in the
  // locked pixels is row 3, column 4 of the document, hence the offsets in the comparisons.
  const VRect r{3, 4, 9, 20};
  VPixelLock one = LockPixels8(blue, r, false);
  VPixelLock three = LockPixels8(all, r, false);
  for (int32_t v = 0; v < 6; ++v)
    for (int32_t h = 0; h < 16; ++h) {
      ASSERT_EQ(PixelAt8(one, v, h).Bytes()[0], Colour(2, v + 3, h + 4)) << v << "," << h;
      for (int32_t p = 0; p < 3; ++p)
        ASSERT_EQ(PixelAt8(three, v, h).Bytes()[p], Colour(p, v + 3, h + 4)) << v << "," << h;
    }
  blue.Unlock8(r);
  all.Unlock8(r);
}

uint16_t Alpha(int32_t v, int32_t h) { return uint16_t((v * 5 + h * 2 + 7) % 256); }
// These values differ from the Colour pattern at the pixel checked later. At row 8, column 19 the
// planes get 173, 133 and 93, where the document held 43, 93 and 143.
uint8_t Written(int32_t plane, int32_t v, int32_t h) { return uint8_t(200 - plane * 40 - v - h); }

TEST(DocumentChannels, InAndOutAdaptersReadAndWriteTheChannelsTheyName) {
  TBoundKind b;
  minihost::TDocument& d = b.host.document;
  FillColour(d);
  // The transparency samples need their own pattern before Bind, so that the mask cannot be
  // mistaken for a colour plane.
  d.transparency.resize(size_t(d.width) * size_t(d.height));
  for (int32_t v = 0; v < d.height; ++v)
    for (int32_t h = 0; h < d.width; ++h) d.transparency[size_t(v) * size_t(d.width) + size_t(h)] = Alpha(v, h);
  b.Bind();
  // Holding the host's channels directly lets the test check samples without going through the
  // adapters being tested.
  std::vector<TChannel*> colour;
  for (host::ReadChannelDesc* c = b.host.DocumentInfo().targetCompositeChannels; c; c = c->next)
    colour.push_back(&b.Of(c->port));
  ASSERT_EQ(colour.size(), 3u);
  TChannel& mask = b.Of(GetMaskChannel()->port);
  const VRect r{3, 4, 9, 20};
  {
    TInTransparencyHostImage alpha;
    EXPECT_EQ(alpha.channelCount, 1);
    // The combined image places the mask after the colours, so an RGB document has four components
    // with the mask at index 3, while the image mode still says RGB.
    TInHostImage all;
    EXPECT_EQ(all.channelCount, 4);
    EXPECT_EQ(all.imageMode, 3);
    VPixelLock a = LockPixels8(alpha, r, false);
    VPixelLock l = LockPixels8(all, r, false);
    for (int32_t v = r.top; v < r.bottom; ++v)
      for (int32_t h = r.left; h < r.right; ++h) {
        ASSERT_EQ(PixelAt8(a, v - r.top, h - r.left).Bytes()[0], Alpha(v, h)) << v << "," << h;
        const uint8_t* pixel = PixelAt8(l, v - r.top, h - r.left).Bytes();
        for (int32_t p = 0; p < 3; ++p) ASSERT_EQ(pixel[p], Colour(p, v, h)) << v << "," << h << "," << p;
        ASSERT_EQ(pixel[3], mask.Sample(v, h)) << v << "," << h;
      }
    alpha.Unlock8(r);
    all.Unlock8(r);
  }
  {
    // The colour output image has no mask component, so writing through it must leave the
    // transparency as it was.
    TOutColourHostImage out;
    EXPECT_EQ(out.channelCount, 3);
    VPixelLock l = LockPixels8(out, r, false);
    for (int32_t v = r.top; v < r.bottom; ++v)
      for (int32_t h = r.left; h < r.right; ++h)
        for (int32_t p = 0; p < 3; ++p) PixelAt8(l, v - r.top, h - r.left).Bytes()[p] = Written(p, v, h);
    out.Unlock8(r);
  }
  for (int32_t p = 0; p < 3; ++p) {
    EXPECT_EQ(colour[size_t(p)]->Sample(8, 19), Written(p, 8, 19)) << p;
    // Row 2 lies just above the rectangle's top of 3, so it must still hold the old pattern.
    EXPECT_EQ(colour[size_t(p)]->Sample(2, 4), Colour(p, 2, 4)) << p << " outside the rectangle";
  }
  EXPECT_EQ(mask.Sample(3, 4), Alpha(3, 4)) << "the mask is not a colour";
  {
    TOutColourHostImage green(1);
    EXPECT_EQ(green.channelCount, 1);
    EXPECT_EQ(green.imageMode, 1);
    // The fill covers rows 20 and 21 and columns 30 to 33. The checks below use its last pixel,
    // (21, 33), and make sure the planes on both sides of green kept their values.
    VPixelLock l = LockPixels8(green, {20, 30, 22, 34}, false);
    FillRect8(l, 250, 2, 4);
    green.Unlock8({20, 30, 22, 34});
  }
  EXPECT_EQ(colour[1]->Sample(21, 33), 250);
  EXPECT_EQ(colour[0]->Sample(21, 33), Colour(0, 21, 33));
  EXPECT_EQ(colour[2]->Sample(21, 33), Colour(2, 21, 33));

  // This image reads from the output side, so it shows the pixels just written. Position (5, 15)
  // in the lock is row 8, column 19 of the document.
  TReadOutColourHostImage back;
  EXPECT_EQ(back.channelCount, 3);
  EXPECT_FALSE(back.IsScaled());
  VPixelLock l = LockPixels8(back, r, false);
  for (int32_t p = 0; p < 3; ++p) EXPECT_EQ(PixelAt8(l, 5, 15).Bytes()[p], Written(p, 8, 19)) << p;
  back.Unlock8(r);
  // At scale 0.5 the 48 by 64 document becomes 24 by 32, and rectangles to lock are given in those
  // smaller coordinates.
  TReadOutColourHostImage greenHalf(1, 0.5);
  EXPECT_EQ(greenHalf.channelCount, 1);
  EXPECT_EQ(static_cast<const VRect&>(greenHalf), (VRect{0, 0, 24, 32}));
  const host::PSScaling half{{0, 0, 48, 64}, {0, 0, 24, 32}};
  // A half-size position n reads the full-size position 2n + 1. The first locked pixel, (9, 14),
  // therefore reads (19, 29), outside the green fill, while (10, 15) reads (21, 31), inside it.
  l = LockPixels8(greenHalf, {9, 14, 12, 18}, false);
  for (int32_t v = 9; v < 12; ++v)
    for (int32_t h = 14; h < 18; ++h)
      EXPECT_EQ(PixelAt8(l, v - 9, h - 14).Bytes()[0], colour[1]->ScaledSample(half, v, h)) << v << "," << h;
  EXPECT_EQ(PixelAt8(l, 1, 1).Bytes()[0], 250) << "(10, 15) is read from (21, 31)";
  greenHalf.Unlock8({9, 14, 12, 18});
}

TEST(DocumentChannels, OutHostImageOnCmykWritesFourColoursAndTheMask) {
  TBoundKind b;
  b.host.document.mode = host::plugInModeCMYKColor;
  b.Bind();
  TOutHostImage out;
  ASSERT_EQ(out.channelCount, 5);
  ASSERT_EQ(out.Ports().size(), 5u);
  const VRect r{0, 0, 48, 64};
  VPixelLock lock = LockPixels8(out, r, false);
  // The components get 1, 11, 21, 31 and 41, so each host channel can be told by its value, with
  // 41 belonging to the mask.
  for (int32_t v = 0; v < 48; ++v)
    for (int32_t h = 0; h < 64; ++h)
      for (int32_t p = 0; p < 5; ++p) PixelAt8(lock, v, h).Bytes()[p] = uint8_t(p * 10 + 1);
  out.Unlock8(r);
  host::ReadImageDocumentDesc& d = b.host.DocumentInfo();
  int32_t p = 0;
  for (host::ReadChannelDesc* c = d.targetCompositeChannels; c; c = c->next, ++p)
    EXPECT_EQ(b.Of(c->port).Sample(47, 63), p * 10 + 1) << p;
  // The count shows that the loop really visited four colours; an empty or short list would
  // otherwise pass unnoticed.
  EXPECT_EQ(p, 4);
  EXPECT_EQ(b.Of(d.targetTransparency->port).Sample(0, 0), 41);

  TReadOutHostImage back;
  EXPECT_EQ(back.channelCount, 5);
  lock = LockPixels8(back, {5, 5, 6, 6}, false);
  EXPECT_EQ(lock.Bytes()[4], 41);
  back.Unlock8({5, 5, 6, 6});
}

// The colours come first in list order and the mask takes the next entry. With three colours the
// count is 4, and the mask is counted even when its read port is null.
TEST(DocumentChannels, PortArraysEndWithTheMaskAndStayInsideFiveEntries) {
  TBoundKind b(kPlugInKindSelection);
  b.Bind();
  const TPortArray& read = GetReadPorts();
  ASSERT_EQ(read.count, 4);
  EXPECT_EQ(read.ports[0], b.host.DocumentInfo().targetCompositeChannels->port);
  EXPECT_EQ(read.ports[3], nullptr);  // the substitute selection has no read port
  const TPortArray& write = GetWritePorts();
  ASSERT_EQ(write.count, 4);
  // The write side has a real port where the read side has none, because the substitute writes to
  // the host's new selection.
  EXPECT_EQ(write.ports[3], b.host.Selection().newSelection->port);
  EXPECT_TRUE(HasCompositeWritePort());

  // A colour list longer than the array is cut, the mask keeping the last entry.
  TBoundKind f;
  f.host.document.mode = host::plugInModeCMYKColor;
  f.Bind();
  host::ReadImageDocumentDesc& d = f.host.DocumentInfo();
  // Four CMYK channels and three copies make a list of seven. The array has room for five, so it
  // keeps four colours and puts the mask at index 4.
  host::ReadChannelDesc extra[3] = {*d.targetCompositeChannels, *d.targetCompositeChannels,
                                    *d.targetCompositeChannels};
  host::ReadChannelDesc* last = d.targetCompositeChannels;
  while (last->next) last = last->next;
  last->next = &extra[0];
  extra[0].next = &extra[1];
  extra[1].next = &extra[2];
  // The copy still carries the first channel's next pointer, which would lead back into the list
  // and make it endless.
  extra[2].next = nullptr;
  const TPortArray& cut = GetReadPorts();
  EXPECT_EQ(cut.count, TPortArray::kCapacity);
  EXPECT_EQ(cut.ports[4], d.targetTransparency->port);
  // The copies live on this function's stack, so they are unlinked before the host's list can
  // outlast them.
  last->next = nullptr;

  // Clearing the first channel's write port is enough for the answer to become false, though the
  // others keep theirs.
  d.targetCompositeChannels->writePort = nullptr;
  EXPECT_FALSE(HasCompositeWritePort());
}

// A selection plug-in reads the old selection and writes a new one, which are separate channels.
// After 90 is filled into the old and 200 written to the new, the output readers must show 200 and
// both input readers 90.
TEST(DocumentChannels, ReadOutImagesShowWhatThePlugInWroteAndInImagesTheHostsOld) {
  TBoundKind b(kPlugInKindSelection);
  b.host.document.hasSelection = true;
  b.Bind();
  // The channel exists only after Bind has built the host, so the old selection is filled here and
  // not in the document.
  b.Of(b.host.DocumentInfo().selection->port).Fill(90);
  {
    TOutOpacityHostImage out;
    VPixelLock lock = LockPixels8(out, {0, 0, 2, 2}, false);
    // Only the first pixel of the 2 by 2 lock is set, so the later checks look at that one alone.
    lock.Bytes()[0] = 200;
    out.Unlock8({0, 0, 2, 2});
  }
  TReadOutOpacityHostImage written;
  TReadOutOpacityHostImage writtenHalf(0.5);
  TInOpacityHostImage before;
  TInSelectionHostImage selection;
  EXPECT_EQ(static_cast<const VRect&>(writtenHalf), (VRect{0, 0, 24, 32}));
  VPixelLock w = LockPixels8(written, {0, 0, 1, 1}, false);
  VPixelLock o = LockPixels8(before, {0, 0, 1, 1}, false);
  VPixelLock s = LockPixels8(selection, {0, 0, 1, 1}, false);
  EXPECT_EQ(w.Bytes()[0], 200);
  EXPECT_EQ(o.Bytes()[0], 90);
  EXPECT_EQ(s.Bytes()[0], 90);
  written.Unlock8({0, 0, 1, 1});
  before.Unlock8({0, 0, 1, 1});
  selection.Unlock8({0, 0, 1, 1});
  EXPECT_EQ(b.host.NewSelectionChannel().Sample(0, 0), 200);
}

}  // namespace
