// The cut line's pieces.
#include "processing3d/section/section_pieces.h"

#include <cmath>

#include "core/math_constants.h"
#include "database/address_space.h"

namespace krvn {

namespace {

constexpr double kNoBulge = 1e-12;
constexpr size_t kMaxSegments = 1u << 20;

}  // namespace

std::vector<SectionSegment> SectionPolylineSegments(const EntRecord& pline) {
  std::vector<SectionSegment> out;
  TKVAddrSpace* space = AddrSpaceFromId(pline.space);
  if (!space) space = ActiveAddrSpace();
  const std::vector<PvertRecord> v = polyvert_readchain(space, pline.pline.vfirst);
  const size_t n = std::min(v.size(), kMaxSegments);
  auto segment = [&v](size_t i, size_t j) {
    // The vertex records are packed: their points are copied out first.
    const point a = v[i].pnt, b = v[j].pnt;
    const double bulge = v[i].bulge;
    SectionSegment g;
    g.a = a;
    g.b = b;
    g.bulge = bulge;
    return g;
  };
  for (size_t i = 0; i + 1 < n; ++i) out.push_back(segment(i, i + 1));
  if (pline.pline.closed && n > 1) out.push_back(segment(n - 1, 0));
  return out;
}

void SectionSegmentPieces(point a, point b, double bulge, int32_t divs, std::vector<SectionPiece>& out) {
  if (!(std::fabs(bulge) >= kNoBulge) || !std::isfinite(bulge)) {
    out.push_back({a, b});
    return;
  }
  point c;
  double r = 0, s = 0, e = 0;
  bool ccw = true;
  bulgearc_calc(a, b, bulge, c, r, s, e, ccw);
  double aa = std::atan2(a.y - c.y, a.x - c.x), ab = std::atan2(b.y - c.y, b.x - c.x);
  const double step = kTwoPi / std::max(divs, 1);
  point last = a;
  auto at = [&](double ang) { return point{c.x + r * std::cos(ang), c.y + r * std::sin(ang), a.z}; };
  if (ccw) {
    if (ab < aa) ab += kTwoPi;
    for (double k = std::floor(aa / step) + 1; k * step < ab - 1e-12 && out.size() < kMaxSegments; k += 1) {
      if (k * step <= aa + 1e-12) continue;
      const point q = at(k * step);
      out.push_back({last, q});
      last = q;
    }
  } else {
    if (aa < ab) aa += kTwoPi;
    for (double k = std::ceil(aa / step) - 1; k * step > ab + 1e-12 && out.size() < kMaxSegments; k -= 1) {
      if (k * step >= aa - 1e-12) continue;
      const point q = at(k * step);
      out.push_back({last, q});
      last = q;
    }
  }
  out.push_back({last, b});
}

std::vector<SectionPiece> SectionCutLinePieces(const EntRecord& cutLine, int32_t divs) {
  std::vector<SectionPiece> out;
  if (cutLine.kind == kEntLine || cutLine.kind == kEntLine3D) {
    const point p1 = cutLine.line.p1, p2 = cutLine.line.p2;
    out.push_back({p1, p2});
  } else if (cutLine.kind == kEntPolyline) {
    for (const SectionSegment& g : SectionPolylineSegments(cutLine)) SectionSegmentPieces(g.a, g.b, g.bulge, divs, out);
  }
  return out;
}

}  // namespace krvn
