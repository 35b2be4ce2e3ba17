// The host's buffer and handle memory. When the host runs out, the memory
// releasers (the document's undo history) are asked to give memory back and
// the request is retried while they free enough; then std::bad_alloc.
#pragma once

#include "core/host/HostApi.h"
#include "core/image/ImageAllocator.h"

#include <cstdint>

// A buffer of `size` bytes (> 0). Host results other than out-of-memory go
// through CheckHostResult.
host::BufferID AllocateHostBuffer(int32_t size);
// The buffer's memory, locked without moving it high; never null.
void* LockHostBuffer(host::BufferID buffer);
// Unlocking and freeing cannot fail; a host without the procedure (or a null
// buffer) is left alone.
void UnlockHostBuffer(host::BufferID buffer) noexcept;
void FreeHostBuffer(host::BufferID buffer) noexcept;
// The image model's tile storage over the functions above; the run of a
// call installs it (core/host/PlugIn.cpp).
IImageAllocator& HostBufferAllocator();
// A handle of `size` bytes; never null.
host::Handle NewHostHandle(int32_t size);

// A handle of ours until Release hands it on; disposed through the host on
// every other way out.
class THostHandleOwner {
 public:
  explicit THostHandleOwner(host::Handle handle) : fHandle(handle) {}
  ~THostHandleOwner();
  THostHandleOwner(THostHandleOwner&& other) noexcept : fHandle(other.Release()) {}
  THostHandleOwner& operator=(THostHandleOwner&&) = delete;
  THostHandleOwner(const THostHandleOwner&) = delete;
  THostHandleOwner& operator=(const THostHandleOwner&) = delete;

  host::Handle Get() const { return fHandle; }
  host::Handle Release() {
    host::Handle h = fHandle;
    fHandle = nullptr;
    return h;
  }
  // Locked without moving it high; std::bad_alloc when the host gives no pointer.
  void* Lock();
  void Unlock() noexcept;

 private:
  host::Handle fHandle;
};

// Bytes a failed lock asks the releasers for.
constexpr uint32_t kLockReleaseBytes = 262144;
