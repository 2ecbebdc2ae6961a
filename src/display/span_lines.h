// Thin solid lines written straight into the pixels of an RGB32 image.
//
// The painter pays a call, a pen check and the set-up of its line stroker
// for every line or polyline it is handed; a redraw of a large drawing is
// mostly short lines of one pen, and those costs were most of its time.
// Lines here set the same pixels as the painter's one-pixel square-cap pen
// on the same device points: the same 26.6 fixed-point stepping, the same
// half-pixel ends, and on polylines the same rules at the joints (a pixel
// shared by two segments is set once, a gap at a change of direction is
// filled), so that a picture does not depend on the path that drew it.
//
// Only lines whose points all lie inside the image or one pixel beyond its
// edge are written (a chord cut at the view's edge rounds to a point just
// past the last column or row; the painter steps such a line as any other
// and drops the pixels outside, as Put does); for anything else the calls
// answer false and the caller draws it through the device.
#pragma once

#include <climits>
#include <cstdint>

#include <QtGui/QImage>

#include "platform/draw_device.h"

namespace krvn {

class SpanWriter {
 public:
  // Ready to write into the image in the colour (0x00BBGGRR). False when
  // the image cannot be written directly: another format than RGB32, or
  // its pixels shared with another QImage, which writing would change too.
  bool Begin(QImage& image, uint32_t rgb);
  // One line between device points (y up, as the device counts them).
  // Inline: a line of a zoomed-out drawing is mostly one pixel or two
  // neighbours, and its ends are all it sets.
  [[gnu::always_inline]] bool Line(platform::DevPoint a, platform::DevPoint b) {
    if (!pixels_ || !Inside(a) || !Inside(b)) return false;
    const int32_t ya = height_ - 1 - a.y;
    const int32_t yb = height_ - 1 - b.y;
    if (Neighbours(a, b)) {
      Put(a.x, ya);
      Put(b.x, yb);
    } else {
      LoneSegment(a.x, ya, b.x, yb);
    }
    return true;
  }
  // A polyline of n points; a first point equal to the last closes it.
  bool Polyline(const platform::DevPoint* pts, int32_t n);
  // Line(p, p), inline: the one pixel a line within a pixel is, which a
  // redraw of a zoomed-out drawing writes for most of its lines.
  [[gnu::always_inline]] bool Dot(platform::DevPoint p) {
    if (!pixels_ || !Inside(p)) return false;
    Put(p.x, height_ - 1 - p.y);
    return true;
  }
  // Whether Dot and Line write at p: a point inside the image or one pixel
  // beyond its edge.
  [[gnu::always_inline]] bool Reaches(platform::DevPoint p) const { return pixels_ && Inside(p); }
  // Dot(p) for a point that Reaches.
  [[gnu::always_inline]] void DotAt(platform::DevPoint p) { Put(p.x, height_ - 1 - p.y); }
  // Whether Line(a, b) sets only its two ends: neighbouring pixels, or one
  // (any points, counted without overflow).
  static bool Neighbours(platform::DevPoint a, platform::DevPoint b) {
    return static_cast<uint32_t>(b.x) - static_cast<uint32_t>(a.x) + 1u <= 2u &&
           static_cast<uint32_t>(a.y) - static_cast<uint32_t>(b.y) + 1u <= 2u;
  }
  // Starts bringing the pixel at p into the cache, for a Dot to come: the
  // dots of a zoomed-out drawing lie anywhere in the image, and writing
  // each missed the cache. Nothing for a point outside the image.
  [[gnu::always_inline]] void Prefetch(platform::DevPoint p) const {
    const uint32_t row = static_cast<uint32_t>(height_ - 1) - static_cast<uint32_t>(p.y);
    if (static_cast<uint32_t>(p.x) < static_cast<uint32_t>(width_) && row < static_cast<uint32_t>(height_))
      __builtin_prefetch(pixels_ + static_cast<qsizetype>(row) * perLine_ + p.x, 1);
  }

 private:
  // -1 <= x <= width and -1 <= y <= height, in one unsigned test each.
  [[gnu::always_inline]] bool Inside(platform::DevPoint p) const {
    return static_cast<uint32_t>(p.x) + 1u <= static_cast<uint32_t>(width_) + 1u &&
           static_cast<uint32_t>(p.y) + 1u <= static_cast<uint32_t>(height_) + 1u;
  }
  // The joint state a segment leaves, as if it had been drawn without caps.
  void LastPixelOf(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // One segment in 26.6 fixed point, image rows counted downwards.
  void Segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t caps);
  // What Segment sets for a line alone (both caps, no joint) between
  // distinct whole pixels, rows counted downwards, without its joint
  // rules: most lines of a zoomed-out drawing are two or three pixels long.
  void LoneSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // n pixels stepped from major coordinate a, the minor one carried in b.
  void Steps(int32_t a, int32_t n, int32_t b, int32_t inc, bool steep);
  [[gnu::always_inline]] void Put(int32_t x, int32_t y) {
    if (static_cast<uint32_t>(x) < static_cast<uint32_t>(width_) &&
        static_cast<uint32_t>(y) < static_cast<uint32_t>(height_))
      pixels_[static_cast<qsizetype>(y) * perLine_ + x] = colour_;
  }

  uint32_t* pixels_ = nullptr;
  qsizetype perLine_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  uint32_t colour_ = 0;
  // The joint rules of a polyline: the last pixel set, the direction it was
  // stepped in and whether that segment ran nearly along an axis.
  int32_t lastX_ = INT_MIN;
  int32_t lastY_ = INT_MIN;
  int32_t lastDir_ = 0;
  bool lastAxis_ = false;
};

}  // namespace krvn
