#include "core/image/GaussianBlur.h"

#include "core/image/AreaTransfer.h"
#include "core/image/RasterBuffer.h"
#include "core/image/SimdLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>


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

// sum over i of weight[i] x s[i], >> 24, exactly, in 16-bit SIMD lanes.
// Mirrored taps share their smaller weight m, so one multiply serves both
// samples (x = s[i] + s[2r - i] <= 510); the units by which the larger weight
// exceeds m come as taps of their own with one sample. Each weight is split
// as a x 2^16 + b: a <= 255 and the a's sum to at most 256, so sum(a x) stays
// below 2^16 and fits a 16-bit lane; b x is a 16 x 16 -> 32-bit product. All
// sums are below 2^32, since 255 x 2^24 is.
struct TSplitKernel {
  struct TTap {
    int32_t first, second;  // tap indices of the samples; equal for one sample
    uint16_t high, low;     // a and b
  };
  std::vector<TTap> taps;

  explicit TSplitKernel(const std::vector<uint32_t>& weights) {
    const int32_t n = int32_t(weights.size()), r = n / 2;
    std::vector<TTap> extras;
    for (int32_t i = 0; i <= r; ++i) {
      const int32_t mirror = n - 1 - i;
      const uint32_t shared = std::min(weights[size_t(i)], weights[size_t(mirror)]);
      taps.push_back({i, mirror, uint16_t(shared >> 16), uint16_t(shared & 0xFFFF)});
      if (i == mirror) continue;
      for (int32_t k : {i, mirror})
        if (const uint32_t units = weights[size_t(k)] - shared) extras.push_back({k, k, 0, uint16_t(units)});
    }
    taps.insert(taps.end(), extras.begin(), extras.end());
  }
};

// The same sum for one column, as the vector lanes compute it.
inline uint8_t ConvolveColumn(const TSplitKernel& kernel, const uint8_t* const* source, int32_t j) {
  uint16_t high = 0;
  uint32_t low = 0;
  for (const TSplitKernel::TTap& tap : kernel.taps) {
    const uint32_t x = tap.first == tap.second ? source[tap.first][j]
                                                : uint32_t(source[tap.first][j]) + source[tap.second][j];
    high = uint16_t(high + tap.high * x);
    low += tap.low * x;
  }
  return uint8_t(((uint32_t(high) << 16) + low) >> 24);
}

#ifdef TESSARY_SIMD_LANES
#define TESSARY_BLUR_SIMD 1

struct TLanes128 : simd::TLanes128Base {
  TESSARY_LANES("sse2") V Add32(V a, V b) { return _mm_add_epi32(a, b); }
  TESSARY_LANES("sse2") V Shift24(V a) { return _mm_srli_epi32(a, 24); }
};

struct TLanes256 : simd::TLanes256Base {
  TESSARY_LANES("avx2") V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
  TESSARY_LANES("avx2") V Shift24(V a) { return _mm256_srli_epi32(a, 24); }
};

// The columns from j on in whole blocks of L::kBytes; gives where it stopped.
// One body for both widths: a function compiled for AVX2 cannot take the
// 256-bit lanes from a template compiled without it.
#define TESSARY_CONVOLVE_BLOCKS(L) \
  using V = typename L::V; \
  const V zero = L::Zero(); \
  for (; j + L::kBytes <= width; j += L::kBytes) { \
    V high0 = zero, high1 = zero, low0 = zero, low1 = zero, low2 = zero, low3 = zero; \
    for (const TSplitKernel::TTap& tap : kernel.taps) { \
      const V a = L::Load(source[tap.first] + j); \
      V x0 = L::Lo8(a, zero), x1 = L::Hi8(a, zero); \
      if (tap.first != tap.second) { \
        const V b = L::Load(source[tap.second] + j); \
        x0 = L::Add16(x0, L::Lo8(b, zero)); \
        x1 = L::Add16(x1, L::Hi8(b, zero)); \
      } \
      const V h = L::Set16(tap.high), l = L::Set16(tap.low); \
      high0 = L::Add16(high0, L::MulLo16(x0, h)); \
      high1 = L::Add16(high1, L::MulLo16(x1, h)); \
      const V p0 = L::MulLo16(x0, l), q0 = L::MulHi16(x0, l); \
      const V p1 = L::MulLo16(x1, l), q1 = L::MulHi16(x1, l); \
      low0 = L::Add32(low0, L::Lo16(p0, q0)); \
      low1 = L::Add32(low1, L::Hi16(p0, q0)); \
      low2 = L::Add32(low2, L::Lo16(p1, q1)); \
      low3 = L::Add32(low3, L::Hi16(p1, q1)); \
    } \
    /* (high << 16) + low: interleaving zero below high puts it in the upper half. */ \
    const V s0 = L::Shift24(L::Add32(low0, L::Lo16(zero, high0))); \
    const V s1 = L::Shift24(L::Add32(low1, L::Hi16(zero, high0))); \
    const V s2 = L::Shift24(L::Add32(low2, L::Lo16(zero, high1))); \
    const V s3 = L::Shift24(L::Add32(low3, L::Hi16(zero, high1))); \
    L::Store(out + j, L::Pack16(L::Pack32(s0, s1), L::Pack32(s2, s3))); \
  } \
  return j;

int32_t ConvolveNarrow(const TSplitKernel& kernel, const uint8_t* const* source, uint8_t* out, int32_t width) {
  int32_t j = 0;
  TESSARY_CONVOLVE_BLOCKS(TLanes128)
}
__attribute__((target("avx2"))) int32_t ConvolveWide(const TSplitKernel& kernel, const uint8_t* const* source,
                                                     uint8_t* out, int32_t width) {
  int32_t j = 0;
  TESSARY_CONVOLVE_BLOCKS(TLanes256)
}

bool gWideLanesAllowed = true;
bool WideLanes() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available && gWideLanesAllowed;
}
#endif

// out[j] = (sum over i of weight[i] x source[i][j]) >> 24 for j < width.
void Convolve(const TSplitKernel& kernel, const uint8_t* const* source, uint8_t* out, int32_t width) {
  int32_t j = 0;
#ifdef TESSARY_BLUR_SIMD
  j = WideLanes() ? ConvolveWide(kernel, source, out, width) : ConvolveNarrow(kernel, source, out, width);
#endif
  for (; j < width; ++j) out[j] = ConvolveColumn(kernel, source, j);
}

}  // namespace

void GaussianBlur8(IOfflineImage& image, const VRect& rect, double sigma) {
  // The ring holds one byte a pixel: more channels would be read past its rows.
  if (image.channelCount != 1) throw std::invalid_argument("blur of an image with more than one channel");
  XRect area = IntersectRects(rect, static_cast<const XRect&>(image));
  if (area.IsEmpty()) return;
  const int32_t r = BlurRadius(sigma);
  if (r == 0) return;
  const TSplitKernel kernel(BuildKernel(sigma, r));
  const int32_t taps = 2 * r + 1;
  const int32_t width = area.Width();
  const int32_t padded = width + 2 * r;

  // A ring of 2r + 1 padded rows; once read, each is convolved through the
  // line buffer into its own first `width` bytes.
  TRasterBuffer ring(VRect{0, area.left - r, taps, area.right + r}, 1);
  TRasterBuffer line(VRect{0, area.left, 1, area.right}, 1);
  std::vector<const uint8_t*> source(static_cast<size_t>(taps));
  auto slot = [&](int32_t imageRow) {
    return ring.Data() + intptr_t((imageRow - (area.top - r)) % taps) * padded;
  };
  auto readRow = [&](int32_t imageRow) {
    uint8_t* row = slot(imageRow);
    ReadPaddedArea8(VRect{imageRow, area.left - r, imageRow + 1, area.right + r}, image,
                    VPixelLock{row, 1, padded}, kPadClampToEdge);
    for (int32_t i = 0; i < taps; ++i) source[size_t(i)] = row + i;
    Convolve(kernel, source.data(), line.Data(), width);
    std::memcpy(row, line.Data(), size_t(width));
  };

  for (int32_t v = area.top - r; v < area.top + r; ++v) readRow(v);
  for (int32_t y = area.top; y < area.bottom; ++y) {
    readRow(y + r);
    for (int32_t i = 0; i < taps; ++i) source[size_t(i)] = slot(y - r + i);
    Convolve(kernel, source.data(), line.Data(), width);
    WriteImageArea8(image, VRect{y, area.left, y + 1, area.right}, VPixelLock{line.Data(), 1, width});
  }
}

bool AllowWideBlurLanes(bool allowed) {
#ifdef TESSARY_BLUR_SIMD
  const bool before = gWideLanesAllowed;
  gWideLanesAllowed = allowed;
  return before;
#else
  return allowed;
#endif
}
