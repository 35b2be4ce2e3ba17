/*
 * Converts a colour between six component layouts by way of one gamma-encoded RGB triple of
 * doubles, so each layout needs just one decoder and one encoder. ToRgb decodes the integers and
 * FromRgb encodes them again, both switching on the space and returning false for one they don't
 * handle. ConvertColourComponents runs the two in that order and alone touches the caller's array.
 * Nothing is kept between calls. A new space needs a case in both switches.
 */
#include "minihost/ColourModel.h"

#include <algorithm>
#include <cmath>

namespace minihost {

namespace {

struct Rgb {
  double r, g, b;  // 0..1
};

double Clamp01(double x) { return x < 0 ? 0 : (x > 1 ? 1 : x); }
// Clamping first keeps the narrowing in range; halves round up, so 0.5 gives 127.5 and then 128.
int16_t To255(double x) { return int16_t(std::lround(Clamp01(x) * 255.0)); }
double From255(int16_t c) { return Clamp01(c / 255.0); }

// Hue in turns 0..1 with saturation and value or lightness.
void ToHue(const Rgb& c, double& hue, double& max, double& min) {
  max = std::max({c.r, c.g, c.b});
  min = std::min({c.r, c.g, c.b});
  double d = max - min;
  // Greys have no hue; returning 0 here also avoids dividing by zero below.
  if (d <= 0) {
    hue = 0;
    return;
  }
  // Adding 6 before the remainder keeps hues just below red positive: r 1, g 0, b 0.5 gives 5.5
  // sixths, not -0.5.
  if (max == c.r) hue = std::fmod((c.g - c.b) / d + 6.0, 6.0);
  else if (max == c.g) hue = (c.b - c.r) / d + 2.0;
  else hue = (c.r - c.g) / d + 4.0;
  hue /= 6.0;
}

Rgb FromHsv(double hue, double s, double v) {
  double h = std::fmod(hue, 1.0) * 6.0;
  // fmod keeps the sign, so a negative hue is wrapped up: -30 degrees becomes 330.
  if (h < 0) h += 6.0;
  double c = v * s, x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1)), m = v - c;
  double r = 0, g = 0, b = 0;
  switch (int(h)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    // Also takes h at exactly 6, which adding 6 to a tiny negative can round to.
    default: r = c, b = x; break;
  }
  return {r + m, g + m, b + m};
}

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
// Negative input, which Lab colours outside RGB produce, takes the linear branch, so pow never
// sees it.
double Gamma(double c) {
  return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}
// D65 white.
constexpr double kXn = 0.95047, kYn = 1.0, kZn = 1.08883;
double LabF(double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; }
// Inverse of LabF; the cube of f is compared with the same threshold, where both branches meet at
// 6/29.
double LabFInv(double f) { return f * f * f > 216.0 / 24389 ? f * f * f : (116 * f - 16) * 27 / 24389; }

bool ToRgb(int16_t space, const int16_t c[4], Rgb& out) {
  switch (space) {
    case host::plugIncolorServicesRGBSpace:
      out = {From255(c[0]), From255(c[1]), From255(c[2])};
      return true;
    case host::plugIncolorServicesHSBSpace:
      out = FromHsv(c[0] / 360.0, From255(c[1]), From255(c[2]));
      return true;
    case host::plugIncolorServicesHSLSpace: {
      double l = From255(c[2]), s = From255(c[1]);
      // HSL is turned into HSV to share FromHsv: l 0.5 with s 1 gives v 1 and saturation 1.
      double v = l + s * std::min(l, 1 - l);
      out = FromHsv(c[0] / 256.0, v > 0 ? 2 * (1 - l / v) : 0, v);
      return true;
    }
    case host::plugIncolorServicesCMYKSpace: {
      double k = From255(c[3]);
      out = {(1 - From255(c[0])) * (1 - k), (1 - From255(c[1])) * (1 - k),
             (1 - From255(c[2])) * (1 - k)};
      return true;
    }
    case host::plugIncolorServicesGraySpace:
      out = {From255(c[0]), From255(c[0]), From255(c[0])};
      return true;
    case host::plugIncolorServicesLabSpace: {
      double fy = (c[0] * 100.0 / 255 + 16) / 116;
      double fx = fy + (c[1] - 128) / 500.0, fz = fy - (c[2] - 128) / 200.0;
      double x = LabFInv(fx) * kXn, y = LabFInv(fy) * kYn, z = LabFInv(fz) * kZn;
      out = {Clamp01(Gamma(3.2404542 * x - 1.5371385 * y - 0.4985314 * z)),
             Clamp01(Gamma(-0.9692660 * x + 1.8760108 * y + 0.0415560 * z)),
             Clamp01(Gamma(0.0556434 * x - 0.2040259 * y + 1.0572252 * z))};
      return true;
    }
    default: return false;
  }
}

bool FromRgb(int16_t space, const Rgb& c, int16_t out[4]) {
  double hue, max, min;
  switch (space) {
    case host::plugIncolorServicesRGBSpace:
      out[0] = To255(c.r), out[1] = To255(c.g), out[2] = To255(c.b), out[3] = 0;
      return true;
    case host::plugIncolorServicesHSBSpace:
      ToHue(c, hue, max, min);
      // The remainder folds a hue that rounds up to 360 back to 0.
      out[0] = int16_t(std::lround(hue * 360.0) % 360);
      out[1] = To255(max > 0 ? (max - min) / max : 0);
      out[2] = To255(max);
      out[3] = 0;
      return true;
    case host::plugIncolorServicesHSLSpace: {
      ToHue(c, hue, max, min);
      double l = (max + min) / 2, d = max - min;
      out[0] = int16_t(std::lround(hue * 256.0) % 256);
      // With d above 0, l lies strictly between 0 and 1, so the divisor isn't zero.
      out[1] = To255(d > 0 ? d / (1 - std::fabs(2 * l - 1)) : 0);
      out[2] = To255(l);
      out[3] = 0;
      return true;
    }
    case host::plugIncolorServicesCMYKSpace: {
      double k = 1 - std::max({c.r, c.g, c.b});
      double w = 1 - k;
      // Black leaves w at 0, so the three inks are set to 0 and k alone carries it.
      out[0] = To255(w > 0 ? (w - c.r) / w : 0);
      out[1] = To255(w > 0 ? (w - c.g) / w : 0);
      out[2] = To255(w > 0 ? (w - c.b) / w : 0);
      out[3] = To255(k);
      return true;
    }
    case host::plugIncolorServicesGraySpace:
      out[0] = To255(0.299 * c.r + 0.587 * c.g + 0.114 * c.b);
      out[1] = out[2] = out[3] = 0;
      return true;
    case host::plugIncolorServicesLabSpace: {
      double r = Linear(c.r), g = Linear(c.g), b = Linear(c.b);
      double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / kXn;
      double y = (0.2126729 * r + 0.7151522 * g + 0.0721750 * b) / kYn;
      double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / kZn;
      double fx = LabF(x), fy = LabF(y), fz = LabF(z);
      // Clamped while still long, before narrowing to 16 bits.
      out[0] = int16_t(std::clamp<long>(std::lround((116 * fy - 16) * 255 / 100), 0, 255));
      out[1] = int16_t(std::clamp<long>(std::lround(500 * (fx - fy)) + 128, 0, 255));
      out[2] = int16_t(std::clamp<long>(std::lround(200 * (fy - fz)) + 128, 0, 255));
      out[3] = 0;
      return true;
    }
    default: return false;
  }
}

}  // namespace

host::OSErr ConvertColourComponents(int16_t fromSpace, int16_t toSpace, int16_t components[4]) {
  if (fromSpace == toSpace) {
    // Known spaces pass unchanged; unknown ones are still refused.
    Rgb probe;
    return ToRgb(fromSpace, components, probe) ? host::noErr : host::paramErr;
  }
  Rgb rgb;
  int16_t out[4];
  // Encoding into a separate array leaves the caller's components untouched when either space is
  // refused.
  if (!ToRgb(fromSpace, components, rgb) || !FromRgb(toSpace, rgb, out)) return host::paramErr;
  std::copy(out, out + 4, components);
  return host::noErr;
}

}  // namespace minihost
