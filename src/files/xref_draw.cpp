#include "files/xref_draw.h"

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/layers.h"
#include "display/entity_draw.h"
#include "files/xref_instances.h"
#include "geometry/polygon_set.h"
#include "database/xref_clip_boundary.h"
#include "display/light_markers.h"

namespace krvn {

void xref_draw_clip_outline(const EntRecord& inst, int32_t index, PipeCtx& c, bool working, const mat4& m,
                            PipeLineFn line, PipePointFn pt, int32_t mode) {
  if (c.view_mode != 0 || index == kXrefSelf || !xref_loaded(inst)) return;
  point lo, hi;
  if (!xref_clipbox(inst, lo, hi)) return;
  Tgpc_polygon q;
  mat4 ident;
  setident(ident);
  // Through the identity rather than kept: a clip of its box alone (no
  // stored points) has that box as its boundary.
  xclipPolyGet(lo, hi, inst, false, q, ident);
  EntRecord edge;
  EntInitDefault(edge, kEntLine, 0);
  edge.ltype = 1;
  edge.color = StateRec.props.color;
  mat4 plan;
  setident(plan);
  const mat4& through = working ? m : plan;
  for (int32_t i = 0; i < q.ContourCount(); ++i) {
    const int32_t n = q.VertexCount(i);
    if (n == 0) continue;
    for (int32_t j = 0; j < n; ++j) {
      Point2D a, b;
      q.GetVertex(i, j, a);
      q.GetVertex(i, (j + 1) % n, b);
      edge.line.p1 = point{a.x, a.y, 0};
      edge.line.p2 = point{b.x, b.y, 0};
      draw_ent(c, edge, mode, false, through, line, pt);
    }
  }
}

void xref_draw_lights_one(const EntRecord& inst, bool on, const mat4& m) {
  TKVAddrSpace* space = xref_space(inst);
  if (!space) return;
  // The lights come moved by the instance's matrix; the marker then takes
  // no further transform of its own.
  GLLights lights;
  ReadGLLightsOf(space, m, lights);
  mat4 ident;
  setident(ident);
  for (const GLLightRec& l : lights)
    if (l.on) DrawLightMarkerInView(l, on ? 1 : 0, 0, ident);
}

void xref_draw_lights(bool on) {
  for (const EntRecord& e : XrefInstances()) {
    const lgl_addr layer = e.layer;
    if (!xref_loaded(e) || !lyr_ontestcur(layer)) continue;
    const mat4 m = e.matrix;
    xref_draw_lights_one(e, on, m);
  }
}

}  // namespace krvn
