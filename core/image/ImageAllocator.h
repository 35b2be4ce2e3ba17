// Where the image model's tile storage comes from. The image model knows no
// host: the host bridge implements this over the host's buffers and installs
// it (core/host/HostMemory.h), so the tiles count against the host's memory
// and its releasers are asked before an allocation fails.
#pragma once

#include <cstdint>

// A buffer of the allocator's own, opaque to the image model.
using TImageBufferID = void*;

class IImageAllocator {
 public:
  // A buffer of `size` bytes (> 0); throws when there is none.
  virtual TImageBufferID Allocate(int32_t size) = 0;
  // The buffer's memory, locked; never null.
  virtual void* Lock(TImageBufferID buffer) = 0;
  // Unlocking and freeing cannot fail; a null buffer is left alone.
  virtual void Unlock(TImageBufferID buffer) noexcept = 0;
  virtual void Free(TImageBufferID buffer) noexcept = 0;

 protected:
  ~IImageAllocator() = default;
};

// The installed allocator. Without one, allocating and locking throw
// std::logic_error and unlocking and freeing do nothing.
IImageAllocator& ImageAllocator();
// Installs an allocator (null for none); returns the one it replaces.
IImageAllocator* SetImageAllocator(IImageAllocator* allocator);
