/*
 * Copies pixels between the host's channel ports and interleaved buffers. Construction collects
 * non-owning ports and takes their common bounds; a lock then clips the wanted rectangle, reads it
 * plane by plane and keeps the buffer with the rectangle really read. Unlocking a read image just
 * drops that buffer, while a write image first sends it back, converting 8-bit samples when the
 * host holds 16-bit ones. Unscaled reads and writes move rectangles by DocumentOrigin on the way
 * to the host, scaled reads do not. A host cancel leaves a lock or unlock as XCancel.
 */
#include "core/host/ChannelImage.h"

#include "base/Exceptions.h"
#include "base/HostErrors.h"
#include "core/host/HostSuites.h"
#include "core/host/PlugIn.h"

#include <cmath>
#include <stdexcept>

// ---------------------------------------------------------------------------
// Ports

TChannelPort::TChannelPort(host::PIChannelPort port) : fPort(port), fOwned(false) {
  AcquireChannelPortsSuite();
}

TChannelPort::TChannelPort(const VRect& rect) : fPort(nullptr), fOwned(false) {
  AcquireChannelPortsSuite();
  // When a constructor throws, its destructor does not run, so the suite use taken above must be
  // given back by hand.
  try {
    fPort = NewPort(rect);
  } catch (...) {
    ReleaseChannelPortsSuite();
    throw;
  }
  fOwned = true;
}

// The copy takes its own suite use but not the port, so the owner must outlive every copy that
// still uses it.
TChannelPort::TChannelPort(const TChannelPort& other) : fPort(other.fPort), fOwned(false) {
  AcquireChannelPortsSuite();
}

TChannelPort& TChannelPort::operator=(const TChannelPort& other) {
  if (this != &other) {
    // Both objects already hold a suite use, so assignment changes only the port. An owned port is
    // disposed before its handle is overwritten, as nothing else would dispose it.
    if (fOwned) DisposePort(fPort);
    fPort = other.fPort;
    fOwned = false;
  }
  return *this;
}

TChannelPort::~TChannelPort() {
  // The port goes before the suite that disposes it. An exception must not leave a destructor, and
  // catching it here also lets the suite use be released when disposal fails.
  try {
    if (fOwned) DisposePort(fPort);
  } catch (...) {
  }
  ReleaseChannelPortsSuite();
}

namespace {

VRect Moved(const VRect& r, const VPoint& by) {
  return {r.top + by.v, r.left + by.h, r.bottom + by.v, r.right + by.h};
}
// With an origin of v 5, h 7, the rectangle {0, 0, 10, 10} (top, left, bottom, right) becomes {5,
// 7, 15, 17} for the host; FromHost takes it back.
VRect ToHost(const VRect& r) { return Moved(r, DocumentOrigin); }
VRect FromHost(const VRect& r) { return Moved(r, {-DocumentOrigin.v, -DocumentOrigin.h}); }
host::HVRect HostRect(const VRect& r) { return {r.top, r.left, r.bottom, r.right}; }

// A rectangle without pixels keeps its top-left and gets no size.
VRect ClipTo(const VRect& r, const VRect& bounds) {
  XRect c = IntersectRects(r, bounds);
  // For example {10, 20, 50, 60} wholly outside the bounds gives {10, 20, 10, 20}. The locks then
  // skip reading but still hand out a buffer.
  if (c.IsEmpty()) {
    c.top = r.top;
    c.left = r.left;
    c.bottom = r.top;
    c.right = r.left;
  }
  return c;
}

void Shrink(VRect& r, const VRect& by) { static_cast<XRect&>(r) = IntersectRects(r, by); }

// Depths 1 and 8 give 1, depth 16 gives 2. Dividing by 8 instead would give 0 for a 1-bit port.
int32_t BytesPerSample(int32_t depth) { return depth > 8 ? 2 : 1; }

template <class Port>
VRect BoundsOver(const Port* first, const Port* last, host::PIChannelPort (*handle)(const Port&)) {
  // The first port seeds the intersection, so an empty range has no answer and throws.
  if (first == last) throw std::invalid_argument("A channel image needs a port");
  VRect b = GetPortDataBounds(handle(*first));
  for (const Port* p = first + 1; p != last; ++p) Shrink(b, GetPortDataBounds(handle(*p)));
  return b;
}

// Reads every plane into interleaved memory. Each read may shrink the
// rectangle; when one moves its top-left, the planes read before it were laid
// out from another first pixel, so they are read again at the smaller size.
template <class ReadOne>
void ReadPlanes(int32_t planes, VRect& rect, ReadOne readOne) {
  for (int32_t i = 0; i < planes;) {
    VRect before = rect;
    readOne(i, rect);
    // Say plane 2 moves the top from 0 to 4: planes 0 and 1 have row 0 in the buffer's first row,
    // plane 2 has row 4 there, so all start over at top 4. A change of bottom or right alone keeps
    // the first pixel, and plane 0 has none before it to disagree with; neither needs a restart.
    if (i > 0 && (rect.top != before.top || rect.left != before.left)) {
      i = 0;
      continue;
    }
    ++i;
  }
}

// Sample conversions between buffers whose rows may be laid out at different
// widths: row by row unless both are packed at the same width.
template <class From, class To, class Convert>
void ConvertRows(const From* from, int32_t fromStep, To* to, int32_t toStep, int32_t rows,
                 int32_t samplesPerRow, Convert convert) {
  if (rows <= 0 || samplesPerRow <= 0) return;
  // With 4 rows of 30 samples and both steps 30, one call converts all 120. If the read shrank the
  // row to 24 samples, the source step stays 30 and the target step is 24, so row 2 goes from
  // offset 60 to offset 48.
  if (fromStep == samplesPerRow && toStep == samplesPerRow) {
    convert(from, to, rows * samplesPerRow);
    return;
  }
  // The offsets are widened before multiplying so that a large buffer cannot overflow 32 bits.
  for (int32_t r = 0; r < rows; ++r)
    convert(from + intptr_t(r) * fromStep, to + intptr_t(r) * toStep, samplesPerRow);
}

}  // namespace

VRect ChannelPortsBounds(const TChannelPort* first, const TChannelPort* last) {
  return BoundsOver<TChannelPort>(first, last, [](const TChannelPort& p) { return p.Port(); });
}

VRect ChannelPortsBounds(const host::ReadChannelDesc* first, const host::ReadChannelDesc* end,
                         EPortKind kind) {
  if (!first || first == end) throw std::invalid_argument("A channel image needs a port");
  auto port = [kind](const host::ReadChannelDesc* d) {
    return kind == EPortKind::kRead ? d->port : d->writePort;
  };
  VRect b = GetPortDataBounds(port(first));
  // The walk ends at the list's end or at the end descriptor, which is itself left out.
  for (const host::ReadChannelDesc* d = first->next; d && d != end; d = d->next)
    Shrink(b, GetPortDataBounds(port(d)));
  return b;
}

VRect ChannelPortsBounds(const host::PIChannelPort* first, const host::PIChannelPort* end) {
  return BoundsOver<host::PIChannelPort>(first, end,
                                         [](const host::PIChannelPort& p) { return p; });
}

// Swapping with an empty temporary frees the storage too, which clear() would not do. The
// temporary's end destroys the ports and releases their suite uses.
void DestroyChannelPorts(std::vector<TChannelPort>& ports) { std::vector<TChannelPort>().swap(ports); }

// Runs destructors only; the memory stays the caller's to free, and the objects must not be used
// or destroyed again.
TChannelPort* DestroyChannelPortRange(TChannelPort* first, TChannelPort* last) {
  for (TChannelPort* p = first; p != last; ++p) p->~TChannelPort();
  return last;
}

VRect ZoomedBounds(const VRect& b, double zoom) {
  // Floor rounds towards minus infinity, so -3 at zoom 0.5 gives -2, not -1. The small addend
  // catches products that fall just short of a whole number: 99.9999999 becomes 100 instead of 99.
  auto scale = [zoom](int32_t side) { return int32_t(std::floor(side * zoom + kZoomEpsilon)); };
  return {scale(b.top), scale(b.left), scale(b.bottom), scale(b.right)};
}

// ---------------------------------------------------------------------------
// Channel images

TChannelImage::TChannelImage(const TChannelPort* first, const TChannelPort* last, int32_t channels,
                             int32_t mode)
    : IOfflineImage(channels, mode, {0, 0, 0, 0}), fHostBytesPerSample(0) {
  // Reserving first avoids regrowth, which would copy each port and take and release suite uses.
  // The stored copies do not own, so an owning port in the range must outlive this image.
  fPorts.reserve(size_t(last - first));
  for (const TChannelPort* p = first; p != last; ++p) fPorts.push_back(*p);
  Initialise();
}

TChannelImage::TChannelImage(const host::ReadChannelDesc* first, const host::ReadChannelDesc* end,
                             int32_t channels, int32_t mode, EPortKind kind)
    : IOfflineImage(channels, mode, {0, 0, 0, 0}), fHostBytesPerSample(0) {
  // The list carries no length, so it is walked once to count and once to fill.
  size_t n = 0;
  for (const host::ReadChannelDesc* d = first; d && d != end; d = d->next) ++n;
  fPorts.reserve(n);
  for (const host::ReadChannelDesc* d = first; d && d != end; d = d->next)
    fPorts.emplace_back(kind == EPortKind::kRead ? d->port : d->writePort);
  Initialise();
}

TChannelImage::TChannelImage(const host::PIChannelPort* first, const host::PIChannelPort* end,
                             int32_t channels, int32_t mode)
    : IOfflineImage(channels, mode, {0, 0, 0, 0}), fHostBytesPerSample(0) {
  fPorts.reserve(size_t(end - first));
  for (const host::PIChannelPort* p = first; p != end; ++p) fPorts.emplace_back(*p);
  Initialise();
}

// The constructors pass an empty rectangle to the base; the real bounds are set here, once the
// ports are in place.
void TChannelImage::Initialise() {
  if (fPorts.empty()) throw std::invalid_argument("A channel image needs a port");
  // Locks and write-backs go through one port per plane: a host whose channel
  // list is shorter than its mode's channel count must not make them index
  // past the ports.
  if (channelCount < 1 || size_t(channelCount) > fPorts.size())
    throw std::invalid_argument("A channel image needs a port for each of its channels");
  // The first port's depth stands for all ports, here and in the locks.
  fHostBytesPerSample = GetPortDepth(fPorts[0].Port()) / 8;
  static_cast<VRect&>(*this) = FromHost(ChannelPortsBounds(fPorts.data(), fPorts.data() + fPorts.size()));
}

// A lock still open is dropped with its buffer. For a write image this means its pixels are not
// written back, so unlock before the image goes.
TChannelImage::~TChannelImage() = default;

uint32_t TChannelImage::MemorySize() const {
  // Counts bytes: 1000 samples give 1000 at 8 bits and 2000 at 16. With both locks open only the
  // 8-bit one counts, and with none the number of ports is the answer.
  if (fLock8.buffer) return fLock8.buffer->SampleCount();
  if (fLock16.buffer) return fLock16.buffer->SampleCount() * 2;
  return uint32_t(fPorts.size());
}

VPixelLock& TChannelImage::Lock8(VPixelLock& lock, VRect& rect, bool) {
  // The previous buffer goes first, including one kept after a failed write-back. If this lock
  // then throws, no 8-bit lock is open.
  fLock8.buffer.reset();
  const int32_t channels = channelCount;
  const int32_t b = BytesPerSample(GetPortDepth(fPorts[0].Port()));
  // The caller's rectangle is changed in place: first clipped to the image, then cut to what the
  // ports delivered. Callers must go by the returned rectangle, not by the one they asked for.
  rect = ClipTo(rect, *this);
  VRect hostRect = ToHost(rect);
  try {
    if (b == 1) {
      auto buffer = std::make_unique<TRasterBuffer>(rect, channels);
      const int32_t rowStep = buffer->Lock().rowStep;
      if (!IsEmptyRect(rect))
        ReadPlanes(channels, hostRect, [&](int32_t i, VRect& r) {
          Shrink(r, ReadPortPixels(fPorts[size_t(i)].Port(), r,
                                   PortPixelMemory(buffer->Data(), rowStep, channels, 1, i)));
        });
      // Only the rectangle shrinks; the buffer keeps the row step of the size asked, so rows must
      // be walked by the lock's rowStep and not by the new width.
      rect = FromHost(hostRect);
      fLock8 = {std::move(buffer), rect};
    } else {
      TSRasterBuffer wide(rect, channels);
      const int32_t wideStep = wide.Lock().rowStep;  // samples
      if (!IsEmptyRect(rect))
        ReadPlanes(channels, hostRect, [&](int32_t i, VRect& r) {
          Shrink(r, ReadPortPixels(fPorts[size_t(i)].Port(), r,
                                   PortPixelMemory(wide.Data(), wideStep * 2, channels, 2, i)));
        });
      rect = FromHost(hostRect);
      // The read rows lie at the width asked; the 8-bit buffer is packed at
      // the width read.
      auto narrow = std::make_unique<TRasterBuffer>(rect, channels);
      ConvertRows(wide.Data(), wideStep, narrow->Data(), narrow->Lock().rowStep,
                  XRect(rect).Height(), XRect(rect).Width() * channels, &Convert16To8);
      fLock8 = {std::move(narrow), rect};
    }
  } catch (const suites::user_canceled&) {
    // Callers know only XCancel, so the suite's own cancel type is translated. The half-filled
    // buffer is freed on the way out.
    throw XCancel();
  }
  lock = fLock8.buffer->Lock();
  return lock;
}

VPixelLock& TChannelImage::Lock16(VPixelLock& lock, VRect& rect, bool) {
  fLock16.buffer.reset();
  const int32_t channels = channelCount;
  const int32_t b = BytesPerSample(GetPortDepth(fPorts[0].Port()));
  rect = ClipTo(rect, *this);
  VRect hostRect = ToHost(rect);
  try {
    auto buffer = std::make_unique<TSRasterBuffer>(rect, channels);
    // The step counts 16-bit samples, and multiplying it by b below gives the bytes per row that
    // the host is told.
    const int32_t rowStep = buffer->Lock().rowStep;
    if (!IsEmptyRect(rect))
      ReadPlanes(channels, hostRect, [&](int32_t i, VRect& r) {
        Shrink(r, ReadPortPixels(fPorts[size_t(i)].Port(), r,
                                 PortPixelMemory(buffer->Data(), rowStep * b, channels, b, i)));
      });
    rect = FromHost(hostRect);
    fLock16 = {std::move(buffer), rect};
  } catch (const suites::user_canceled&) {
    throw XCancel();
  }
  lock = fLock16.buffer->Lock();
  return lock;
}

VPoint TChannelImage::TileSize() const { return GetPortTileSize(fPorts[0].Port(), 0); }

std::unique_ptr<IAreaIterator> TChannelImage::NewRegionIterator(const XRegion& region) const {
  // TileSize is virtual, so a scaled read image is walked by the tiles of the level it reads from.
  return std::make_unique<ITileRegionIterator>(region, TileSize());
}

std::unique_ptr<IAreaIterator> TChannelImage::NewRectIterator(const VRect& area) const {
  return std::make_unique<ITileRectIterator>(area, TileSize());
}

// ---------------------------------------------------------------------------
// Read images

TReadChannelImage::TReadChannelImage(const TChannelImage& other, double zoom)
    : TChannelImage(other.Ports().data(), other.Ports().data() + other.Ports().size(),
                    other.channelCount, other.imageMode) {
  // The base has taken its bounds from the ports, not from the other image, so zoom applies to the
  // full size even when the other image is scaled itself.
  SetUpScaling(zoom);
}

TReadChannelImage::TReadChannelImage(const host::ReadChannelDesc* first, int32_t channels,
                                     int32_t mode, double zoom)
    : TChannelImage(first, nullptr, channels, mode, EPortKind::kRead) {
  SetUpScaling(zoom);
}

TReadChannelImage::TReadChannelImage(const host::ReadChannelDesc* first,
                                     const host::ReadChannelDesc* end, int32_t channels,
                                     int32_t mode, EPortKind kind, double zoom)
    : TChannelImage(first, end, channels, mode, kind) {
  SetUpScaling(zoom);
}

TReadChannelImage::TReadChannelImage(const host::PIChannelPort* first,
                                     const host::PIChannelPort* end, int32_t channels, int32_t mode)
    : TChannelImage(first, end, channels, mode) {
  SetUpScaling(1.0);
}

void TReadChannelImage::SetUpScaling(double zoom) {
  // Kept in host coordinates as the source side of the scaling; the image's own bounds are in
  // document coordinates and become the zoomed target.
  fSourceRect = ChannelPortsBounds(fPorts.data(), fPorts.data() + fPorts.size());
  static_cast<VRect&>(*this) = ZoomedBounds(*this, zoom);
  if (IsScaled()) {
    host::PSScaling scaling{HostRect(fSourceRect), HostRect(*this)};
    // Tiles follow the level that scaled reads would use, which can differ from level 0. The size
    // is found once here, where the base class asks each time.
    int32_t level = FindScaledReadLevel(fPorts[0].Port(), *this, scaling);
    fTileSize = GetPortTileSize(fPorts[0].Port(), level);
  } else {
    fTileSize = GetPortTileSize(fPorts[0].Port(), 0);
  }
}

bool TReadChannelImage::IsScaled() const {
  // Decided by size, not by the zoom asked: bounds from 0 to 100 at zoom 1.001 give 100.1, floored
  // to 100, and are read unscaled.
  return XRect(fSourceRect).Width() != Width() || XRect(fSourceRect).Height() != Height();
}

VPixelLock& TReadChannelImage::Lock8(VPixelLock& lock, VRect& rect, bool allocate) {
  if (!IsScaled()) return TChannelImage::Lock8(lock, rect, allocate);
  fLock8.buffer.reset();
  const int32_t channels = channelCount;
  rect = ClipTo(rect, *this);
  // Unlike the unscaled lock, rectangles stay in zoomed image coordinates and DocumentOrigin is
  // not added. The pair of rectangles tells the host how they map to the source.
  host::PSScaling scaling{HostRect(fSourceRect), HostRect(*this)};
  try {
    // The host delivers 8-bit samples at any document depth.
    auto buffer = std::make_unique<TRasterBuffer>(rect, channels);
    const int32_t rowStep = buffer->Lock().rowStep;
    if (!IsEmptyRect(rect))
      ReadPlanes(channels, rect, [&](int32_t i, VRect& r) {
        ReadScaledPortPixels(fPorts[size_t(i)].Port(), r, scaling,
                             PortPixelMemory(buffer->Data(), rowStep, channels, 1, i));
      });
    fLock8 = {std::move(buffer), rect};
  } catch (const suites::user_canceled&) {
    throw XCancel();
  }
  lock = fLock8.buffer->Lock();
  return lock;
}

VPixelLock& TReadChannelImage::Lock16(VPixelLock& lock, VRect& rect, bool allocate) {
  if (!IsScaled()) return TChannelImage::Lock16(lock, rect, allocate);
  fLock16.buffer.reset();
  const int32_t channels = channelCount;
  // Unlike the scaled 8-bit lock, this one asks for samples at the host's own depth.
  const int32_t b = BytesPerSample(GetPortDepth(fPorts[0].Port()));
  rect = ClipTo(rect, *this);
  host::PSScaling scaling{HostRect(fSourceRect), HostRect(*this)};
  try {
    auto buffer = std::make_unique<TSRasterBuffer>(rect, channels);
    const int32_t rowStep = buffer->Lock().rowStep;
    if (!IsEmptyRect(rect))
      ReadPlanes(channels, rect, [&](int32_t i, VRect& r) {
        ReadScaledPortPixels(fPorts[size_t(i)].Port(), r, scaling,
                             PortPixelMemory(buffer->Data(), rowStep * b, channels, b, i));
      });
    fLock16 = {std::move(buffer), rect};
  } catch (const suites::user_canceled&) {
    throw XCancel();
  }
  lock = fLock16.buffer->Lock();
  return lock;
}

// Frees the whole lock whatever rectangle is named; nothing goes back to the host.
void TReadChannelImage::Unlock8(const VRect&) { fLock8.buffer.reset(); }
void TReadChannelImage::Unlock16(const VRect&) { fLock16.buffer.reset(); }

// ---------------------------------------------------------------------------
// Write images

TWriteChannelImage::TWriteChannelImage(const host::ReadChannelDesc* first,
                                       const host::ReadChannelDesc* end, int32_t channels,
                                       int32_t mode)
    : TChannelImage(first, end, channels, mode, EPortKind::kWrite) {}

// Takes the ports as given, so the caller must pass ones that can be written.
TWriteChannelImage::TWriteChannelImage(const host::PIChannelPort* first,
                                       const host::PIChannelPort* end, int32_t channels,
                                       int32_t mode)
    : TChannelImage(first, end, channels, mode) {}

namespace {

// Writes every plane of the pixels to its port. A plane the host refuses
// while busy is given again, but not without end; then XCancel. The pixels
// are left as they are, so the caller can write them again or undo from them.
void WritePlanes(const std::vector<TChannelPort>& ports, const VRect& hostRect, void* data,
                 int32_t rowBytes, int32_t planes, int32_t bytes) {
  for (int32_t i = 0; i < planes; ++i) {
    for (int32_t attempt = 1;; ++attempt) {
      try {
        WritePortPixels(ports[size_t(i)].Port(), hostRect, PortPixelMemory(data, rowBytes, planes, bytes, i));
        break;
      } catch (const suites::user_canceled&) {
        // Cancels 1 to 15 repeat the same plane and the 16th gives up. Planes already written stay
        // written in the host, and any other exception leaves at once without a retry.
        if (attempt >= kWriteBackAttempts) throw XCancel();
      }
    }
  }
}

}  // namespace

// A failed write-back keeps the lock's pixels until the next lock: a caller
// that changed them in place can still put the host's samples back.
void TWriteChannelImage::Unlock8(const VRect&) {
  if (!fLock8.buffer) return;
  const VRect rect = fLock8.rect;
  // Nothing was read, so the host is not called.
  if (IsEmptyRect(rect)) {
    fLock8.buffer.reset();
    return;
  }
  const VRect hostRect = ToHost(rect);
  const VPixelLock& l = fLock8.buffer->Lock();
  // The step from one pixel to the next equals the number of interleaved channels, so it doubles
  // as the plane count.
  const int32_t planes = l.columnStep;
  const int32_t rows = XRect(rect).Height(), samplesPerRow = XRect(rect).Width() * planes;
  const int32_t b = BytesPerSample(GetPortDepth(fPorts[0].Port()));
  if (b > 1) {
    // The host takes its own depth only, so the samples are widened into a temporary; the lock's
    // 8-bit pixels stay untouched in case the write fails.
    TSRasterBuffer wide(rect, planes);
    try {
      ConvertRows(fLock8.buffer->Data(), l.rowStep, wide.Data(), wide.Lock().rowStep, rows, samplesPerRow,
                  &Convert8To16);
    } catch (const suites::user_canceled&) {
      throw XCancel();
    }
    WritePlanes(fPorts, hostRect, wide.Data(), wide.Lock().rowStep * 2, planes, 2);
  } else {
    WritePlanes(fPorts, hostRect, fLock8.buffer->Data(), l.rowStep, planes, 1);
  }
  // Reached only when every plane was written. After a throw the buffer is still held, so a second
  // unlock writes all planes again.
  fLock8.buffer.reset();
}

void TWriteChannelImage::Unlock16(const VRect&) {
  if (!fLock16.buffer) return;
  const VRect rect = fLock16.rect;
  if (IsEmptyRect(rect)) {
    fLock16.buffer.reset();
    return;
  }
  const VPixelLock& l = fLock16.buffer->Lock();
  const int32_t b = BytesPerSample(GetPortDepth(fPorts[0].Port()));
  // No conversion is needed since Lock16 kept the host's depth; the step in samples times b gives
  // bytes.
  WritePlanes(fPorts, ToHost(rect), fLock16.buffer->Data(), l.rowStep * b, l.columnStep, b);
  fLock16.buffer.reset();
}
