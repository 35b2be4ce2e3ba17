// A small pool of worker threads for the passes that compute over a whole
// image: the caller hands it a batch of jobs, the workers and the calling
// thread take them one by one, and the call returns once every job of the
// batch is done. Only computation runs on the workers; whatever talks to the
// host stays with the caller between batches. Every thread is joined when the
// pool goes, also when it goes on an exception.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The passes use at most this many threads: beyond it the host's reads and
// writes on the calling thread take over the time anyway.
constexpr int32_t kMaxPassWorkers = 8;

// The threads a pass uses, the calling one included: the processor count
// capped at kMaxPassWorkers, unless set; at least 1.
int32_t PassWorkerCount();
// Sets the count (0: by the processor count again); gives the previous setting.
int32_t SetPassWorkerCount(int32_t count);

// Pool threads alive in the process, for the tests that no thread outlives
// its pass.
int32_t LiveWorkerThreads();

class TWorkerPool {
 public:
  // `threads` threads in all, the calling one included: threads - 1 are made.
  explicit TWorkerPool(int32_t threads);
  ~TWorkerPool();
  TWorkerPool(const TWorkerPool&) = delete;
  TWorkerPool& operator=(const TWorkerPool&) = delete;

  int32_t Threads() const { return int32_t(fThreads.size()) + 1; }

  // job(index, thread) for each index below count, each once, `thread` the
  // taker's number (0 the caller, so per-thread state can be indexed). When a
  // job throws, the jobs not yet taken are skipped, the running ones finish,
  // and the first exception is thrown here, once, on the calling thread.
  void Run(int32_t count, const std::function<void(int32_t index, int32_t thread)>& job);

 private:
  void Work(int32_t thread);
  // Takes jobs of the current batch until none is left.
  void TakeJobs(int32_t thread);

  std::mutex fMutex;
  std::condition_variable fStart;
  std::condition_variable fDone;
  std::vector<std::thread> fThreads;
  const std::function<void(int32_t, int32_t)>* fJob = nullptr;
  int32_t fCount = 0;
  int32_t fNext = 0;       // the next index to take
  int32_t fRunning = 0;    // jobs taken and not finished
  uint64_t fBatch = 0;     // batches started, so a waking worker knows a new one
  bool fStop = false;
  std::exception_ptr fFailure;
};
