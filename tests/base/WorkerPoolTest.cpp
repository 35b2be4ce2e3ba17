// The worker pool: every job of a batch runs once whatever the thread count,
// a failing job stops the batch and is reported once on the calling thread,
// and no thread outlives the pool.
#include "base/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(WorkerPool, EveryJobRunsOnceInEveryBatchWhateverTheThreadCount) {
  const int32_t threadCounts[] = {1, 2, 3, 8};
  const int32_t jobCounts[] = {0, 1, 5, 200};
  for (int32_t threads : threadCounts) {
    {
      TWorkerPool pool(threads);
      EXPECT_EQ(pool.Threads(), threads);
      EXPECT_EQ(LiveWorkerThreads(), threads - 1);
      for (int32_t count : jobCounts) {
        std::vector<std::atomic<int32_t>> runs(size_t(count) + 1);
        std::atomic<int32_t> badThread{0};
        pool.Run(count, [&](int32_t i, int32_t thread) {
          if (thread < 0 || thread >= threads) ++badThread;
          ++runs[size_t(i)];
        });
        for (int32_t i = 0; i < count; ++i)
          ASSERT_EQ(runs[size_t(i)].load(), 1) << threads << " threads, " << count << " jobs, job " << i;
        EXPECT_EQ(runs[size_t(count)].load(), 0);
        EXPECT_EQ(badThread.load(), 0) << threads << " threads";
      }
    }
    EXPECT_EQ(LiveWorkerThreads(), 0) << threads << " threads";
  }
}

TEST(WorkerPool, JobsOfOneThreadNumberNeverOverlap) {
  // Per-thread state indexed by the thread number is safe: two jobs given the
  // same number never run at once.
  TWorkerPool pool(4);
  std::vector<std::atomic<int32_t>> inside(4);
  std::atomic<int32_t> overlaps{0};
  pool.Run(2000, [&](int32_t, int32_t thread) {
    if (++inside[size_t(thread)] != 1) ++overlaps;
    volatile int32_t spin = 0;
    for (int32_t k = 0; k < 200; ++k) spin = spin + k;
    --inside[size_t(thread)];
  });
  EXPECT_EQ(overlaps.load(), 0);
}

TEST(WorkerPool, AFailingJobStopsTheBatchAndIsReportedOnceOnTheCallingThread) {
  struct Case {
    const char* name;
    int32_t threads;
  } cases[] = {{"the calling thread alone", 1}, {"two threads", 2}, {"eight threads", 8}};
  for (const Case& c : cases) {
    {
      TWorkerPool pool(c.threads);
      // Every job fails: each thread can have taken one job before the first
      // failure stops the batch, and only one failure comes out.
      std::atomic<int32_t> started{0};
      int32_t caught = 0;
      std::string what;
      const std::thread::id caller = std::this_thread::get_id();
      bool onCaller = false;
      try {
        pool.Run(10000, [&](int32_t i, int32_t) {
          ++started;
          throw std::runtime_error("job " + std::to_string(i));
        });
      } catch (const std::runtime_error& e) {
        ++caught;
        what = e.what();
        onCaller = std::this_thread::get_id() == caller;
      }
      EXPECT_EQ(caught, 1) << c.name;
      EXPECT_TRUE(onCaller) << c.name;
      EXPECT_EQ(what.rfind("job ", 0), 0u) << c.name << ": " << what;
      EXPECT_GE(started.load(), 1) << c.name;
      EXPECT_LE(started.load(), c.threads) << c.name;
      // One failing job among working ones: the batch still ends, with it.
      std::atomic<int32_t> done{0};
      bool failed = false;
      try {
        pool.Run(64, [&](int32_t i, int32_t) {
          if (i == 0) throw std::bad_alloc();
          ++done;
        });
      } catch (const std::bad_alloc&) {
        failed = true;
      }
      EXPECT_TRUE(failed) << c.name;
      // The pool serves the next batch whole.
      std::atomic<int32_t> next{0};
      pool.Run(50, [&](int32_t, int32_t) { ++next; });
      EXPECT_EQ(next.load(), 50) << c.name;
    }
    EXPECT_EQ(LiveWorkerThreads(), 0) << c.name;
  }
}

TEST(WorkerPool, PassWorkerCountFollowsTheSettingWithinItsBounds) {
  const int32_t previous = SetPassWorkerCount(3);
  EXPECT_EQ(PassWorkerCount(), 3);
  SetPassWorkerCount(0);
  EXPECT_GE(PassWorkerCount(), 1);
  EXPECT_LE(PassWorkerCount(), kMaxPassWorkers);
  EXPECT_EQ(SetPassWorkerCount(-2), 0);
  EXPECT_GE(PassWorkerCount(), 1);
  SetPassWorkerCount(previous);
}

}  // namespace
