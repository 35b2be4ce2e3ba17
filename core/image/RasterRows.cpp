// The composite divides in float; the loop vectorises only when the compiler
// may assume that no float operation traps. Exceptions are masked anyway, and
// the values are the same.
#pragma GCC optimize("no-trapping-math")

#include "core/image/RasterRows.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// Hand-written SSE2 for the arithmetic rows: the compiler's own vectorisation
// of them widens to 32-bit lanes. Each kernel does whole blocks of 16 bytes
// and returns how many samples it did; the scalar forms finish the row.

inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// (x + 127) * 65793 >> 24 in 16-bit lanes, x <= 255 * 255: with y = x + 127,
// y * 257 >> 16 falls short of it by less than y / 2^24, and no y in range
// lies that close below a step (the row tests go over every x).
inline __m128i Div255Lanes(__m128i x) {
  return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(127)), _mm_set1_epi16(257));
}

// Screen of 8 samples in 16-bit lanes: 255 * (d + s) - d * s fits.
inline __m128i Screen8Lanes(__m128i d, __m128i s) {
  __m128i sum = _mm_add_epi16(d, s);
  __m128i x = _mm_sub_epi16(_mm_sub_epi16(_mm_slli_epi16(sum, 8), sum), _mm_mullo_epi16(d, s));
  return Div255Lanes(x);
}

int32_t ScreenRow8Sse2(uint8_t* d, const uint8_t* s, int32_t count) {
  const __m128i zero = _mm_setzero_si128();
  int32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    __m128i dv = Load(d + i), sv = Load(s + i);
    __m128i lo = Screen8Lanes(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero));
    __m128i hi = Screen8Lanes(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero));
    Store(d + i, _mm_packus_epi16(lo, hi));
  }
  return i;
}

// ((32768 - s) * d + 32768 * s + 16384) >> 15 never wraps in 32 bits for
// 16-bit d and s, so it equals d + s - ((d * s + 16383) >> 15) modulo 2^16.
// With d * s = h * 2^16 + l the shift is 2h + ((l + 16383) >> 15), and
// avg(l, 16382) is (l + 16383) >> 1 without overflow.
int32_t ScreenRow16Sse2(uint16_t* d, const uint16_t* s, int32_t count) {
  const __m128i k16382 = _mm_set1_epi16(16382);
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    __m128i dv = Load(d + i), sv = Load(s + i);
    __m128i h = _mm_mulhi_epu16(dv, sv), l = _mm_mullo_epi16(dv, sv);
    __m128i shifted = _mm_add_epi16(_mm_add_epi16(h, h), _mm_srli_epi16(_mm_avg_epu16(l, k16382), 14));
    Store(d + i, _mm_sub_epi16(_mm_add_epi16(dv, sv), shifted));
  }
  return i;
}

// Blend of 8 samples in 16-bit lanes: 255 * s + m * (d - s) is the formula's
// sum, and modulo 2^16 the signed product does no harm. high is 256 * s + 127,
// s interleaved above bytes of 127, so high - s is 255 * s + 127.
inline __m128i Blend8Lanes(__m128i d, __m128i s, __m128i m, __m128i high) {
  __m128i y = _mm_add_epi16(_mm_sub_epi16(high, s), _mm_mullo_epi16(m, _mm_sub_epi16(d, s)));
  return _mm_mulhi_epu16(y, _mm_set1_epi16(257));
}
inline __m128i Blend8Bytes(__m128i d, __m128i s, __m128i m) {
  const __m128i zero = _mm_setzero_si128(), k127 = _mm_set1_epi8(127);
  __m128i lo = Blend8Lanes(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(m, zero),
                           _mm_unpacklo_epi8(k127, s));
  __m128i hi = Blend8Lanes(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(m, zero),
                           _mm_unpackhi_epi8(k127, s));
  return _mm_packus_epi16(lo, hi);
}

// Each mask byte widened to the four bytes of its pixel, for 16 pixels.
inline void WidenToPixels4(__m128i m, __m128i out[4]) {
  __m128i lo = _mm_unpacklo_epi8(m, m), hi = _mm_unpackhi_epi8(m, m);
  out[0] = _mm_unpacklo_epi16(lo, lo);
  out[1] = _mm_unpackhi_epi16(lo, lo);
  out[2] = _mm_unpacklo_epi16(hi, hi);
  out[3] = _mm_unpackhi_epi16(hi, hi);
}

// N channels per pixel, N 1 or 4: blocks of 16 pixels; returns the pixels done.
template <int N>
int32_t BlendRowSse2(uint8_t* d, const uint8_t* s, const uint8_t* m, int32_t columns) {
  int32_t i = 0;
  for (; i + 16 <= columns; i += 16) {
    __m128i mv[4] = {Load(m + i)};
    if constexpr (N == 4) WidenToPixels4(mv[0], mv);
    for (int k = 0; k < N; ++k) {
      uint8_t* dp = d + intptr_t(i) * N + 16 * k;
      Store(dp, Blend8Bytes(Load(dp), Load(s + intptr_t(i) * N + 16 * k), mv[k]));
    }
  }
  return i;
}

// floor(n / c) for 16-bit lanes n <= 65152 and c in 1..255, four at a time in
// float: the correctly rounded float quotient truncates to the integer one
// (see DivideBySmall). Lanes with c = 0 give garbage for the caller to drop.
inline __m128i DivideLanes(__m128i n, __m128i c) {
  const __m128i zero = _mm_setzero_si128();
  __m128 qlo = _mm_div_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(n, zero)), _mm_cvtepi32_ps(_mm_unpacklo_epi16(c, zero)));
  __m128 qhi = _mm_div_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(n, zero)), _mm_cvtepi32_ps(_mm_unpackhi_epi16(c, zero)));
  return _mm_packs_epi32(_mm_cvttps_epi32(qlo), _mm_cvttps_epi32(qhi));
}

// Where the weight does not exceed the coverage, the formula's numerator
// c * s + a * (d - s) + c / 2 lies in 0..65152 and fits a 16-bit lane.
inline __m128i Composite8Lanes(__m128i d, __m128i s, __m128i a, __m128i c) {
  __m128i n = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(c, s), _mm_mullo_epi16(a, _mm_sub_epi16(d, s))),
                            _mm_srli_epi16(c, 1));
  return DivideLanes(n, c);
}
inline __m128i Composite8Bytes(__m128i d, __m128i s, __m128i a, __m128i c) {
  const __m128i zero = _mm_setzero_si128();
  __m128i lo = Composite8Lanes(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(a, zero),
                               _mm_unpacklo_epi8(c, zero));
  __m128i hi = Composite8Lanes(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(a, zero),
                               _mm_unpackhi_epi8(c, zero));
  __m128i keep = _mm_cmpeq_epi8(c, zero);
  return _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, _mm_packus_epi16(lo, hi)));
}
inline bool WeightWithinCoverage(__m128i a, __m128i c) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(a, c), _mm_setzero_si128())) == 0xffff;
}

// As BlendRowSse2. Blocks where some weight exceeds its coverage go through
// the scalar form, whose negative numerators the 16-bit lanes cannot hold.
template <int N>
int32_t CompositeRowSse2(uint8_t* d, const uint8_t* s, const uint8_t* a, const uint8_t* c, int32_t columns) {
  int32_t i = 0;
  for (; i + 16 <= columns; i += 16) {
    __m128i av[4] = {Load(a + i)}, cv[4] = {Load(c + i)};
    if (!WeightWithinCoverage(av[0], cv[0])) {
      for (int32_t p = i; p < i + 16; ++p)
        for (intptr_t k = intptr_t(p) * N; k < intptr_t(p + 1) * N; ++k) d[k] = CompositeSample8(d[k], s[k], a[p], c[p]);
      continue;
    }
    if constexpr (N == 4) WidenToPixels4(av[0], av), WidenToPixels4(cv[0], cv);
    for (int k = 0; k < N; ++k) {
      uint8_t* dp = d + intptr_t(i) * N + 16 * k;
      Store(dp, Composite8Bytes(Load(dp), Load(s + intptr_t(i) * N + 16 * k), av[k], cv[k]));
    }
  }
  return i;
}
#endif

// The kernels' share of a row: none without SSE2.
int32_t ScreenRowFast(uint8_t* d, const uint8_t* s, int32_t count) {
#if defined(__SSE2__)
  return ScreenRow8Sse2(d, s, count);
#else
  return 0;
#endif
}
int32_t ScreenRowFast(uint16_t* d, const uint16_t* s, int32_t count) {
#if defined(__SSE2__)
  return ScreenRow16Sse2(d, s, count);
#else
  return 0;
#endif
}

template <class Traits>
void ScreenRows(const VRasterRows& area, int32_t rows, int32_t count, const VRasterRows& source) {
  using S = typename Traits::Sample;
  for (int32_t v = 0; v < rows; ++v) {
    S* d = RowAt<S>(area, v);
    const S* s = RowAt<S>(source, v);
    for (int32_t i = ScreenRowFast(d, s, count); i < count; ++i) d[i] = ScreenSample<Traits>(d[i], s[i]);
  }
}

// The blends per row: N fixed lets the compiler vectorise the common layouts
// (pixels packed with the same channel count on both sides); n is the
// channel count and the steps are each side's own in the general form.
template <int N>
void BlendRow(uint8_t* d, const uint8_t* s, const uint8_t* m, int32_t columns) {
  int32_t i = 0;
#if defined(__SSE2__)
  if constexpr (N != 3) i = BlendRowSse2<N>(d, s, m, columns);
#endif
  for (; i < columns; ++i)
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
  int32_t i = 0;
#if defined(__SSE2__)
  if constexpr (N != 3) i = CompositeRowSse2<N>(d, s, a, cov, columns);
#endif
  for (; i < columns; ++i)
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
