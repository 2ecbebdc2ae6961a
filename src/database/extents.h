// Extents of the entities an iteration mode yields, of each layer and of the
// whole drawing, and the reversing, edge finding and tilting of polygon
// records. The extents of single entities and the polygon routines they
// rest on are in database/entity_extents.h.
//
// A layer whose stored extents hold a coordinate that is not a finite number
// does not count for the drawing, and a polygon with such a vertex is left
// as it is.
#pragma once

#include <cstdint>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/entity_extents.h"
#include "database/entity_record.h"

namespace krvn {

struct ModeRecord;

// Message numbers.
inline constexpr int32_t kMsgNoPerspectiveZoom = 3804;  // error line
inline constexpr int32_t kMsgComputingExtents = 74;     // message line

// ---- Modes, layers, the drawing -------------------------------------------------------------

// Walks the mode's entities from the first, reading each, and calls routine
// with the record and the user data until it answers non-zero. Gives the
// last answer (0 when the mode was exhausted).
using ModeScanRoutine = int32_t (*)(EntRecord& e, void* data);
int32_t mode_scan(ModeScanRoutine routine, ModeRecord& mode, void* data);

// Extents of the mode's entities as drawn; the empty accumulation when none
// counts.
void mode_extents(ModeRecord& mode, point& min, point& max, int32_t visMode);
void extents_mode(ModeRecord& mode, point& min, point& max);

// A layer counts for the drawing's extents when it is on and holds entities.
bool lyr_counts(lgl_addr layer);
// Recomputes and stores the extents of every counting layer of the active
// drawing. False, with nothing computed (message 3804), in a perspective view
// when zooming in perspective is not allowed.
bool lyr_extents_all(int32_t visMode);
bool lyr_recalc_extents();
// The drawing's extents from the stored extents of its counting layers
// (recomputed first when asked); min = max = origin when none counts. A
// layer whose stored box is inside out (none of its entities has an extent)
// or not finite is passed over.
void dwg_extents(point& min, point& max, point& centre, bool recompute);
void dwg_extents2(point& min, point& max, point& centre, bool recompute);

// ---- Polygon records ----------------------------------------------------------------------------

// The same on a polygon record (kinds 14, 23, 28); other kinds are left.
void ent_reverse(EntRecord& e);
// The edge (1..n) of a polygon record nearest to p as seen through the
// current view matrix; false when no edge could be measured.
bool ent_nearedge(EntRecord e, int32_t& edge, point p);
// Tilts a polygon (14) or slab (23) by one degree about edge k (1..n, n the
// closing edge), writing the entity back; a slab that runs clockwise is
// reversed first and k renumbered with it. False, with the record and k
// unchanged, for another kind, fewer than 3 vertices, k outside 1..n, or a
// vertex that is not finite; false when a write fails.
bool ent_tiltedge(EntRecord& e, int32_t& k);

}  // namespace krvn
