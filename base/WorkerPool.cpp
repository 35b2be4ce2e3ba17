/*
 * Shares the indexes of one batch among the calling thread and the workers, with one mutex
 * guarding the batch's fields. Run publishes a batch and wakes the workers, each thread takes
 * indexes in TakeJobs, and Run waits until none is left and none is running. There is room for one
 * batch at a time, so a job must not call Run on its own pool.
 */
#include "base/WorkerPool.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<int32_t> gSetCount{0};
std::atomic<int32_t> gLive{0};

}  // namespace

int32_t PassWorkerCount() {
  const int32_t set = gSetCount.load();
  if (set > 0) return set;
  // 0 when the run time cannot tell: one thread then.
  const int32_t processors = int32_t(std::thread::hardware_concurrency());
  // The cap applies to the processor count only: a count set to 12 is returned as 12.
  return std::clamp(processors, 1, kMaxPassWorkers);
}

int32_t SetPassWorkerCount(int32_t count) { return gSetCount.exchange(std::max(count, 0)); }

int32_t LiveWorkerThreads() { return gLive.load(); }

TWorkerPool::TWorkerPool(int32_t threads) {
  const int32_t made = std::max(threads, 1) - 1;
  fThreads.reserve(size_t(made));
  try {
    for (int32_t i = 0; i < made; ++i) {
      fThreads.emplace_back([this, i] { Work(i + 1); });
      ++gLive;
    }
  } catch (...) {
    // A thread the system refuses: the pool runs with those it has.
  }
}

TWorkerPool::~TWorkerPool() {
  {
    std::lock_guard<std::mutex> lock(fMutex);
    fStop = true;
  }
  fStart.notify_all();
  for (std::thread& t : fThreads) {
    t.join();
    --gLive;
  }
}

void TWorkerPool::TakeJobs(int32_t thread) {
  std::unique_lock<std::mutex> lock(fMutex);
  while (fNext < fCount) {
    const int32_t index = fNext++;
    ++fRunning;
    // Jobs run unlocked. fJob stays valid meanwhile, because Run cannot return while fRunning
    // counts this job.
    lock.unlock();
    std::exception_ptr failure;
    try {
      (*fJob)(index, thread);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    --fRunning;
    if (failure) {
      if (!fFailure) fFailure = failure;
      fNext = fCount;  // the rest are skipped
    }
  }
  if (fRunning == 0) fDone.notify_all();
}

void TWorkerPool::Work(int32_t thread) {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(fMutex);
      // Comparing batch numbers means that a worker still busy at the notification finds the new
      // batch when it gets here.
      fStart.wait(lock, [&] { return fStop || fBatch != seen; });
      if (fStop) return;
      seen = fBatch;
    }
    TakeJobs(thread);
  }
}

void TWorkerPool::Run(int32_t count, const std::function<void(int32_t, int32_t)>& job) {
  if (count <= 0) return;
  {
    std::lock_guard<std::mutex> lock(fMutex);
    fJob = &job;
    fCount = count;
    fNext = 0;
    fRunning = 0;
    fFailure = nullptr;
    ++fBatch;
  }
  if (!fThreads.empty()) fStart.notify_all();
  TakeJobs(0);
  std::exception_ptr failure;
  {
    std::unique_lock<std::mutex> lock(fMutex);
    fDone.wait(lock, [&] { return fNext >= fCount && fRunning == 0; });
    fJob = nullptr;
    failure = fFailure;
    fFailure = nullptr;
  }
  if (failure) std::rethrow_exception(failure);
}
