#include "fonts/shx_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace krvn {

namespace {

constexpr double kOctant = std::numbers::pi / 4.0;

struct ShapeRun {
  const ShxImage& image;
  const ShxSegmentFn* segment;
  int64_t bytesRead = 0;
};

// One shape's interpreter state.
class ShapeState {
 public:
  ShapeState(ShapeRun& run, uint32_t pos, Point2D& point, double sx, double sy, int depth)
      : run_(run), pos_(pos), pt_(point), sx_(sx), sy_(sy), depth_(depth),
        pen_(run.segment != nullptr) {}

  void Run();

 private:
  // Every byte read counts against the run's budget; once it is spent every
  // read gives 0, which ends each loop and shape at once.
  uint8_t Next() {
    if (++run_.bytesRead > kShxMaxBytes) return 0;
    return run_.image.byteAt(pos_++);
  }
  int8_t NextSigned() { return static_cast<int8_t>(Next()); }
  bool Drawing() const { return pen_ && run_.segment != nullptr; }

  void MoveBy(double dx, double dy) {
    const Point2D to{pt_.x + dx * sx_, pt_.y + dy * sy_};
    if (Drawing()) (*run_.segment)(pt_, to);
    pt_ = to;
  }
  void Vector(uint8_t code);
  void Arc(double radius, uint8_t octants, int startOffset, int endOffset, bool fractional);
  void Bulge(int8_t dx, int8_t dy, int8_t bulge);
  void SubShape();
  void SkipCommand(uint8_t code);

  ShapeRun& run_;
  uint32_t pos_;
  Point2D& pt_;
  double sx_;
  double sy_;
  int depth_;
  bool pen_;
  bool skip_ = false;
  Point2D stack_[kShxStackDepth]{};
  int stackDepth_ = 0;
};

void ShapeState::Run() {
  // The definition starts with the shape's name.
  while (Next() != 0) {
  }
  for (;;) {
    const uint8_t code = Next();
    if (code == 0) return;
    if (skip_) {
      // Code 14 passes over the next command (text drawn horizontally);
      // another 14 keeps passing over.
      SkipCommand(code);
      skip_ = code == 14;
      continue;
    }
    switch (code) {
      case 1: pen_ = run_.segment != nullptr; break;
      case 2: pen_ = false; break;
      case 3: {
        const uint8_t n = Next();
        if (n != 0) {
          sx_ /= n;
          sy_ /= n;
        }
        break;
      }
      case 4: {
        const uint8_t n = Next();
        if (n != 0) {
          sx_ *= n;
          sy_ *= n;
        }
        break;
      }
      case 5:
        // The font is malformed past 11 pushes; further ones are dropped.
        if (stackDepth_ < kShxStackDepth) stack_[stackDepth_++] = pt_;
        break;
      case 6:
        if (stackDepth_ > 0) pt_ = stack_[--stackDepth_];
        break;
      case 7: SubShape(); break;
      case 8: {
        const int8_t dx = NextSigned();
        const int8_t dy = NextSigned();
        MoveBy(dx, dy);
        break;
      }
      case 9:
        for (;;) {
          const int8_t dx = NextSigned();
          const int8_t dy = NextSigned();
          if (dx == 0 && dy == 0) break;
          MoveBy(dx, dy);
        }
        break;
      case 10: {
        const uint8_t r = Next();
        const uint8_t o = Next();
        Arc(r, o, 0, 0, false);
        break;
      }
      case 11: {
        const uint8_t s = Next();
        const uint8_t e = Next();
        const uint8_t rh = Next();
        const uint8_t rl = Next();
        const uint8_t o = Next();
        Arc(rh * 256.0 + rl, o, s, e, true);
        break;
      }
      case 12: {
        const int8_t dx = NextSigned();
        const int8_t dy = NextSigned();
        const int8_t b = NextSigned();
        Bulge(dx, dy, b);
        break;
      }
      case 13:
        for (;;) {
          const int8_t dx = NextSigned();
          const int8_t dy = NextSigned();
          if (dx == 0 && dy == 0) break;
          Bulge(dx, dy, NextSigned());
        }
        break;
      case 14: skip_ = true; break;
      default:
        if (code >= 16) Vector(code);
        break;
    }
  }
}

void ShapeState::Vector(uint8_t code) {
  const double len = code >> 4;
  const int d = code & 0x0F;
  double dx = 0, dy = 0;
  switch (d) {
    case 14: case 15: case 0: case 1: case 2: dx = len; break;
    case 6: case 7: case 8: case 9: case 10: dx = -len; break;
    case 3: case 13: dx = len / 2; break;
    case 5: case 11: dx = -len / 2; break;
    default: break;  // 4 and 12
  }
  switch (d) {
    case 2: case 3: case 4: case 5: case 6: dy = len; break;
    case 10: case 11: case 12: case 13: case 14: dy = -len; break;
    case 1: case 7: dy = len / 2; break;
    case 9: case 15: dy = -len / 2; break;
    default: break;  // 0 and 8
  }
  MoveBy(dx, dy);
}

void ShapeState::Arc(double radius, uint8_t octants, int startOffset, int endOffset,
                     bool fractional) {
  const bool clockwise = (octants & 0x80) != 0;
  const int w = (octants >> 4) & 7;
  int n = octants & 0x0F;
  if (n == 0) n = 8;
  if (fractional && endOffset >= 1) n -= 1;
  double start, end;
  if (!clockwise) {
    const int endOctant = (w + n) % 8;
    start = (w + startOffset / 256.0) * kOctant;
    end = (endOctant + endOffset / 256.0) * kOctant;
  } else {
    const int endOctant = ((w - n) % 8 + 8) % 8;
    start = (w - startOffset / 256.0) * kOctant;
    end = (endOctant - endOffset / 256.0) * kOctant;
  }
  const Point2D centre{pt_.x - radius * std::cos(start) * sx_,
                       pt_.y - radius * std::sin(start) * sy_};
  if (Drawing()) {
    double a0 = clockwise ? end : start;
    double a1 = clockwise ? start : end;
    if (a1 <= a0) a1 += 2 * std::numbers::pi;
    ArcSegments(centre, radius * sx_, radius * sy_, a0, a1, *run_.segment);
  }
  pt_ = {centre.x + radius * std::cos(end) * sx_, centre.y + radius * std::sin(end) * sy_};
}

void ShapeState::Bulge(int8_t dx, int8_t dy, int8_t bulge) {
  const Point2D to{pt_.x + dx * sx_, pt_.y + dy * sy_};
  const double vx = to.x - pt_.x;
  const double vy = to.y - pt_.y;
  const double d = std::hypot(vx, vy);
  if (bulge == 0 || d == 0) {
    if (Drawing() && d != 0) (*run_.segment)(pt_, to);
    pt_ = to;
    return;
  }
  if (Drawing()) {
    // A positive bulge turns counter-clockwise, so the arc bulges to the
    // right of the chord and its centre lies on the left.
    const double h = d * bulge / 254.0;
    const double r = (d * d / 4 + h * h) / (2 * h);
    const double nx = -vy / d;
    const double ny = vx / d;
    const Point2D centre{(pt_.x + to.x) / 2 + nx * (r - h), (pt_.y + to.y) / 2 + ny * (r - h)};
    double a0 = std::atan2(pt_.y - centre.y, pt_.x - centre.x);
    double a1 = std::atan2(to.y - centre.y, to.x - centre.x);
    if (bulge < 0) std::swap(a0, a1);
    if (a1 < a0) a1 += 2 * std::numbers::pi;
    const double radius = std::hypot(pt_.x - centre.x, pt_.y - centre.y);
    ArcSegments(centre, radius, radius, a0, a1, *run_.segment);
  }
  pt_ = to;
}

void ShapeState::SubShape() {
  int32_t number = Next();
  if (run_.image.formatKind == kShxUnifont) number = number * 256 + Next();
  if (depth_ + 1 >= kShxMaxNesting) return;
  uint32_t pos = 0;
  if (!FindShape(run_.image, number, pos)) return;
  ShapeState sub(run_, pos, pt_, sx_, sy_, depth_ + 1);
  sub.Run();
}

void ShapeState::SkipCommand(uint8_t code) {
  switch (code) {
    case 3: case 4: case 15: Next(); break;
    case 7:
      Next();
      if (run_.image.formatKind == kShxUnifont) Next();
      break;
    case 8: case 10:
      Next();
      Next();
      break;
    case 9:
      for (;;) {
        const uint8_t dx = Next();
        const uint8_t dy = Next();
        if (dx == 0 && dy == 0) break;
      }
      break;
    case 11:
      for (int i = 0; i < 5; ++i) Next();
      break;
    case 12:
      for (int i = 0; i < 3; ++i) Next();
      break;
    case 13:
      for (;;) {
        const uint8_t dx = Next();
        const uint8_t dy = Next();
        if (dx == 0 && dy == 0) break;
        Next();
      }
      break;
    default: break;  // vector bytes, 1, 2, 5, 6 and 14 carry no arguments
  }
}

}  // namespace

bool FindShape(const ShxImage& image, int32_t number, uint32_t& position) {
  const size_t n = std::min<size_t>(image.entriesRead, image.index.size());
  for (size_t i = 0; i < n; ++i) {
    if (image.index[i].number == number) {
      position = image.index[i].offset;
      return true;
    }
  }
  return false;
}

bool InterpretShape(const ShxImage& image, int32_t number, Point2D& point, double scaleX,
                    double scaleY, const ShxSegmentFn* segment) {
  uint32_t pos = 0;
  if (!FindShape(image, number, pos)) return false;
  ShapeRun run{image, segment};
  ShapeState state(run, pos, point, scaleX, scaleY, 0);
  state.Run();
  return true;
}

const ShxGlyphPath& ShxGlyph(ShxImage& image, uint8_t code) {
  if (image.glyphs.size() != 256) image.glyphs.assign(256, ShxGlyphPath());
  ShxGlyphPath& g = image.glyphs[code];
  if (g.interpreted) return g;
  g.interpreted = true;
  const ShxSegmentFn keep = [&g](const Point2D& from, const Point2D& to) {
    g.segments.push_back(from);
    g.segments.push_back(to);
  };
  Point2D end{0, 0};
  g.found = InterpretShape(image, code, end, 1.0, 1.0, &keep);
  g.end = end;
  if (!g.found) g.segments.clear();
  for (const Point2D& p : g.segments)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) g.finite = false;
  return g;
}

void ArcSegments(const Point2D& centre, double radiusX, double radiusY, double start,
                 double end, const ShxSegmentFn& segment) {
  // A shape that scales itself towards infinity ends here with values that
  // are not numbers: such an arc draws nothing, and no count of chords is
  // made from them. A span of many turns is drawn with at most 64 turns'
  // chords.
  if (!std::isfinite(end - start) || !std::isfinite(radiusX) || !std::isfinite(radiusY) ||
      !std::isfinite(centre.x) || !std::isfinite(centre.y))
    return;
  const double chords = std::nearbyint(std::fabs(end - start) / std::numbers::pi * 40);
  const int n = static_cast<int>(std::clamp(chords, 2.0, 80.0 * 64));
  const double step = (end - start) / n;
  Point2D prev{centre.x + radiusX * std::cos(start), centre.y + radiusY * std::sin(start)};
  for (int i = 1; i <= n; ++i) {
    const double a = start + step * i;
    const Point2D next{centre.x + radiusX * std::cos(a), centre.y + radiusY * std::sin(a)};
    segment(prev, next);
    prev = next;
  }
}

int16_t MeasureShxAdvance(const ShxImage& image, uint8_t code, double scale) {
  Point2D p{0, 0};
  if (!InterpretShape(image, code, p, 1, 1, nullptr)) return 0;
  const double x = std::nearbyint(p.x * scale);
  if (std::isnan(x)) return 0;
  return static_cast<int16_t>(std::clamp<double>(x, INT16_MIN, INT16_MAX));
}

}  // namespace krvn
