// The suite bindings and the suite calls, against the mini host's suites.
#include "base/HostErrors.h"
#include "core/host/HostSuites.h"
#include "tests/core/host/BoundHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using minihost::ECallback;
using minihost::TChannel;

namespace {

// Checks that suite uses are counted, that one host acquire serves them until the last release,
// and that suite errors arrive as exceptions. A table runs the counting tests over both suites
// through function pointers, and the mini host records the acquires and releases that reach it.
// The port and conversion tests then make real calls while a use is held and compare the results
// with the host's channels and call log. FailCalls arms an error just before the call meant to
// meet it.
struct SuiteCase {
  const char* name;
  int32_t version;
  void (*acquire)();
  void (*release)();
  int32_t (*uses)();
};
const SuiteCase kSuites[] = {
    {"Photoshop ChannelPorts Suite for Plug-ins", 3, &AcquireChannelPortsSuite,
     &ReleaseChannelPortsSuite, &ChannelPortsSuiteUses},
    {"Photoshop ColorSpace Suite for Plug-ins", 1, &AcquireColorSpaceSuite,
     &ReleaseColorSpaceSuite, &ColorSpaceSuiteUses},
};

int32_t AcquiresOf(const minihost::THost& h, bool acquire) {
  int32_t n = 0;
  // The comparison counts as 1 when it holds, so one function serves for acquires and releases.
  for (const auto& c : h.suiteCalls) n += c.acquire == acquire;
  return n;
}

TEST(HostSuites, ManyUsersAcquireOnceAndTheLastReleases) {
  for (const SuiteCase& s : kSuites) {
    TBoundHost b;
    for (int i = 0; i < 5; ++i) s.acquire();
    EXPECT_EQ(s.uses(), 5) << s.name;
    ASSERT_EQ(b.host.suiteCalls.size(), 1u) << s.name;
    EXPECT_EQ(b.host.suiteCalls[0].name, s.name);
    EXPECT_EQ(b.host.suiteCalls[0].version, s.version) << s.name;
    // The module counts five uses while the host sees one, because just the first acquire is
    // passed on.
    EXPECT_EQ(b.host.SuiteUses(s.name), 1) << s.name;
    for (int i = 0; i < 4; ++i) s.release();
    // Four of the five uses are back, and the host must not have heard of it yet.
    EXPECT_EQ(AcquiresOf(b.host, false), 0) << s.name;
    s.release();
    EXPECT_EQ(s.uses(), 0) << s.name;
    ASSERT_EQ(b.host.suiteCalls.size(), 2u) << s.name;
    EXPECT_FALSE(b.host.suiteCalls[1].acquire);
    EXPECT_EQ(b.host.suiteCalls[1].name, s.name);
    EXPECT_EQ(b.host.suiteCalls[1].version, s.version);
    EXPECT_EQ(b.host.SuiteUses(s.name), 0) << s.name;
    // A spare release neither goes negative nor reaches the host.
    s.release();
    EXPECT_EQ(s.uses(), 0) << s.name;
    EXPECT_EQ(b.host.suiteCalls.size(), 2u) << s.name;
  }
}

TEST(HostSuites, ScopedUsesGiveTheirUseBackOnce) {
  TBoundHost b;
  {
    TColorSpaceSuiteUse first;
    // The move takes the use over. Both objects end with the block, so a source that still
    // released would show as a second host release or a wrong count.
    TColorSpaceSuiteUse moved(std::move(first));
    EXPECT_EQ(ColorSpaceSuiteUses(), 1);
  }
  EXPECT_EQ(ColorSpaceSuiteUses(), 0);
  EXPECT_EQ(AcquiresOf(b.host, false), 1);
}

// Every suite error turns into the suites:: exception of its code.
void ExpectSuiteException(const std::function<void()>& call, int32_t code, const std::string& what) {
  // Handlers are tried in order, so the two with a fixed code stand before generic_exception,
  // which reports its own. Comparing the code inside each handler also catches a wrong mapping:
  // 'Parm' arriving as bad_alloc would fail against -148.
  try {
    call();
    ADD_FAILURE() << what << ": nothing thrown";
  } catch (const suites::bad_alloc& e) {
    EXPECT_EQ(code, -148) << what;
  } catch (const suites::user_canceled& e) {
    EXPECT_EQ(code, 'stop') << what;
  } catch (const suites::generic_exception& e) {
    EXPECT_EQ(e.Code(), code) << what;
  } catch (...) {
    ADD_FAILURE() << what << ": another exception";
  }
}

// The first two have an exception type of their own; the other two arrive as generic_exception
// with the code inside.
const int32_t kErrorCodes[] = {-148, 'stop', 'Parm', '!IMP'};

TEST(HostSuites, FailingAcquireThrowsAndAddsNoUse) {
  for (const SuiteCase& s : kSuites)
    for (int32_t code : kErrorCodes) {
      TBoundHost b;
      b.host.FailCalls(ECallback::kAcquireSuite, code);
      ExpectSuiteException(s.acquire, code, std::string(s.name) + " code " + std::to_string(code));
      EXPECT_EQ(s.uses(), 0) << s.name;
      s.release();  // nothing to give back
      EXPECT_EQ(AcquiresOf(b.host, false), 0) << s.name;
      // The armed failure is used up, so this acquire succeeds and shows that the failed one left
      // the count usable.
      s.acquire();
      EXPECT_EQ(s.uses(), 1) << s.name;
      s.release();
    }
  // A host without the suite at all.
  TBoundHost b;
  // Takes effect through Rebuild. The missing suite is then reported with '!IMP', one of the codes
  // a host can also return.
  b.host.services.basicSuite = false;
  b.Rebuild();
  ExpectSuiteException(&AcquireChannelPortsSuite, '!IMP', "no basic suite");
  EXPECT_EQ(ChannelPortsSuiteUses(), 0);
}

TEST(HostSuites, ChannelPortCallsThrowTheSuiteExceptionOfTheirResult) {
  TBoundHost b;
  // Held for the whole test, since port calls need a bound suite; without it they would throw
  // 'fbar' before reaching the armed callback.
  TChannelPortsSuiteUse use;
  host::PIChannelPort port = b.host.DocumentInfo().alphaChannels->port;
  uint8_t buffer[16] = {};
  // Four bytes a row, one plane of one byte, plane 0: the 16 bytes hold exactly the 4 by 4
  // rectangle used below.
  host::PixelMemoryDesc memory = PortPixelMemory(buffer, 4, 1, 1, 0);
  host::PSScaling scaling{{0, 0, 4, 4}, {0, 0, 2, 2}};
  struct Op {
    const char* what;
    ECallback callback;
    std::function<void()> call;
  } ops[] = {
      {"depth", ECallback::kPortDepth, [&] { GetPortDepth(port); }},
      {"data bounds", ECallback::kPortDataBounds, [&] { GetPortDataBounds(port); }},
      {"tile size", ECallback::kPortTilingGrid, [&] { GetPortTileSize(port, 0); }},
      {"read", ECallback::kPortRead, [&] { ReadPortPixels(port, {0, 0, 4, 4}, memory); }},
      {"write", ECallback::kPortWrite, [&] { WritePortPixels(port, {0, 0, 4, 4}, memory); }},
      {"scaled read", ECallback::kPortReadScaled,
       [&] {
         // The scaled read writes the rectangle it really covered back into its argument, so it
         // needs a variable.
         VRect r{0, 0, 2, 2};
         ReadScaledPortPixels(port, r, scaling, memory);
       }},
      {"source level", ECallback::kPortFindSource,
       [&] { FindScaledReadLevel(port, {0, 0, 2, 2}, scaling); }},
      {"new port", ECallback::kPortNew, [&] { NewPort({0, 0, 8, 8}); }},
  };
  for (const Op& op : ops)
    for (int32_t code : kErrorCodes) {
      b.host.FailCalls(op.callback, code);
      ExpectSuiteException(op.call, code, std::string(op.what) + " code " + std::to_string(code));
    }
  // The last operation is a failing NewPort, which must leave no port behind.
  EXPECT_EQ(b.host.LivePlugInPorts(), 0);
  // A failing dispose is ignored and the handle is cleared all the same.
  host::PIChannelPort own = NewPort({0, 0, 8, 8});
  b.host.FailCalls(ECallback::kPortDispose, 'Parm');
  // Taken before DisposePort clears own. The failed dispose left the port alive in the host, and
  // the copy is what can still free it.
  host::PIChannelPort copy = own;
  DisposePort(own);
  EXPECT_EQ(own, nullptr);
  DisposePort(copy);
  EXPECT_EQ(b.host.LivePlugInPorts(), 0);
}

TEST(HostSuites, ChannelPortCallsNeedTheSuiteBound) {
  TBoundHost b;
  // A use left over from elsewhere would let the call through and hide the missing binding.
  ASSERT_EQ(ChannelPortsSuiteUses(), 0);
  ExpectSuiteException([&] { GetPortDepth(b.host.DocumentInfo().alphaChannels->port); }, 'fbar',
                       "depth without a use");
}

TEST(HostSuites, ChannelPortCallsReachTheHostChannels) {
  TBoundHost b;
  TChannelPortsSuiteUse use;
  TChannel& channel = b.host.NewChannel({2, 3, 40, 70}, 16, {16, 32});
  // The value encodes the position: columns stay below 100, so 3969 can only be row 39, column 69.
  for (int32_t v = 2; v < 40; ++v)
    for (int32_t h = 3; h < 70; ++h) channel.SetSample(v, h, uint16_t(v * 100 + h));
  host::PIChannelPort port = channel.Port();
  EXPECT_EQ(GetPortDepth(port), 16);
  EXPECT_EQ(GetPortDataBounds(port), (VRect{2, 3, 40, 70}));
  // Starts at an impossible origin to show that it is written. The grid begins at 0, 0 and not at
  // the channel's corner 2, 3.
  VPoint origin{-1, -1}, size{};
  GetPortTilingGrid(port, 0, origin, size);
  EXPECT_EQ(origin, (VPoint{0, 0}));
  EXPECT_EQ(size, (VPoint{16, 32}));
  EXPECT_EQ(GetPortTileSize(port, 2), (VPoint{16, 32}));

  // A read beyond the data bounds comes back shrunk; two planes interleaved.
  uint16_t pixels[10 * 10 * 2] = {};
  // The buffer is laid out for the ten by ten pixels asked for: 40 bytes a row, two planes of two
  // bytes, writing plane 1. The bounds end at 40 and 70, so five by five arrive.
  VRect read = ReadPortPixels(port, {35, 65, 45, 75}, PortPixelMemory(pixels, 10 * 2 * 2, 2, 2, 1));
  EXPECT_EQ(read, (VRect{35, 65, 40, 70}));
  EXPECT_EQ(pixels[1], 35 * 100 + 65);                  // first pixel read, plane 1
  EXPECT_EQ(pixels[0], 0);                              // plane 0 untouched
  // The row stride stays at ten pixels although five were read, so the last pixel of the shrunk
  // rectangle is row 4, column 4, at index 89.
  EXPECT_EQ(pixels[(4 * 10 + 4) * 2 + 1], 39 * 100 + 69);

  uint16_t row[4] = {1, 2, 3, 4};
  WritePortPixels(port, {10, 10, 11, 14}, PortPixelMemory(row, 8, 1, 2, 0));
  EXPECT_EQ(channel.Sample(10, 13), 4);

  // Scaled read at depth 8 of a quarter-size view from the level it names.
  host::PSScaling scaling{{2, 3, 40, 70}, {0, 0, 9, 16}};
  // The bounds are 38 by 67, about 4.2 times the view on both sides; level 2, halved twice, is the
  // quarter size.
  EXPECT_EQ(FindScaledReadLevel(port, {0, 0, 9, 16}, scaling), 2);
  uint8_t scaled[9 * 16] = {};
  // Larger than the scaled image on purpose: the read must cut it to 9 by 16, which is also all
  // the buffer can hold.
  VRect r{0, 0, 12, 20};
  ReadScaledPortPixels(port, r, scaling, PortPixelMemory(scaled, 16, 1, 1, 0));
  EXPECT_EQ(r, (VRect{0, 0, 9, 16}));
  EXPECT_EQ(scaled[5 * 16 + 7], minihost::Sample16To8(channel.ScaledSample(scaling, 5, 7)));

  // The module's own 1-bit ports.
  host::PIChannelPort own = NewPort({0, 0, 20, 20});
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(GetPortDepth(own), 1);
  EXPECT_EQ(b.host.LivePlugInPorts(), 1);
  DisposePort(own);
  EXPECT_EQ(own, nullptr);
  EXPECT_EQ(b.host.LivePlugInPorts(), 0);
}

TEST(HostSuites, LongConversionsGoInChunksOf32767) {
  TBoundHost b;
  const int32_t n = 70000;
  std::vector<uint8_t> narrow(n), back(n);
  std::vector<uint16_t> wide(n);
  // 7 is odd, so 256 consecutive samples run through all byte values and the round trip covers
  // each of them.
  for (int32_t i = 0; i < n; ++i) narrow[i] = uint8_t(i * 7);
  Convert8To16(narrow.data(), wide.data(), n);
  Convert16To8(wide.data(), back.data(), n);
  EXPECT_EQ(back, narrow);
  // These sit on both sides of the first seam, at the start of the third chunk and at the two
  // ends.
  for (int32_t i : {0, 32766, 32767, 65534, 69999})
    EXPECT_EQ(wide[size_t(i)], minihost::Sample8To16(narrow[size_t(i)])) << "sample " << i;
  ASSERT_EQ(b.host.conversions.size(), 6u);
  // 70000 is 32767 + 32767 + 4466. The log holds the three widening chunks first and the three
  // narrowing ones after them.
  const int16_t counts[] = {32767, 32767, 4466};
  for (int k = 0; k < 3; ++k) {
    const minihost::TConversionCall& to16 = b.host.conversions[size_t(k)];
    const minihost::TConversionCall& to8 = b.host.conversions[size_t(3 + k)];
    EXPECT_EQ(to16.count, counts[k]) << "chunk " << k;
    EXPECT_EQ(to8.count, counts[k]) << "chunk " << k;
    // 32767 bytes a chunk on the 8-bit side, 65534 on the 16-bit side.
    EXPECT_EQ(static_cast<const uint8_t*>(to16.source), narrow.data() + 32767 * k);
    EXPECT_EQ(reinterpret_cast<char*>(to16.destination),
              reinterpret_cast<char*>(wide.data()) + 65534 * k);
    EXPECT_EQ(reinterpret_cast<const char*>(to8.source),
              reinterpret_cast<const char*>(wide.data()) + 65534 * k);
    EXPECT_EQ(static_cast<uint8_t*>(to8.destination), back.data() + 32767 * k);
  }
  // One use for the span of each conversion.
  EXPECT_EQ(AcquiresOf(b.host, true), 2);
  EXPECT_EQ(AcquiresOf(b.host, false), 2);
  EXPECT_EQ(ColorSpaceSuiteUses(), 0);
  // A failing chunk throws and still gives the use back.
  b.host.FailCalls(ECallback::kConvert8To16, 'stop', 1, 1);
  EXPECT_THROW(Convert8To16(narrow.data(), wide.data(), n), suites::user_canceled);
  // The use is given back although the exception leaves the conversion midway; the next line
  // checks the same on the host's side.
  EXPECT_EQ(ColorSpaceSuiteUses(), 0);
  EXPECT_EQ(b.host.SuiteUses("Photoshop ColorSpace Suite for Plug-ins"), 0);
}

}  // namespace
