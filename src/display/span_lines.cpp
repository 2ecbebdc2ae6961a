#include "display/span_lines.h"

#include <cstdlib>
#include <utility>

namespace krvn {

namespace {

using platform::DevPoint;

constexpr int32_t kCapBegin = 1;
constexpr int32_t kCapEnd = 2;

// Step directions, as the joint rules compare them.
constexpr int32_t kDown = 1;   // rows increasing
constexpr int32_t kUp = 2;
constexpr int32_t kRight = 4;  // columns increasing
constexpr int32_t kLeft = 8;
constexpr int32_t kRowMask = kDown | kUp;
constexpr int32_t kColumnMask = kRight | kLeft;

// The coordinates of a line's steps must stay inside an int in 16.16.
constexpr int32_t kMaxSide = 16384;

int32_t SwapCaps(int32_t caps) { return ((caps & kCapBegin) << 1) | ((caps & kCapEnd) >> 1); }

// a / b in 16.16, truncated towards zero.
int32_t FixedDiv(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<int64_t>(a) * 65536 / b); }

}  // namespace

bool SpanWriter::Begin(QImage& image, uint32_t rgb) {
  if (image.format() != QImage::Format_RGB32 || !image.isDetached() || image.width() > kMaxSide ||
      image.height() > kMaxSide)
    return false;
  width_ = image.width();
  height_ = image.height();
  perLine_ = image.bytesPerLine() / 4;
  pixels_ = reinterpret_cast<uint32_t*>(image.bits());
  colour_ = 0xff000000u | ((rgb & 0xffu) << 16) | (rgb & 0xff00u) | ((rgb >> 16) & 0xffu);
  return pixels_ != nullptr;
}

bool SpanWriter::Polyline(const DevPoint* pts, int32_t n) {
  if (!pixels_ || !pts || n < 2) return false;
  for (int32_t i = 0; i < n; ++i)
    if (!Inside(pts[i])) return false;
  // A closed polyline (its last point on its first) has no ends: no caps,
  // and its first pixel is set by the first segment, which the last one
  // stops short of.
  const bool closed = pts[0].x == pts[n - 1].x && pts[0].y == pts[n - 1].y;
  lastX_ = INT_MIN;
  lastY_ = INT_MIN;
  lastDir_ = 0;
  lastAxis_ = false;
  // The first segment of a closed polyline joins its last one.
  if (closed)
    LastPixelOf(pts[n - 2].x * 64, (height_ - 1 - pts[n - 2].y) * 64, pts[n - 1].x * 64,
                (height_ - 1 - pts[n - 1].y) * 64);
  int32_t caps = closed ? 0 : kCapBegin;
  for (int32_t i = 1; i < n; ++i) {
    if (i == n - 1 && !closed) caps |= kCapEnd;
    Segment(pts[i - 1].x * 64, (height_ - 1 - pts[i - 1].y) * 64, pts[i].x * 64, (height_ - 1 - pts[i].y) * 64,
            caps);
    caps = 0;
  }
  return true;
}

// The joint state a segment without caps leaves: its last pixel, the
// direction it was stepped in and whether it ran nearly along an axis.
void SpanWriter::LastPixelOf(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int32_t dx = std::abs(x2 - x1);
  const int32_t dy = std::abs(y2 - y1);
  const bool steep = dx < dy;
  if (!steep && dx == 0) return;
  int32_t a1 = steep ? y1 : x1;
  int32_t b1 = steep ? x1 : y1;
  int32_t a2 = steep ? y2 : x2;
  int32_t b2 = steep ? x2 : y2;
  const bool swapped = a1 > a2;
  if (swapped) {
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  const int32_t inc = FixedDiv(b2 - b1, a2 - a1);
  int32_t b = b1 * 1024;
  const int32_t a = (a1 + 32) >> 6;
  const int32_t as = (a2 + 32) >> 6;
  if (a == as) return;
  b += (a * 64 + (inc > 0 ? 32 : 0) - a1) * inc >> 6;
  const int32_t minor = swapped ? (b >> 16) : ((b + (as - a - 1) * inc) >> 16);
  const int32_t major = swapped ? a : as - 1;
  lastX_ = steep ? minor : major;
  lastY_ = steep ? major : minor;
  lastDir_ = steep ? (swapped ? kUp : kDown) : (swapped ? kLeft : kRight);
  lastAxis_ = std::abs(inc) < (1 << 14);
}

// Steps along the longer axis (the major one, a) one pixel at a time and
// carries the other coordinate (b) in 16.16. Pixel centres lie at the half
// units; a square cap reaches half a pixel beyond each end.
void SpanWriter::Segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t caps) {
  const int32_t dx = std::abs(x2 - x1);
  const int32_t dy = std::abs(y2 - y1);
  const bool steep = dx < dy;
  if (!steep && dx == 0) return;  // no length: nothing, and the joint state stays
  int32_t a1 = steep ? y1 : x1;
  int32_t b1 = steep ? x1 : y1;
  int32_t a2 = steep ? y2 : x2;
  int32_t b2 = steep ? x2 : y2;
  int32_t dir = steep ? kDown : kRight;
  bool swapped = false;
  if (a1 > a2) {
    std::swap(a1, a2);
    std::swap(b1, b2);
    caps = SwapCaps(caps);
    dir = steep ? kUp : kLeft;
    swapped = true;
  }
  const int32_t inc = FixedDiv(b2 - b1, a2 - a1);
  int32_t b = b1 * 1024;
  // Turning back along the same axis ends the previous stroke with a cap.
  if ((lastDir_ ^ (steep ? kRowMask : kColumnMask)) == dir) caps |= swapped ? kCapEnd : kCapBegin;
  if (caps & kCapBegin) {
    a1 -= 32;
    b -= inc >> 1;
  }
  if (caps & kCapEnd) a2 += 32;
  int32_t a = (a1 + 32) >> 6;
  int32_t as = (a2 + 32) >> 6;
  const int32_t lastA = steep ? lastY_ : lastX_;
  // A begin cap that rounded one pixel short of the joint starts at it.
  if ((caps & kCapBegin) && lastA != INT_MIN && lastA == a + 1) ++a;
  if (a == as) return;
  const int32_t round = inc > 0 ? 32 : 0;
  b += (a * 64 + round - a1) * inc >> 6;

  // The first and last pixel in x and y, in drawing order.
  int32_t firstX = steep ? (b >> 16) : a;
  int32_t firstY = steep ? a : (b >> 16);
  const int32_t endMinor = (b + (as - a - 1) * inc) >> 16;
  int32_t endX = steep ? endMinor : as - 1;
  int32_t endY = steep ? as - 1 : endMinor;
  if (swapped) {
    std::swap(firstX, endX);
    std::swap(firstY, endY);
  }
  const bool axis = std::abs(inc) < (1 << 14);
  if (lastX_ != INT_MIN) {
    if (firstX == lastX_ && firstY == lastY_) {
      // the joint pixel is set once
      if (swapped) {
        --as;
      } else {
        ++a;
        b += inc;
      }
    } else if (lastDir_ != dir && (((axis && lastAxis_) && lastX_ != firstX && lastY_ != firstY) ||
                                   std::abs(lastX_ - firstX) > 1 || std::abs(lastY_ - firstY) > 1)) {
      // a gap at the joint gets one more pixel
      if (swapped) {
        ++as;
      } else {
        --a;
        b -= inc;
      }
    } else if (lastDir_ == dir && std::abs(lastX_ - firstX) <= 1 && std::abs(lastY_ - firstY) > 1) {
      b += inc >> 1;
      const int32_t minor = swapped ? (b >> 16) : ((b + (as - a - 1) * inc) >> 16);
      (steep ? endX : endY) = minor;
    }
  }
  lastDir_ = dir;
  lastAxis_ = axis;
  // At least one pixel, as when the joint took the only one.
  Steps(a, as > a ? as - a : 1, b, inc, steep);
  lastX_ = endX;
  lastY_ = endY;
}

// Segment(x1 * 64, y1 * 64, x2 * 64, y2 * 64, both caps) with no joint
// state, its steps worked out for whole pixels: the caps reach half a pixel
// past each end, so the major coordinate runs over both ends' pixels, and
// the first step's rounding (half a pixel back for the cap, then to the
// pixel's centre) folds into the start of b. The joint state it leaves is
// never read: every line and polyline sets its own first. Between
// neighbouring pixels (one step, the minor coordinate moving at most one)
// the steps are the two ends, which Line sets without coming here.
void SpanWriter::LoneSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const bool steep = std::abs(x2 - x1) < std::abs(y2 - y1);
  int32_t a1 = steep ? y1 : x1;
  int32_t b1 = steep ? x1 : y1;
  int32_t a2 = steep ? y2 : x2;
  int32_t b2 = steep ? x2 : y2;
  if (a1 > a2) {
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  // The ratio of the 26.6 differences is that of the whole ones; one step
  // along the major axis (a line of two pixels) needs no division.
  const int32_t inc = a2 - a1 == 1 ? (b2 - b1) * 65536 : FixedDiv(b2 - b1, a2 - a1);
  const int32_t b = b1 * 65536 - (inc >> 1) + (inc > 0 ? inc : (32 * inc) >> 6);
  Steps(a1, a2 - a1 + 1, b, inc, steep);
}

void SpanWriter::Steps(int32_t a, int32_t n, int32_t b, int32_t inc, bool steep) {
  const int32_t majorLimit = steep ? height_ : width_;
  const int32_t minorLimit = steep ? width_ : height_;
  const int32_t minorFirst = b >> 16;
  const int32_t minorLast = (b + (n - 1) * inc) >> 16;
  // The minor coordinate moves one way only, so its ends bound it: a
  // segment wholly inside the image needs no test per pixel.
  if (a >= 0 && a + n <= majorLimit && minorFirst >= 0 && minorFirst < minorLimit && minorLast >= 0 &&
      minorLast < minorLimit) {
    const uint32_t colour = colour_;
    if (steep) {
      uint32_t* row = pixels_ + static_cast<qsizetype>(a) * perLine_;
      for (int32_t i = 0; i < n; ++i, row += perLine_, b += inc) row[b >> 16] = colour;
    } else {
      uint32_t* column = pixels_ + a;
      for (int32_t i = 0; i < n; ++i, ++column, b += inc)
        column[static_cast<qsizetype>(b >> 16) * perLine_] = colour;
    }
  } else if (steep) {
    for (int32_t i = 0; i < n; ++i, ++a, b += inc) Put(b >> 16, a);
  } else {
    for (int32_t i = 0; i < n; ++i, ++a, b += inc) Put(a, b >> 16);
  }
}

}  // namespace krvn
