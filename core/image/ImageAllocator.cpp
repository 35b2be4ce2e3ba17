/*
 * Keeps one unowned, process-wide allocator pointer that the image model reaches through a getter.
 * While it is null, a fallback object answers instead, so callers get a valid reference either
 * way.
 */
#include "core/image/ImageAllocator.h"

#include <stdexcept>

namespace {

class TNoImageAllocator final : public IImageAllocator {
 public:
  TImageBufferID Allocate(int32_t) override { throw std::logic_error("no image allocator"); }
  void* Lock(TImageBufferID) override { throw std::logic_error("no image allocator"); }
  // Does nothing because this object never hands out a buffer.
  void Unlock(TImageBufferID) noexcept override {}
  void Free(TImageBufferID) noexcept override {}
};

TNoImageAllocator gNone;
// Constant-initialised, so an allocator installed by another file's static
// initialisation is never overwritten afterwards.
IImageAllocator* gInstalled = nullptr;

}  // namespace

IImageAllocator& ImageAllocator() { return gInstalled ? *gInstalled : gNone; }

IImageAllocator* SetImageAllocator(IImageAllocator* allocator) {
  // Null when none was installed; passing the result back restores that state.
  IImageAllocator* before = gInstalled;
  gInstalled = allocator;
  return before;
}
