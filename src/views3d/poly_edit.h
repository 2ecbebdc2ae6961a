// The polygon and slab edit command (menu 1052): vertices inserted, deleted
// and moved on one picked polygon (kind 14) or slab (kind 23) at a time;
// single edges or all edges of a selection shown and hidden; polygons
// reversed; polygons or slabs converted to polylines; and slopes given to a
// selection, a flat entity first tilted about a picked edge.
//
// The state procedure's name is PolyEditState in views3d's own namespace:
// krvn::PolyEditState is the polyline editor's record (draw2d/polyline_edit.h).
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "commands/selection.h"

namespace krvn {

inline constexpr int32_t kMenuPolyEdit3D = 1052;
inline constexpr int32_t kMsgPolyEditFull = -455;
inline constexpr int32_t kMsgPolyEditNoVisible = -12;
inline constexpr int32_t kMsgEditPercentRange = -1868;
inline constexpr int32_t kMsgEditAngleRange = -1862;
inline constexpr int32_t kMsgEditRiseRange = -1861;
inline constexpr int32_t kMsgEditRunRange = -1877;

struct PolyEditRecord {
  int32_t state;
  int32_t saved;  // the step after the 3D view menu or a foreign key
  EntRecord ent;
  int32_t mode;    // 0 insert, 1 delete, 2 move, 3 toggle edge, 4 show all, 5 hide all, 9 show, 10 hide
  int32_t vertex;  // 1-based
  int32_t edge;    // 1-based: vertex edge to vertex edge + 1, the last back to 1
  SelEntsMsgRec sel;
  point fence[kFenceRoom];
  ModeRecord iter;
  double value1;  // percent, angle or rise
  double value2;  // run
  int32_t savedAngleType;
  lgl_addr nextEnt;
  PointRequest pick;
  RealRequest real;
  DisRequest dis;
  ValueRequest esc;
  int32_t escapeKey;
  uint8_t slabs;  // the slab menu started the command
};
static_assert(std::is_trivially_copyable_v<PolyEditRecord>);

// The nearest visible vertex (1-based) of the entity to a point of the
// view; the first of equally near ones. False when none is visible.
bool PolyNearestVertex(const EntRecord& e, point p, int32_t& vertex);
// The same over the edges (edge i from vertex i to vertex i mod n + 1).
bool PolyNearestEdge(const EntRecord& e, int32_t& edge, point p);
bool PolyNearestEdgeCopy(EntRecord e, int32_t& edge, point p);
// The point where the viewing ray through a view point meets the polygon's
// plane; false when the ray runs parallel to it.
bool poly_viewray_hit(point p, const EntRecord& e, point& hit);
void PolyEdgeToggle(EntRecord& e, int32_t edge);
void PolyEdgeSet(EntRecord& e, int32_t edge, uint8_t value);
// A vertex after edge i at the point where the view ray meets the plane;
// false (nothing changed) at 256 vertices or with no meeting point.
bool PolyInsertVertex(EntRecord& e, point p, int32_t edge);
// False (nothing changed) below 4 vertices.
bool PolyDeleteVertex(EntRecord& e, int32_t vertex);
bool PolyMoveVertex(EntRecord& e, int32_t vertex, point p);
void PolyEdgesSetAll(ModeRecord& mode, uint8_t value);
int32_t PolyReverseAll(ModeRecord& mode);

namespace views3d {
int32_t PolyEditState(int32_t menu, uint8_t action, void** record, void** args);
}  // namespace views3d

void RegisterPolyEditState();

}  // namespace krvn
