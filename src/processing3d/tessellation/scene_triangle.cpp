#include "processing3d/tessellation/scene_triangle.h"

#include <cmath>
#include <cstring>

#include "core/palette.h"
#include "database/streams.h"

namespace krvn {

namespace {

void SetCorner(SceneTriangleRec& r, int k, point p) {
  r.v[k][0] = static_cast<float>(p.x);
  r.v[k][1] = static_cast<float>(p.y);
  r.v[k][2] = static_cast<float>(p.z);
}

point ScenePlus(point p, point e) { return point{p.x + e.x, p.y + e.y, p.z + e.z}; }

}  // namespace

void SceneWriteTriangle(SceneFaceOut& out, const EntRecord& source, point a, point b, point c, uint8_t e01,
                        uint8_t e12, uint8_t e20) {
  if (!out.stream) return;
  SceneTriangleRec r;
  std::memset(&r, 0, sizeof r);
  SetCorner(r, 0, a);
  SetCorner(r, 1, b);
  SetCorner(r, 2, c);
  r.edge[0] = e01;
  r.edge[1] = e12;
  r.edge[2] = e20;
  KRVNPenToRGB(source.color, r.rgb[0], r.rgb[1], r.rgb[2]);
  r.alpha = 255;
  r.material = source.material;
  r.sceneMaterial = out.sceneMaterial;
  out.stream->Write(&r, sizeof r);
}

void SceneWriteFace(SceneFaceOut& out, const EntRecord& source, const EntRecord& face, point extrusion, bool slab) {
  const int32_t n = face.poly.nverts;
  if (n != 3 && n != 4) return;
  point p[4];
  point t[4];
  uint8_t f[4];
  for (int32_t i = 0; i < n; ++i) {
    {
      const point copy = face.poly.verts[i];  // by value: the record is packed
      p[i] = copy;
    }
    f[i] = face.poly.edgeflags[i];
    t[i] = ScenePlus(p[i], extrusion);
  }
  auto cap = [&](const point* q) {
    if (n == 3) {
      SceneWriteTriangle(out, source, q[0], q[1], q[2], f[0], f[1], f[2]);
    } else {
      SceneWriteTriangle(out, source, q[0], q[1], q[2], f[0], f[1], 0);
      SceneWriteTriangle(out, source, q[2], q[3], q[0], f[2], f[3], 0);
    }
  };
  cap(p);
  const bool raised = std::fabs(extrusion.x) > 1e-12 || std::fabs(extrusion.y) > 1e-12 || std::fabs(extrusion.z) > 1e-12;
  if (!slab || !raised) return;
  cap(t);
  for (int32_t i = 0; i < n; ++i) {
    if (!f[i]) continue;
    const int32_t j = (i + 1) % n;
    SceneWriteTriangle(out, source, p[i], p[j], t[j], f[i], f[j], 0);
    SceneWriteTriangle(out, source, t[j], t[i], p[i], f[j], f[i], 0);
  }
}

void SceneWriteWall(SceneFaceOut& out, const EntRecord& source, point q, point p, point pe, point qe, uint8_t flag) {
  SceneWriteTriangle(out, source, q, p, pe, flag, flag, 0);
  SceneWriteTriangle(out, source, pe, qe, q, flag, flag, 0);
}

}  // namespace krvn
