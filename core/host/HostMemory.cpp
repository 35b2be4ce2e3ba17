/*
 * Wraps the host's buffer and handle procedures so that callers get memory or an exception. The
 * two allocation functions try again only when the releasers gave back at least the requested
 * size, while buffer locking tries again after any gain. Unlocking and freeing skip null, so they
 * can run during unwinding. The procedure table is fetched from HostCallbacks on each call and not
 * kept.
 */
#include "core/host/HostMemory.h"

#include "base/HostErrors.h"
#include "core/host/MemoryReleaser.h"
#include "core/host/PlugIn.h"

#include <new>

namespace {

// First what can be freed without discarding, then by discarding undo steps.
uint32_t ReleaseInTwoSteps(uint32_t wanted) {
  uint32_t freed = ReleaseMemory(false, wanted);
  // The second pass asks only for the rest: with 1000 wanted and 300 freed, it asks for 700.
  if (freed < wanted) freed += ReleaseMemory(true, wanted - freed);
  return freed;
}

// Worth another try: the releasers freed at least the size. A size of 0 would
// count as freed every time, so it also needs something freed at all, or a
// host that keeps failing would be retried forever.
bool FreedEnough(int32_t size) {
  // A negative size becomes a huge number, -1 turning into 4294967295, so it hardly ever counts as
  // freed.
  uint32_t wanted = uint32_t(size);
  uint32_t freed = ReleaseInTwoSteps(wanted);
  return freed >= wanted && freed > 0;
}

}  // namespace

host::BufferID AllocateHostBuffer(int32_t size) {
  host::BufferProcs* procs = HostCallbacks.bufferProcs;
  if (!procs || !procs->allocateProc) throw XPlugInError(host::paramErr);
  for (;;) {
    host::BufferID id = nullptr;
    host::OSErr result = procs->allocateProc(size, &id);
    // Success without a buffer is no success.
    if (result == host::noErr && !id) result = host::memFullErr;
    if (result == host::noErr) return id;
    // Only memFullErr reaches the releasers. For other errors the left side already decides, so no
    // undo steps are spent on a failure that memory cannot cure.
    if (result != host::memFullErr || !FreedEnough(size)) CheckHostResult(result);
  }
}

void* LockHostBuffer(host::BufferID buffer) {
  host::BufferProcs* procs = HostCallbacks.bufferProcs;
  if (!procs || !procs->lockProc) throw XPlugInError(host::paramErr);
  for (;;) {
    if (void* p = procs->lockProc(buffer, 0)) return p;
    // No size is known here, so any freed byte earns another try and only a round that frees
    // nothing ends the loop.
    if (ReleaseInTwoSteps(kLockReleaseBytes) == 0) throw std::bad_alloc();
  }
}

void UnlockHostBuffer(host::BufferID buffer) noexcept {
  host::BufferProcs* procs = HostCallbacks.bufferProcs;
  if (buffer && procs && procs->unlockProc) procs->unlockProc(buffer);
}

void FreeHostBuffer(host::BufferID buffer) noexcept {
  host::BufferProcs* procs = HostCallbacks.bufferProcs;
  if (buffer && procs && procs->freeProc) procs->freeProc(buffer);
}

namespace {
class THostBufferAllocator final : public IImageAllocator {
 public:
  TImageBufferID Allocate(int32_t size) override { return AllocateHostBuffer(size); }
  void* Lock(TImageBufferID buffer) override {
    return LockHostBuffer(static_cast<host::BufferID>(buffer));
  }
  void Unlock(TImageBufferID buffer) noexcept override {
    UnlockHostBuffer(static_cast<host::BufferID>(buffer));
  }
  void Free(TImageBufferID buffer) noexcept override {
    FreeHostBuffer(static_cast<host::BufferID>(buffer));
  }
};
}  // namespace

IImageAllocator& HostBufferAllocator() {
  // Built on the first call and without state of its own, so one instance serves all callers.
  static THostBufferAllocator allocator;
  return allocator;
}

host::Handle NewHostHandle(int32_t size) {
  host::HandleProcs* procs = HostCallbacks.handleProcs;
  if (!procs || !procs->newProc) throw XPlugInError(host::paramErr);
  for (;;) {
    if (host::Handle h = procs->newProc(size)) return h;
    // newProc gives no error code, so every null is treated as a shortage of memory.
    if (!FreedEnough(size)) throw std::bad_alloc();
  }
}

THostHandleOwner::~THostHandleOwner() {
  host::HandleProcs* procs = HostCallbacks.handleProcs;
  // The handle is null after Release or a move, which keeps one that was handed on from being
  // disposed here.
  if (fHandle && procs && procs->disposeProc) procs->disposeProc(fHandle);
}

void* THostHandleOwner::Lock() {
  host::HandleProcs* procs = HostCallbacks.handleProcs;
  if (!procs || !procs->lockProc) throw XPlugInError(host::paramErr);
  // One attempt only, without asking the releasers as LockHostBuffer does. The handle goes to the
  // host unchecked, so Lock must not follow Release.
  void* p = procs->lockProc(fHandle, 0);
  if (!p) throw std::bad_alloc();
  return p;
}

void THostHandleOwner::Unlock() noexcept {
  host::HandleProcs* procs = HostCallbacks.handleProcs;
  if (fHandle && procs && procs->unlockProc) procs->unlockProc(fHandle);
}
