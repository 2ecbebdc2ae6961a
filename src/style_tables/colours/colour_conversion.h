// The program's HSV and RGB colour arithmetic and the hue-saturation wheel
// the colour picker shows. Hues are degrees 0 to 360 (360 is 0 again); a
// grey has no hue, held as NaN.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include <QColor>
#include <QImage>

namespace krvn {

// Raised by HSVtoRGB alone, and caught inside the picker: it never crosses
// a Qt handler.
class EColorError : public std::runtime_error {
 public:
  explicit EColorError(const std::string& text) : std::runtime_error(text) {}
};

// One pixel of a 24-bit scan line: blue, green, red.
struct RGBTriple {
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
};

double UndefinedHue();
// NaN only: infinities are not.
bool IsNaN(double x);
void RGBTripleOf(uint8_t red, uint8_t green, uint8_t blue, RGBTriple& out);

// H 0..360, S and V 0..1 into R, G, B 0..1. S = 0 with a hue raises.
void HSVtoRGB(double h, double s, double v, double& r, double& g, double& b);
// H 0..360, S and V 0..255, truncating arithmetic.
void HSVtoRGBBytes(int32_t h, int32_t s, int32_t v, RGBTriple& out);
void RGBtoHSV(double r, double g, double b, double& h, double& s, double& v);

// The wheel of size x size pixels: hue 0 at 3 o'clock growing anticlockwise,
// saturation 0 at the centre and 255 at the rim, at the given value; with
// the marker, a 6 x 6 square at the marked hue and saturation.
QImage HueSaturationWheel(int32_t size, int32_t markHue, int32_t markSaturation, int32_t value, QColor background,
                          bool drawMarker);

// The hue and saturation a click at (x, y) on a wheel of that height picks.
void WheelPick(int32_t height, int32_t x, int32_t y, int32_t& hue, int32_t& saturation);

}  // namespace krvn
