#include "core/image/GaussianBlur.h"

#include "core/image/AreaTransfer.h"
#include "core/image/RasterBuffer.h"

#include <cmath>
#include <cstring>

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

// out[j] = (sum over i of weight[i] * rows[i][j]) >> 24. An 8-bit sample times
// a weight stays below 2^32, and so does the sum since the weights sum to 2^24.
void Convolve(const uint32_t* weights, int32_t taps, const uint8_t* const* rows, int32_t step,
              uint8_t* out, uint32_t* acc, int32_t width) {
  for (int32_t j = 0; j < width; ++j) acc[j] = 0;
  for (int32_t i = 0; i < taps; ++i) {
    const uint32_t w = weights[i];
    const uint8_t* row = rows[i] + intptr_t(i) * step;
    for (int32_t j = 0; j < width; ++j) acc[j] += w * uint32_t(row[j]);
  }
  for (int32_t j = 0; j < width; ++j) out[j] = uint8_t(acc[j] >> 24);
}

}  // namespace

void GaussianBlur8(IOfflineImage& image, const VRect& rect, double sigma) {
  XRect area = IntersectRects(rect, static_cast<const XRect&>(image));
  if (area.IsEmpty()) return;
  const int32_t r = BlurRadius(sigma);
  if (r == 0) return;
  const std::vector<uint32_t> weights = BuildKernel(sigma, r);
  const int32_t taps = 2 * r + 1;
  const int32_t width = area.Width();
  const int32_t padded = width + 2 * r;

  // A ring of 2r + 1 padded rows, each convolved in place into its first
  // `width` bytes once read.
  TRasterBuffer ring(VRect{0, area.left - r, taps, area.right + r}, 1);
  std::vector<uint32_t> acc(static_cast<size_t>(width));
  std::vector<uint8_t> out(static_cast<size_t>(width));
  std::vector<const uint8_t*> rows(static_cast<size_t>(taps));
  auto slot = [&](int32_t imageRow) {
    return ring.Data() + intptr_t((imageRow - (area.top - r)) % taps) * padded;
  };
  auto readRow = [&](int32_t imageRow) {
    uint8_t* row = slot(imageRow);
    ReadPaddedArea8(VRect{imageRow, area.left - r, imageRow + 1, area.right + r}, image,
                    VPixelLock{row, 1, padded}, kPadClampToEdge);
    // Tap i reads row + i: Convolve adds i x step, so step 1 walks along the row.
    for (int32_t i = 0; i < taps; ++i) rows[size_t(i)] = row;
    Convolve(weights.data(), taps, rows.data(), 1, row, acc.data(), width);
  };

  for (int32_t v = area.top - r; v < area.top + r; ++v) readRow(v);
  for (int32_t y = area.top; y < area.bottom; ++y) {
    readRow(y + r);
    for (int32_t i = 0; i < taps; ++i) rows[size_t(i)] = slot(y - r + i);
    Convolve(weights.data(), taps, rows.data(), 0, out.data(), acc.data(), width);
    WriteImageArea8(image, VRect{y, area.left, y + 1, area.right}, VPixelLock{out.data(), 1, width});
  }
}
