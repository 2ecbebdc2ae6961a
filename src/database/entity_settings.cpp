#include "core/math_constants.h"
#include "database/entity_settings.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/angles.h"
#include "core/preferences.h"
#include "database/blocks.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/iteration_modes.h"
#include "database/object_entities.h"
#include "database/selection_sets.h"
#include "database/stored_entity.h"
#include "geometry/constants.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"
#include "database/symbol_table.h"

namespace krvn {

namespace {

constexpr int32_t kGroupSet = 14;

void NormAngle(double& a) { angnorm2pi(a); }

// The current rotation angles (normalised) and translation of the matrix.
void CurrentRotation(const EntRecord& e, point& angs, point& tran) {
  const mat4 m = e.matrix;
  mat_rotangs(m, angs);
  mat_gettran(m, tran);
  ang3_norm(angs);
}

void SetZ(EntRecord& e, size_t base, int i, double z) {
  point p;
  uint8_t* b = reinterpret_cast<uint8_t*>(&e) + base + static_cast<size_t>(i) * sizeof(point);
  std::memcpy(&p, b, sizeof p);
  p.z = z;
  std::memcpy(b, &p, sizeof p);
}

void MoveVertsZ(EntRecord& e, double dz) {
  const int32_t n = std::clamp<int32_t>(int32_t{e.poly.nverts}, 0, kPolyMaxVerts);
  for (int i = 0; i < n; ++i) {
    point p;
    uint8_t* b = reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, poly.verts) + static_cast<size_t>(i) * sizeof p;
    std::memcpy(&p, b, sizeof p);
    p.z += dz;
    std::memcpy(b, &p, sizeof p);
  }
}

// Visits every entity of every layer of the active drawing; the walk moves
// on before the visitor runs, so the visitor may write the entity.
template <typename F>
void ForEveryEntity(F visit) {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkAllLayers);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    visit(e);
  }
}

}  // namespace

void ang3_norm(point& a) {
  NormAngle(a.x);
  NormAngle(a.y);
  NormAngle(a.z);
}

void scale3_fix(point& s) {
  if (std::fabs(s.x) < fuzz) s.x = 1.0;
  if (std::fabs(s.y) < fuzz) s.y = 1.0;
  if (std::fabs(s.z) < fuzz) s.z = 1.0;
}

void ent_setrotation(EntRecord& e, point a) {
  point cur, tran;
  CurrentRotation(e, cur, tran);
  ang3_norm(a);
  if (samepnt3(a, cur, fuzz)) return;
  mat4 m;
  setident(m);
  catrotate(m, a.x, 0);
  catrotate(m, a.y, 1);
  catrotate(m, a.z, 2);
  cattran(m, tran.x, tran.y, tran.z);
  e.matrix = m;
}

void ent_setrotscale(EntRecord& e, point s, point a) {
  point cur, tran;
  CurrentRotation(e, cur, tran);
  ang3_norm(a);
  scale3_fix(s);
  mat4 plain = e.matrix;
  mat_notran(plain);
  mat_unrotxyz(plain, cur);
  point curScale;
  mat_scales(plain, curScale);
  if (samepnt3(a, cur, fuzz) && samepnt3(s, curScale, fuzz)) return;
  mat4 m;
  setident(m);
  const bool scaleFirst = Prefs.SymbolsNewScaleRotation;
  if (scaleFirst) catscale(m, s.x, s.y, s.z);
  catrotate(m, a.x, 0);
  catrotate(m, a.y, 1);
  catrotate(m, a.z, 2);
  if (!scaleFirst) catscale(m, s.x, s.y, s.z);
  cattran(m, tran.x, tran.y, tran.z);
  e.matrix = m;
}

bool ent_groupop(EntRecord& e) {
  EntRecord first = e;
  if (!ent_group(first)) return false;
  ModeRecord m;
  mode_init(m);
  if (!mode_group(m, first)) return false;
  ssClear(kGroupSet);
  std::vector<lgl_addr> members;
  lgl_addr a;
  EntRecord g;
  for (ent_first(a, m); ent_get(g, a, false);) {
    ent_next(a, g, m);
    ssAdd(kGroupSet, g);
    members.push_back(g.addr);
  }
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  LyrRecord lyr;
  if (!space || members.empty() || !ReadLayerRecord(space, e.layer, lyr)) {
    ssClear(kGroupSet);
    return false;
  }
  // Each member in turn goes behind the layer's last entity; the entity
  // that was last keeps its own group end, and the members end one group.
  const lgl_addr oldLast = lyr.entlast;
  const bool oldLastEnded = ent_isgrpend(space, oldLast);
  for (const lgl_addr& ma : members) {
    if (!ReadLayerRecord(space, e.layer, lyr)) break;
    EntRecord last, member;
    if (eq_lgl_addr(lyr.entlast, ma) || !ent_getin(last, space, lyr.entlast, false) ||
        !ent_getin(member, space, ma, false))
      continue;
    ent_relink(last, member);
  }
  if (!isnil(oldLast)) ent_setgrpendin(space, oldLast, oldLastEnded);
  for (size_t i = 0; i < members.size(); ++i) ent_setgrpendin(space, members[i], i + 1 == members.size());
  ssClear(kGroupSet);
  return true;
}

int32_t wall_fitopenings_all(const EntRecord& /*wall*/) { return 0; }

void ent_flatten(EntRecord& e, bool line, bool slab) {
  switch (e.kind) {
    case kEntLine:
      SetZ(e, offsetof(EntRecord, line.p1), 0, 0.0);
      SetZ(e, offsetof(EntRecord, line.p2), 0, 0.0);
      break;
    case kEntCircle:
    case kEntArc:
      SetZ(e, offsetof(EntRecord, circle.centre), 0, 0.0);
      e.circle.z1 = 0.0;
      e.circle.z2 = 0.0;
      break;
    case kEntBezier:
    case kEntBSpline:
      for (int i = 0; i < std::clamp<int32_t>(int32_t{e.curve.npts}, 0, kCurveMaxPoints); ++i)
        SetZ(e, offsetof(EntRecord, curve.pts), i, 0.0);
      e.curve.z1 = 0.0;
      e.curve.z2 = 0.0;
      break;
    case kEntPoint:
      SetZ(e, offsetof(EntRecord, marker.p1), 0, 0.0);
      break;
    case kEntEllipse:
      SetZ(e, offsetof(EntRecord, ellipse.centre), 0, 0.0);
      e.ellipse.z1 = 0.0;
      e.ellipse.z2 = 0.0;
      break;
    case kEntText:
    case kEntAtrText:
      SetZ(e, offsetof(EntRecord, text.p1), 0, 0.0);
      SetZ(e, offsetof(EntRecord, text.p2), 0, 0.0);
      e.text.z1 = 0.0;
      e.text.z2 = 0.0;
      break;
    case kEntLine3D:
      if (line) {
        e.kind = kEntLine;
        SetZ(e, offsetof(EntRecord, line.p1), 0, 0.0);
        SetZ(e, offsetof(EntRecord, line.p2), 0, 0.0);
      }
      break;
    case kEntDimension:
      SetZ(e, offsetof(EntRecord, dim.p1), 0, 0.0);
      SetZ(e, offsetof(EntRecord, dim.p2), 0, 0.0);
      SetZ(e, offsetof(EntRecord, dim.p3), 0, 0.0);
      SetZ(e, offsetof(EntRecord, dim.p5), 0, 0.0);
      e.dim.z1 = 0.0;
      e.dim.z2 = 0.0;
      break;
    case kEntSymbol:
    case kEntXRef: {
      mat4 m = e.matrix;
      m.m[3][2] = 0.0;
      e.matrix = m;
      break;
    }
    case kEntPolygon:
    case kEntSlab:
      if (slab) {
        point lo, hi;
        if (ent_extent_measure(e, lo, hi, 0, true)) {
          MoveVertsZ(e, -lo.z);
          if (e.kind == kEntSlab) {
            point t = e.poly.top;
            t.z -= lo.z;
            e.poly.top = t;
          }
        }
      }
      break;
    case kEntPolyline:
      if (!e.pline.plflag2) {
        e.pline.z1 = 0.0;
        e.pline.z2 = 0.0;
      }
      break;
    case kEntPlainText:
    case kEntRtfText:
    case kEntSpreadsheet: {
      TKVEntityObj* obj = ObjectFromId(e.obj.obj);
      if (!obj) obj = objent_attach(e, e.kind, true, false);
      if (obj) obj->SetZBase(0.0);
      break;
    }
    default:
      break;
  }
  ent_update(e);
}

void ent_flattenall(bool line, bool slab) {
  ForEveryEntity([&](EntRecord& e) {
    if (e.kind != kEntSymbol && e.kind != kEntXRef) ent_flatten(e, line, slab);
  });
}

void sym_flattenall(bool line) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  ChainWalkGuard defs;
  lgl_addr d;
  sym_first(d);
  SymRec r;
  while (!isnil(d) && defs.Visit(d) && sym_getin(space, r, d, false)) {
    ChainWalkGuard ents;
    EntRecord e;
    for (lgl_addr a = r.entfirst; !isnil(a) && ents.Visit(a) && ReadEntityRecord(e, a, space, false);) {
      a = e.next;
      ent_flatten(e, line, false);
    }
    if (sym_getin(space, r, d, false)) sym_update(r);
    sym_next(d, r);
  }
}

void inst_zeroinsertion() {
  ForEveryEntity([&](EntRecord& e) {
    if (e.kind == kEntSymbol || e.kind == kEntXRef) ent_flatten(e, false, false);
  });
}

}  // namespace krvn
