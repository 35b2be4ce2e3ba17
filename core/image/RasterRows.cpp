// The composite divides in float; the loop vectorises only when the compiler
// may assume that no float operation traps. Exceptions are masked anyway, and
// the values are the same.
#pragma GCC optimize("no-trapping-math")

#include "core/image/RasterRows.h"
#include "core/image/SimdLanes.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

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

#endif

#ifdef TESSARY_SIMD_LANES
#define TESSARY_ROWS_SIMD 1

// The composite's lanes at two widths. PixelsN widens one byte per pixel to
// the N channels of the pixels of one block.
struct TLanes128 : simd::TLanes128Base {
  TESSARY_LANES("sse2") V Pixels4(const uint8_t* p) {
    int32_t four;
    std::memcpy(&four, p, 4);
    const V m = _mm_cvtsi32_si128(four);
    const V twice = _mm_unpacklo_epi8(m, m);
    return _mm_unpacklo_epi16(twice, twice);
  }
  TESSARY_LANES("sse2") V Set8(uint8_t v) { return _mm_set1_epi8(int8_t(v)); }
  TESSARY_LANES("sse2") V Add8(V a, V b) { return _mm_add_epi8(a, b); }
  TESSARY_LANES("sse2") V Not(V a) { return _mm_xor_si128(a, _mm_set1_epi8(-1)); }
  TESSARY_LANES("sse2") V Avg16(V a, V b) { return _mm_avg_epu16(a, b); }
  TESSARY_LANES("sse2") V Shift14(V a) { return _mm_srli_epi16(a, 14); }
  TESSARY_LANES("sse2") V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
  TESSARY_LANES("sse2") V And(V a, V b) { return _mm_and_si128(a, b); }
  TESSARY_LANES("sse2") V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }
  TESSARY_LANES("sse2") V Shl8(V a) { return _mm_slli_epi16(a, 8); }
  TESSARY_LANES("sse2") V Half16(V a) { return _mm_srli_epi16(a, 1); }
  TESSARY_LANES("sse2") V Equal8(V a, V b) { return _mm_cmpeq_epi8(a, b); }
  TESSARY_LANES("sse2") V SubSat8(V a, V b) { return _mm_subs_epu8(a, b); }
  TESSARY_LANES("sse2") V Select(V m, V yes, V no) { return _mm_or_si128(_mm_and_si128(m, yes), _mm_andnot_si128(m, no)); }
  TESSARY_LANES("sse2") bool AllSet8(V m) { return _mm_movemask_epi8(m) == 0xffff; }
  TESSARY_LANES("sse2") bool AllZero(V v) { return AllSet8(_mm_cmpeq_epi8(v, _mm_setzero_si128())); }
  // floor(n / c) for n <= 65152 and c in 1..255 (lanes with c = 0 give
  // garbage for the caller to drop): the correctly rounded float quotient
  // truncates to the integer one (see DivideBySmall). In these lanes the
  // division beat a reciprocal estimate put right by its remainder.
  TESSARY_LANES("sse2") V Quotient32(V n, V c) { return _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(n), _mm_cvtepi32_ps(c))); }
  TESSARY_LANES("sse2") V Divide(V n, V c) {
    const V zero = Zero();
    return Pack32(Quotient32(Lo16(n, zero), Lo16(c, zero)), Quotient32(Hi16(n, zero), Hi16(c, zero)));
  }
};

struct TLanes256 : simd::TLanes256Base {
  TESSARY_LANES("avx2,fma") V Pixels4(const uint8_t* p) {
    const V eight = _mm256_broadcastq_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    const V spread = _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6,
                                      6, 6, 7, 7, 7, 7);
    return _mm256_shuffle_epi8(eight, spread);
  }
  TESSARY_LANES("avx2,fma") V Set8(uint8_t v) { return _mm256_set1_epi8(int8_t(v)); }
  TESSARY_LANES("avx2,fma") V Add8(V a, V b) { return _mm256_add_epi8(a, b); }
  TESSARY_LANES("avx2,fma") V Not(V a) { return _mm256_xor_si256(a, _mm256_set1_epi8(-1)); }
  TESSARY_LANES("avx2,fma") V Avg16(V a, V b) { return _mm256_avg_epu16(a, b); }
  TESSARY_LANES("avx2,fma") V Shift14(V a) { return _mm256_srli_epi16(a, 14); }
  TESSARY_LANES("avx2,fma") V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
  TESSARY_LANES("avx2,fma") V And(V a, V b) { return _mm256_and_si256(a, b); }
  TESSARY_LANES("avx2,fma") V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
  TESSARY_LANES("avx2,fma") V Shl8(V a) { return _mm256_slli_epi16(a, 8); }
  TESSARY_LANES("avx2,fma") V Half16(V a) { return _mm256_srli_epi16(a, 1); }
  TESSARY_LANES("avx2,fma") V Equal8(V a, V b) { return _mm256_cmpeq_epi8(a, b); }
  TESSARY_LANES("avx2,fma") V SubSat8(V a, V b) { return _mm256_subs_epu8(a, b); }
  TESSARY_LANES("avx2,fma") V Select(V m, V yes, V no) { return _mm256_blendv_epi8(no, yes, m); }
  TESSARY_LANES("avx2,fma") bool AllSet8(V m) { return _mm256_movemask_epi8(m) == -1; }
  TESSARY_LANES("avx2,fma") bool AllZero(V v) { return _mm256_testz_si256(v, v) != 0; }
  // As the narrow Divide, with the reciprocal estimate (within 1.5 * 2^-12 of
  // 1 / c on every processor) in place of the slower division: one Newton step
  // aimed at (1 + 2^-18) / c leaves it within 2^-22 of that, so n times it lies
  // above n / c (an exact quotient does not truncate down) and less than 0.0011
  // above it, short of the next integer by at least 1 / c - 0.0011.
  TESSARY_LANES("avx2,fma") V Exact32(V n, V c) {
    const __m256 cf = _mm256_cvtepi32_ps(c), r = _mm256_rcp_ps(cf);
    const __m256 e = _mm256_fnmadd_ps(cf, r, _mm256_set1_ps(1.0f + 1.0f / 262144));
    return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(n), _mm256_fmadd_ps(r, e, r)));
  }
  TESSARY_LANES("avx2,fma") V Divide(V n, V c) {
    const V zero = Zero();
    return Pack32(Exact32(Lo16(n, zero), Lo16(c, zero)), Exact32(Hi16(n, zero), Hi16(c, zero)));
  }
};

// Composites of one block of whole pixels, N channels (1 or 4) to a pixel, by
// the kind of block: blocks where some weight exceeds its coverage go through
// the scalar form, whose negative numerators the 16-bit lanes cannot hold;
// blocks of full weight (or no coverage) stay, blocks of no weight take the
// source where there is coverage, and blocks of full coverage divide by 255
// with a multiply. Gives where it stopped, in pixels.
#define TESSARY_COMPOSITE_BLOCKS(L, N) \
  using V = typename L::V; \
  constexpr int32_t kPixels = L::kBytes / N; \
  const V zero = L::Zero(); \
  int32_t i = 0; \
  for (; i + kPixels <= columns; i += kPixels) { \
    V av, cv; \
    if constexpr (N == 1) \
      av = L::Load(a + i), cv = L::Load(c + i); \
    else \
      av = L::Pixels4(a + i), cv = L::Pixels4(c + i); \
    uint8_t* dp = d + intptr_t(i) * N; \
    const uint8_t* sp = s + intptr_t(i) * N; \
    if (!L::AllZero(L::SubSat8(av, cv))) { \
      for (intptr_t k = 0; k < intptr_t(kPixels) * N; ++k) dp[k] = CompositeSample8(dp[k], sp[k], a[i + k / N], c[i + k / N]); \
      continue; \
    } \
    if (L::AllSet8(L::Equal8(av, cv))) continue; \
    const V dv = L::Load(dp), sv = L::Load(sp); \
    if (L::AllZero(av)) { \
      L::Store(dp, L::Select(L::Equal8(cv, zero), dv, sv)); \
      continue; \
    } \
    V half[2]; \
    const bool full = L::AllSet8(L::Equal8(cv, L::Set8(255))); \
    for (int h = 0; h < 2; ++h) { \
      const V dh = h ? L::Hi8(dv, zero) : L::Lo8(dv, zero), sh = h ? L::Hi8(sv, zero) : L::Lo8(sv, zero); \
      const V ah = h ? L::Hi8(av, zero) : L::Lo8(av, zero), ch = h ? L::Hi8(cv, zero) : L::Lo8(cv, zero); \
      /* c * s + a * (d - s) + c / 2: modulo 2^16 the signed product does no harm. */ \
      const V n = L::Add16(L::Add16(L::MulLo16(ch, sh), L::MulLo16(ah, L::Sub16(dh, sh))), L::Half16(ch)); \
      if (full) \
        half[h] = L::MulHi16(L::Add16(n, L::Set16(1)), L::Set16(257)); /* floor(n / 255) for n < 65535 */ \
      else \
        half[h] = L::Divide(n, ch); \
    } \
    L::Store(dp, L::Select(L::Equal8(cv, zero), dv, L::Pack16(half[0], half[1]))); \
  } \
  return i;

template <int N>
int32_t CompositeNarrow(uint8_t* d, const uint8_t* s, const uint8_t* a, const uint8_t* c, int32_t columns) {
  TESSARY_COMPOSITE_BLOCKS(TLanes128, N)
}
template <int N>
__attribute__((target("avx2,fma"))) int32_t CompositeWide(uint8_t* d, const uint8_t* s, const uint8_t* a,
                                                      const uint8_t* c, int32_t columns) {
  TESSARY_COMPOSITE_BLOCKS(TLanes256, N)
}

// Screen of one block. 8 bits: the formula's 255 * s divides exactly, so it
// is s + Div255Rounded((255 - s) * d), and (x + 127) * 65793 >> 24 for
// x <= 255 * 255 is (x + 127) * 257 >> 16: with y = x + 127 the second falls
// short of the first by less than y / 2^24, and no y in range lies that close
// below a step (the row tests go over every pair). The even bytes are
// worked in the low halves of the 16-bit lanes and the odd ones in the high
// halves, where the high product of the two masked samples is the bytes'
// product exactly; the sums put back stay in their bytes, as s + q <= 255.
// Masks in place of unpacking and packing save instructions per block.
// 16 bits: ((32768 - s) * d + 32768 * s + 16384) >> 15 never wraps in 32 bits
// for 16-bit d and s, so it equals d + s - ((d * s + 16383) >> 15) modulo
// 2^16. With d * s = h * 2^16 + l the shift is 2h + ((l + 16383) >> 15), and
// avg(l, 16382) is (l + 16383) >> 1 without overflow.
#define TESSARY_SCREEN_BLOCK8(L, out, dv, sv) \
  do { \
    const V d_ = (dv), s_ = (sv); \
    const V even_ = L::MulLo16(L::And(d_, kEven), L::AndNot(s_, kEven)); \
    const V odd_ = L::MulHi16(L::And(d_, kOdd), L::AndNot(s_, kOdd)); \
    const V lo_ = L::MulHi16(L::Add16(even_, k127), k257); \
    const V hi_ = L::MulHi16(L::Add16(odd_, k127), k257); \
    out = L::Add16(L::Add16(lo_, s_), L::Shl8(hi_)); \
  } while (false)
#define TESSARY_SCREEN_BLOCK16(L, out, dv, sv) \
  do { \
    const V d_ = (dv), s_ = (sv), h_ = L::MulHi16(d_, s_), l_ = L::MulLo16(d_, s_); \
    out = L::Sub16(L::Add16(d_, s_), L::Add16(L::Add16(h_, h_), L::Shift14(L::Avg16(l_, k16382)))); \
  } while (false)

// Screens the span of each row (whole rows without spans), where the source
// is 0 in the rest of the row: a span shorter than a block grows to one
// inside the row, as screen with 0 keeps a sample. The last block, read
// before any store, may overlap the one before it; both hold the same values
// there. Areas narrower than a block go to narrow(area, ...) whole.
// Columns are counted as the spans count them (offset left of the area's
// first), so a row's set-up is two clamps and the last block's start: per
// row set-up cost a small dab as much as its blocks. The rows' bases are
// integers moved left by offset columns (a pointer there could lie outside
// the storage), kept in locals as the stores could alias the records.
// One row's span [b, e): a statement, not a lambda, so that the lane
// helpers stay inside the wide function's own target (a lambda has none of
// its own, and clang refuses to inline target helpers into it).
#define TESSARY_SCREEN_ROW(L, BLOCK, bExpr, eExpr) \
  do { \
    const intptr_t b_ = (bExpr), e_ = (eExpr); \
    if (b_ >= e_) break; \
    /* the last block ends at the span's end, or starts at its begin when that fits */ \
    uint8_t* const last = at(to, std::min(std::max(e_ - kLanes, b_), lastStart)); \
    const uintptr_t gap_ = from - to; \
    V tail, block; \
    BLOCK(L, tail, L::Load(last), L::Load(reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(last) + gap_))); \
    for (uint8_t* d = at(to, b_); d < last; d += L::kBytes) { \
      BLOCK(L, block, L::Load(d), L::Load(reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(d) + gap_))); \
      L::Store(d, block); \
    } \
    L::Store(last, tail); \
  } while (0)

#define TESSARY_SCREEN_SPANS(L, T, BLOCK, narrow) \
  using V = typename L::V; \
  constexpr intptr_t kLanes = L::kBytes / intptr_t(sizeof(T)); \
  const V zero = L::Zero(), k127 = L::Set16(127), k257 = L::Set16(257), k16382 = L::Set16(16382); \
  const V kEven = L::Set16(0x00ff), kOdd = L::Set16(0xff00); \
  (void)zero, (void)k127, (void)k257, (void)k16382, (void)kEven, (void)kOdd; \
  if (columns < kLanes) { \
    narrow(area, rows, columns, source, spans, offset); \
    return; \
  } \
  const intptr_t lo = offset, hi = lo + columns, lastStart = hi - kLanes; \
  uintptr_t to = reinterpret_cast<uintptr_t>(area.data) - uintptr_t(lo) * sizeof(T); \
  uintptr_t from = reinterpret_cast<uintptr_t>(source.data) - uintptr_t(lo) * sizeof(T); \
  const uintptr_t toStep = uintptr_t(intptr_t(area.rowStep)) * sizeof(T); \
  const uintptr_t fromStep = uintptr_t(intptr_t(source.rowStep)) * sizeof(T); \
  const auto at = [](uintptr_t base, intptr_t i) { return reinterpret_cast<uint8_t*>(base + uintptr_t(i) * sizeof(T)); }; \
  if (spans) \
    for (int32_t v = 0; v < rows; ++v, to += toStep, from += fromStep) \
      TESSARY_SCREEN_ROW(L, BLOCK, std::max<intptr_t>(spans[v].begin, lo), std::min<intptr_t>(spans[v].end, hi)); \
  else \
    for (int32_t v = 0; v < rows; ++v, to += toStep, from += fromStep) TESSARY_SCREEN_ROW(L, BLOCK, lo, hi);

template <class T>
void ScreenScalarRows(const VRasterRows& area, int32_t rows, int32_t columns, const VRasterRows& source,
                      const VSampleSpan* spans, int32_t offset) {
  using Traits = std::conditional_t<sizeof(T) == 1, TDepth8Traits, TDepth16Traits>;
  for (int32_t v = 0; v < rows; ++v) {
    int32_t begin = 0, end = columns;
    if (spans) begin = std::max(spans[v].begin - offset, 0), end = std::min(spans[v].end - offset, columns);
    T* row = RowAt<T>(area, v);
    const T* from = RowAt<const T>(source, v);
    for (int32_t i = begin; i < end; ++i) row[i] = ScreenSample<Traits>(row[i], from[i]);
  }
}

void ScreenNarrow(const VRasterRows& area, int32_t rows, int32_t columns, const VRasterRows& source,
                  const VSampleSpan* spans, int32_t offset, uint8_t*) {
  TESSARY_SCREEN_SPANS(TLanes128, uint8_t, TESSARY_SCREEN_BLOCK8, ScreenScalarRows<uint8_t>)
}
void ScreenNarrow(const VRasterRows& area, int32_t rows, int32_t columns, const VRasterRows& source,
                  const VSampleSpan* spans, int32_t offset, uint16_t*) {
  TESSARY_SCREEN_SPANS(TLanes128, uint16_t, TESSARY_SCREEN_BLOCK16, ScreenScalarRows<uint16_t>)
}
// Areas narrower than the wide block: the narrow lanes where they hold one of theirs.
template <class T>
void ScreenNarrowRows(const VRasterRows& area, int32_t rows, int32_t columns, const VRasterRows& source,
                      const VSampleSpan* spans, int32_t offset) {
  ScreenNarrow(area, rows, columns, source, spans, offset, static_cast<T*>(nullptr));
}
__attribute__((target("avx2,fma"))) void ScreenWide(const VRasterRows& area, int32_t rows, int32_t columns,
                                                    const VRasterRows& source, const VSampleSpan* spans,
                                                    int32_t offset, uint8_t*) {
  TESSARY_SCREEN_SPANS(TLanes256, uint8_t, TESSARY_SCREEN_BLOCK8, ScreenNarrowRows<uint8_t>)
}
__attribute__((target("avx2,fma"))) void ScreenWide(const VRasterRows& area, int32_t rows, int32_t columns,
                                                    const VRasterRows& source, const VSampleSpan* spans,
                                                    int32_t offset, uint16_t*) {
  TESSARY_SCREEN_SPANS(TLanes256, uint16_t, TESSARY_SCREEN_BLOCK16, ScreenNarrowRows<uint16_t>)
}

bool gWideLanesAllowed = true;
bool WideLanes() {
  static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return available && gWideLanesAllowed;
}
#endif

// The widest lanes allowed; one sample at a time without SSE2.
template <class T>
void ScreenSpans(const VRasterRows& area, int32_t rows, int32_t columns, const VRasterRows& source,
                 const VSampleSpan* spans, int32_t offset) {
  if (rows <= 0 || columns <= 0) return;
#ifdef TESSARY_ROWS_SIMD
  if (WideLanes())
    ScreenWide(area, rows, columns, source, spans, offset, static_cast<T*>(nullptr));
  else
    ScreenNarrow(area, rows, columns, source, spans, offset, static_cast<T*>(nullptr));
#else
  for (int32_t v = 0; v < rows; ++v) {
    int32_t begin = 0, end = columns;
    if (spans) begin = std::max(spans[v].begin - offset, 0), end = std::min(spans[v].end - offset, columns);
    T* row = RowAt<T>(area, v);
    const T* from = RowAt<const T>(source, v);
    for (int32_t i = begin; i < end; ++i)
      row[i] = ScreenSample<std::conditional_t<sizeof(T) == 1, TDepth8Traits, TDepth16Traits>>(row[i], from[i]);
  }
#endif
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
#ifdef TESSARY_ROWS_SIMD
  if constexpr (N != 3) i = WideLanes() ? CompositeWide<N>(d, s, a, cov, columns) : CompositeNarrow<N>(d, s, a, cov, columns);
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
  ScreenSpans<uint8_t>(area, rows, bytes, source, nullptr, 0);
}
void ScreenRows16(const VRasterRows& area, int32_t rows, int32_t samples, const VRasterRows& source) {
  ScreenSpans<uint16_t>(area, rows, samples, source, nullptr, 0);
}
void ScreenSpans8(const VRasterRows& area, int32_t rows, int32_t bytes, const VRasterRows& source,
                  const VSampleSpan* spans, int32_t offset) {
  ScreenSpans<uint8_t>(area, rows, bytes, source, spans, offset);
}
void ScreenSpans16(const VRasterRows& area, int32_t rows, int32_t samples, const VRasterRows& source,
                   const VSampleSpan* spans, int32_t offset) {
  ScreenSpans<uint16_t>(area, rows, samples, source, spans, offset);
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

bool AllowWideRowLanes(bool allowed) {
#ifdef TESSARY_ROWS_SIMD
  const bool before = gWideLanesAllowed;
  gWideLanesAllowed = allowed;
  return before;
#else
  return allowed;
#endif
}
