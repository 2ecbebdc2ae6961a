// The stretch command (menu 563) and the stretch of entity geometry: the
// user gives a displacement, then marks a region (a small box around a
// point, a window, or a fence polygon); every point of every entity that
// lies inside the region moves by the displacement and the points outside
// stay, by each kind's own rule; entities wholly inside simply move. A
// single line end or open polyline end can be stretched to a new point, and
// an and-copy switch stretches copies instead of the entities.
#pragma once

#include <cstdint>

#include "commands/menu_entries.h"
#include "core/point.h"
#include "database/entity_filter.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "database/poly_vertices.h"
#include "edit2d/edit_common.h"

namespace krvn {

inline constexpr int32_t kMenuStretch = 563;
// Region modes (stretch_mode).
inline constexpr int32_t kStretchPointBox = 0;
inline constexpr int32_t kStretchWindow = 1;
inline constexpr int32_t kStretchFence = 2;
// The sources of a copy run.
inline constexpr int32_t kSetStretchSources = 13;

struct StretchState {
  uint8_t modeMarks[3];
  int32_t count;
  point disp;
  double length;
  point corner1;
  point corner2;
  int32_t step;
  uint8_t restartFence;
  EntFilter* mask;
  EntRecord work;
  int32_t movingEnd;  // 1 p1, 2 p2
  PvertRecord vertexPick;
  point from;
  point to;
  uint8_t exclude;
  int32_t savedStep;
  ModeRecord exclMode;
  point selPoints[kFenceRoom];
  // The run's work: the region mode it uses, and the flags of the entity
  // being stretched.
  int32_t runMode;
  uint8_t erased;
  uint8_t polygonHit;
  uint8_t dimMoved;
  // The fence keeps its own room: the other requests must not overwrite a
  // polygon that menu 1058 continues.
  Fence1058Request fence;
  // The polygon the run tests against, in order, copied out of the packed
  // request so that the geometry reads aligned points.
  point poly[256];
  int32_t polyCount;
  union {
    PointRequest pick;
    SelEntsMsgRec sel;
    MaskRequest mask;
    ValueRequest escape;
  } request;
};

// The region tests: xy includes the box's edges, pt excludes them; in fence
// mode both ask for a point strictly inside the polygon.
bool stretch_xy_inside(const StretchState& s, double x, double y);
bool stretch_pt_inside(const StretchState& s, point p);
bool stretch_ent_inside(const StretchState& s, const EntRecord& e);
// Stretches one stored entity by its kind's rule, then stores and redraws
// it when anything changed (counted once in s.count).
void stretch_entity(StretchState& s, EntRecord& e);
// Whether stretch_entity would change the entity.
bool stretch_hits(StretchState& s, const EntRecord& e);
// The stretch of the drawing over the region: returns the number of
// entities changed.
int32_t stretch_run(StretchState& s);

// The stored stretch_mode, a damaged value read as the window.
int32_t StretchMode();

int32_t stretch_state(int32_t menu, uint8_t action, void** record, void** args);

void RegisterStretchStates();

}  // namespace krvn
