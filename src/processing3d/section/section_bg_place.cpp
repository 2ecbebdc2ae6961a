// Placing the background view of a section.
#include "processing3d/section/section_bg_place.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "commands/menu_entries.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/iteration_modes.h"
#include "database/layer_erase.h"
#include "database/layers.h"
#include "display/redraw.h"
#include "geometry/poly_location.h"
#include "processing3d/hidden_line/hide_settings.h"
#include "processing3d/section/section_files.h"
#include "processing3d/section/section_place.h"

namespace krvn {

namespace {

constexpr int32_t kMsgFinishing = -1085;
constexpr int32_t kCutFaceMax = 36;
// The squared plan distance from a cut line within which a background
// line lies on it.
constexpr double kOnCutLine2 = 0.5;
constexpr double kSame = 1e-12;
constexpr double kTop = 0.1;

// The records of "SecBgnd.tmp" as 3D polygons on the layer, voids
// attached to the polygon made before them. The file is deleted afterwards.
void PlacePolygons(point offset, lgl_addr layer, bool ownColours, uint8_t colour) {
  SectionTempFile f;
  if (f.OpenRead(kSecBgndFile, kSecBgndSize)) {
    std::vector<uint8_t> buf(kSecBgndSize);
    auto r = std::make_unique<SectBgndPolygon>();
    auto e = std::make_unique<EntRecord>();
    lgl_addr owner = NilAddr();
    while (f.Read(buf.data())) {
      if (!DecodeSecBgnd(buf.data(), *r) || r->count < 1) continue;
      EntInitDefault(*e, kEntPolygon, 0);
      EntPolygon p = e->poly;
      p.nverts = std::min(r->count, kPolyMaxVerts);
      for (int32_t i = 0; i < p.nverts; ++i) {
        const point v = r->verts[i];
        p.verts[i] = point{v.x + offset.x, v.y + offset.y, v.z + offset.z};
        p.edgeflags[i] = r->edges[i] != 0 ? 1 : 0;
      }
      const point first = p.verts[0];
      p.top = first;
      p.isslab = 0;
      e->poly = p;
      if (r->isVoid) {
        // A void belongs to the polygon just made: read back, the void
        // added, rewritten.
        EntRecord made;
        if (!isnil(owner) && ent_get(made, owner, false)) void_add(made, *e);
        continue;
      }
      EntProps props = StateRec.props;
      props.color = ownColours ? r->colour : colour;
      owner = ent_add2lyr(*e, props, layer) ? e->addr : NilAddr();
    }
  }
  SectionTempDelete(kSecBgndFile);
}

double Param(point p, point a, point b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  return len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
}

double LineDistance2(point p, point a, point b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  if (len2 <= 0) return (p.x - a.x) * (p.x - a.x) + (p.y - a.y) * (p.y - a.y);
  const double c = dx * (p.y - a.y) - dy * (p.x - a.x);
  return c * c / len2;
}

// Takes the range t0..t1 out of the pieces.
void Cut(std::vector<std::pair<double, double>>& pieces, double t0, double t1) {
  std::vector<std::pair<double, double>> out;
  for (const auto& [a, b] : pieces) {
    if (t1 <= a || t0 >= b) {
      out.emplace_back(a, b);
      continue;
    }
    if (t0 > a) out.emplace_back(a, t0);
    if (t1 < b) out.emplace_back(t1, b);
  }
  pieces.swap(out);
}

point At(point a, point b, double t) { return point{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), 0}; }

void AddTagged(SectionStateRecord& s, point a, point b, const EntProps& props, point offset) {
  EntRecord e;
  EntInitDefault(e, kEntLine, 0);
  e.line.p1 = point{a.x, a.y, 0};
  e.line.p2 = point{b.x, b.y, kTop};
  if (!ent_add2lyr(e, props, SectionTargetLayer(s))) return;
  SectionTagEntity(s, e, offset, 1, 0);
  ent_draw_dl(e, 1, true);
}

// The hidden-line output's own properties: its polygons carried the
// background colour (or their entities' colours), its hidden parts the
// hidden-line style.
EntProps BackgroundProps(const EntRecord& line) {
  EntProps props = StateRec.props;
  ent_getprops(props, line);
  return props;
}

}  // namespace

void SectionBgPlaceOnly(point offset, SectionStateRecord& s) {
  const lgl_addr target = SectionTargetLayer(s);
  lyr_endgroup(target);
  PlacePolygons(offset, target, true, 0);
  lyr_endgroup(target);
  dwg_redraw(0, false, true);
}

bool SectionBgToLayer(point offset, SectionStateRecord& s) {
  LyrRecord l;
  if (!lyr_initin(l) || lyr_new(l) != 0) {
    wrterri(kMsgBackgroundLayer, true);
    SectionTempDelete(kSecBgndFile);
    return false;
  }
  lyr_setdefaults(l);
  l.on = 1;
  lyr_put(l);
  {
    const auto addrCopy = l.addr;
    s.BgLayer = addrCopy;
  }
  s.BgOffset = offset;
  const SectnParms p = s.Settings.parms;
  PlacePolygons(offset, l.addr, p.BackgroundOrigColours != 0, p.BackgroundColour);
  return true;
}

int32_t SectionBgHide(SectionStateRecord& s) {
  ModeRecord m;
  mode_init(m);
  mode_1lyr(m, s.BgLayer);
  s.Mode = m;
  int32_t next = kResultDone;
  s.Request.hide = Hide1034Request{};
  // The whole layer is taken (its extents, not the screen), its output
  // going to the same layer.
  menuSub1034(s.BgLayer, s.Mode, 1, SvHideShowHidden() ? 1 : 0, 1, &s.Request.hide, &next);
  s.Request.hide.zero = s.Settings.parms.BackgroundOrigColours;
  return next;
}

SectionCutShapes SectionBgCutShapes(point offset) {
  SectionCutShapes cut;
  auto moved = [&](point p) { return point{p.x + offset.x, p.y + offset.y, 0}; };
  {
    SectionTempFile f;
    if (f.OpenRead(kSectLnsFile, kSectLnsSize)) {
      uint8_t buf[kSectLnsSize];
      SectLine r;
      while (f.Read(buf)) {
        DecodeSectLine(buf, r);
        if (std::fabs(r.start.x - r.end.x) <= kSame && std::fabs(r.start.y - r.end.y) <= kSame) continue;
        cut.lines.emplace_back(moved(r.start), moved(r.end));
      }
    }
  }
  SectionTempFile f;
  if (!f.OpenRead(kSectPlnsFile, kSectPlnsSize)) return cut;
  uint8_t buf[kSectPlnsSize];
  std::vector<point> face;
  auto finish = [&] {
    for (size_t i = 0; i + 1 < face.size(); ++i) cut.lines.emplace_back(face[i], face[i + 1]);
    if (face.size() > 2) cut.lines.emplace_back(face.back(), face.front());
    if (face.size() > 2 && face.size() <= static_cast<size_t>(kCutFaceMax)) cut.faces.push_back(face);
    face.clear();
  };
  SectFaceVertex v;
  while (f.Read(buf)) {
    DecodeSectFaceVertex(buf, v);
    if (v.first && !face.empty()) finish();
    if (face.size() < static_cast<size_t>(kPolyMaxVerts) * 64) face.push_back(moved(v.vertex));
  }
  if (!face.empty()) finish();
  return cut;
}

std::vector<std::pair<double, double>> SectionBgVisiblePieces(point a, point b, const SectionCutShapes& cut) {
  std::vector<std::pair<double, double>> pieces{{0.0, 1.0}};
  for (const auto& [c0, c1] : cut.lines) {
    if (LineDistance2(a, c0, c1) >= kOnCutLine2 || LineDistance2(b, c0, c1) >= kOnCutLine2) continue;
    double t0 = Param(c0, a, b), t1 = Param(c1, a, b);
    if (t0 > t1) std::swap(t0, t1);
    Cut(pieces, std::max(t0, 0.0), std::min(t1, 1.0));
  }
  for (const std::vector<point>& face : cut.faces) {
    const int32_t n = static_cast<int32_t>(face.size());
    std::vector<double> ts{0.0, 1.0};
    for (int32_t i = 0; i < n; ++i) {
      const point p = face[i], q = face[(i + 1) % n];
      const double dx = b.x - a.x, dy = b.y - a.y, ex = q.x - p.x, ey = q.y - p.y;
      const double den = dx * ey - dy * ex;
      if (std::fabs(den) <= 1e-24) continue;
      const double t = ((p.x - a.x) * ey - (p.y - a.y) * ex) / den;
      const double u = ((p.x - a.x) * dy - (p.y - a.y) * dx) / den;
      if (t > 0 && t < 1 && u >= 0 && u <= 1) ts.push_back(t);
    }
    std::sort(ts.begin(), ts.end());
    for (size_t i = 0; i + 1 < ts.size(); ++i) {
      if (ts[i + 1] - ts[i] <= kSame) continue;
      const point mid = At(a, b, (ts[i] + ts[i + 1]) / 2);
      if (pnt_in_poly(mid, face.data(), n, nullptr, nullptr) == 1) Cut(pieces, ts[i], ts[i + 1]);
    }
  }
  return pieces;
}

bool SectionBgLineClean(EntRecord& line, point offset, SectionStateRecord& s, const SectionCutShapes& cut) {
  const point a = line.line.p1, b = line.line.p2;
  const std::vector<std::pair<double, double>> pieces = SectionBgVisiblePieces(a, b, cut);
  if (pieces.size() == 1 && pieces[0].first <= 0 && pieces[0].second >= 1) return false;
  const EntProps props = BackgroundProps(line);
  for (const auto& [t0, t1] : pieces) {
    const point p = At(a, b, t0), q = At(a, b, t1);
    if ((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) > kSecBgMinLength2) AddTagged(s, p, q, props, offset);
  }
  ent_del(line);
  return true;
}

void SectionBgFinish(SectionStateRecord& s) {
  wrtmsgi(kMsgFinishing, false);
  const point offset = s.BgOffset;
  const SectionCutShapes cut = SectionBgCutShapes(offset);
  const lgl_addr target = SectionTargetLayer(s);
  lyr_endgroup(target);
  // The lines are collected first: cleaning deletes some as it goes.
  std::vector<EntRecord> lines;
  {
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, s.BgLayer);
    lgl_addr at;
    EntRecord e;
    for (ent_first(at, m); !isnil(at);) {
      if (!ent_get(e, at, false)) break;
      ent_next(at, e, m);
      if (e.kind == kEntLine) lines.push_back(e);
    }
  }
  for (EntRecord& l : lines) {
    if (SectionBgLineClean(l, offset, s, cut)) continue;
    const point a = l.line.p1, b = l.line.p2;
    if ((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) <= kSecBgMinLength2) continue;
    AddTagged(s, a, b, BackgroundProps(l), offset);
  }
  lyr_endgroup(target);
  if (!isnil(s.BgLayer)) lyr_unlinkerase(s.BgLayer, true);
  s.BgLayer = NilAddr();
  SectionTempDelete(kSectLnsFile);
  SectionTempDelete(kSectPlnsFile);
  dwg_redraw(0, false, true);
}

}  // namespace krvn
