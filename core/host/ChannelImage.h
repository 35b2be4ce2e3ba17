// Images whose pixels live in the host document: one host channel port per
// channel, read and written through the channel-ports suite. A lock copies a
// rectangle of all channels, interleaved, into a buffer of our own; a read
// image frees it at unlock, a write image writes it back first. Channel images
// live on the stack for one operation and hold their ports only that long.
#pragma once

#include "core/host/HostApi.h"
#include "core/image/Geometry.h"
#include "core/image/OfflineImage.h"
#include "core/image/RasterBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

// One host channel port. Every live object holds one use of the channel-ports
// suite. Copies never own, so only the object that created a port disposes
// it; an owning port lives in one place and never goes into a container.
class TChannelPort {
 public:
  // The host's port; not owned.
  explicit TChannelPort(host::PIChannelPort port);
  // A new 1-bit port of the rectangle (host coordinates), owned.
  explicit TChannelPort(const VRect& rect);
  TChannelPort(const TChannelPort& other);
  TChannelPort& operator=(const TChannelPort& other);
  ~TChannelPort();

  host::PIChannelPort Port() const { return fPort; }
  bool Owned() const { return fOwned; }

 private:
  host::PIChannelPort fPort;
  bool fOwned;
};

// Which port of each channel descriptor an image takes.
enum class EPortKind : int32_t { kRead, kWrite };

// Intersections of the ports' data bounds (level 0), in host coordinates.
VRect ChannelPortsBounds(const TChannelPort* first, const TChannelPort* last);
VRect ChannelPortsBounds(const host::ReadChannelDesc* first, const host::ReadChannelDesc* end,
                         EPortKind kind);
VRect ChannelPortsBounds(const host::PIChannelPort* first, const host::PIChannelPort* end);

// Destroys the ports and leaves the vector empty, its storage freed.
void DestroyChannelPorts(std::vector<TChannelPort>& ports);
// Destroys the objects of the range (built in place by the caller); returns last.
TChannelPort* DestroyChannelPortRange(TChannelPort* first, TChannelPort* last);

// The planes of a lock lie interleaved: channel i of a pixel is sample i.
// Bounds are the ports' common data bounds minus DocumentOrigin; every
// rectangle handed to the host for an unscaled read or a write has it added
// back. At most one lock of each depth is open at a time.
class TChannelImage : public IOfflineImage {
 public:
  ~TChannelImage() override;

  uint32_t MemorySize() const override;
  // Lock8 converts 16-bit host samples to 8 bits; Lock16 keeps the host's
  // depth and serves 16-bit documents only. The allocate flag is not used.
  VPixelLock& Lock8(VPixelLock& lock, VRect& rect, bool allocate) override;
  VPixelLock& Lock16(VPixelLock& lock, VRect& rect, bool allocate) override;
  void Unlock8(const VRect& rect) override = 0;
  void Unlock16(const VRect& rect) override {}
  bool IsDeep() const override { return fHostBytesPerSample > 1; }
  // The first port's tiling grid, asked anew each time.
  VPoint TileSize() const override;
  std::unique_ptr<IAreaIterator> NewRegionIterator(const XRegion& region) const override;
  std::unique_ptr<IAreaIterator> NewRectIterator(const VRect& area) const override;

  const std::vector<TChannelPort>& Ports() const { return fPorts; }

 protected:
  TChannelImage(const TChannelPort* first, const TChannelPort* last, int32_t channels, int32_t mode);
  // Descriptors from first up to end (null: the rest of the list).
  TChannelImage(const host::ReadChannelDesc* first, const host::ReadChannelDesc* end,
                int32_t channels, int32_t mode, EPortKind kind);
  TChannelImage(const host::PIChannelPort* first, const host::PIChannelPort* end, int32_t channels,
                int32_t mode);

  // The open locks: the buffer and the rectangle really read, whose top-left
  // pixel is the buffer's first one.
  struct TLock8 {
    std::unique_ptr<TRasterBuffer> buffer;
    VRect rect;
  };
  struct TLock16 {
    std::unique_ptr<TSRasterBuffer> buffer;
    VRect rect;
  };
  TLock8 fLock8;
  TLock16 fLock16;
  int32_t fHostBytesPerSample;  // the first port's depth / 8 at construction
  std::vector<TChannelPort> fPorts;

 private:
  void Initialise();
};

class TReadChannelImage : public TChannelImage {
 public:
  // The other image's ports, channels and mode; scaled when zoom gives other
  // bounds than the ports' own.
  explicit TReadChannelImage(const TChannelImage& other, double zoom = 1.0);
  TReadChannelImage(const host::ReadChannelDesc* first, int32_t channels, int32_t mode,
                    double zoom = 1.0);
  // Never scaled.
  TReadChannelImage(const host::PIChannelPort* first, const host::PIChannelPort* end,
                    int32_t channels, int32_t mode);

  VPixelLock& Lock8(VPixelLock& lock, VRect& rect, bool allocate) override;
  VPixelLock& Lock16(VPixelLock& lock, VRect& rect, bool allocate) override;
  void Unlock8(const VRect& rect) override;
  void Unlock16(const VRect& rect) override;
  VPoint TileSize() const override { return fTileSize; }

  const VRect& SourceRect() const { return fSourceRect; }
  bool IsScaled() const;

 protected:
  // A descriptor list with an end, for the adapters' read-out forms.
  TReadChannelImage(const host::ReadChannelDesc* first, const host::ReadChannelDesc* end,
                    int32_t channels, int32_t mode, EPortKind kind, double zoom);

 private:
  void SetUpScaling(double zoom);

  VRect fSourceRect;  // host coordinates
  VPoint fTileSize;
};

// Written back to the host at unlock: the whole rectangle of the lock, whatever
// rectangle the unlock names.
class TWriteChannelImage : public TChannelImage {
 public:
  // Write ports of descriptors from first up to end (null: the rest of the list).
  TWriteChannelImage(const host::ReadChannelDesc* first, const host::ReadChannelDesc* end,
                     int32_t channels, int32_t mode);
  TWriteChannelImage(const host::PIChannelPort* first, const host::PIChannelPort* end,
                     int32_t channels, int32_t mode);

  void Unlock8(const VRect& rect) override;
  void Unlock16(const VRect& rect) override;
};

// How often a write-back plane that the host keeps cancelling is tried before
// the image gives up with XCancel, at either depth.
constexpr int32_t kWriteBackAttempts = 16;

// The zoomed bounds rule: floor(side x zoom + just under 2^-21), per edge.
constexpr double kZoomEpsilon = 4.768371579810804e-7;
VRect ZoomedBounds(const VRect& bounds, double zoom);
