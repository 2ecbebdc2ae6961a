// The area of 3D polygons and its command, menu 1123.
#include "processing3d/polycut/poly3_area.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/measures_text.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "commands/entity_highlight.h"
#include "core/numbers.h"
#include "display/redraw.h"
#include "geometry/planes.h"
#include "geometry/vectors.h"
#include "processing3d/polycut/plan_polygon.h"

namespace krvn {

namespace {

constexpr size_t kPolyAt = offsetof(EntRecord, poly);

bool PolygonPoints(const EntRecord& e, PlanPoints& out) {
  int32_t n = 0;
  std::memcpy(&n, reinterpret_cast<const uint8_t*>(&e) + kPolyAt + offsetof(EntPolygon, nverts), sizeof n);
  if (n < 1 || n > kPolyMaxVerts) return false;
  out.resize(static_cast<size_t>(n));
  std::memcpy(out.data(), reinterpret_cast<const uint8_t*>(&e) + kPolyAt + offsetof(EntPolygon, verts),
              sizeof(point) * static_cast<size_t>(n));
  return true;
}

// An orthonormal frame whose third axis is the polygon's normal, found by
// Newell's method over all vertices: the first three may be collinear.
struct Frame {
  point u, v, n;
};

bool NewellFrame(const PlanPoints& p, Frame& f) {
  point n{0, 0, 0};
  const size_t m = p.size();
  for (size_t i = 0; i < m; ++i) {
    const point& a = p[i];
    const point& b = p[(i + 1) % m];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (!(len > 0)) return false;
  n = point{n.x / len, n.y / len, n.z / len};
  // The axis least aligned with the normal gives the first in-plane axis.
  point a = std::fabs(n.x) < 0.9 ? point{1, 0, 0} : point{0, 1, 0};
  point u{a.y * n.z - a.z * n.y, a.z * n.x - a.x * n.z, a.x * n.y - a.y * n.x};
  const double ul = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
  u = point{u.x / ul, u.y / ul, u.z / ul};
  const point v{n.y * u.z - n.z * u.y, n.z * u.x - n.x * u.z, n.x * u.y - n.y * u.x};
  f = Frame{u, v, n};
  return true;
}

void ToFrame(PlanPoints& p, const Frame& f) {
  for (point& q : p) {
    const point r{q.x * f.u.x + q.y * f.u.y + q.z * f.u.z, q.x * f.v.x + q.y * f.v.y + q.z * f.v.z,
                  q.x * f.n.x + q.y * f.n.y + q.z * f.n.z};
    q = r;
  }
}

// Base times height over 2, the height measured from p3 to the foot of its
// plan perpendicular on p1-p2, lifted onto the triangle's plane.
double TriangleArea(point p1, point p2, point p3) {
  const double base = std::sqrt(linelen3(p1.x, p1.y, p1.z, p2.x, p2.y, p2.z));
  const double dx = p2.x - p1.x, dy = p2.y - p1.y;
  const double l2 = dx * dx + dy * dy;
  point foot = p1;
  if (l2 > 0) {
    const double t = ((p3.x - p1.x) * dx + (p3.y - p1.y) * dy) / l2;
    foot = point{p1.x + t * dx, p1.y + t * dy, 0};
  }
  const point tri[3] = {p1, p2, p3};
  poly_zat(foot, tri, 3);
  const double h = std::sqrt(linelen3(foot.x, foot.y, foot.z, p3.x, p3.y, p3.z));
  return base * h / 2;
}

// The area of the triangles of the points; false when a piece remained.
bool TriangulatedArea(PlanPoints pts, double& area) {
  CutPieceList pieces;
  EarClipTriangulate(pts, pieces);
  bool whole = true;
  for (const CutPiece& p : pieces) {
    if (p.Count() != 3) {
      whole = false;
      continue;
    }
    area += TriangleArea(p.pts[0], p.pts[1], p.pts[2]);
  }
  return whole;
}

void DrawFailed(const EntRecord& polygon) {
  EntRecord e = polygon;
  e.color = 14;
  uint8_t flags[kPolyMaxVerts];
  std::memset(flags, 1, sizeof flags);
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + kPolyAt + offsetof(EntPolygon, edgeflags), flags, sizeof flags);
  ent_draw_dl(e, 1, false);
}

constexpr int32_t kUnitOfKey[11] = {0, 1, 2, 4, 5, 8, 3, 6, 7, 9, 10};
constexpr int32_t kUnitLabel[11] = {83, 84, 85, 446, 447, 592, 86, 553, 552, 990, 991};
constexpr int32_t kKeyF1 = 315;
constexpr int32_t kKeyF8 = 322;
constexpr int32_t kKeyShiftF1 = 340;
constexpr int32_t kKeyShiftF3 = 342;
constexpr int32_t kKeyShiftF4 = 343;
constexpr int32_t kKeyExit = 349;

enum AreaStep : int32_t { kAreaDone = 0, kAreaSelect = 1, kAreaUnits = 3, kAreaPlaces = 4 };

}  // namespace

bool Poly3AreaOfEntity(const EntRecord& polygon, double& area, bool plan) {
  area = 0;
  PlanPoints pts;
  if (polygon.kind != kEntPolygon || !PolygonPoints(polygon, pts) || pts.size() < 3) return true;
  Frame f{};
  const bool turn = !plan && NewellFrame(pts, f);
  if (turn) ToFrame(pts, f);
  bool whole = TriangulatedArea(pts, area);
  // The voids, along their chain; a damaged chain ends the walk.
  lgl_addr at = polygon.poly.voidfirst;
  TKVAddrSpace* space = AddrSpaceFromId(polygon.space);
  for (int32_t guard = 0; !isnil(at) && guard < 4096; ++guard) {
    EntRecord v;
    if (!void_read(v, at, space)) break;
    PlanPoints vp;
    if (PolygonPoints(v, vp) && vp.size() >= 3) {
      if (turn) ToFrame(vp, f);
      double va = 0;
      if (!TriangulatedArea(vp, va)) whole = false;
      area -= va;
    }
    const lgl_addr next = v.next;
    at = next;
  }
  return whole;
}

bool Poly3Area(ModeRecord mode, double& area, bool plan) {
  area = 0;
  bool ok = true;
  lgl_addr at;
  EntRecord e;
  for (ent_first(at, mode); ent_get(e, at, false);) {
    ent_next(at, e, mode);
    if (e.kind != kEntPolygon) continue;
    double a = 0;
    if (!Poly3AreaOfEntity(e, a, plan)) {
      ok = false;
      DrawFailed(e);
    }
    area += a;
  }
  return ok;
}

void ShowPoly3Area(double area) {
  if (area == 0) return;
  const int32_t saved = SavevarUnitSystem();
  SetSavevarUnitSystem(SvAreaUnitSystem());
  std::string text;
  AreaToStr(text, 80, area);
  SetSavevarUnitSystem(saved);
  UnitSuperscripts(text, 80, true, true);
  wrterr(text, true);
}

void ShowAreaDecimals() {
  std::string text = msg_get(4313);
  strcat_int(text, 255, SavevarAreaDecimalPlaces());
  text += msg_get(1625);
  wrterr(text, true);
}

bool AreaHiliteSelection(Poly3AreaStateRecord& s) {
  s.count = 0;
  ModeRecord m = s.selection;
  lgl_addr at;
  EntRecord e;
  for (ent_first(at, m); ent_get(e, at, false);) {
    ent_next(at, e, m);
    int32_t n = 0;
    std::memcpy(&n, reinterpret_cast<const uint8_t*>(&e) + kPolyAt + offsetof(EntPolygon, nverts), sizeof n);
    if (e.kind != kEntPolygon || n < 3) continue;
    hiliteEnt(true, e, true, true, true, true);
    s.polygon = e;
    ++s.count;
  }
  return s.count > 0;
}

namespace {

void UnitKey(Poly3AreaStateRecord& s) {
  const int32_t key = s.request.escape.KeyCode;
  if (key >= kKeyF1 && key < kKeyF1 + 10) {
    SetSvAreaUnitSystem(kUnitOfKey[key - kKeyF1]);
  } else if (key == kKeyShiftF1) {
    SetSvAreaUnitSystem(10);
  } else if (key == kKeyShiftF3) {
    const bool wasOn = SavevarAreaFixedDecimals();
    SetSavevarAreaFixedDecimals(!wasOn);
    if (wasOn)
      wrterri(4314, true);
    else
      ShowAreaDecimals();
  } else if (key == kKeyShiftF4) {
    if (SavevarAreaFixedDecimals()) s.state = kAreaPlaces;
  } else if (key == kKeyExit) {
    s.state = kAreaSelect;
  }
}

int32_t ShowArea(Poly3AreaStateRecord& s) {
  int32_t next = kResultDone;
  switch (s.state) {
    case kAreaSelect:
      unhilite_all(true, true, false);
      s.count = 0;
      wrtlvli(-384);
      Lblsinit();
      Lblseti(8, 78);
      lblson1();
      mode_init(s.selection);
      callSelEntsMsg(-986, &s.selection, s.fence, &s.request.select, &next);
      s.request.select.lockedAllowed = 1;
      return next;
    case kAreaUnits: {
      Lblsinit();
      const int32_t unit = SvAreaUnitSystem();
      for (int32_t k = 0; k < 11; ++k) lblsetti(k + 1, kUnitLabel[k], unit == kUnitOfKey[k]);
      const bool fixed = SavevarAreaFixedDecimals();
      lblsetti(13, 657, !fixed);
      if (fixed) Lblseti(14, 992);
      lblson1();
      ShowPoly3Area(s.area);
      wrtmsgi(1781, true);
      callGetesc(0, &s.request.escape, &next);
      return next;
    }
    case kAreaPlaces:
      s.places = SavevarAreaDecimalPlaces();
      callGetint_r(1615, &s.places, 3, 0, &next, &s.request.integer);
      return next;
    default:
      return kResultDone;
  }
}

}  // namespace

int32_t Poly3AreaState(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(Poly3AreaStateRecord));
    return kResultDone;
  }
  auto& s = *static_cast<Poly3AreaStateRecord*>(*record);
  switch (action) {
    case kActionEnter:
      s.state = kAreaSelect;
      s.area = 0;
      break;
    case kActionCancel:
      s.state = kAreaDone;
      break;
    default:
      if (s.state == kAreaSelect) {
        const SelEntsMsgRec r = s.request.select;
        if (r.result == 2) {
          if (r.key == kKeyF8) s.state = kAreaUnits;
          if (r.key == kKeyExit) s.state = kAreaDone;
        } else if (AreaHiliteSelection(s)) {
          double a = 0;
          if (Poly3Area(s.selection, a, false)) {
            s.area = a;
            ShowPoly3Area(a);
          }
        }
      } else if (s.state == kAreaUnits) {
        UnitKey(s);
      } else if (s.state == kAreaPlaces) {
        SetSavevarAreaDecimalPlaces(std::clamp(s.places, 0, 12));
        s.state = kAreaUnits;
      }
  }
  return ShowArea(s);
}

}  // namespace krvn
