// The mini host's records and suites read the way a plug-in built against
// the host's published layout reads them: through raw byte offsets and
// entry-point types of this file's own, never through our shared header, so
// that host and module cannot agree on a wrong layout between themselves.
#include "minihost/MiniHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

template <class T>
T At(const void* record, size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
  return value;
}

struct TRawPixels {  // the pixel memory description, 20 bytes
  void* data;
  int32_t rowBits, colBits, bitOffset, depth;
};
static_assert(sizeof(TRawPixels) == 20);

using RawAcquire = int32_t(__cdecl*)(const char* name, int32_t version, const void** suite);
using RawIsEqual = int32_t(__cdecl*)(const char* a, const char* b);
using RawRead = int32_t(__cdecl*)(void* port, int32_t level, int32_t* rect, const TRawPixels* to);
using RawWrite = int32_t(__cdecl*)(void* port, int32_t* rect, const TRawPixels* from);
using RawNew = int32_t(__cdecl*)(void** port, const int32_t* rect, int32_t depth, int32_t global);
using RawDispose = int32_t(__cdecl*)(void** port);

// The basic suite sits at 132 of the selection record; its IsEqual at 8 gives
// the whole four-byte result.
TEST(MiniHostPublishedLayout, BasicSuiteAndItsNameTestAnswerAtTheirOffsets) {
  minihost::THost h;
  const void* record = &h.Selection();
  const void* basic = At<const void*>(record, 132);
  ASSERT_EQ(basic, h.Filter().sSPBasic);
  RawIsEqual isEqual = At<RawIsEqual>(basic, 8);
  ASSERT_NE(isEqual, nullptr);
  // Names that share a long front, so a one-byte answer would leave the rest
  // of the result register to chance.
  char a[] = "Photoshop ChannelPorts Suite for Plug-ins";
  char b[] = "Photoshop ChannelPorts Suite for Plug-ins";
  char c[] = "Photoshop ChannelPorts Suite for Plug-inz";
  EXPECT_EQ(isEqual(a, b), 1);
  EXPECT_EQ(isEqual(a, c), 0);
  EXPECT_EQ(isEqual(c, a), 0);
}

// Port creation at 52, write at 40, read at 36 and disposal at 56 of the
// channel-ports suite, acquired through the basic suite's slot 0.
TEST(MiniHostPublishedLayout, ChannelPortsSlotsDoWhatTheirPlaceSays) {
  minihost::THost h;
  const void* basic = At<const void*>(&h.Selection(), 132);
  RawAcquire acquire = At<RawAcquire>(basic, 0);
  const void* ports = nullptr;
  ASSERT_EQ(acquire("Photoshop ChannelPorts Suite for Plug-ins", 3, &ports), 0);
  ASSERT_NE(ports, nullptr);
  for (size_t slot = 0; slot <= 56; slot += 4)
    EXPECT_NE(At<const void*>(ports, slot), nullptr) << "slot at " << slot;

  const int32_t bounds[4] = {2, 3, 6, 8};  // top, left, bottom, right
  void* port = nullptr;
  ASSERT_EQ(At<RawNew>(ports, 52)(&port, bounds, 8, 0), 0);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(h.LivePlugInPorts(), 1);

  std::vector<uint8_t> pattern(20);
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = uint8_t(11 * i + 7);
  int32_t writeRect[4] = {2, 3, 6, 8};
  TRawPixels from{pattern.data(), 5 * 8, 8, 0, 8};
  ASSERT_EQ(At<RawWrite>(ports, 40)(port, writeRect, &from), 0);
  EXPECT_EQ(h.Channel(static_cast<host::PIChannelPort>(port))->Sample(3, 4), pattern[6]);

  std::vector<uint8_t> back(20, 0);
  int32_t readRect[4] = {2, 3, 6, 8};
  TRawPixels to{back.data(), 5 * 8, 8, 0, 8};
  ASSERT_EQ(At<RawRead>(ports, 36)(port, 0, readRect, &to), 0);
  EXPECT_EQ(back, pattern);

  ASSERT_EQ(At<RawDispose>(ports, 56)(&port), 0);
  EXPECT_EQ(port, nullptr);
  EXPECT_EQ(h.LivePlugInPorts(), 0);
}

// The selection record's document at 112 and new selection at 116, and the
// layer flags behind the document's layer list (840): pixel-based at 32,
// visible at 40.
TEST(MiniHostPublishedLayout, SelectionRecordAndLayerFlagsSitAtTheirOffsets) {
  minihost::THost h;
  h.document.width = 40;
  h.document.height = 30;
  h.document.layers.resize(2);
  h.document.layers[0].name = "Hidden";
  h.document.layers[0].visible = false;
  h.document.layers[1].name = "Shown";
  h.document.targetLayerIndex = 1;
  h.Build();
  const void* record = &h.Selection();

  const void* document = At<const void*>(record, 112);
  ASSERT_EQ(document, &h.DocumentInfo());
  EXPECT_EQ(At<int32_t>(document, 16 + 8), 30);   // bounds.bottom
  EXPECT_EQ(At<int32_t>(document, 16 + 12), 40);  // bounds.right

  const void* newSelection = At<const void*>(record, 116);
  ASSERT_NE(newSelection, nullptr);
  EXPECT_EQ(At<void*>(newSelection, 12), h.NewSelectionChannel().Port());
  EXPECT_EQ(At<int32_t>(newSelection, 16 + 12), 40);

  const void* layer = At<const void*>(document, 840);
  ASSERT_NE(layer, nullptr);
  EXPECT_STREQ(At<const char*>(layer, 28), "Hidden");
  EXPECT_EQ(At<uint8_t>(layer, 32), 1);
  EXPECT_EQ(At<uint8_t>(layer, 40), 0);
  layer = At<const void*>(layer, 8);
  ASSERT_NE(layer, nullptr);
  EXPECT_STREQ(At<const char*>(layer, 28), "Shown");
  EXPECT_EQ(At<uint8_t>(layer, 32), 1);
  EXPECT_EQ(At<uint8_t>(layer, 40), 1);
}

}  // namespace
