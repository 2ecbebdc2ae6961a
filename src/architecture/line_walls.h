// Walls drawn as plain 2D lines while menu 11 waits with the walls switch
// on and smart walls off: two faces, or two faces and a centre line, or two
// faces and two cavity lines, parallel to each segment the user clicks.
// Corners of a run are mitred, a run that comes back to its start is closed
// (merged when it goes on straight, mitred otherwise), and its ends are
// capped or let into crossing lines as the drawing's clean-up mode asks.
//
// While a run is drawn its lines carry a tag added to their pen and stay in
// selection set 9, so each segment finds the lines it joins to; set 12 holds
// the lines the clean-up made or cut while they must not be found again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/drawing_state.h"
#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

// The wall clean-up mode of the drawing settings: 0 none, 1 tee into
// crossing lines, 2 cap the ends. It takes stored bytes of the settings
// record that no other setting holds; they are part of the drawing file.
KRVN_RECORD_VALUE(Savevar, WallCleanup, int32_t, 2592)

inline constexpr int32_t kMsgCleanupTee = 578;
inline constexpr int32_t kMsgCleanupCap = 770;
inline constexpr int32_t kMsgStepLineWalls = 2976;

// Base pens of the three kinds of line wall, and the hilited face's pen of
// two-line walls.
inline constexpr int32_t kPenLineWall2 = 5;
inline constexpr int32_t kPenLineWall3 = 36;
inline constexpr int32_t kPenLineWall4 = 63;
inline constexpr int32_t kPenLineWallHilite = 100;

// The lines of one segment, by role.
enum LineWallRole : int32_t { kRoleA = 0, kRoleB, kRoleCentre, kRoleCavityA, kRoleCavityB, kRoleCount };

// The run's bookkeeping, kept in the escape state's record.
struct LineWallRun {
  point RunStartMid;  // middle of the first segment's start
  point RunFirst;     // the run's first point and its latest one
  point RunLatest;
  lgl_addr FirstLines[kRoleCount];
  lgl_addr LastLines[kRoleCount];
  int32_t Segments;     // segments stored whole in this run
  int32_t CleanupMode;  // taken at the first point, cleared after the first segment
  uint8_t DrawnLeft;
  uint8_t Flip;
};
static_assert(std::is_trivially_copyable_v<LineWallRun>);

// Geometry of one segment's lines, A to B across the wall.
struct LineWallLines {
  int32_t kind = 1;
  point start[kRoleCount]{};
  point end[kRoleCount]{};
  bool has[kRoleCount]{};
};

// The lines of a segment p1 -> p2 for the current classic wall settings,
// one routine per kind of wall: two faces; two faces and the centre line;
// two faces and two cavity lines.
LineWallLines TwoLinePoints(point p1, point p2, bool side, bool flip);
LineWallLines ThreeLinePoints(point p1, point p2, bool side, bool flip);
LineWallLines FourLinePoints(point p1, point p2, bool side, bool flip);
// The property blocks of a segment's lines, by role: copies of the current
// entity properties with the kind's pen, the hilite on the hilited face,
// the centre or cavity settings on the inner lines.
void TwoLineProps(EntProps props[kRoleCount]);
void ThreeLineProps(EntProps props[kRoleCount]);
void FourLineProps(EntProps props[kRoleCount]);
// Stores a segment's lines and joins them to the run: tags, corners, the
// close, the start clean-up. firstSegment is the escape state's flag
// (cleared here). True when the segment closed the run.
bool TwoLineSegment(LineWallRun& run, uint8_t& firstSegment, const LineWallLines& lines,
                    const EntProps props[kRoleCount]);
bool ThreeLineSegment(LineWallRun& run, uint8_t& firstSegment, const LineWallLines& lines,
                      const EntProps props[kRoleCount]);
bool FourLineSegment(LineWallRun& run, uint8_t& firstSegment, const LineWallLines& lines,
                     const EntProps props[kRoleCount]);
// One segment of each kind, from its two points: lines, blocks, segment.
bool TwoLineWall(point p1, point p2, bool side, bool flip, LineWallRun& run, uint8_t& firstSegment);
bool ThreeLineWall(point p1, point p2, bool side, bool flip, LineWallRun& run, uint8_t& firstSegment);
bool FourLineWall(point p1, point p2, bool side, bool flip, LineWallRun& run, uint8_t& firstSegment);
// The point at a distance from p in a plan direction (radians); p's z kept.
// Directions along the axes give exact coordinates.
point PolarPoint(point p, double angle, double distance);
// Total width of the current kind of wall.
double WallTotalWidth();
// The pick aperture in pixels that covers the wall's width.
int32_t WallAperture();
// True when the run from its first to its latest point is one foot or less.
bool RunIsShort(point first, point latest);

// Pen arithmetic of the run tags.
int32_t UntagPen(int32_t pen);
int32_t WallLineClass(int32_t pen);

// Starts a run at the first point.
void BeginLineWallRun(LineWallRun& run, point first);
// One segment of the drawing's kind of wall with the run's sides (the
// escape state's call). True when the segment closed the run.
bool BuildLineWallSegment(LineWallRun& run, uint8_t& firstSegment, point p1, point p2, bool side);
// The clean-up of the run's last end, with the drawing's clean-up mode.
void FinishRunEnd(LineWallRun& run, bool segmentDrawn);
// The layer's current group number, not counted up (0 when the layer
// cannot be read): the group a wall line joins that belongs to the group
// its first line opened.
int32_t lyr_curgroupno(lgl_addr layer);
// Every tagged line of the run loses its tag; set 9 is emptied.
void UntagRunLines();
// The lines the run's clean-up kept out of its searches are found again:
// a run ends with none of them hidden, whatever its length and kind.
void ReleaseCleanedLines();

}  // namespace krvn
