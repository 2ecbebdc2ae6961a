#include "architecture/arc_walls.h"

#include <cmath>
#include <memory>

#include "architecture/wall_input.h"
#include "architecture/walls.h"
#include "core/drawing_state.h"
#include "core/math_constants.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/object_entities.h"
#include "database/poly_vertices.h"
#include "display/redraw.h"

namespace krvn {

namespace {


struct WallPoint {
  point p;
  double bulge;
};

// Stores one wall of the segment a -> b; false when it could not be stored.
bool StoreSegment(const WallPoint& a, const WallPoint& b, bool side) {
  auto made = TKVWalls::NewObject(nullptr, kEntWall);
  auto* w = dynamic_cast<TKVWalls*>(made.get());
  if (!w) return false;
  // Curves meet no other wall: their points are not joined.
  const NewWallPointDefaults d = WallPointDefaults();
  w->AddPointEx(a.p, true, d.EndCode, d.TeeEnd != 0, false);
  w->AddPointEx(b.p, true, d.EndCode, d.TeeEnd != 0, false);
  w->SetPointBulge(0, a.bulge);
  const uint8_t refLine = CurrentWallRefLineByte();
  w->Rec.drawnLeft = side ? 1 : 0;
  w->Rec.flip = side ? (refLine != 0 ? 1 : 0) : (refLine == 0 ? 1 : 0);
  w->Rec.refLine = static_cast<int8_t>(refLine);
  w->SetStyleName(SavevarWallStyle());
  w->SetHeight(SavevarZHeight() - SavevarZBase());
  EntRecord e;
  EntInitDefault(e, kEntWall, w->Id());
  const bool stored = ent_add2lyr(e, StateRec.props, SavevarCurrentLayer());
  objent_free(made.release());
  if (stored) ent_draw_dl(e, 1, false);
  return stored;
}

}  // namespace

bool arc_to_wall(const EntRecord& curve, bool side) {
  const EntCircle c = curve.circle;
  const double zbase = SavevarZBase();
  if (!(c.radius > 0.0) || !std::isfinite(c.radius)) return false;
  const point centre = c.centre;
  WallPoint pts[3];
  int32_t count = 0;
  if (curve.kind == kEntCircle || std::fabs(c.endang - c.startang - 2.0 * kPi) < 1e-12) {
    pts[0] = {point{centre.x + c.radius, centre.y, zbase}, 1.0};
    pts[1] = {point{centre.x - c.radius, centre.y, zbase}, 1.0};
    pts[2] = {point{centre.x + c.radius, centre.y, zbase}, 0.0};
    count = 3;
  } else {
    point s, e;
    double bulge = 0.0;
    arc2bulge_calc(centre, c.radius, c.startang, c.endang, true, s, e, bulge);
    s.z = e.z = zbase;
    pts[0] = {s, bulge};
    pts[1] = {e, 0.0};
    count = 2;
  }
  // One wall to a segment. The segments are stored last first, so the
  // layer's chain holds them in the order a split of the whole run leaves.
  bool stored = true;
  for (int32_t k = count - 2; k >= 0; --k) stored = StoreSegment(pts[k], pts[k + 1], side) && stored;
  return stored;
}

}  // namespace krvn
