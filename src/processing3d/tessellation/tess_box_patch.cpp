// Boxes and Bezier patches, both given in drawing coordinates. A box is six
// quads turned outward by its centroid, its twelve edges shared out so that
// each is drawn once; the culled variant drops the face of each opposite
// pair that is turned away and shows the edges it leaves open. A patch is
// the bicubic Bezier surface of its 4 x 4 net, two triangles per cell whose
// diagonal is never drawn.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/vectors.h"
#include "processing3d/tessellation/tess_contract.h"
#include "processing3d/tessellation/tessellators.h"
#include "processing3d/tessellation/face_orientation.h"

namespace krvn {

namespace {

point BoxAdd(const point& a, const point& b) { return point{a.x + b.x, a.y + b.y, a.z + b.z}; }
point BoxSub(const point& a, const point& b) { return point{a.x - b.x, a.y - b.y, a.z - b.z}; }
double BoxDot(const point& a, const point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Corners 0..3 are P0..P3; 4 A = P1 + P2 - P0, 5 B = P2 + P3 - P0,
// 6 C = P3 + P1 - P0, 7 D = P1 + P2 + P3 - 2 P0.
constexpr int32_t kBoxFaces[6][4] = {{0, 1, 6, 3}, {4, 2, 5, 7}, {2, 0, 3, 5},
                                     {1, 4, 7, 6}, {0, 1, 4, 2}, {3, 6, 7, 5}};
constexpr uint8_t kBoxFlags[6][4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1},
                                     {0, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
// The box corner off faces 1, 3 and 5 that their normals turn away from.
constexpr int32_t kBoxAwayCorner[3] = {2, 1, 3};

struct BoxFace {
  int32_t corner[4];
  uint8_t flag[4];
  point normal;
};

struct BoxModel {
  point P[8];
  BoxFace face[6];
};

bool BoxBuild(const EntRecord& e, BoxModel& b) {
  const EntBox box = e.box;
  for (int32_t i = 0; i < 4; ++i) {
    b.P[i] = box.corners[i];
    if (!TessFinite(b.P[i])) return false;
  }
  const point P0 = b.P[0], P1 = b.P[1], P2 = b.P[2], P3 = b.P[3];
  b.P[4] = BoxSub(BoxAdd(P1, P2), P0);
  b.P[5] = BoxSub(BoxAdd(P2, P3), P0);
  b.P[6] = BoxSub(BoxAdd(P3, P1), P0);
  b.P[7] = BoxSub(BoxAdd(BoxAdd(P1, P2), P3), BoxAdd(P0, P0));
  point G{0, 0, 0};
  for (const point& p : b.P) G = BoxAdd(G, p);
  G = point{G.x / 8, G.y / 8, G.z / 8};
  for (int32_t f = 0; f < 6; ++f) {
    BoxFace& face = b.face[f];
    std::copy(kBoxFaces[f], kBoxFaces[f] + 4, face.corner);
    std::copy(kBoxFlags[f], kBoxFlags[f] + 4, face.flag);
    // Faces 1, 3 and 5 take the normal of their plane turned away from the
    // box; each face after them is the opposite one.
    if (f % 2 == 0) {
      point n;
      crossprod(b.P[face.corner[0]], b.P[face.corner[1]], b.P[face.corner[2]], n);
      if (BoxDot(n, BoxSub(b.P[kBoxAwayCorner[f / 2]], b.P[face.corner[0]])) > 0) n = point{-n.x, -n.y, -n.z};
      face.normal = n;
    } else {
      const point n = b.face[f - 1].normal;
      face.normal = point{-n.x, -n.y, -n.z};
    }
    point centre{0, 0, 0};
    for (int32_t k = 0; k < 4; ++k) centre = BoxAdd(centre, b.P[face.corner[k]]);
    centre = point{centre.x / 4, centre.y / 4, centre.z / 4};
    point turn;
    crossprod(b.P[face.corner[0]], b.P[face.corner[1]], b.P[face.corner[2]], turn);
    if (BoxDot(turn, BoxSub(centre, G)) < 0) {
      // Reversed as ent_reverse does: vertices end for end, each edge flag
      // moving with its edge.
      const BoxFace was = face;
      for (int32_t k = 0; k < 4; ++k) face.corner[k] = was.corner[3 - k];
      for (int32_t k = 0; k < 3; ++k) face.flag[k] = was.flag[2 - k];
    }
  }
  return true;
}

// Emits the faces marked in emit, each with flags widened so that an edge
// shared with a face not emitted is visible.
void BoxEmit(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals, const BoxModel& b,
             const bool emit[6], uint8_t solid) {
  EntRecord poly, nrm;
  TessInitPoly(e, poly);
  TessInitNormals(e, nrm, normals);
  for (int32_t f = 0; f < 6; ++f) {
    if (!emit[f]) continue;
    const BoxFace& face = b.face[f];
    poly.poly.nverts = 4;
    for (int32_t k = 0; k < 4; ++k) {
      const int32_t from = face.corner[k], to = face.corner[(k + 1) % 4];
      uint8_t flag = face.flag[k];
      for (int32_t g = 0; g < 6 && !flag; ++g) {
        if (g == f || emit[g]) continue;
        const int32_t* gc = b.face[g].corner;
        for (int32_t j = 0; j < 4; ++j) {
          const int32_t u = gc[j], v = gc[(j + 1) % 4];
          if ((u == from && v == to) || (u == to && v == from)) flag = 1;
        }
      }
      poly.poly.verts[k] = b.P[from];
      poly.poly.edgeflags[k] = flag;
    }
    if (normals) TessSetNormals(nrm, face.normal, 4);
    cb(c, poly, nrm, solid, 0, normals, &m);
  }
}

// One row of patch points at u for the coefficient matrices of x, y, z.
void PatchRow(const double (&g)[3][4][4], double u, int32_t count, std::vector<point>& row, PipeCtx& c) {
  const double U[4] = {u * u * u, u * u, u, 1};
  double uc[3][4];
  for (int32_t k = 0; k < 3; ++k)
    for (int32_t col = 0; col < 4; ++col) {
      double s = 0;
      for (int32_t r = 0; r < 4; ++r) s += U[r] * g[k][r][col];
      uc[k][col] = s;
    }
  const double dv = 1.0 / count;
  for (int32_t j = 0; j <= count && Interrupted(c) == 0; ++j) {
    const double v = j * dv;
    const double V[4] = {v * v * v, v * v, v, 1};
    double p[3];
    for (int32_t k = 0; k < 3; ++k) p[k] = uc[k][0] * V[0] + uc[k][1] * V[1] + uc[k][2] * V[2] + uc[k][3] * V[3];
    row[static_cast<size_t>(j)] = point{p[0], p[1], p[2]};
    TessPollBreak(c);
  }
}

}  // namespace

void tess_box(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals) {
  BoxModel b;
  if (!BoxBuild(e, b)) return;
  HideBracket bracket(c, e, true);
  const bool all[6] = {true, true, true, true, true, true};
  BoxEmit(c, e, m, cb, normals, b, all, KeepFaceOrientation);
}

void tess_box_cull(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals) {
  BoxModel b;
  if (!BoxBuild(e, b)) return;
  HideBracket bracket(c, e, true);
  const mat4 T = TessPlacement(e, m);
  const bool negate = TessNegate(e) != 0;
  bool emit[6];
  for (int32_t pair = 0; pair < 3; ++pair) {
    // The first face of the pair runs counter-clockwise seen from outside;
    // the facing test takes its turn the other way round, as the curved
    // solids' variants do.
    const int32_t* v = b.face[2 * pair].corner;
    const int32_t cls = poly_facing(b.P[v[0]], b.P[v[2]], b.P[v[1]], T, negate);
    emit[2 * pair] = cls >= 0;
    emit[2 * pair + 1] = cls <= 0;
  }
  BoxEmit(c, e, m, cb, normals, b, emit, 1);
}

void tess_patch(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t /*normals*/) {
  const EntPatch patch = e.patch;
  // A count of 0 or below would divide by zero: one division.
  const int32_t nu = patch.udivs > 0 ? patch.udivs : 1;
  const int32_t nv = patch.vdivs > 0 ? patch.vdivs : 1;
  if (nu > kTessMaxDivisions || nv > kTessMaxDivisions) return;
  double G[3][4][4];
  for (int32_t r = 0; r < 4; ++r)
    for (int32_t col = 0; col < 4; ++col) {
      const point p = patch.cpts[4 * r + col];
      if (!TessFinite(p)) return;
      G[0][r][col] = p.x;
      G[1][r][col] = p.y;
      G[2][r][col] = p.z;
    }
  // Each coordinate's net through the cubic Bezier basis: M G M^T.
  static constexpr double M[4][4] = {{-1, 3, -3, 1}, {3, -6, 3, 0}, {-3, 3, 0, 0}, {1, 0, 0, 0}};
  double coef[3][4][4];
  for (int32_t k = 0; k < 3; ++k) {
    double mg[4][4];
    for (int32_t r = 0; r < 4; ++r)
      for (int32_t col = 0; col < 4; ++col) {
        double s = 0;
        for (int32_t t = 0; t < 4; ++t) s += M[r][t] * G[k][t][col];
        mg[r][col] = s;
      }
    for (int32_t r = 0; r < 4; ++r)
      for (int32_t col = 0; col < 4; ++col) {
        double s = 0;
        for (int32_t t = 0; t < 4; ++t) s += mg[r][t] * M[col][t];
        coef[k][r][col] = s;
      }
  }
  HideBracket bracket(c, e, true);
  const bool mirrored = TessMirrored(e);
  EntRecord poly, nrm;
  TessInitPoly(e, poly);
  TessInitNormals(e, nrm, 0);
  poly.poly.nverts = 3;
  auto emit = [&](const point& a, const point& b, const point& d, uint8_t f0, uint8_t f1, uint8_t f2) {
    const point v[3] = {a, b, d};
    const uint8_t flags[3] = {f0, f1, f2};
    if (mirrored)
      TessSetFaceReversed(poly, v, flags, 3);
    else
      TessSetFace(poly, v, flags, 3);
    cb(c, poly, nrm, mirrored ? 1 : 0, 0, 0, &m);
  };
  std::vector<point> prev(static_cast<size_t>(nv) + 1), cur(static_cast<size_t>(nv) + 1);
  const double du = 1.0 / nu;
  PatchRow(coef, 0.0, nv, prev, c);
  for (int32_t i = 1; i <= nu && Interrupted(c) == 0; ++i) {
    PatchRow(coef, i * du, nv, cur, c);
    // A break ends the patch at once: a row cut short is not emitted.
    if (Interrupted(c) != 0) return;
    for (int32_t j = 1; j <= nv; ++j) {
      const size_t J = static_cast<size_t>(j);
      emit(prev[J - 1], prev[J], cur[J - 1], i == 1 ? 1 : 0, 0, j == 1 ? 1 : 0);
      emit(cur[J - 1], prev[J], cur[J], 0, 1, 1);
    }
    std::swap(prev, cur);
  }
}

}  // namespace krvn
