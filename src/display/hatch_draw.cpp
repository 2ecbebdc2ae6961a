#include "display/hatch_draw.h"

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "display/entity_flags.h"
#include "display/line_marker_output.h"
#include "display/hatch_generator.h"

namespace krvn {

bool force_outline = false;

namespace {

constexpr size_t kOvershootSetting = 1728;
constexpr int32_t kOriginMarkerKind = 2;

struct OriginMarker {
  bool shown = false;
  point at{};
};
OriginMarker g_marker;

void DrawOriginMarker(point at, int32_t mode) {
  PipeCtx c;
  pipe_draw(c);
  EntRecord e;
  EntInitDefault(e, kEntPoint, 0);
  PipePen pen;
  pipe_pen_set(c, pen, e);
  pipe_poly_cb(c, at, kOriginMarkerKind, view_matrix, pen, mode);
}

}  // namespace

void hatch_origin_marker(bool show, point at) {
  if (g_marker.shown) {
    if (show && at.x == g_marker.at.x && at.y == g_marker.at.y && at.z == g_marker.at.z) return;
    DrawOriginMarker(g_marker.at, 0);
    g_marker.shown = false;
  }
  if (!show) return;
  g_marker.at = at;
  g_marker.shown = true;
  DrawOriginMarker(at, 1);
}

bool hatch_origin_marker_shown() { return g_marker.shown; }

void hatch_origin_marker_redraw() {
  if (g_marker.shown) DrawOriginMarker(g_marker.at, 1);
}

bool ent_hatch_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  if (!c.show_hatch || !e.hatched) return true;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space || !addrSpcValid(space, e.addr)) return true;
  HatchRec def;
  if (!GetEntHatchDef(e, def)) return true;
  const uint8_t overshoot = c.show_overshoot;
  if (c.global_overshoot) c.show_overshoot = Savevar.Flag(kOvershootSetting) ? 1 : 0;
  GenEntHatch(c, e, mode, false, m, line, pt);
  c.show_overshoot = overshoot;
  return def.bndVisible != 0 || force_outline || ent_knockout(e) != 0;
}

}  // namespace krvn
