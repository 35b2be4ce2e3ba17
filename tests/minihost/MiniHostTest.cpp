// The mini host's own rules, which the module's tests rely on: which host is
// current, misuse of its memory services, and the basic suite's name test.
#include "minihost/MiniHost.h"

#include <gtest/gtest.h>

#include <memory>

using minihost::THost;

namespace {

TEST(MiniHost, EndingHostGivesTheCurrentPlaceBackToTheOneBefore) {
  THost outer;
  EXPECT_EQ(THost::Current(), &outer);
  {
    THost inner;
    EXPECT_EQ(THost::Current(), &inner);
  }
  EXPECT_EQ(THost::Current(), &outer);
  // A previous host that ended first is not brought back.
  auto first = std::make_unique<THost>();
  auto second = std::make_unique<THost>();
  first.reset();
  EXPECT_EQ(THost::Current(), second.get());
  second.reset();
  EXPECT_EQ(THost::Current(), &outer);
}

TEST(MiniHost, FreeingWhatTheHostDidNotHandOutIsAHostError) {
  THost h;
  const host::BufferProcs& buffers = *h.Filter().bufferProcs;
  const host::HandleProcs& handles = *h.Filter().handleProcs;
  host::BufferID buffer = nullptr;
  ASSERT_EQ(buffers.allocateProc(16, &buffer), host::noErr);
  host::Handle handle = handles.newProc(16);
  ASSERT_NE(handle, nullptr);
  buffers.freeProc(buffer);
  handles.disposeProc(handle);
  EXPECT_TRUE(h.hostErrors.empty());
  // Second frees, and records that never came from the host.
  buffers.freeProc(buffer);
  handles.disposeProc(handle);
  handles.disposeRegularHandleProc(handle);
  alignas(8) char foreign[64] = {};
  buffers.freeProc(reinterpret_cast<host::BufferID>(foreign));
  handles.disposeProc(reinterpret_cast<host::Handle>(foreign));
  EXPECT_EQ(h.hostErrors.size(), 5u);
  EXPECT_EQ(h.LiveBuffers(), 0);
  EXPECT_EQ(h.LiveHandles(), 0);
}

TEST(MiniHost, BasicSuiteNameTestTakesNullNames) {
  THost h;
  auto isEqual = h.Filter().sSPBasic->IsEqual;
  struct Case {
    const char* a;
    const char* b;
    host::SPBoolean equal;
  } cases[] = {{"Suite", "Suite", 1}, {"Suite", "suite", 0}, {nullptr, nullptr, 1},
               {nullptr, "Suite", 0}, {"Suite", nullptr, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(isEqual(c.a, c.b), c.equal) << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null");
}

}  // namespace
