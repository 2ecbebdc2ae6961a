#include "processing3d/tessellation/tess_contract.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "commands/shared_ops.h"
#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/key_queue.h"
#include "database/entity_init.h"

namespace krvn {

uint8_t ViewDependentTess = 0;
uint8_t SilhouetteEdges = 0;

namespace {

TessHideHooks g_tessNoHideHooks;
TessHideHooks* g_tessHideHooks = &g_tessNoHideHooks;

void ResetTessellationSwitches() {
  ViewDependentTess = 0;
  SilhouetteEdges = 0;
  TessLayerMaterials = 0;
  g_tessHideHooks = &g_tessNoHideHooks;
}
const GlobalResetRegistration kResetTessellationSwitches(ResetTessellationSwitches);

}  // namespace

bool CullBackFaces() { return Sv.Get<uint8_t>(kSvCullBackFaces) != 0; }
void SetCullBackFaces(bool on) { Sv.Set<uint8_t>(kSvCullBackFaces, on ? 1 : 0); }

TessHideHooks& HideHooks() { return *g_tessHideHooks; }
void SetHideHooks(TessHideHooks* hooks) { g_tessHideHooks = hooks ? hooks : &g_tessNoHideHooks; }

HideBracket::HideBracket(const PipeCtx& c, const EntRecord& e, bool faces) : on_(HiddenCollect(c) != 0), faces_(faces) {
  if (!on_) return;
  if (faces_)
    HideHooks().hide_face_begin(e);
  else
    HideHooks().hide_edge_begin(e);
}

HideBracket::~HideBracket() {
  if (!on_) return;
  if (faces_)
    HideHooks().hide_face_end();
  else
    HideHooks().hide_edge_end();
}

namespace {

// The polygon record as EntInitIn makes it, kept from one entity to the
// next and made again only when the address space or the current
// properties it was made from change: clearing a whole record for every
// entity cost more than a small solid's facets.
struct TessPolyTemplate {
  bool made = false;
  AddrSpaceId space{};
  EntProps props{};
  EntRecord rec;
};

const EntRecord& TessPolyTemplateFor(AddrSpaceId space) {
  static TessPolyTemplate t;
  const EntProps props = StateRec.props;
  if (!t.made || t.space != space || std::memcmp(&t.props, &props, sizeof props) != 0) {
    EntInitIn(AddrSpaceFromId(space), t.rec, kEntPolygon, 0);
    t.space = space;
    t.props = props;
    t.made = true;
  }
  return t.rec;
}

}  // namespace

void TessInitPoly(const EntRecord& source, EntRecord& poly) {
  // Everything but the vertex slots: each face writes the vertices its
  // count reaches, and receivers read no further.
  const EntRecord& t = TessPolyTemplateFor(source.space);
  constexpr size_t kVerts = offsetof(EntRecord, poly) + offsetof(EntPolygon, verts);
  constexpr size_t kFlags = offsetof(EntRecord, poly) + offsetof(EntPolygon, edgeflags);
  const auto* from = reinterpret_cast<const unsigned char*>(&t);
  auto* to = reinterpret_cast<unsigned char*>(&poly);
  std::memcpy(to, from, kVerts);
  std::memcpy(to + kFlags, from + kFlags, sizeof(EntRecord) - kFlags);
  ent_props_copy(source, poly);
  SetPolyRole(poly, kPolyRoleFace);
  SetOpenChain(poly, 0);
}

void TessInitNormals(const EntRecord& source, EntRecord& normals, uint8_t wanted) {
  if (wanted) {
    TessInitPoly(source, normals);
    return;
  }
  normals.kind = kEntPolygon;
  normals.poly.nverts = 0;
}

void TessReverse(EntRecord& poly) {
  const int32_t n = poly.poly.nverts;
  if (n < 2 || n > kPolyMaxVerts) return;
  // In place, as pnts_reverse_flags does: the vertices end for end, and
  // the flags of edges 0 .. n - 2 end for end (the closing edge keeps its
  // flag).
  // The record is packed: both vertices go through aligned copies, since a
  // reference may not bind to either.
  for (int32_t i = 1; i <= n / 2; ++i) {
    const point a = poly.poly.verts[i - 1];
    const point b = poly.poly.verts[n - i];
    poly.poly.verts[i - 1] = b;
    poly.poly.verts[n - i] = a;
  }
  for (int32_t i = 1; i <= (n - 1) / 2; ++i) {
    const uint8_t f = poly.poly.edgeflags[i - 1];
    poly.poly.edgeflags[i - 1] = poly.poly.edgeflags[n - i - 1];
    poly.poly.edgeflags[n - i - 1] = f;
  }
}

void TessSetNormals(EntRecord& normals, const point& n, int32_t count) {
  normals.poly.nverts = count;
  for (int32_t i = 0; i < count; ++i) normals.poly.verts[i] = n;
}

int32_t TessDivisions(const PipeCtx& c, int32_t ownCount, bool second) {
  int32_t n = ownCount;
  if (UseDrawingDivisions(c)) n = second ? Divisions2(c) : Divisions(c);
  return n > 0 ? n : kTessMinDivisions;
}

bool TessFinite(double v) { return std::isfinite(v); }
bool TessFinite(point p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool TessFinite(const mat4& m) {
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k)
      if (!std::isfinite(m.m[r][k])) return false;
  return true;
}

bool TessSweepUsable(double start, double end) {
  return std::isfinite(start) && std::isfinite(end) && std::fabs(end - start) <= 2 * kTessTwoPi;
}

bool TessMirrored(const EntRecord& e) {
  const mat4 m = e.matrix;
  return mat_negdet(m) > 0;
}

uint8_t TessNegate(const EntRecord& e) { return TessMirrored(e) ? 1 : 0; }

mat4 TessPlacement(const EntRecord& e, const mat4& caller) {
  const mat4 own = e.matrix;
  mat4 t;
  matmmat(own, caller, t);
  return t;
}

void TessPollBreak(PipeCtx& c) {
  if (PollBreak(c) && Interrupted(c) == 0) Interrupted(c) = brkchk();
}

namespace {

point FacingXform(const point& p, const mat4& M) {
  point r;
  double w = 1.0;
  pnt4_xform(M, p, r, w, 1.0);
  if (std::fabs(w) > 0.2) {
    r.x /= w;
    r.y /= w;
    r.z /= w;
  }
  return r;
}

int32_t FacingMagnitude(double d) {
  const double a = std::fabs(d);
  if (a <= 0.2) return 0;
  return a <= 0.4 ? 1 : 2;
}

}  // namespace

int32_t poly_facing(const point& p, const point& q, const point& r, const mat4& M, bool negate) {
  const point tp = FacingXform(p, M), tq = FacingXform(q, M), tr = FacingXform(r, M);
  const point u{tq.x - tp.x, tq.y - tp.y, tq.z - tp.z};
  const point v{tr.x - tp.x, tr.y - tp.y, tr.z - tp.z};
  const point n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  const int32_t kind = SvViewMode();
  int32_t result = 0;
  if (kind == 3) {
    const double d = n.x * tp.x + n.y * tp.y + n.z * tp.z;
    const int32_t m = FacingMagnitude(d);
    result = d > 0 ? m : -m;
  } else if ((kind >= 0 && kind <= 2) || (kind >= 5 && kind <= 8)) {
    const double d = n.z;
    const int32_t m = FacingMagnitude(d);
    result = d < 0 ? m : -m;
  }
  return negate ? -result : result;
}

bool poly_notback(const point& p, const point& q, const point& r, const mat4& M, bool negate) {
  return poly_facing(p, q, r, M, negate) >= 0;
}

}  // namespace krvn
