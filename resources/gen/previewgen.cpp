// Draws the Make Work Path dialog's preview pictures: a small soft-edged
// shape, traced by the product's own tracer at each choke and tolerance the
// dialog offers, shown five times enlarged with the outline and its knots
// over it. Writes preview_<id>.bmp (250 x 256, 8 bits, 256 colours) and
// previews_gen.rc into the folder it is given.
#include "paths/ContourTracer.h"
#include "paths/PathSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kScale = 5;  // picture pixels per shape pixel
constexpr int kShapeWidth = kPreviewWidth / kScale;                      // 50
// Rounded up because 256 picture rows need 51.2 shape rows: the last shape row, 51, shows only as
// picture row 255.
constexpr int kShapeHeight = (kPreviewHeight + kScale - 1) / kScale;     // 52

// Palette: a ramp of greys for the mask, then the drawing colours.
constexpr int kRampSize = 250;
// These start right after the ramp's last index, 249, so a mask grey can never be taken for a
// drawing colour.
constexpr uint8_t kOutline = 250, kKnot = 251, kPaper = 252;

// Rises from 0 to 1 and is level at both ends, so a fade runs into the flat areas without a
// crease. The clamp matters because the cubic leaves 0..1 outside that range.
double SmoothStep(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// A leaf with a notch and a hole, its edge fading over about six pixels, so
// the choke moves the outline visibly and the tolerance cuts its curves.
std::vector<uint8_t> SoftShape() {
  std::vector<uint8_t> m(size_t(kShapeWidth) * kShapeHeight);
  for (int r = 0; r < kShapeHeight; ++r)
    for (int c = 0; c < kShapeWidth; ++c) {
      const double y = r + 0.5 - kShapeHeight / 2.0, x = c + 0.5 - kShapeWidth / 2.0;
      const double angle = std::atan2(y, x);
      const double radius = std::sqrt(x * x + y * y);
      // The rim stays between 12.5 and 21.5 from the centre. With the 3 pixels of fade beyond it
      // the shape ends by 24.5, where the outermost sample columns lie, so the mask is 0 along the
      // whole border.
      const double rim = 17.0 + 3.0 * std::sin(3 * angle) + 1.5 * std::cos(5 * angle);
      // Half strength on the rim itself, full from 3 pixels inside it and 0 from 3 pixels outside.
      double inside = SmoothStep((rim - radius) / 6.0 + 0.5);
      const double hx = x - 4.0, hy = y + 3.0;
      // Multiplying cuts the hole out of the leaf: 0 within 1.5 pixels of the hole's centre, half
      // at 3.5 and untouched from 5.5.
      inside *= SmoothStep((std::sqrt(hx * hx + hy * hy) - 3.5) / 4.0 + 0.5);
      m[size_t(r) * kShapeWidth + size_t(c)] = uint8_t(std::lround(255 * inside));
    }
  return m;
}

struct TPicture {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kPreviewWidth) * kPreviewHeight, kPaper);
  void Put(int x, int y, uint8_t colour) {
    // Clips here, so the drawing methods may run over the picture's edge.
    if (x >= 0 && y >= 0 && x < kPreviewWidth && y < kPreviewHeight)
      pixels[size_t(y) * kPreviewWidth + size_t(x)] = colour;
  }
  void Dot(double x, double y, int radius, uint8_t colour) {
    // Fills a square of side 2 * radius + 1. Flooring before the cast sends -0.4 to pixel -1,
    // which is clipped, where a plain cast would put it on pixel 0.
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx) Put(int(std::floor(x)) + dx, int(std::floor(y)) + dy, colour);
  }
  void Line(double x0, double y0, double x1, double y1, uint8_t colour) {
    // One more step than the longer axis needs keeps each step under a pixel, so the line has no
    // gaps, and avoids a division by zero when both ends coincide.
    const int steps = int(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)))) + 1;
    for (int i = 0; i <= steps; ++i) {
      const double t = double(i) / steps;
      Dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 0, colour);
      // The extra pixel to the right makes steep strokes two pixels wide.
      Put(int(std::floor(x0 + (x1 - x0) * t)) + 1, int(std::floor(y0 + (y1 - y0) * t)), colour);
    }
  }
};

// The mask, enlarged with bilinear steps between the samples.
void DrawMask(TPicture& p, const std::vector<uint8_t>& m) {
  // Repeats the edge samples outwards, since the interpolation asks for neighbours at -1 and one
  // past the last.
  auto at = [&](int r, int c) {
    r = std::clamp(r, 0, kShapeHeight - 1);
    c = std::clamp(c, 0, kShapeWidth - 1);
    return double(m[size_t(r) * kShapeWidth + size_t(c)]);
  };
  for (int y = 0; y < kPreviewHeight; ++y)
    for (int x = 0; x < kPreviewWidth; ++x) {
      // Maps pixel centres to sample centres: pixel 2 falls exactly on sample 0, while pixel 0
      // gives -0.4 and so blends samples -1 and 0.
      const double sy = (y + 0.5) / kScale - 0.5, sx = (x + 0.5) / kScale - 0.5;
      const int r = int(std::floor(sy)), c = int(std::floor(sx));
      const double fy = sy - r, fx = sx - c;
      const double v = (at(r, c) * (1 - fx) + at(r, c + 1) * fx) * (1 - fy) +
                       (at(r + 1, c) * (1 - fx) + at(r + 1, c + 1) * fx) * fy;
      // Paper-white outside, a mid grey fully inside.
      const int shade = int(std::lround((kRampSize - 1) * (1.0 - 0.55 * v / 255.0)));
      // A mask value of 0 gives index 249 and 255 gives 112.
      p.Put(x, y, uint8_t(std::clamp(shade, 0, kRampSize - 1)));
    }
}

void DrawOutline(TPicture& p, const TContourSet& set) {
  auto px = [](int32_t h) { return double(h) / kContourScale * kScale; };
  for (const TContourRange& r : set.ranges) {
    for (int32_t i = r.first; i < r.end; ++i) {
      const TContourPoint& a = set.points[size_t(i)];
      // The range is half open and the contour closed, so the last point joins back to the first.
      const TContourPoint& b = set.points[size_t(i + 1 < r.end ? i + 1 : r.first)];
      p.Line(px(a.h), px(a.v), px(b.h), px(b.v), kOutline);
    }
    // A second pass, so that the contour's own lines don't cover its knots.
    for (int32_t i = r.first; i < r.end; ++i)
      p.Dot(px(set.points[size_t(i)].h), px(set.points[size_t(i)].v), 1, kKnot);
  }
}

void Put16(std::vector<uint8_t>& f, uint32_t v) {
  f.push_back(uint8_t(v));
  f.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& f, uint32_t v) {
  Put16(f, v & 0xFFFF);
  Put16(f, v >> 16);
}

std::vector<uint8_t> BitmapFile(const TPicture& p) {
  // Rows are padded to a multiple of 4 bytes, as the format demands: 250 becomes 252.
  const uint32_t stride = (kPreviewWidth + 3) / 4 * 4;
  const uint32_t offset = 14 + 40 + 256 * 4;
  std::vector<uint8_t> f;
  f.push_back('B');
  f.push_back('M');
  Put32(f, offset + stride * kPreviewHeight);
  Put32(f, 0);
  Put32(f, offset);
  Put32(f, 40);
  Put32(f, kPreviewWidth);
  Put32(f, kPreviewHeight);  // bottom-up
  Put16(f, 1);
  Put16(f, 8);
  Put32(f, 0);
  Put32(f, stride * kPreviewHeight);
  // Pixels per metre, about 72 per inch.
  Put32(f, 2835);
  Put32(f, 2835);
  Put32(f, 256);
  Put32(f, 0);
  for (int i = 0; i < 256; ++i) {
    uint8_t r = 0, g = 0, b = 0;
    if (i < kRampSize) {
      // Stretches 0..249 over 0..255, so index 112 becomes grey 114.
      r = g = b = uint8_t(i * 255 / (kRampSize - 1));
    } else if (i == kOutline) {
      r = 220, g = 30, b = 30;
    } else if (i == kKnot) {
      r = 20, g = 40, b = 200;
    } else if (i == kPaper) {
      r = g = b = 255;
    }
    // Colour table entries are stored blue first, with a reserved fourth byte.
    f.push_back(b);
    f.push_back(g);
    f.push_back(r);
    f.push_back(0);
  }
  for (int y = kPreviewHeight - 1; y >= 0; --y) {
    const uint8_t* row = p.pixels.data() + size_t(y) * kPreviewWidth;
    f.insert(f.end(), row, row + kPreviewWidth);
    for (uint32_t pad = kPreviewWidth; pad < stride; ++pad) f.push_back(0);
  }
  return f;
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "previewgen: cannot write %s\n", path.c_str());
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The close comes first in the condition so that it runs even after a short write; it also
  // flushes, so it can be what reveals a full disk.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::fprintf(stderr, "previewgen: short write to %s\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: previewgen <folder>\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::vector<uint8_t> shape = SoftShape();
  std::string script = "// Written by the preview generator.\n";
  bool ok = true;
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 9; ++column) {
      const int32_t choke = kPreviewChokes[row], tolerance = kPreviewTolerances[column];
      // The id names both the file and its resource, so it has to differ for each pair of choke
      // and tolerance.
      const int32_t id = PreviewBitmapId(choke, tolerance);
      // Traced at the shape's own size, so the enlarged picture shows the
      // tolerance five times over.
      const TContourSet set = TracePlainRows(shape.data(), kShapeWidth, 0, 0, kShapeHeight,
                                             kShapeWidth, PathTraceLevel(choke),
                                             PathTolerancePixels(tolerance));
      TPicture picture;
      // The mask paints every pixel, so it has to come before the outline.
      DrawMask(picture, shape);
      DrawOutline(picture, set);
      const std::string name = "preview_" + std::to_string(id) + ".bmp";
      // The &= still calls Write after an earlier failure, so each failing file is reported and
      // the exit code ends up 1.
      ok &= Write(dir + "/" + name, BitmapFile(picture));
      script += std::to_string(id) + " BITMAP \"" + name + "\"\n";
    }
  ok &= Write(dir + "/previews_gen.rc", std::vector<uint8_t>(script.begin(), script.end()));
  return ok ? 0 : 1;
}
