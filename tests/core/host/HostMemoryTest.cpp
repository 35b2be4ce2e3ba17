// Host buffers and handles with the release-and-retry walk over the memory
// releasers.
#include "base/HostErrors.h"
#include "core/host/MemoryReleaser.h"
#include "core/host/HostMemory.h"
#include "tests/core/host/BoundHost.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <new>
#include <vector>

using minihost::ECallback;

namespace {

// Frees the scripted amounts one answer at a time, 0 once they run out.
class TScriptedReleaser : public TMemoryReleaser {
 public:
  explicit TScriptedReleaser(std::deque<uint32_t> answers) : fAnswers(std::move(answers)) {}
  uint32_t Release(bool mayDiscard) override {
    asked.push_back(mayDiscard);
    if (fAnswers.empty()) return 0;
    uint32_t n = fAnswers.front();
    fAnswers.pop_front();
    return n;
  }
  std::vector<bool> asked;

 private:
  std::deque<uint32_t> fAnswers;
};

enum class EOutcome { kSucceeds, kBadAlloc };

struct RetryCase {
  const char* what;
  bool releaser;
  std::deque<uint32_t> freed;
  EOutcome outcome;
  bool discarded;  // whether the second, discarding step was asked
};

const RetryCase kRetryCases[] = {
    {"no releaser", false, {}, EOutcome::kBadAlloc, false},
    {"enough without discarding", true, {1000}, EOutcome::kSucceeds, false},
    {"enough after discarding", true, {400, 0, 600}, EOutcome::kSucceeds, true},
    {"too little", true, {400, 0, 100}, EOutcome::kBadAlloc, true},
};

// The same walk for buffers and handles, allocating 1000 bytes once failed.
struct Allocation {
  const char* what;
  ECallback callback;
  std::function<bool()> allocate;  // true with a non-null result
};

TEST(HostMemory, FailedAllocationsRetryWhileTheReleasersFreeTheSize) {
  for (const RetryCase& c : kRetryCases) {
    TBoundHost b;
    const Allocation allocations[] = {
        {"buffer", ECallback::kAllocateBuffer, [] { return AllocateHostBuffer(1000) != nullptr; }},
        {"handle", ECallback::kNewHandle, [] { return NewHostHandle(1000) != nullptr; }},
    };
    for (const Allocation& a : allocations) {
      std::unique_ptr<TScriptedReleaser> releaser;
      if (c.releaser) releaser = std::make_unique<TScriptedReleaser>(c.freed);
      b.host.FailCalls(a.callback, host::memFullErr);
      int32_t before = b.host.Calls(a.callback);
      if (c.outcome == EOutcome::kSucceeds) {
        EXPECT_TRUE(a.allocate()) << a.what << ", " << c.what;
        EXPECT_EQ(b.host.Calls(a.callback) - before, 2) << a.what << ", " << c.what;
      } else {
        EXPECT_THROW(a.allocate(), std::bad_alloc) << a.what << ", " << c.what;
        EXPECT_EQ(b.host.Calls(a.callback) - before, 1) << a.what << ", " << c.what;
      }
      if (releaser) {
        ASSERT_FALSE(releaser->asked.empty()) << a.what << ", " << c.what;
        EXPECT_FALSE(releaser->asked.front()) << a.what << ", " << c.what;
        EXPECT_EQ(releaser->asked.back(), c.discarded) << a.what << ", " << c.what;
      }
    }
  }
}

TEST(HostMemory, OtherAllocationFailuresPassThroughCheckHostResult) {
  TBoundHost b;
  TScriptedReleaser releaser({1u << 30});
  b.host.FailCalls(ECallback::kAllocateBuffer, host::paramErr);
  try {
    AllocateHostBuffer(100);
    ADD_FAILURE() << "nothing thrown";
  } catch (const XPlugInError& e) {
    EXPECT_EQ(e.Code(), 87);
  }
  b.host.FailCalls(ECallback::kAllocateBuffer, host::userCanceledErr);
  EXPECT_THROW(AllocateHostBuffer(100), XCancel);
  EXPECT_TRUE(releaser.asked.empty());
  EXPECT_EQ(b.host.LiveBuffers(), 0);
}

TEST(HostMemory, NullLocksThrowAtOnceWithoutReleaserAndRetryWhenSomethingIsFreed) {
  TBoundHost b;
  host::BufferID id = AllocateHostBuffer(64);
  // Nothing to free: std::bad_alloc at once.
  b.host.FailCalls(ECallback::kLockBuffer, 0);
  int32_t before = b.host.Calls(ECallback::kLockBuffer);
  EXPECT_THROW(LockHostBuffer(id), std::bad_alloc);
  EXPECT_EQ(b.host.Calls(ECallback::kLockBuffer) - before, 1);
  {
    // A single byte freed is worth another lock; undo steps go in the second step.
    TScriptedReleaser releaser({0, 1});
    b.host.FailCalls(ECallback::kLockBuffer, 0);
    EXPECT_NE(LockHostBuffer(id), nullptr);
    EXPECT_EQ(releaser.asked.back(), true);
    EXPECT_EQ(b.host.BufferLocks(id), 1);
  }
  {
    // The retried lock fails again and nothing more comes free: never null.
    TScriptedReleaser releaser({5});
    b.host.FailCalls(ECallback::kLockBuffer, 0, 2);
    EXPECT_THROW(LockHostBuffer(id), std::bad_alloc);
  }
  // Locks nest: two single-tile locks of one buffer at once.
  void* first = LockHostBuffer(id);
  void* second = LockHostBuffer(id);
  EXPECT_EQ(first, second);
  EXPECT_EQ(b.host.BufferLocks(id), 3);
  b.host.Filter().bufferProcs->freeProc(id);
}

}  // namespace

namespace {

TEST(HostMemory, ZeroSizedRequestsAreNotRetriedWhenNothingComesFree) {
  TBoundHost b;
  TScriptedReleaser releaser({});
  b.host.FailCalls(ECallback::kAllocateBuffer, host::memFullErr, 1000);
  EXPECT_THROW(AllocateHostBuffer(0), std::bad_alloc);
  EXPECT_EQ(b.host.Calls(ECallback::kAllocateBuffer), 1);
  b.host.FailCalls(ECallback::kNewHandle, 0, 1000);
  EXPECT_THROW(NewHostHandle(0), std::bad_alloc);
  EXPECT_EQ(b.host.Calls(ECallback::kNewHandle), 1);
}

}  // namespace
