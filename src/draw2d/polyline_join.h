// The polyline editor's operations that change what a polyline is: join
// connected lines, arcs and circles into one (Shift+F3), explode polylines
// into lines and arcs (Shift+F2), break one segment out (F7), close an open
// polyline (Shift+F1) and flip a closed one's solid flag (Shift+F5).
//
// Each operation is one undo step. A damaged vertex chain stops it before
// anything is changed, with error 41 of the second message file.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "draw2d/polyline_edit.h"

namespace krvn {

inline constexpr int32_t kMsgJoinPolyline = 3576;
inline constexpr int32_t kMsgJoinNothing = 3578;
inline constexpr int32_t kMsgJoinDone = 3604;
inline constexpr int32_t kMsgBreakDone = 3618;
inline constexpr int32_t kMsgBreakFailed = 3620;
inline constexpr int32_t kMsgBreakVoids = 3622;
inline constexpr int32_t kMsgClosed = 3623;
inline constexpr int32_t kMsgAlreadyClosed = 3624;
inline constexpr int32_t kMsgSolidOn = 3913;
inline constexpr int32_t kMsgSolidOff = 3914;
inline constexpr int32_t kMsgSolidOpen = 3929;
inline constexpr int32_t kMsgExplodePrompt = 3777;
inline constexpr int32_t kMsgExplodeLines = 3778;
inline constexpr int32_t kMsgExplodeArcs = 3779;
inline constexpr int32_t kMsgExplodeEnd = 3780;

// The number of voids along the polyline's void chain.
int32_t pline_voidcount(const EntRecord& pline);

// ---- join ----
// The line, arc or circle at the editor's first pick point becomes the
// picked entity (errors 3576 for a polyline, 3578 for nothing).
bool join_pick(PolyEditState& s);
// Appends a line, arc or circle to the polyline p so that p ends at r;
// a circle replaces p's chain by two half-circle arcs and closes it. A
// stored p is written.
bool join_append(EntRecord& p, const EntRecord& e, point r);
// Builds one polyline from the picked entity and every line, arc and circle
// that continues it end to end; it becomes the editor's polyline.
// currentProps: the current properties instead of the picked entity's.
// fromSet >= 0: only the members of that selection set are joined, else
// every line, arc and circle of the layers in scope.
void join_run(PolyEditState& s, bool currentProps, bool continuing, int32_t fromSet = -1);
// A point of the join sub-state: pick, join, readout.
void pline_join_at(PolyEditState& s);
// The exit key of the join sub-state.
void pline_join_end(PolyEditState& s);

// ---- explode ----
// Replaces the editor's polyline by lines and arcs, counted.
void pline_explode(PolyEditState& s, int32_t& arcs, int32_t& lines);
// The selection the explode asks for, and what is done with it.
int32_t pline_explode_select(PolyEditState& s);
void pline_explode_selected(PolyEditState& s);

// ---- break, close, solid flag ----
// Removes the outline segment nearest the first pick point.
bool pline_break(PolyEditState& s);
void pline_break_at(PolyEditState& s);
bool pline_close(PolyEditState& s);
void pline_solidflip(PolyEditState& s);

}  // namespace krvn
