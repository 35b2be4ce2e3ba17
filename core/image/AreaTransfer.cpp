#include "core/image/AreaTransfer.h"

#include "base/Exceptions.h"
#include "core/image/DepthOps.h"

#include <memory>
#include <new>
#include <stdexcept>

namespace {

template <class Depth, bool kWrite>
void TransferPiece(IOfflineImage& image, const VRect& rect, const XRect& piece, const VPixelLock& buffer) {
  using Sample = typename Depth::Sample;
  const VPixelLock at = Depth::At(buffer, piece.top - rect.top, piece.left - rect.left);
  if constexpr (kWrite) {
    TScopedPixelLock<Depth> lock(image, piece, true);
    Depth::WriteRows(RowsOf(lock.Lock()), piece.Height(), piece.Width() * lock.Lock().columnStep, RowsOf(at));
    lock.Release();
  } else {
    // A host may hand back fewer rows than asked: the rest is asked for
    // again from where it stopped. A piece that does not go on from there
    // is refused.
    for (int32_t y = piece.top; y < piece.bottom;) {
      const VRect want{y, piece.left, piece.bottom, piece.right};
      const VPixelLock to = Depth::At(at, y - piece.top, 0);
      try {
        VRect got = want;
        VPixelLock lock{nullptr, 0, 0};
        if constexpr (Depth::k16Bit)
          image.Lock16(lock, got, false);
        else
          image.Lock8(lock, got, false);
        if (got.top != y || got.left != want.left || got.right != want.right || got.bottom <= y ||
            got.bottom > want.bottom || !lock.data) {
          Depth::Unlock(image, want);
          throw std::runtime_error("The document's rows could not be read.");
        }
        try {
          Depth::ReadRows(RowsOf(lock), got.bottom - y, piece.Width() * lock.columnStep, RowsOf(to));
        } catch (...) {
          Depth::Unlock(image, want);
          throw;
        }
        Depth::Unlock(image, want);
        y = got.bottom;
      } catch (const XUnmapped& unmapped) {
        // A uniform tile reads as its value; the 8-bit form takes the low bytes.
        Sample value[4];
        for (int32_t c = 0; c < 4; ++c) value[c] = Sample(unmapped.Value(c));
        Depth::FillPixels(to, value, piece.bottom - y, piece.Width());
        break;
      }
    }
  }
}

template <class Depth, bool kWrite>
void Transfer(IOfflineImage& image, const VRect& rect, const VPixelLock& buffer) {
  if (XRect(rect).IsEmpty()) return;
  std::unique_ptr<IAreaIterator> pieces = image.NewRectIterator(rect);
  while (pieces->Next()) {
    for (;;) {
      try {
        TransferPiece<Depth, kWrite>(image, rect, *pieces, buffer);
        break;
      } catch (const std::bad_alloc&) {
        if (!pieces->Split()) throw;
      }
    }
  }
}

// The part of the image nearest to rect: rect itself when they overlap, else
// rect moved by the least distance that makes it overlap by one row and one
// column.
XRect NearestPlace(const XRect& rect, const XRect& bounds) {
  XRect moved(rect);
  int32_t dv = 0, dh = 0;
  if (rect.bottom <= bounds.top) dv = bounds.top + 1 - rect.bottom;
  if (rect.top >= bounds.bottom) dv = bounds.bottom - 1 - rect.top;
  if (rect.right <= bounds.left) dh = bounds.left + 1 - rect.right;
  if (rect.left >= bounds.right) dh = bounds.right - 1 - rect.left;
  moved.top += dv;
  moved.bottom += dv;
  moved.left += dh;
  moved.right += dh;
  return moved;
}

template <class Depth>
void ReadPadded(const XRect& rect, IOfflineImage& image, const VPixelLock& destination, int32_t mode) {
  const XRect bounds(static_cast<const XRect&>(image));
  if (rect.IsEmpty()) return;
  XRect place(rect);
  XRect inside = IntersectRects(rect, bounds);
  if (inside.IsEmpty()) {
    if (mode == kPadRefuse) throw XPadding();
    if (mode == kPadLeave) return;
    if (mode >= 0) {
      FillRect8(destination, uint8_t(mode), rect.Height(), rect.Width());
      return;
    }
    // Clamping needs a pixel to clamp to.
    if (bounds.IsEmpty()) throw XPadding();
    place = NearestPlace(rect, bounds);
    inside = IntersectRects(place, bounds);
  } else if (mode == kPadRefuse && !(inside == rect)) {
    throw XPadding();
  }
  Transfer<Depth, false>(image, inside,
                         Depth::At(destination, inside.top - place.top, inside.left - place.left));
  const XRect inner = RectRelativeTo(inside, VPoint{place.top, place.left});
  if (mode == kPadClampToEdge)
    Depth::ReplicateEdges(destination, inner, rect.Height(), rect.Width());
  else if (mode >= 0)
    FillOutsideRect8(destination, uint8_t(mode), rect.Height(), rect.Width(), inner);
}

template <class Depth>
void WriteClipped(const VRect& rect, IOfflineImage& image, const VPixelLock& source) {
  const XRect inside = IntersectRects(rect, static_cast<const XRect&>(image));
  if (inside.IsEmpty()) return;
  Transfer<Depth, true>(image, inside, Depth::At(source, inside.top - rect.top, inside.left - rect.left));
}

}  // namespace

void ReadImageArea8(IOfflineImage& image, const VRect& rect, const VPixelLock& destination) {
  Transfer<TDepthOps8, false>(image, rect, destination);
}
void ReadImageArea16(IOfflineImage& image, const VRect& rect, const VPixelLock& destination) {
  Transfer<TDepthOps16, false>(image, rect, destination);
}
void WriteImageArea8(IOfflineImage& image, const VRect& rect, const VPixelLock& source) {
  Transfer<TDepthOps8, true>(image, rect, source);
}
void WriteImageArea16(IOfflineImage& image, const VRect& rect, const VPixelLock& source) {
  Transfer<TDepthOps16, true>(image, rect, source);
}

void ReadPaddedArea8(const VRect& rect, IOfflineImage& image, const VPixelLock& destination, int32_t mode) {
  if (mode < kPadRefuse || mode > 255) throw XPadding();
  ReadPadded<TDepthOps8>(rect, image, destination, mode);
}
void ReadPaddedArea16(const VRect& rect, IOfflineImage& image, const VPixelLock& destination) {
  ReadPadded<TDepthOps16>(rect, image, destination, kPadClampToEdge);
}

void WriteClippedArea8(const VRect& rect, IOfflineImage& image, const VPixelLock& source) {
  WriteClipped<TDepthOps8>(rect, image, source);
}
void WriteClippedArea16(const VRect& rect, IOfflineImage& image, const VPixelLock& source) {
  WriteClipped<TDepthOps16>(rect, image, source);
}
