#include "core/image/GaussianBlur.h"

#include "core/image/AreaTransfer.h"
#include "core/image/SimdLanes.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>


int32_t BlurRadius(double sigma) {
  if (!(sigma > 0)) return 0;
  const double pi = std::acos(-1.0);
  const double square = -2.0 * sigma * sigma * std::log(sigma * std::sqrt(2.0 * pi) / 510.0);
  if (!(square > 0)) return 0;
  return int32_t(std::floor(std::sqrt(square)));
}

std::vector<uint32_t> BuildKernel(double sigma, int32_t radius) {
  const size_t n = size_t(2 * radius + 1);
  std::vector<double> g(n);
  double sum = 0;
  for (int32_t x = -radius; x <= radius; ++x) {
    const double t = double(x) / sigma;
    g[size_t(x + radius)] = std::exp(-0.5 * (t * t));
    sum += g[size_t(x + radius)];
  }
  std::vector<uint32_t> weights(n);
  std::vector<double> residual(n);
  int64_t remainder = int64_t(kBlurKernelSum);
  for (size_t i = 0; i < n; ++i) {
    const double d = g[i] * double(kBlurKernelSum) / sum;
    weights[i] = uint32_t(std::floor(d + 0.5));
    residual[i] = d - double(weights[i]);
    remainder -= int64_t(weights[i]);
  }
  // Rounding leaves the sum a few units off; the units go to (or come from)
  // the entries that rounding treated worst, the first of equal ones.
  for (; remainder > 0; --remainder) {
    size_t best = 0;
    for (size_t i = 1; i < n; ++i)
      if (residual[i] > residual[best]) best = i;
    ++weights[best];
    residual[best] -= 1;
  }
  for (; remainder < 0; ++remainder) {
    size_t best = 0;
    for (size_t i = 1; i < n; ++i)
      if (residual[i] < residual[best]) best = i;
    --weights[best];
    residual[best] += 1;
  }
  return weights;
}

namespace {

// Each weight is split as w = a x 2^16 + b with b in -32768..32767, so both
// halves fit signed 16-bit multiplies that add neighbouring taps in pairs into
// 32-bit lanes. The true sum is below 2^32 (255 x 2^24 is), so adding the
// halves modulo 2^32 gives it exactly, whatever the partial sums overflow to.
struct TPairKernel {
  std::vector<uint32_t> weights;     // the 2r + 1 weights
  std::vector<uint32_t> high, low;   // per pair of taps: (a, b) of tap 2p in the low half, of 2p + 1 above
  int32_t pairs = 0;

  explicit TPairKernel(std::vector<uint32_t> w) : weights(std::move(w)) {
    const int32_t n = int32_t(weights.size());
    pairs = (n + 1) / 2;
    for (int32_t p = 0; p < pairs; ++p) {
      uint32_t a[2] = {0, 0}, b[2] = {0, 0};
      for (int32_t k = 0; k < 2; ++k) {
        if (2 * p + k >= n) continue;
        const uint32_t weight = weights[size_t(2 * p + k)];
        a[k] = (weight + 32768) >> 16;
        b[k] = (weight - (a[k] << 16)) & 0xFFFF;
      }
      high.push_back(a[0] | (a[1] << 16));
      low.push_back(b[0] | (b[1] << 16));
    }
    Fold();
  }

  // Down the columns the mirrored rows are added first (at most 510, so the
  // sum fits a signed 16-bit lane) and weigh the smaller of their two
  // weights; the units by which the larger exceeds it come as sums of two
  // rows that have the same units. Every folded tap adds exactly two rows,
  // -1 standing for a row of zeros; pairs of folded taps share one
  // multiply-add.
  std::vector<int32_t> foldRows;  // tap k adds rows foldRows[2k] and foldRows[2k + 1]
  std::vector<uint32_t> foldHigh, foldLow;
  int32_t foldPairs = 0;

  void Fold() {
    const int32_t n = int32_t(weights.size()), r = n / 2;
    std::vector<uint32_t> foldWeights;
    std::vector<uint32_t> units(size_t(n), 0);
    auto add = [&](int32_t first, int32_t second, uint32_t weight) {
      foldRows.push_back(first);
      foldRows.push_back(second);
      foldWeights.push_back(weight);
    };
    for (int32_t k = 0; k < r; ++k) {
      const uint32_t shared = std::min(weights[size_t(k)], weights[size_t(n - 1 - k)]);
      add(k, n - 1 - k, shared);
      units[size_t(k)] = weights[size_t(k)] - shared;
      units[size_t(n - 1 - k)] = weights[size_t(n - 1 - k)] - shared;
    }
    add(r, -1, weights[size_t(r)]);
    for (int32_t i = 0; i < n; ++i) {
      if (!units[size_t(i)]) continue;
      int32_t partner = -1;
      for (int32_t k = i + 1; k < n && partner < 0; ++k)
        if (units[size_t(k)] == units[size_t(i)]) partner = k;
      add(i, partner, units[size_t(i)]);
      units[size_t(i)] = 0;
      if (partner >= 0) units[size_t(partner)] = 0;
    }
    if (foldWeights.size() % 2) add(-1, -1, 0);
    foldPairs = int32_t(foldWeights.size() / 2);
    for (int32_t p = 0; p < foldPairs; ++p) {
      uint32_t a[2], b[2];
      for (int32_t k = 0; k < 2; ++k) {
        const uint32_t weight = foldWeights[size_t(2 * p + k)];
        a[k] = (weight + 32768) >> 16;
        b[k] = (weight - (a[k] << 16)) & 0xFFFF;
      }
      foldHigh.push_back(a[0] | (a[1] << 16));
      foldLow.push_back(b[0] | (b[1] << 16));
    }
  }
};

// The exact sum for one output from n samples `step` apart, >> 24.
template <class Sample>
inline uint32_t ConvolveOne(const std::vector<uint32_t>& weights, const Sample* s, intptr_t step) {
  uint32_t sum = 0;
  for (size_t i = 0; i < weights.size(); ++i) sum += weights[i] * uint32_t(s[intptr_t(i) * step]);
  return sum >> 24;
}

#ifdef TESSARY_SIMD_LANES
#define TESSARY_BLUR_SIMD 1

struct TLanes128 : simd::TLanes128Base {
  static constexpr int32_t kWords = 8;
  TESSARY_LANES("sse2") V Set32(uint32_t v) { return _mm_set1_epi32(int32_t(v)); }
  TESSARY_LANES("sse2") V Add32(V a, V b) { return _mm_add_epi32(a, b); }
  TESSARY_LANES("sse2") V Madd(V a, V b) { return _mm_madd_epi16(a, b); }
  TESSARY_LANES("sse2") V Shift24(V a) { return _mm_srli_epi32(a, 24); }
  TESSARY_LANES("sse2") V Up16(V a) { return _mm_slli_epi32(a, 16); }
  TESSARY_LANES("sse2") V Or(V a, V b) { return _mm_or_si128(a, b); }
  TESSARY_LANES("sse2") V LoadWords(const uint16_t* p) { return Load(reinterpret_cast<const uint8_t*>(p)); }
  TESSARY_LANES("sse2") void StoreWords(uint16_t* p, V v) { Store(reinterpret_cast<uint8_t*>(p), v); }
  // kWords bytes widened to 16 bits.
  TESSARY_LANES("sse2") V LoadBytesAsWords(const uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const V*>(p)), _mm_setzero_si128());
  }
  // kWords 16-bit lanes of 0..255 stored as bytes.
  TESSARY_LANES("sse2") void StoreWordsAsBytes(uint8_t* p, V v) {
    _mm_storel_epi64(reinterpret_cast<V*>(p), _mm_packus_epi16(v, v));
  }
};

struct TLanes256 : simd::TLanes256Base {
  static constexpr int32_t kWords = 16;
  TESSARY_LANES("avx2") V Set32(uint32_t v) { return _mm256_set1_epi32(int32_t(v)); }
  TESSARY_LANES("avx2") V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
  TESSARY_LANES("avx2") V Madd(V a, V b) { return _mm256_madd_epi16(a, b); }
  TESSARY_LANES("avx2") V Shift24(V a) { return _mm256_srli_epi32(a, 24); }
  TESSARY_LANES("avx2") V Up16(V a) { return _mm256_slli_epi32(a, 16); }
  TESSARY_LANES("avx2") V Or(V a, V b) { return _mm256_or_si256(a, b); }
  TESSARY_LANES("avx2") V LoadWords(const uint16_t* p) { return Load(reinterpret_cast<const uint8_t*>(p)); }
  TESSARY_LANES("avx2") void StoreWords(uint16_t* p, V v) { Store(reinterpret_cast<uint8_t*>(p), v); }
  TESSARY_LANES("avx2") V LoadBytesAsWords(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }
  // The pack works within each 128-bit half; the permute brings both halves'
  // bytes together in the low half.
  TESSARY_LANES("avx2") void StoreWordsAsBytes(uint8_t* p, V v) {
    const V packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(v, v), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(packed));
  }
};

#if defined(__x86_64__)
#define TESSARY_BLUR_512 1
// The compiler's own 512-bit shift wrappers trip its uninitialised-value
// warning under a target attribute.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// 512-bit lanes where the processor has them, in 64-bit builds only.
struct TLanes512 {
  using V = __m512i;
  static constexpr int32_t kWords = 32;
  TESSARY_LANES("avx512f,avx512bw") V Zero() { return _mm512_setzero_si512(); }
  TESSARY_LANES("avx512f,avx512bw") V Set32(uint32_t v) { return _mm512_set1_epi32(int32_t(v)); }
  TESSARY_LANES("avx512f,avx512bw") V Add16(V a, V b) { return _mm512_add_epi16(a, b); }
  TESSARY_LANES("avx512f,avx512bw") V Add32(V a, V b) { return _mm512_add_epi32(a, b); }
  TESSARY_LANES("avx512f,avx512bw") V Madd(V a, V b) { return _mm512_madd_epi16(a, b); }
  TESSARY_LANES("avx512f,avx512bw") V Shift24(V a) { return _mm512_srli_epi32(a, 24); }
  TESSARY_LANES("avx512f,avx512bw") V Up16(V a) { return _mm512_slli_epi32(a, 16); }
  TESSARY_LANES("avx512f,avx512bw") V Or(V a, V b) { return _mm512_or_si512(a, b); }
  TESSARY_LANES("avx512f,avx512bw") V Lo16(V a, V b) { return _mm512_unpacklo_epi16(a, b); }
  TESSARY_LANES("avx512f,avx512bw") V Hi16(V a, V b) { return _mm512_unpackhi_epi16(a, b); }
  TESSARY_LANES("avx512f,avx512bw") V Pack32(V a, V b) { return _mm512_packs_epi32(a, b); }
  TESSARY_LANES("avx512f,avx512bw") V LoadWords(const uint16_t* p) { return _mm512_loadu_si512(p); }
  TESSARY_LANES("avx512f,avx512bw") void StoreWords(uint16_t* p, V v) { _mm512_storeu_si512(p, v); }
  TESSARY_LANES("avx512f,avx512bw") V LoadBytesAsWords(const uint8_t* p) {
    return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
  }
  // Every lane holds 0..255 here, so narrowing each to its low byte is exact.
  TESSARY_LANES("avx512f,avx512bw") void StoreWordsAsBytes(uint8_t* p, V v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm512_cvtepi16_epi8(v));
  }
};
#endif

// Across a row: out[j] = sum w_i in[j + i]. A pair of taps multiplies the
// samples at j + 2p and j + 2p + 1, so loads from j give the even outputs
// and loads from j + 1 the odd ones; their 32-bit results interleave as the
// two halves of each lane. Reads one sample past the last tap (weight 0).
#define TESSARY_ROW_BLOCKS(L) \
  using V = typename L::V; \
  int32_t j = 0; \
  for (; j + L::kWords <= width; j += L::kWords) { \
    V evenHigh = L::Zero(), evenLow = L::Zero(), oddHigh = L::Zero(), oddLow = L::Zero(); \
    for (int32_t p = 0; p < kernel.pairs; ++p) { \
      const V a = L::Set32(kernel.high[size_t(p)]), b = L::Set32(kernel.low[size_t(p)]); \
      const V even = L::LoadBytesAsWords(in + j + 2 * p), odd = L::LoadBytesAsWords(in + j + 2 * p + 1); \
      evenHigh = L::Add32(evenHigh, L::Madd(even, a)); \
      evenLow = L::Add32(evenLow, L::Madd(even, b)); \
      oddHigh = L::Add32(oddHigh, L::Madd(odd, a)); \
      oddLow = L::Add32(oddLow, L::Madd(odd, b)); \
    } \
    const V e = L::Shift24(L::Add32(evenLow, L::Up16(evenHigh))); \
    const V o = L::Shift24(L::Add32(oddLow, L::Up16(oddHigh))); \
    L::StoreWords(out + j, L::Or(e, L::Up16(o))); \
  } \
  return j;

// Down the columns: out[j] = sum w_i rows[i][j], over the folded taps, whose
// rows `folded` lists as pointers (foldRows with rows and a zero row). The
// unpacks pair folded tap 2p with 2p + 1 and the pack undoes their order.
#define TESSARY_COLUMN_BLOCKS(L) \
  using V = typename L::V; \
  int32_t j = 0; \
  for (; j + L::kWords <= width; j += L::kWords) { \
    V loHigh = L::Zero(), loLow = L::Zero(), hiHigh = L::Zero(), hiLow = L::Zero(); \
    for (int32_t p = 0; p < kernel.foldPairs; ++p) { \
      const V a = L::Set32(kernel.foldHigh[size_t(p)]), b = L::Set32(kernel.foldLow[size_t(p)]); \
      const uint16_t* const* pair = folded + 4 * p; \
      const V first = L::Add16(L::LoadWords(pair[0] + j), L::LoadWords(pair[1] + j)); \
      const V second = L::Add16(L::LoadWords(pair[2] + j), L::LoadWords(pair[3] + j)); \
      const V lo = L::Lo16(first, second), hi = L::Hi16(first, second); \
      loHigh = L::Add32(loHigh, L::Madd(lo, a)); \
      loLow = L::Add32(loLow, L::Madd(lo, b)); \
      hiHigh = L::Add32(hiHigh, L::Madd(hi, a)); \
      hiLow = L::Add32(hiLow, L::Madd(hi, b)); \
    } \
    const V s0 = L::Shift24(L::Add32(loLow, L::Up16(loHigh))); \
    const V s1 = L::Shift24(L::Add32(hiLow, L::Up16(hiHigh))); \
    L::StoreWordsAsBytes(out + j, L::Pack32(s0, s1)); \
  } \
  return j;

int32_t RowBlocksNarrow(const TPairKernel& kernel, const uint8_t* in, uint16_t* out, int32_t width) {
  TESSARY_ROW_BLOCKS(TLanes128)
}
__attribute__((target("avx2"))) int32_t RowBlocksWide(const TPairKernel& kernel, const uint8_t* in, uint16_t* out,
                                                      int32_t width) {
  TESSARY_ROW_BLOCKS(TLanes256)
}
int32_t ColumnBlocksNarrow(const TPairKernel& kernel, const uint16_t* const* folded, uint8_t* out, int32_t width) {
  TESSARY_COLUMN_BLOCKS(TLanes128)
}
__attribute__((target("avx2"))) int32_t ColumnBlocksWide(const TPairKernel& kernel, const uint16_t* const* folded,
                                                         uint8_t* out, int32_t width) {
  TESSARY_COLUMN_BLOCKS(TLanes256)
}

#ifdef TESSARY_BLUR_512
__attribute__((target("avx512f,avx512bw"))) int32_t RowBlocks512(const TPairKernel& kernel, const uint8_t* in,
                                                                 uint16_t* out, int32_t width) {
  TESSARY_ROW_BLOCKS(TLanes512)
}
__attribute__((target("avx512f,avx512bw"))) int32_t ColumnBlocks512(const TPairKernel& kernel,
                                                                    const uint16_t* const* folded, uint8_t* out,
                                                                    int32_t width) {
  TESSARY_COLUMN_BLOCKS(TLanes512)
}
#endif

int32_t gLaneLimit = 512;
// The widest lanes, in bits, that both the processor and the limit allow.
int32_t LaneBits() {
  static const int32_t available =
#ifdef TESSARY_BLUR_512
      __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512f") ? 512 :
#endif
      __builtin_cpu_supports("avx2") ? 256 : 128;
  return std::min(available, gLaneLimit);
}
#endif

int32_t gBandRows = 0;

// out[j] = (sum over i of weight[i] x in[j + i]) >> 24 for j < width.
void ConvolveRow(const TPairKernel& kernel, const uint8_t* in, uint16_t* out, int32_t width) {
  int32_t j = 0;
#ifdef TESSARY_BLUR_SIMD
  const int32_t bits = LaneBits();
#ifdef TESSARY_BLUR_512
  if (bits >= 512) j = RowBlocks512(kernel, in, out, width);
#endif
  if (bits == 256) j = RowBlocksWide(kernel, in, out, width);
  if (bits == 128) j = RowBlocksNarrow(kernel, in, out, width);
#endif
  for (; j < width; ++j) out[j] = uint16_t(ConvolveOne(kernel.weights, in + j, 1));
}

// out[j] = (sum over i of weight[i] x rows[i][j]) >> 24 for j < width;
// `folded` has room for the folded taps' pointers, `zeros` is a zero row.
void ConvolveColumns(const TPairKernel& kernel, const uint16_t* const* rows, const uint16_t* zeros,
                     const uint16_t** folded, uint8_t* out, int32_t width) {
  int32_t j = 0;
#ifdef TESSARY_BLUR_SIMD
  for (size_t i = 0; i < kernel.foldRows.size(); ++i)
    folded[i] = kernel.foldRows[i] < 0 ? zeros : rows[kernel.foldRows[i]];
  const int32_t bits = LaneBits();
#ifdef TESSARY_BLUR_512
  if (bits >= 512) j = ColumnBlocks512(kernel, folded, out, width);
#endif
  if (bits == 256) j = ColumnBlocksWide(kernel, folded, out, width);
  if (bits == 128) j = ColumnBlocksNarrow(kernel, folded, out, width);
#else
  (void)zeros;
  (void)folded;
#endif
  for (; j < width; ++j) {
    uint32_t sum = 0;
    for (size_t i = 0; i < kernel.weights.size(); ++i) sum += kernel.weights[i] * uint32_t(rows[i][j]);
    out[j] = uint8_t(sum >> 24);
  }
}

}  // namespace

void GaussianBlur8(IOfflineImage& image, const VRect& rect, double sigma) {
  // The buffers hold one byte a pixel: more channels would be read past their rows.
  if (image.channelCount != 1) throw std::invalid_argument("blur of an image with more than one channel");
  XRect area = IntersectRects(rect, static_cast<const XRect&>(image));
  if (area.IsEmpty()) return;
  const int32_t r = BlurRadius(sigma);
  if (r == 0) return;
  const TPairKernel kernel(BuildKernel(sigma, r));
  const int32_t taps = 2 * r + 1;
  const int32_t width = area.Width();
  // Room for the sample past the last tap and a whole block of loads.
  const int32_t padded = width + 2 * r + 64;
  // Bands of rows are read, blurred across into 16-bit rows, blurred down and
  // written back. A band's rows are read only after the rows above it are
  // written, so the image changes in place: the last 2r rows blurred across
  // stay in the ring for the next band, which rereads nothing.
  const int32_t band = std::max(1, gBandRows > 0 ? gBandRows : std::clamp((1 << 17) / width, 16, 256));
  const int32_t ringRows = band + 2 * r;
  std::vector<uint8_t> input(size_t(band) * size_t(padded));
  std::vector<uint16_t> ring(size_t(ringRows) * size_t(width) + 32);
  std::vector<uint8_t> output(size_t(band) * size_t(width));
  std::vector<const uint16_t*> rows(static_cast<size_t>(taps));
  std::vector<const uint16_t*> folded(kernel.foldRows.size());
  const std::vector<uint16_t> zeros(size_t(width) + 32, 0);
  auto slot = [&](int32_t imageRow) {
    return ring.data() + intptr_t((imageRow - (area.top - r)) % ringRows) * width;
  };
  // Rows from..to (exclusive) of the image, clamped at its edges, across.
  auto readRows = [&](int32_t from, int32_t to) {
    for (int32_t start = from; start < to; start += band) {
      const int32_t end = std::min(to, start + band);
      ReadPaddedArea8(VRect{start, area.left - r, end, area.right + r}, image,
                      VPixelLock{input.data(), 1, padded}, kPadClampToEdge);
      for (int32_t v = start; v < end; ++v)
        ConvolveRow(kernel, input.data() + intptr_t(v - start) * padded, slot(v), width);
    }
  };

  readRows(area.top - r, area.top + r);
  for (int32_t top = area.top; top < area.bottom; top += band) {
    const int32_t bottom = std::min(area.bottom, top + band);
    readRows(top + r, bottom + r);
    for (int32_t y = top; y < bottom; ++y) {
      for (int32_t i = 0; i < taps; ++i) rows[size_t(i)] = slot(y - r + i);
      ConvolveColumns(kernel, rows.data(), zeros.data(), folded.data(), output.data() + intptr_t(y - top) * width,
                      width);
    }
    WriteImageArea8(image, VRect{top, area.left, bottom, area.right}, VPixelLock{output.data(), 1, width});
  }
}

bool AllowWideBlurLanes(bool allowed) {
  return LimitBlurLanes(allowed ? 512 : 128) > 128;
}

int32_t LimitBlurLanes(int32_t bits) {
#ifdef TESSARY_BLUR_SIMD
  const int32_t before = gLaneLimit;
  gLaneLimit = bits < 256 ? 128 : bits < 512 ? 256 : 512;
  return before;
#else
  return bits;
#endif
}

int32_t SetBlurBandRows(int32_t rows) {
  const int32_t before = gBandRows;
  gBandRows = rows;
  return before;
}
