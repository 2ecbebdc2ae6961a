// Rectangular (menu 513) and circular (menu 514) arrays: a selection copied
// into a grid of cells, or about a centre at a fixed angle step. Both take
// their sources into a scratch set first, share one routine that makes a
// copy of a cell, and share the copy command's exclude mode, group keeping,
// active-set handling and count report.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "database/entity_transform.h"
#include "edit2d/copy.h"

namespace krvn {

inline constexpr int32_t kMenuArrayRect = 513;
inline constexpr int32_t kMenuArrayCirc = 514;

struct ArrayRectState {
  int32_t step;
  uint8_t rotated;     // the cell follows a baseline
  uint8_t firstPass;
  ModeRecord mode;
  point fence[kFenceRoom];
  double rise1;        // z rise per step of the first count
  double rise2;        // z rise per step of the second count
  int32_t count1;      // cells along x (the outer index)
  int32_t count2;      // cells along y (the inner index)
  point cell;
  point first;
  uint8_t exclude;
  int32_t savedStep;
  double baseAngle;    // radians
  EditRequest request;
};

struct ArrayCircState {
  int32_t step;
  double rise;         // z rise per copy
  double rise2;        // always 0
  double angleStep;    // radians
  int32_t count;       // copies with the source counted
  uint8_t rotate;      // copies turn with their place
  uint8_t firstPass;
  point centre;
  point ref;
  ModeRecord mode;
  uint8_t exclude;
  int32_t savedStep;
  point fence[kFenceRoom];
  EditRequest request;
};

// The displacement of cell (h, i) of a grid with the cell vector, turned
// by the baseline angle when rotated; z 0.
point array_rect_offset(int32_t h, int32_t i, point cell, bool rotated, double baseAngle);
// Copy k (2 .. count) of a circular array: the source turned rigidly by
// (k - 1) x angleStep about the centre. rot turns about the reference point
// by that angle and disp then carries the reference point to its place.
void array_circ_place(int32_t k, double angleStep, point centre, point ref, point& disp, RotRecord& rot);

// Copies one source for cell (a, b): the displacement's z := (b - 1) x
// rise1 + (a - 1) x rise2; turned by rot with rotate; collected into set 15
// with collect; counter grows by one. False when the copy could not be made.
bool array_copy_one(const EntRecord& source, bool rotate, const RotRecord& rot, bool collect, int32_t& counter,
                    double rise1, double rise2, int32_t a, int32_t b, point disp);

// The rubber band of the rotated cell's corner (drag mode kDragRotCell): the
// rectangle from the anchor to the cursor with its sides along the baseline
// angle and across it. drag_rotbox sets it up and selects the mode; the
// selection window's rotated box is another routine of the cursor.
inline constexpr int32_t kDragRotCell = 58;
void drag_rotbox(point anchor, double angle);
void rotcell_drag(const point& pt, uint8_t draw);

void arrayrect_progress_msg(int32_t outer, int32_t inner, int32_t count1, int32_t count2);
void array_count_msg(int32_t n);

int32_t arrayrect_state(int32_t menu, uint8_t action, void** record, void** args);
int32_t arraycirc_state(int32_t menu, uint8_t action, void** record, void** args);

}  // namespace krvn
