#include "tools/HostActions.h"

#include "core/framework/Document.h"
#include "base/Exceptions.h"
#include "core/framework/HostDoc.h"
#include "core/framework/Progress.h"
#include "core/host/ChannelImage.h"
#include "core/host/HostImages.h"
#include "core/image/RasterRows.h"

#include <limits>
#include <memory>
#include <vector>

namespace {

// ERROR_BUSY: the host would not take the change.
constexpr int32_t kHostBusy = 170;

template <bool kColour>
struct THostImageOf;
template <>
struct THostImageOf<false> {
  using Type = TOutOpacityHostImage;
};
template <>
struct THostImageOf<true> {
  using Type = TOutHostImage;
};

template <class Depth>
void LockHost(IOfflineImage& image, VPixelLock& lock, VRect& rect) {
  if constexpr (Depth::k16Bit)
    image.Lock16(lock, rect, true);
  else
    image.Lock8(lock, rect, true);
}

// d ^= s over rows of `count` samples, each side with its own row step.
template <class Sample>
void XorRowsFrom(Sample* d, int32_t dStep, const Sample* s, int32_t sStep, int32_t rows, int32_t count) {
  for (int32_t r = 0; r < rows; ++r, d += dStep, s += sStep)
    for (int32_t i = 0; i < count; ++i) d[i] ^= s[i];
}

template <class Sample>
void XorRowsWith(const VPixelLock& lock, Sample value, int32_t rows, int32_t count) {
  if constexpr (sizeof(Sample) == 2)
    XorRows16(RowsOf(lock), value, rows, count);
  else
    XorRows8(RowsOf(lock), value, rows, count);
}

// Locks the host image over the rectangle and calls work(lock, rect) on
// what the host gave, then writes it back; a host that gives less than asked
// is asked again for the rest. Only reads are repeated after a cancel. Each
// piece written goes into `written` when given. The work must be its own
// inverse (an XOR): a write-back the host refuses is undone by working the
// kept pixels again and writing them once more, which puts back whatever
// planes of the piece the host took.
template <class Depth, class Work>
void ForHostPieces(IOfflineImage& image, const VRect& piece, Work work, std::vector<VRect>* written) {
  std::vector<VRect> pending{piece};
  while (!pending.empty()) {
    const VRect want = pending.back();
    pending.pop_back();
    VRect got = want;
    VPixelLock lock{};
    for (int32_t attempt = 1;; ++attempt) {
      got = want;
      try {
        LockHost<Depth>(image, lock, got);
        break;
      } catch (const XCancel&) {
        if (attempt >= kApplyReadAttempts) throw XOSError(kHostBusy);
      }
    }
    const XRect done = IntersectRects(got, want);
    if (done.IsEmpty() || done != got) {
      try {
        Depth::Unlock(image, got);
      } catch (...) {
      }
      throw XOSError(kHostBusy);
    }
    work(lock, done);
    try {
      Depth::Unlock(image, got);
    } catch (...) {
      bool busy = false;
      try {
        throw;
      } catch (const XCancel&) {
        busy = true;
      } catch (...) {
      }
      try {
        work(lock, done);
        Depth::Unlock(image, got);
      } catch (...) {
      }
      if (busy) throw XOSError(kHostBusy);
      throw;
    }
    if (written) written->push_back(done);
    const VRect rest[] = {{want.top, want.left, done.top, want.right},
                          {done.bottom, want.left, want.bottom, want.right},
                          {done.top, want.left, done.bottom, done.left},
                          {done.top, done.right, done.bottom, want.right}};
    for (const VRect& r : rest)
      if (!IsEmptyRect(r)) pending.push_back(r);
  }
}

int32_t ClampedArea(const VRect& r) {
  if (IsEmptyRect(r)) return 0;
  const int64_t area = int64_t(XRect(r).Width()) * XRect(r).Height();
  return area > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : int32_t(area);
}

}  // namespace

template <class Depth, bool kColour>
THostActionOf<Depth, kColour>::THostActionOf(const VRect& rect, uint32_t colours, bool newStep,
                                             uint32_t modified)
    : TBufferActionOf<Depth>(newStep, modified), colourState(colours) {
  typename THostImageOf<kColour>::Type image;
  const VPoint tile = image.TileSize();
  this->buffer = std::make_unique<Buffer>(image.channelCount, image.imageMode, IntersectRects(rect, image),
                                          tile.v, tile.h);
}

template <class Depth, bool kColour>
FAction* THostActionOf<Depth, kColour>::Apply(FDocument& document) {
  if (!this->buffer) return this;
  Buffer& diff = *this->buffer;
  typename THostImageOf<kColour>::Type image;
  const int32_t channels = diff.channelCount;
  // Single-channel images for the uniform pieces, made when first needed.
  std::vector<std::unique_ptr<TWriteChannelImage>> planes(kColour ? size_t(channels) : 0);

  TProgressWindowScope bar;
  TProgress progress = StartProgress(kApplyingProgressKind, 0, ClampedArea(diff));
  int64_t done = 0;
  // What has gone into the host so far: on a failure it is XORed out again
  // (newest first), so the document is as before and the error is reported.
  struct TWritten {
    int32_t channel;  // -1: the buffer's pixels; else one plane of a uniform piece
    Sample value;
    VRect rect;
  };
  std::vector<TWritten> written;
  std::vector<VRect> pieceRects;
  auto xorUniform = [](Sample value) {
    return [value](const VPixelLock& lock, const XRect& r) { XorRowsWith<Sample>(lock, value, r.Height(), r.Width()); };
  };
  auto xorBuffer = [&](const VPixelLock& lock, const XRect& r) {
    TScopedPixelLock<Depth> source(diff, r, false);
    XorRowsFrom(static_cast<Sample*>(lock.data), lock.rowStep, static_cast<const Sample*>(source.Lock().data),
                source.Lock().rowStep, r.Height(), r.Width() * channels);
    source.Release();
  };
  auto planeImage = [&](int32_t i) -> IOfflineImage& {
    if constexpr (kColour) {
      if (!planes[size_t(i)]) {
        const host::PIChannelPort port = image.Ports()[size_t(i)].Port();
        planes[size_t(i)] = std::make_unique<TWriteChannelImage>(&port, &port + 1, 1, 1);
      }
      return *planes[size_t(i)];
    }
    return image;
  };
  auto keep = [&](int32_t channel, Sample value) {
    for (const VRect& r : pieceRects) written.push_back({channel, value, r});
    pieceRects.clear();
  };
  // The buffer's tiles are the host's tiles of the moment it was made, so
  // each piece lies in one tile of each and its buffer lock needs no copy.
  ITileRectIterator pieces(diff, diff.Grid().TileSize());
  try {
    while (pieces.Next()) {
      const XRect piece = pieces;
      Sample fill[Buffer::kMaxChannels] = {};
      bool changed = false;
      if (diff.IsUniform(piece, fill)) {
        for (int32_t i = 0; i < channels; ++i) {
          if (fill[i] == 0) continue;
          try {
            ForHostPieces<Depth>(planeImage(i), piece, xorUniform(fill[i]), &pieceRects);
          } catch (...) {
            keep(i, fill[i]);
            throw;
          }
          keep(i, fill[i]);
          changed = true;
        }
      } else {
        try {
          ForHostPieces<Depth>(image, piece, xorBuffer, &pieceRects);
        } catch (...) {
          keep(-1, 0);
          throw;
        }
        keep(-1, 0);
        changed = true;
      }
      if (changed) document.InvalidateRect(piece);
      done += int64_t(piece.Width()) * piece.Height();
      // Nothing stops an apply half-way: the cancel answer is not heard.
      PollProgress(progress, done > progress.maximum ? progress.maximum : int32_t(done));
    }
  } catch (...) {
    for (auto w = written.rbegin(); w != written.rend(); ++w) {
      try {
        if (w->channel < 0)
          ForHostPieces<Depth>(image, w->rect, xorBuffer, nullptr);
        else
          ForHostPieces<Depth>(planeImage(w->channel), w->rect, xorUniform(w->value), nullptr);
      } catch (...) {
      }
    }
    throw;
  }
  if constexpr (kColour) {
    if (colourState != kColoursLeave) {
      THostDoc& doc = THostDoc::Instance();
      const bool was = doc.colourChanged;
      doc.colourChanged = colourState == kColoursChanged;
      colourState = was ? kColoursChanged : kColoursOwn;
    }
  }
  return this;
}

template class THostActionOf<TDepthOps8, false>;
template class THostActionOf<TDepthOps16, false>;
template class THostActionOf<TDepthOps8, true>;
template class THostActionOf<TDepthOps16, true>;
