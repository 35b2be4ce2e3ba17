// The four display operations: the pixel map each one fills, the destination
// against the saved window origin, and the origin given back.
#include "core/host/HostDisplay.h"
#include "tests/core/host/BoundHost.h"
#include "tests/support/DeviceContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using minihost::ECallback;
using minihost::TDisplayCall;

namespace {

// Top, left, bottom, right: 4 rows by 6 columns. The sizes in the fixture follow from this.
constexpr VShortRect kRect{10, 20, 14, 26};
constexpr TColourHolder kRGB48{3, host::plugInModeRGB48};

// The buffer holds 4 rows of 6 pixels at 4 bytes, so a colour row takes 24 bytes; the grey view
// reads the same memory with 6 bytes a row. The vectors must be declared before the members that
// take their data pointers, since members are initialised in that order. A copied fixture would
// still point into the original, so each test case builds its own.
struct Fixture {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(4 * 6 * 4, 0x80);
  std::vector<uint8_t> maskBytes = std::vector<uint8_t>(8 * 8, 255);
  VPixelLock lock{pixels.data(), 4, 24};
  TDisplayRows grey{pixels.data(), 6};
  TDisplayRows mask{maskBytes.data(), 8};
  host::PSPixelOverlay second{nullptr, maskBytes.data(), 8, 1, 255, 0, 0, 128, 0};
  // The list starts here and ends with the second overlay, whose link is null.
  host::PSPixelOverlay first{&second, maskBytes.data(), 8, 1, 0, 0, 255, 255, 0};
};

// The map has version 1 unless overlays are passed, which need version 2. The mask phase is zero
// for calls that take neither a mask nor overlays.
struct Expect {
  int32_t version, mode, rowBytes, colBytes;
  bool mask;
  int32_t phaseRow, phaseCol;
  bool overlays;
};

struct Op {
  const char* what;
  std::function<int16_t(Fixture&, void*)> call;
  Expect expect;
};

// One row above and two columns left of the rectangle's corner, so a phase taken from the
// rectangle, (10, 20), cannot pass for the given one.
const VShortPoint kPhase{9, 18};

// Each entry wraps one display function in the same signature, so both tests below run over all of
// them. A null phase point means the rectangle's own corner, and with overlays the phase is that
// corner even without a mask.
const Op kOps[] = {
    {"grey", [](Fixture& f, void* dc) { return DisplayGrayPixels(kRect, f.grey, dc); },
     {1, host::plugInModeGrayScale, 6, 1, false, 0, 0, false}},
    {"pixels", [](Fixture& f, void* dc) { return DisplayPixels(kRect, kRGB48, f.lock, dc); },
     {1, host::plugInModeRGBColor, 24, 4, false, 0, 0, false}},
    {"masked at the rectangle",
     [](Fixture& f, void* dc) {
       return DisplayMaskedPixels(f.lock, kRect, kRGB48, f.mask, nullptr, dc);
     },
     {1, host::plugInModeRGBColor, 24, 4, true, 10, 20, false}},
    {"masked at a phase point",
     [](Fixture& f, void* dc) {
       return DisplayMaskedPixels(f.lock, kRect, kRGB48, f.mask, &kPhase, dc);
     },
     {1, host::plugInModeRGBColor, 24, 4, true, 9, 18, false}},
    {"overlays with mask",
     [](Fixture& f, void* dc) {
       return DisplayPixelsWithOverlays(kRect, &f.mask, f.lock, kRGB48, &f.first, dc);
     },
     {2, host::plugInModeRGBColor, 24, 4, true, 10, 20, true}},
    {"overlays without mask",
     [](Fixture& f, void* dc) {
       return DisplayPixelsWithOverlays(kRect, nullptr, f.lock, kRGB48, &f.first, dc);
     },
     {2, host::plugInModeRGBColor, 24, 4, false, 10, 20, true}},
};

TEST(HostDisplay, EachOperationFillsItsPixelMap) {
  for (const Op& op : kOps) {
    TBoundHost b;
    Fixture f;
    TTestDeviceContext dc(64, 64);
    SetDisplayWindowOrigin(dc.Context(), {0, 0});
    EXPECT_EQ(op.call(f, dc.Context()), 0) << op.what;
    ASSERT_EQ(b.host.displays.size(), 1u) << op.what;
    const TDisplayCall& d = b.host.displays[0];
    const host::PSPixelMap& m = d.map;
    const Expect& e = op.expect;
    EXPECT_EQ(m.version, e.version) << op.what;
    EXPECT_EQ(m.bounds.top, 10) << op.what;
    EXPECT_EQ(m.bounds.left, 20) << op.what;
    EXPECT_EQ(m.bounds.bottom, 14) << op.what;
    EXPECT_EQ(m.bounds.right, 26) << op.what;
    EXPECT_EQ(m.imageMode, e.mode) << op.what;
    EXPECT_EQ(m.rowBytes, e.rowBytes) << op.what;
    EXPECT_EQ(m.colBytes, e.colBytes) << op.what;
    EXPECT_EQ(m.planeBytes, 1) << op.what;
    // The host gets the caller's own buffer by address, so no copy of the pixels is made on the
    // way.
    EXPECT_EQ(m.baseAddr, f.pixels.data()) << op.what;
    EXPECT_EQ(m.mat, nullptr) << op.what;
    EXPECT_EQ(d.hasMask, e.mask) << op.what;
    // The mask record says something only if a mask was passed, so its fields are read just in
    // that case.
    if (e.mask) {
      EXPECT_EQ(d.mask.next, nullptr) << op.what;
      EXPECT_EQ(d.mask.maskData, f.maskBytes.data()) << op.what;
      EXPECT_EQ(d.mask.rowBytes, 8) << op.what;
      EXPECT_EQ(d.mask.colBytes, 1) << op.what;
      EXPECT_EQ(d.mask.maskDescription, 0) << op.what;
    }
    EXPECT_EQ(m.maskPhaseRow, e.phaseRow) << op.what;
    EXPECT_EQ(m.maskPhaseCol, e.phaseCol) << op.what;
    if (e.overlays) {
      ASSERT_EQ(d.overlays.size(), 2u) << op.what;
      // The overlays arrive as the caller's records, in list order and not copied.
      EXPECT_EQ(d.overlays[0], &f.first) << op.what;
      EXPECT_EQ(d.overlays[1], &f.second) << op.what;
      EXPECT_EQ(m.colorManagementOptions, 0u) << op.what;
    }
    EXPECT_EQ(d.sourceRect.top, 10) << op.what;
    EXPECT_EQ(d.sourceRect.right, 26) << op.what;
  }
}

// The pixels handed over already have 8 bits a component, as the plane size of one byte shows, so
// just the mode has to change. Duotone has no such twin here and goes through unchanged.
TEST(HostDisplay, SixteenBitModesAreShownAsTheirEightBitTwins) {
  struct Case {
    int32_t mode, shown;
  } cases[] = {{host::plugInModeGray16, host::plugInModeGrayScale},
               {host::plugInModeRGB48, host::plugInModeRGBColor},
               {host::plugInModeLab48, host::plugInModeLabColor},
               {host::plugInModeCMYK64, host::plugInModeCMYKColor},
               {host::plugInModeDuotone, host::plugInModeDuotone}};
  for (const Case& c : cases) {
    TBoundHost b;
    Fixture f;
    TTestDeviceContext dc(64, 64);
    EXPECT_EQ(DisplayPixels(kRect, {3, c.mode}, f.lock, dc.Context()), 0) << c.mode;
    ASSERT_EQ(b.host.displays.size(), 1u);
    EXPECT_EQ(b.host.displays[0].map.imageMode, c.shown) << c.mode;
  }
  TBoundHost b;
  Fixture f;
  // Mode 14 is refused with paramErr before the host is asked, which is why no display is
  // recorded.
  EXPECT_EQ(DisplayPixels(kRect, {3, 14}, f.lock, nullptr), host::paramErr);
  EXPECT_TRUE(b.host.displays.empty());
}

TEST(HostDisplay, DestinationCountsFromTheSavedOriginWhichComesBackAlsoOnErrors) {
  // Every operation runs once with success, shown by 0, and with two different host errors. The
  // error must come back unchanged.
  for (const Op& op : kOps)
    for (int16_t failure : {int16_t(0), int16_t(-1), host::paramErr}) {
      TBoundHost b;
      Fixture f;
      TTestDeviceContext dc(64, 64);
      if (failure) b.host.FailCalls(ECallback::kDisplayPixels, failure);
      SetDisplayWindowOrigin(dc.Context(), {5, 7});
      EXPECT_EQ(op.call(f, dc.Context()), failure) << op.what << " failing " << failure;
      // The origin as it was, read by setting it once more.
      VPoint after = SetDisplayWindowOrigin(dc.Context(), {0, 0});
      EXPECT_EQ(after, (VPoint{5, 7})) << op.what << " failing " << failure;
      if (failure) continue;
      ASSERT_EQ(b.host.displays.size(), 1u);
      // The rectangle's corner less the origin gives the destination: row 10 - 5 = 5 and column 20
      // - 7 = 13.
      EXPECT_EQ(b.host.displays[0].destinationRow, 10 - 5) << op.what;
      EXPECT_EQ(b.host.displays[0].destinationColumn, 20 - 7) << op.what;
      EXPECT_EQ(b.host.displays[0].context, dc.Context()) << op.what;
    }
}

}  // namespace
