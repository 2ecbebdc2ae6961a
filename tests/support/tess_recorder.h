// Records every polygon a tessellation hands to its callback: the polygon
// and normals records as they were at the call, the callback's flags and
// the transform. The recorder rides in the context's owner slot, so a
// test tessellates through poly3_ent exactly as a consumer does.
#pragma once

#include <cstdint>
#include <vector>

#include "core/point.h"
#include "database/entity_record.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"
#include "processing3d/tessellation/poly3_ent.h"
#include "processing3d/tessellation/tess_contract.h"

namespace krvn::test {

struct TessCall {
  EntRecord poly;
  EntRecord normals;
  uint8_t solid = 0;
  uint8_t curved = 0;
  uint8_t normalsPresent = 0;
  mat4 transform{};

  int32_t Count() const { return poly.poly.nverts; }
  int32_t Role() const { return PolyRole(poly); }
  int32_t Open() const { return OpenChain(poly); }
  point Vertex(int32_t i) const { return poly.poly.verts[i]; }
  uint8_t Edge(int32_t i) const { return poly.poly.edgeflags[i]; }
  // The vertex through the call's transform.
  point Placed(int32_t i) const {
    point r;
    pnt_xform(Vertex(i), r, transform);
    return r;
  }
  // Newell's normal and the centroid of the vertices as delivered, or as
  // placed through the transform.
  point NewellNormal(bool placed = false) const {
    point n{0, 0, 0};
    const int32_t k = Count();
    for (int32_t i = 0; i < k; ++i) {
      const point a = placed ? Placed(i) : Vertex(i);
      const point b = placed ? Placed((i + 1) % k) : Vertex((i + 1) % k);
      n.x += (a.y - b.y) * (a.z + b.z);
      n.y += (a.z - b.z) * (a.x + b.x);
      n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
  }
  point Centroid(bool placed = false) const {
    point s{0, 0, 0};
    for (int32_t i = 0; i < Count(); ++i) {
      const point p = placed ? Placed(i) : Vertex(i);
      s = point{s.x + p.x, s.y + p.y, s.z + p.z};
    }
    return point{s.x / Count(), s.y / Count(), s.z / Count()};
  }
  int32_t VisibleEdges() const {
    int32_t n = 0;
    for (int32_t i = 0; i < Count(); ++i) n += Edge(i) ? 1 : 0;
    return n;
  }
};

class TessRecorder {
 public:
  // A context reset to the drawing's settings, with this recorder in it.
  PipeCtx Context() {
    PipeCtx c;
    pipe_reset(c);
    c.owner = this;
    return c;
  }

  static void Record(PipeCtx& c, const EntRecord& poly, const EntRecord& normals, uint8_t solid, uint8_t curved,
                     uint8_t normalsPresent, const mat4* transform) {
    auto* self = static_cast<TessRecorder*>(c.owner);
    TessCall call;
    call.poly = poly;
    call.normals = normals;
    call.solid = solid;
    call.curved = curved;
    call.normalsPresent = normalsPresent;
    if (transform) call.transform = *transform;
    self->calls.push_back(call);
  }

  // Tessellates e with the identity (or the given) transform.
  void Run(PipeCtx& c, const EntRecord& e, uint8_t normals = 0) {
    mat4 m;
    setident(m);
    poly3_ent(c, e, m, &Record, normals);
  }
  void Run(PipeCtx& c, const EntRecord& e, const mat4& m, uint8_t normals = 0) {
    poly3_ent(c, e, m, &Record, normals);
  }
  void Run(const EntRecord& e, uint8_t normals = 0) {
    PipeCtx c = Context();
    Run(c, e, normals);
  }

  // Calls of the role, or of the role that are curved facets (curved 1) or
  // planar faces (curved 0).
  int32_t CountRole(int32_t role) const {
    int32_t n = 0;
    for (const TessCall& t : calls) n += t.Role() == role ? 1 : 0;
    return n;
  }
  int32_t CountCurved(uint8_t curved) const {
    int32_t n = 0;
    for (const TessCall& t : calls) n += t.curved == curved ? 1 : 0;
    return n;
  }

  std::vector<TessCall> calls;
};

}  // namespace krvn::test
