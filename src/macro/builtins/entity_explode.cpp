#include "macro/builtins/entity_explode.h"

#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layer_erase.h"
#include "database/layers.h"
#include "display/entity_draw.h"
#include "display/pipeline.h"
#include "geometry/constants.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"
#include "processing3d/tessellation/poly3_ent.h"

namespace krvn {

namespace {

// New entities would join the active selection set while this bit is set;
// the pieces of an explosion stay out of it.
constexpr int32_t kJoinSelectionSet = 0x8000;

// What the two callbacks share through the context's owner pointer.
struct ExplodeTarget {
  lgl_addr layer;
  EntProps props;
  int32_t added = 0;
  bool failed = false;
};

ExplodeTarget& TargetOf(PipeCtx& c) { return *static_cast<ExplodeTarget*>(c.owner); }

// Once an add has been refused nothing more is added: the layer is emptied
// anyway.
void Add(ExplodeTarget& t, EntRecord& e) {
  if (t.failed) return;
  if (ent_add2lyr(e, t.props, t.layer)) {
    ++t.added;
  } else {
    t.failed = true;
  }
}

void LineOut(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen&, int32_t, TKVAddrSpace*) {
  ExplodeTarget& t = TargetOf(c);
  if (t.failed) return;
  EntRecord line;
  ent_init(line, kEntLine3D);
  point a, b;
  pnt_xform(p1, a, m);
  pnt_xform(p2, b, m);
  // The pipeline marks points and closes curves with segments of no length;
  // the store keeps no such line, and there is nothing of it to keep.
  if (samepnt3(a, b, fuzz)) return;
  line.line.p1 = a;
  line.line.p2 = b;
  Add(t, line);
}

void PolygonOut(PipeCtx& c, const EntRecord& poly, const EntRecord&, uint8_t, uint8_t, uint8_t,
                const mat4* transform) {
  ExplodeTarget& t = TargetOf(c);
  if (t.failed) return;
  EntRecord out = poly;
  out.kind = kEntPolygon;
  const int32_t n = out.poly.nverts;
  // A count the record cannot hold is refused like any other bad add.
  if (n < 1 || n > kPolyMaxVerts) {
    t.failed = true;
    return;
  }
  if (transform) {
    for (int32_t i = 0; i < n; ++i) {
      const point p = out.poly.verts[i];
      point q;
      pnt_xform(p, q, *transform);
      out.poly.verts[i] = q;
    }
  }
  // The tessellator's role words and the source's links are no part of the
  // stored polygon.
  for (int i = 0; i < 4; ++i) out.extra[i] = 0;
  out.poly.voidfirst = NilAddr();
  out.poly.voidlast = NilAddr();
  out.addr = NilAddr();
  out.next = NilAddr();
  out.prev = NilAddr();
  Add(t, out);
}

bool ReadTargetLayer(lgl_addr layer, LyrRecord& r) {
  return addrSpcValid(ActiveAddrSpace(), layer) && lyr_get(layer, r);
}

}  // namespace

int32_t EntExplodeOnto(const EntRecord& e, lgl_addr layer, int32_t mode) {
  LyrRecord r;
  if (!ReadTargetLayer(layer, r)) {
    wrterri(kMsgExplodeNoLayer, true);
    return kExplodeNoLayer;
  }
  lyr_clear(r);
  ReadTargetLayer(layer, r);

  ExplodeTarget target;
  target.layer = layer;
  ent_getprops(target.props, e);
  PipeCtx c;
  pipe_ctx_init(c);
  c.owner = &target;
  // Without a window the pipeline has no pixel to size its chords by: one
  // drawing unit serves.
  if (!(c.pixel > 1e-12)) c.pixel = 1.0;
  // Everything is exploded, whatever a window's clip cube shows.
  c.clip_cube = 0;
  mat4 identity;
  setident(identity);

  const int32_t selBits = SavevarSelSetBits();
  SetSavevarSelSetBits(selBits & ~kJoinSelectionSet);
  if (mode == 1) {
    poly3_ent(c, e, identity, &PolygonOut, 0);
  } else {
    draw_ent(c, e, -2, false, identity, &LineOut, &pipe_null_point, true);
  }
  SetSavevarSelSetBits(selBits);

  if (target.failed) {
    if (ReadTargetLayer(layer, r)) lyr_clear(r);
    ReadTargetLayer(layer, r);
    wrterri(kMsgExplodeFailed, true);
    return kExplodeAddFailed;
  }
  return kExplodeDone;
}

bool ent_explode(EntRecord e, lgl_addr layer, int32_t mode) { return EntExplodeOnto(e, layer, mode) == kExplodeDone; }

}  // namespace krvn
