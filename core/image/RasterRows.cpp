// The composite divides in float; the loop vectorises only when the compiler
// may assume that no float operation traps. Exceptions are masked anyway, and
// the values are the same.
#pragma GCC optimize("no-trapping-math")

#include "core/image/RasterRows.h"

#include <algorithm>
#include <cstring>

// The loops are plain index loops over one row at a time so that the compiler
// vectorises them; whole rows move with memcpy / memset.

namespace {

template <class T>
T* RowAt(const VRasterRows& rows, int32_t v) {
  return static_cast<T*>(rows.data) + intptr_t(v) * rows.rowStep;
}
template <class T>
T* PixelRow(const VPixelLock& lock, int32_t v) {
  return static_cast<T*>(lock.data) + intptr_t(v) * lock.rowStep;
}

// Rows of count samples from one area to another; one block move when both
// are contiguous.
template <class T>
void CopyRows(const VRasterRows& to, const VRasterRows& from, int32_t rows, int32_t count) {
  if (rows <= 0 || count <= 0) return;
  if (to.rowStep == count && from.rowStep == count) {
    std::memcpy(to.data, from.data, size_t(rows) * size_t(count) * sizeof(T));
    return;
  }
  for (int32_t v = 0; v < rows; ++v)
    std::memcpy(RowAt<T>(to, v), RowAt<T>(from, v), size_t(count) * sizeof(T));
}

template <class Traits>
void InvertRows(const VRasterRows& area, int32_t rows, int32_t count) {
  using S = typename Traits::Sample;
  for (int32_t v = 0; v < rows; ++v) {
    S* p = RowAt<S>(area, v);
    for (int32_t i = 0; i < count; ++i) p[i] = Traits::Invert(p[i]);
  }
}

template <class T>
void XorRows(const VRasterRows& area, T value, int32_t rows, int32_t count) {
  for (int32_t v = 0; v < rows; ++v) {
    T* p = RowAt<T>(area, v);
    for (int32_t i = 0; i < count; ++i) p[i] = T(p[i] ^ value);
  }
}

template <class Traits>
void ScreenRows(const VRasterRows& area, int32_t rows, int32_t count, const VRasterRows& source) {
  using S = typename Traits::Sample;
  for (int32_t v = 0; v < rows; ++v) {
    S* d = RowAt<S>(area, v);
    const S* s = RowAt<S>(source, v);
    for (int32_t i = 0; i < count; ++i) d[i] = ScreenSample<Traits>(d[i], s[i]);
  }
}

// Fills count samples with a pixel of n samples: the first pixel is written,
// then the written block doubles until the run is full.
template <class T>
void FillRun(T* run, const T* pixel, int32_t n, int32_t count) {
  if (count <= 0) return;
  if (n == 1) {
    std::fill_n(run, count, pixel[0]);
    return;
  }
  int32_t done = std::min(n, count);
  std::memcpy(run, pixel, size_t(done) * sizeof(T));
  while (done < count) {
    int32_t more = std::min(done, count - done);
    std::memcpy(run + done, run, size_t(more) * sizeof(T));
    done += more;
  }
}

template <class T>
void FillPixels(const VPixelLock& area, const T* value, int32_t rows, int32_t columns) {
  if (rows <= 0 || columns <= 0) return;
  int32_t n = area.columnStep;
  int32_t count = columns * n;
  T* first = PixelRow<T>(area, 0);
  FillRun(first, value, n, count);
  for (int32_t v = 1; v < rows; ++v) std::memcpy(PixelRow<T>(area, v), first, size_t(count) * sizeof(T));
}

// Clamp-to-edge around the inner rectangle: each inner row is extended left
// and right from its edge pixels, then the rows above and below copy the
// first and last inner rows over the full width.
template <class T>
void ReplicateEdges(T* data, int32_t rowStep, int32_t n, const VRect& inner, int32_t height,
                    int32_t width) {
  if (height <= 0 || width <= 0) return;
  auto row = [&](int32_t v) { return data + intptr_t(v) * rowStep; };
  for (int32_t v = inner.top; v < inner.bottom; ++v) {
    T* r = row(v);
    FillRun(r, r + intptr_t(inner.left) * n, n, inner.left * n);
    T* last = r + intptr_t(inner.right - 1) * n;
    FillRun(r + intptr_t(inner.right) * n, last, n, (width - inner.right) * n);
  }
  size_t rowBytes = size_t(width) * size_t(n) * sizeof(T);
  for (int32_t v = 0; v < inner.top; ++v) std::memcpy(row(v), row(inner.top), rowBytes);
  for (int32_t v = inner.bottom; v < height; ++v) std::memcpy(row(v), row(inner.bottom - 1), rowBytes);
}

// The first row is checked against itself shifted by one pixel, every other
// row against the first: equal blocks mean every pixel equals the first.
template <class T>
bool IsUniformArea(const VPixelLock& area, T* value, int32_t rows, int32_t columns) {
  if (rows <= 0 || columns <= 0) return true;
  int32_t n = area.columnStep;
  const T* first = PixelRow<T>(area, 0);
  std::memcpy(value, first, size_t(n) * sizeof(T));
  size_t rowBytes = size_t(columns) * size_t(n) * sizeof(T);
  if (std::memcmp(first + n, first, rowBytes - size_t(n) * sizeof(T)) != 0) return false;
  for (int32_t v = 1; v < rows; ++v)
    if (std::memcmp(PixelRow<T>(area, v), first, rowBytes) != 0) return false;
  return true;
}

// The blends per row: N fixed lets the compiler vectorise the common layouts
// (pixels packed with the same channel count on both sides); n is the
// channel count and the steps are each side's own in the general form.
template <int N>
void BlendRow(uint8_t* d, const uint8_t* s, const uint8_t* m, int32_t columns) {
  for (int32_t i = 0; i < columns; ++i)
    for (int c = 0; c < N; ++c) d[i * N + c] = BlendByMaskSample8(d[i * N + c], s[i * N + c], m[i]);
}
void BlendRowAny(uint8_t* d, int32_t dStep, const uint8_t* s, int32_t sStep, int32_t n, const uint8_t* m,
                 int32_t columns) {
  for (int32_t i = 0; i < columns; ++i)
    for (int32_t c = 0; c < n; ++c)
      d[intptr_t(i) * dStep + c] = BlendByMaskSample8(d[intptr_t(i) * dStep + c], s[intptr_t(i) * sStep + c], m[i]);
}

template <int N>
void CompositeRow(uint8_t* d, const uint8_t* s, const uint8_t* a, const uint8_t* cov, int32_t columns) {
  for (int32_t i = 0; i < columns; ++i)
    for (int c = 0; c < N; ++c) d[i * N + c] = CompositeSample8(d[i * N + c], s[i * N + c], a[i], cov[i]);
}
void CompositeRowAny(uint8_t* d, int32_t dStep, const uint8_t* s, int32_t sStep, int32_t n, const uint8_t* a,
                     const uint8_t* cov, int32_t columns) {
  for (int32_t i = 0; i < columns; ++i)
    for (int32_t c = 0; c < n; ++c)
      d[intptr_t(i) * dStep + c] =
          CompositeSample8(d[intptr_t(i) * dStep + c], s[intptr_t(i) * sStep + c], a[i], cov[i]);
}

// Runs row(v, dRow, sRow, n) for each row with the fixed-N form where it fits.
template <class Fixed1, class Fixed3, class Fixed4, class Any>
void EachPixelRow(const VPixelLock& d, const VPixelLock& s, int32_t rows, int32_t columns, Fixed1 one,
                  Fixed3 three, Fixed4 four, Any any) {
  if (rows <= 0 || columns <= 0) return;
  const int32_t n = std::min(d.columnStep, s.columnStep);
  const bool packed = d.columnStep == s.columnStep;
  for (int32_t v = 0; v < rows; ++v) {
    uint8_t* dp = PixelRow<uint8_t>(d, v);
    const uint8_t* sp = PixelRow<uint8_t>(s, v);
    if (packed && n == 1)
      one(v, dp, sp);
    else if (packed && n == 3)
      three(v, dp, sp);
    else if (packed && n == 4)
      four(v, dp, sp);
    else
      any(v, dp, sp, n);
  }
}

}  // namespace

void ReadRows8(const VRasterRows& area, int32_t rows, int32_t bytes, const VRasterRows& buffer) {
  CopyRows<uint8_t>(buffer, area, rows, bytes);
}
void WriteRows8(const VRasterRows& area, int32_t rows, int32_t bytes, const VRasterRows& buffer) {
  CopyRows<uint8_t>(area, buffer, rows, bytes);
}
void ReadRows16(const VRasterRows& area, int32_t rows, int32_t samples, const VRasterRows& buffer) {
  CopyRows<uint16_t>(buffer, area, rows, samples);
}
void WriteRows16(const VRasterRows& area, int32_t rows, int32_t samples, const VRasterRows& buffer) {
  CopyRows<uint16_t>(area, buffer, rows, samples);
}

void FillRows8(const VRasterRows& area, uint8_t value, int32_t rows, int32_t bytes) {
  if (rows <= 0 || bytes <= 0) return;
  if (area.rowStep == bytes) {
    std::memset(area.data, value, size_t(rows) * size_t(bytes));
    return;
  }
  for (int32_t v = 0; v < rows; ++v) std::memset(RowAt<uint8_t>(area, v), value, size_t(bytes));
}

void InvertRows8(const VRasterRows& area, int32_t rows, int32_t bytes) {
  InvertRows<TDepth8Traits>(area, rows, bytes);
}
void InvertRows16(const VRasterRows& area, int32_t rows, int32_t samples) {
  InvertRows<TDepth16Traits>(area, rows, samples);
}
void XorRows8(const VRasterRows& area, uint8_t value, int32_t rows, int32_t bytes) {
  XorRows<uint8_t>(area, value, rows, bytes);
}
void XorRows16(const VRasterRows& area, uint16_t value, int32_t rows, int32_t samples) {
  XorRows<uint16_t>(area, value, rows, samples);
}
void ScreenRows8(const VRasterRows& area, int32_t rows, int32_t bytes, const VRasterRows& source) {
  ScreenRows<TDepth8Traits>(area, rows, bytes, source);
}
void ScreenRows16(const VRasterRows& area, int32_t rows, int32_t samples, const VRasterRows& source) {
  ScreenRows<TDepth16Traits>(area, rows, samples, source);
}

void FillRect8(const VPixelLock& area, uint8_t value, int32_t rows, int32_t columns) {
  if (columns <= 0) return;
  FillRows8(RowsOf(area), value, rows, columns * area.columnStep);
}

void FillPixels8(const VPixelLock& area, const uint8_t* value, int32_t rows, int32_t columns) {
  if (area.columnStep == 1) return FillRect8(area, value[0], rows, columns);
  FillPixels<uint8_t>(area, value, rows, columns);
}
void FillPixels16(const VPixelLock& area, const uint16_t* value, int32_t rows, int32_t columns) {
  FillPixels<uint16_t>(area, value, rows, columns);
}

void FillOutsideRect8(const VPixelLock& area, uint8_t value, int32_t height, int32_t width,
                      const VRect& inner) {
  if (height <= 0 || width <= 0) return;
  int32_t n = area.columnStep;
  VRasterRows rows = RowsOf(area);
  FillRows8(rows, value, inner.top, width * n);
  for (int32_t v = inner.top; v < inner.bottom; ++v) {
    uint8_t* r = RowAt<uint8_t>(rows, v);
    std::memset(r, value, size_t(inner.left) * size_t(n));
    std::memset(r + intptr_t(inner.right) * n, value, size_t(width - inner.right) * size_t(n));
  }
  if (inner.bottom < height) {
    VRasterRows below{RowAt<uint8_t>(rows, inner.bottom), rows.rowStep};
    FillRows8(below, value, height - inner.bottom, width * n);
  }
}

void ReplicateEdges8(const VRasterRows& area, const VRect& inner, int32_t height, int32_t width) {
  ReplicateEdges<uint8_t>(area.Bytes(), area.rowStep, 1, inner, height, width);
}
void ReplicateEdges16(const VRasterRows& area, const VRect& inner, int32_t height, int32_t width) {
  ReplicateEdges<uint16_t>(area.Samples(), area.rowStep, 1, inner, height, width);
}
void ReplicateEdgesPixels8(const VPixelLock& area, const VRect& inner, int32_t height, int32_t width) {
  if (area.columnStep == 1) return ReplicateEdges8(RowsOf(area), inner, height, width);
  ReplicateEdges<uint8_t>(area.Bytes(), area.rowStep, area.columnStep, inner, height, width);
}
void ReplicateEdgesPixels16(const VPixelLock& area, const VRect& inner, int32_t height, int32_t width) {
  if (area.columnStep == 1) return ReplicateEdges16(RowsOf(area), inner, height, width);
  ReplicateEdges<uint16_t>(area.Samples(), area.rowStep, area.columnStep, inner, height, width);
}

bool IsUniformArea8(const VPixelLock& area, uint8_t* value, int32_t rows, int32_t columns) {
  return IsUniformArea<uint8_t>(area, value, rows, columns);
}
bool IsUniformArea16(const VPixelLock& area, uint16_t* value, int32_t rows, int32_t columns) {
  return IsUniformArea<uint16_t>(area, value, rows, columns);
}

void BlendByMask8(const VPixelLock& destination, const VPixelLock& source, int32_t rows,
                  int32_t columns, const VRasterRows& mask) {
  auto m = [&](int32_t v) { return RowAt<const uint8_t>(mask, v); };
  EachPixelRow(
      destination, source, rows, columns,
      [&](int32_t v, uint8_t* d, const uint8_t* s) { BlendRow<1>(d, s, m(v), columns); },
      [&](int32_t v, uint8_t* d, const uint8_t* s) { BlendRow<3>(d, s, m(v), columns); },
      [&](int32_t v, uint8_t* d, const uint8_t* s) { BlendRow<4>(d, s, m(v), columns); },
      [&](int32_t v, uint8_t* d, const uint8_t* s, int32_t n) {
        BlendRowAny(d, destination.columnStep, s, source.columnStep, n, m(v), columns);
      });
}

void CompositeByCoverage8(const VPixelLock& destination, const VPixelLock& source, int32_t rows,
                          int32_t columns, const VRasterRows& weight, const VRasterRows& coverage) {
  auto a = [&](int32_t v) { return RowAt<const uint8_t>(weight, v); };
  auto c = [&](int32_t v) { return RowAt<const uint8_t>(coverage, v); };
  EachPixelRow(
      destination, source, rows, columns,
      [&](int32_t v, uint8_t* d, const uint8_t* s) { CompositeRow<1>(d, s, a(v), c(v), columns); },
      [&](int32_t v, uint8_t* d, const uint8_t* s) { CompositeRow<3>(d, s, a(v), c(v), columns); },
      [&](int32_t v, uint8_t* d, const uint8_t* s) { CompositeRow<4>(d, s, a(v), c(v), columns); },
      [&](int32_t v, uint8_t* d, const uint8_t* s, int32_t n) {
        CompositeRowAny(d, destination.columnStep, s, source.columnStep, n, a(v), c(v), columns);
      });
}
