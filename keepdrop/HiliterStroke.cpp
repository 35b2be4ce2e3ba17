#include "keepdrop/HiliterStroke.h"

#include "core/framework/Progress.h"
#include "core/image/AreaIterator.h"
#include "keepdrop/HiliterFill.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A rectangle side as an int32, clamped: a pointer far outside the document
// at a tiny zoom must not overflow the conversion.
int32_t Side(double x) {
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  return int32_t(x < lo ? lo : x > hi ? hi : x);
}

double Squared(double x) { return x * x; }

// Sets or clears every bit of the tiles of `rect` by `in(x, y)`, starting
// from the bitmap's initial bit; tiles that end uniform give their storage
// back at the unlock. False when `poll` asks to stop.
template <class Inside, class Poll>
bool PaintTiles(ITiledBitmap& bitmap, const XRect& rect, Inside in, Poll poll) {
  ITileRectIterator tiles(rect, bitmap.TileSize());
  while (tiles.Next()) {
    const XRect tile = tiles;
    {
      TBitsLock lock(bitmap, tile, true);
      for (int32_t row = tile.top; row < tile.bottom; ++row) {
        VBitCursor at = lock.cursor.Down(row - tile.top);
        const double y = row + 0.5;
        int32_t col = tile.left;
        for (; col < tile.right && at.bit != 0; ++col, at.Right()) at.Set(in(col + 0.5, y));
        // Whole words at once: a bit set at a time reads and writes its word
        // for every pixel. The word's bytes hold the pixels from their top
        // bit down, so the word is built top bit first and its bytes swapped.
        for (; tile.right - col >= 32; col += 32, ++at.word) {
          uint32_t bits = 0;
          for (int32_t i = 0; i < 32; ++i)
            if (in(col + i + 0.5, y)) bits |= uint32_t(0x80000000u) >> i;
          *at.word = __builtin_bswap32(bits);
        }
        for (; col < tile.right; ++col, at.Right()) at.Set(in(col + 0.5, y));
      }
    }
    if (!poll(tile)) return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<ITiledBitmap> MakeHighlightStroke(const THiliterPoint& q, const THiliterPoint& p, double r,
                                                  const VRect& clip, const VPoint& tileSize) {
  const double dh = p.h - q.h, dv = p.v - q.v;
  const double len2 = dh * dh + dv * dv;
  if (len2 <= 4 * r - 1) {
    const XRect rect = IntersectRects(VRect{Side(std::trunc(p.v - r)), Side(std::trunc(p.h - r)),
                                            Side(std::ceil(p.v + r) + 1), Side(std::ceil(p.h + r) + 1)},
                                      clip);
    if (rect.IsEmpty()) return nullptr;
    auto stroke = std::make_unique<ITiledBitmap>(rect, tileSize, true);
    const double r2 = r * r;
    PaintTiles(
        *stroke, rect, [&](double x, double y) { return !(Squared(x - p.h) + Squared(y - p.v) > r2); },
        [](const XRect&) { return true; });
    return stroke;
  }

  const XRect rect = IntersectRects(
      VRect{Side(std::trunc(std::min(q.v, p.v) - r)), Side(std::trunc(std::min(q.h, p.h) - r)),
            Side(std::ceil(std::max(q.v, p.v) + r)), Side(std::ceil(std::max(q.h, p.h) + r))},
      clip);
  if (rect.IsEmpty()) return nullptr;
  auto stroke = std::make_unique<ITiledBitmap>(rect, tileSize, false);
  const double len = std::sqrt(len2);
  const double half = len / 2;
  const THiliterPoint m{q.h + dh / 2, q.v + dv / 2};
  const double uh = dh / len, uv = dv / len;
  const double r2 = r * r;
  auto in = [&](double x, double y) {
    const double a = (x - m.h) * uh + (y - m.v) * uv;  // along the band
    const double b = (y - m.v) * uh - (x - m.h) * uv;  // across it
    if (!(-half - r <= a && a < half + r && -r <= b && b < r)) return false;
    return (-half <= a && a < half) || Squared(x - q.h) + Squared(y - q.v) < r2 ||
           Squared(x - p.h) + Squared(y - p.v) < r2;
  };
  TProgressWindowScope closeBar;
  const int64_t pixels = int64_t(rect.Width()) * rect.Height();
  TProgress progress = StartProgress(kHighlightBandProgress, 0,
                                     int32_t(std::min<int64_t>(pixels, std::numeric_limits<int32_t>::max())));
  int64_t done = 0;
  const bool finished = PaintTiles(*stroke, rect, in, [&](const XRect& tile) {
    done += int64_t(tile.Width()) * tile.Height();
    return PollProgress(progress, int32_t(std::min<int64_t>(done, std::numeric_limits<int32_t>::max())));
  });
  // Cancelled: this step commits nothing, and the stroke goes on.
  if (!finished) return nullptr;
  return stroke;
}

bool HighlightStepDue(const THiliterPoint& last, const THiliterPoint& p, int32_t size, bool firstStep) {
  if (firstStep) return true;
  return Squared(p.h - last.h) + Squared(p.v - last.v) >= 2.0 * size - 1;
}
