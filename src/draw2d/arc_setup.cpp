#include "draw2d/arc_setup.h"

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "database/entity_init.h"
#include "display/line_output.h"
#include "display/view_routines.h"

namespace krvn {

void curve_take_request(void* const* args, CurveOptions& options, int32_t* pickMode) {
  const auto* req = static_cast<const CurveReqRec*>(args ? *args : nullptr);
  if (!req) return;
  const CurveReqRec a = *req;
  options = curve_options(a);
  // A macro's pick mode out of range counts as the ordinary one.
  if (pickMode) *pickMode = curve_pick_mode(a.pickMode);
}

int32_t curve_ask_point(PointRequest& request, int32_t pickMode) {
  int32_t next = kResultWait;
  callGetpoint(pickMode, &request, 0, &next);
  return next;
}

int32_t curve_store(EntRecord& curve, const CurveOptions& options, ArcStoreRec& store) {
  int32_t next = kResultDone;
  callArcStore(&curve, 1, options.mode, options.filled, options.closed, &store, &next);
  return next;
}

void curve_stop_drag() {
  drag_mode = 0;
  Cursor().rubber_line = 0;
  arc_drag_data = nullptr;
}

double plan_direction(const point& from, const point& to) { return vec_angle(to.x - from.x, to.y - from.y); }

void arc_record(EntRecord& e, const point& centre, double radius, double start, double end) {
  EntInitDefault(e, kEntArc, 0);
  arc_fields(e, centre, radius, start, end);
}

void arc_fields(EntRecord& e, const point& centre, double radius, double start, double end) {
  EntCircle c = e.circle;
  c.centre = centre;
  c.radius = radius;
  c.startang = start;
  c.endang = end;
  e.circle = c;
}

}  // namespace krvn
