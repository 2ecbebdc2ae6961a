#include "core/math_constants.h"
#include "style_tables/colours/colour_conversion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <QPainter>

namespace krvn {

namespace {


// a x b / c rounded half away from zero; -1 for c = 0, never a trap.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  return static_cast<int32_t>(std::llround(static_cast<double>(a) * b / c));
}

int32_t RoundEven(double x) { return static_cast<int32_t>(std::nearbyint(x)); }

uint8_t Byte(int32_t v) { return static_cast<uint8_t>(v & 0xFF); }

}  // namespace

double UndefinedHue() { return std::numeric_limits<double>::quiet_NaN(); }

bool IsNaN(double x) { return std::isnan(x); }

void RGBTripleOf(uint8_t red, uint8_t green, uint8_t blue, RGBTriple& out) {
  out.blue = blue;
  out.green = green;
  out.red = red;
}

void HSVtoRGB(double h, double s, double v, double& r, double& g, double& b) {
  if (s == 0.0) {
    if (!IsNaN(h)) throw EColorError("HSVtoRGB:  S = 0 and H has a value");
    r = g = b = v;
    return;
  }
  if (h == 360.0) h = 0.0;
  h /= 60.0;
  const double i = std::trunc(h);
  const double f = h - i;
  const double p = v * (1.0 - s);
  const double q = v * (1.0 - s * f);
  const double t = v * (1.0 - s * (1.0 - f));
  switch (static_cast<int32_t>(i)) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    case 5: r = v, g = p, b = q; break;
    default: break;
  }
}

void HSVtoRGBBytes(int32_t h, int32_t s, int32_t v, RGBTriple& out) {
  if (s == 0) {
    RGBTripleOf(Byte(v), Byte(v), Byte(v), out);
    return;
  }
  if (h == 360) h = 0;
  const int32_t f = h % 60;
  const int32_t i = h / 60;
  const int32_t vs = v * s;
  const int32_t p = v - vs / 255;
  const int32_t q = v - (vs * f) / 15300;
  const int32_t t = v - (vs * (60 - f)) / 15300;
  switch (i) {
    case 0: RGBTripleOf(Byte(v), Byte(t), Byte(p), out); break;
    case 1: RGBTripleOf(Byte(q), Byte(v), Byte(p), out); break;
    case 2: RGBTripleOf(Byte(p), Byte(v), Byte(t), out); break;
    case 3: RGBTripleOf(Byte(p), Byte(q), Byte(v), out); break;
    case 4: RGBTripleOf(Byte(t), Byte(p), Byte(v), out); break;
    case 5: RGBTripleOf(Byte(v), Byte(p), Byte(q), out); break;
    default: RGBTripleOf(0, 0, 0, out); break;
  }
}

void RGBtoHSV(double r, double g, double b, double& h, double& s, double& v) {
  v = std::max({r, g, b});
  const double d = v - std::min({r, g, b});
  s = v == 0.0 ? 0.0 : d / v;
  if (s == 0.0) {
    h = UndefinedHue();
    return;
  }
  if (r == v) h = 60.0 * (g - b) / d;
  else if (g == v) h = 120.0 + 60.0 * (b - r) / d;
  else h = 240.0 + 60.0 * (r - g) / d;
  if (h < 0.0) h += 360.0;
}

QImage HueSaturationWheel(int32_t size, int32_t markHue, int32_t markSaturation, int32_t value, QColor background,
                          bool drawMarker) {
  size = std::max(size, 1);
  QImage image(size, size, QImage::Format_RGB888);
  image.fill(background);
  const int32_t radius = size / 2;
  for (int32_t row = 0; row < size; ++row) {
    uchar* line = image.scanLine(row);
    const int32_t y = row - radius;
    for (int32_t col = 0; col < size; ++col) {
      const int32_t x = col - radius;
      if (x * x + y * y > radius * radius) continue;
      const int32_t sat = radius > 0 ? RoundEven(std::sqrt(double(x * x + y * y)) * 255.0 / radius) : 0;
      int32_t hue = RoundEven((std::atan2(double(x), double(y)) / kPi + 1.0) * 180.0) + 90;
      if (hue > 360) hue -= 360;
      RGBTriple t;
      HSVtoRGBBytes(hue, sat, value, t);
      line[3 * col] = t.red;
      line[3 * col + 1] = t.green;
      line[3 * col + 2] = t.blue;
    }
  }
  if (markSaturation < 256 && drawMarker) {
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    const double a = -markHue * kPi / 180.0;
    const int32_t r = MulDiv(radius, markSaturation, 255);
    const int32_t cx = RoundEven(radius + std::cos(a) * r);
    const int32_t cy = RoundEven(radius + std::sin(a) * r);
    p.drawRect(cx - 3, cy - 3, 6, 6);
  }
  return image;
}

void WheelPick(int32_t height, int32_t x, int32_t y, int32_t& hue, int32_t& saturation) {
  const int32_t radius = height / 2;
  const int32_t dx = x - radius, dy = y - radius;
  hue = RoundEven(std::atan2(double(-dy), double(dx)) * 180.0 / kPi + 360.0);
  if (hue < 0) hue += 360;
  if (hue > 360) hue -= 360;
  const int32_t d = RoundEven(std::sqrt(double(dx * dx + dy * dy)));
  saturation = d >= radius ? 255 : MulDiv(d, 255, radius);
}

}  // namespace krvn
