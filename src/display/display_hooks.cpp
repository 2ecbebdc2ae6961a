#include "display/display_hooks.h"

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/layers.h"
#include "database/record_gather.h"
#include "database/upcalls.h"
#include "display/display_list.h"
#include "display/display_list_port.h"
#include "display/drawing_surface.h"
#include "display/entity_extent.h"
#include "display/entity_draw.h"
#include "display/entity_inside.h"
#include "display/entity_visibility.h"
#include "display/instance_draw.h"
#include "display/line_marker_output.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "display/surface_list_port.h"
#include "display/text_draw.h"

namespace krvn {

namespace {

class Hooks final : public DisplayHooks {
 public:
  bool DlEntDrop(lgl_addr addr, bool eraseFirst) override {
    KVDispList* l = ActiveDispList();
    return l && dl_ent_drop(*l, addr, eraseFirst);
  }
  // ---- entity drawing ----
  // Hidden: on a layer that is off, or not shown in this view or at this
  // scale. Records on no layer (previews) are never hidden by a layer.
  bool EntVisCheck(const EntRecord& e) override {
    const lgl_addr layer = e.layer;
    if (!isnil(layer) && !lyr_ontest(layer, AddrSpaceFromId(e.space))) return false;
    return ent_vis_attr(e, SvViewMode());
  }
  void EntDrawDl(const EntRecord& e, int mode, bool displayList) override { Draw(e, mode, displayList); }
  void EntDrawMode(const EntRecord& e, int mode) override { Draw(e, mode, false); }
  void EntRegenerate(const EntRecord& e) override {
    PipeCtx c;
    pipe_ctx_draw(c);
    c.undo_track = 0;  // nothing is shown, so there is nothing to redraw on undo
    draw_ent(c, e, -2, false, view_matrix, &pipe_null_line, &pipe_null_point);
  }
  void LayerVisibilityChanged(lgl_addr layer, bool /*on*/) override { ent_vis_cache_drop(layer); }
  // ---- end of entity drawing ----
  // ---- box and fence tests ----
  bool EntInBox(const EntRecord& e, const point& min, const point& max, bool crossing) override {
    return ent_inbox(e, min, max, false, crossing, true);
  }
  bool BoxTestByPlanExtent() override { return inbox_by_plan_extent(); }
  int32_t PlanExtent(const EntRecord& e, point& min, point& max) override { return ent_plan_extent(e, min, max); }
  bool CrossingReach(const point& min, const point& max, point& reachMin, point& reachMax) override {
    return crossing_reach_box(min, max, reachMin, reachMax);
  }
  bool EntInFence(const EntRecord& e, const point* pts, int32_t n, bool crossing, const point& min,
                  const point& max) override {
    return ent_infence(e, pts, n, crossing, min, max);
  }
  // ---- end of box and fence tests ----
  // ---- entity extents ----
  bool EntExtent(const EntRecord& e, point& min, point& max, int32_t clipMode, bool force) override {
    return ent_extent_calc(e, min, max, clipMode, force);
  }
  bool WalkedLayerExtents(const TKVAddrSpace* space, uint64_t clock, lgl_addr layer, point& min,
                          point& max) override {
    const KVDispList* l = ActiveDispList();
    return l && dl_walked_layer_extents(*l, space, clock, layer, min, max);
  }
  void LayerExtentsStored(const TKVAddrSpace* space, uint64_t before, uint64_t after) override {
    if (KVDispList* l = ActiveDispList()) dl_walked_extents_moved(*l, space, before, after);
    dwg_idle_no_entity_written(space, before, after);
    RecordGather::NoEntityWritten(space, before, after);
  }
  // ---- end of entity extents ----
  void ShowBusyCursor(bool on) override { krvn::ShowBusyCursor(on); }
  bool IsDefaultCursor() override { return krvn::IsDefaultCursor(); }
  void RegenAll() override { dwg_regen_all(); }
  void RedrawSmart() override { dwg_redraw_smart(); }

 private:
  static void Draw(const EntRecord& e, int mode, bool displayList);
};

// ---- entity drawing ----
void Hooks::Draw(const EntRecord& e, int mode, bool displayList) {
  if (!ActiveSurface()) return;
  PipeCtx c;
  pipe_ctx_draw(c);
  draw_ent(c, e, mode, displayList, view_matrix, &pipe_line_cb, &pipe_poly_cb);
}
// ---- end of entity drawing ----

Hooks g_hooks;

}  // namespace

void InstallDisplayHooks() {
  SetDisplayListPort(&SurfaceListPort());
  SetDisplayHooks(&g_hooks);
  // Texts draw through the same kind table as every other entity.
  RegisterTextDrawRoutines();
  RegisterInstanceDrawRoutines();
  RegisterDisplayExports();
  RegisterEntityTestExports();
  RegisterExtentExports();
}

}  // namespace krvn
