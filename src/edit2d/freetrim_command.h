// Free trim (menu 589): the user selects a group of lines, arcs, circles
// and smart walls (held in selection set 15 and highlighted), then each pick
// on one of them removes the piece between the two crossings with the
// others that enclose the pick. A piece at an end is cut back to the
// crossing, a piece in the middle splits the entity in two, an entity
// without crossings is deleted. With INI General "New FreeTrim" on, the
// pick may also take a line, arc or wall outside the group.
#pragma once

#include <cstdint>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "commands/selection.h"

namespace krvn {

inline constexpr int32_t kFreeTrimMaxCuts = 1999;
// Cut points closer than this (squared plan distance for lines and walls,
// arc length for arcs) count as one.
inline constexpr double kFreeTrimMerge = 0.12;

struct FreetrimState {
  int32_t step;
  ModeRecord mode;
  point fence[kFenceRoom];
  union {
    SelEntsMsgRec sel;
    PointRequest pick;
  } request;
};

// -1 before p, 1 at p, 0 between, 2 at q, -2 beyond q (the ends within a
// unit of the dot products).
int32_t seg_pos_dot(point p, point q, point x);
// Of the arc's start and end angle, the one nearer angle a on the circle
// (the end on a tie): where a pick beyond the arc's ends counts.
double arc_snap_end(double a, double start, double end);

// The group's highlights: an entity of the group is taken out (its
// highlight cleared), any other is taken in and highlighted.
void freetrim_toggle(EntRecord& e);
// Taken off the screen, or shown again, highlighted when it is highlighted.
void freetrim_erase(EntRecord& e);
void freetrim_redraw(EntRecord& e);
// A piece split off joins the group when its source is in it, and ends its
// group.
void freetrim_show_copy(const EntRecord& source, EntRecord& copy);
// Every entity of the group highlighted again.
void ss_rehilite();

// The trims of a line, an arc and a smart wall picked at pick against the
// group: the piece between the crossings around the pick goes. False when
// the pick lies in no piece; nothing then changes.
bool freetrim_line(EntRecord& r, point pick);
bool freetrim_arc(EntRecord& r, point pick);
bool freetrim_wall(EntRecord& r, point pick);

// The trim of the entity picked at p against the group; false (message
// 101) when the pick finds no piece.
bool freetrim_pick(point p);

int32_t freetrim_state(int32_t menu, uint8_t action, void** record, void** args);

}  // namespace krvn
