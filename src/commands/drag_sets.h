// Drags that preview whole entities: the entities a mode record walks,
// moved or rotated with the cursor, or carried with a plot layout. The
// set-ups keep a copy of the caller's mode record and their points; on
// every mouse move the drag entry restores the window image from the clean
// drawing and the mode's routine draws the entities through the drag
// context in plain colour on the window image.
//
// A preview only reads the drawing: each entity is drawn from a copy with
// the drag's transform, so neither the stored entities nor the undo buffer
// change, however long the user drags.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/iteration_modes.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"

namespace krvn {

// Drag modes of the entity-set drags (magnitudes; the move and rotations
// are stored negated).
inline constexpr int32_t kDragModeMove = 1001;
inline constexpr int32_t kDragModeRot = 1002;
inline constexpr int32_t kDragModeRotEach = 1005;
inline constexpr int32_t kDragLayoutMove = 1008;

// The mode-walk part of the drag storage.
struct DragWalk {
  ModeRecord mode;    // the caller's, copied at set-up
  point base;         // base point of moves, centre of rotations
  point shift;
  point pivot;
  double base_angle;  // radians
};

DragWalk& DragWalkRec();

// ---- set-ups ------------------------------------------------------------------------
// Exported: the entities of the mode follow the cursor, moved by (cursor -
// base) in plan.
void dragModeMove(ModeRecord& mode, point base);
// Exported: the entities of the mode rotated about the centre by the
// direction from the pivot to the cursor less the base angle, then shifted.
void dragModeRot(ModeRecord& mode, point centre, point shift, point pivot, double baseAngle);
// As dragModeRot, but each entity turns about the middle of its own box.
void dragModeRotEach(ModeRecord& mode, point centre, point shift, point pivot, double baseAngle);
// The entities of a plot layout moved to the cursor, with the clip cube
// moving along.
void drag_layout_move(const ModeRecord& mode, point base);

// Draws the entities of the mode through the context with the plan view
// followed by t. rotateOption and rotating steer the text objects' own
// rotation; skipOpenings leaves out the openings of a dragged wall. A key
// waiting ends the walk early.
void drag_walk_draw(PipeCtx& c, ModeRecord& mode, const mat4& t, uint8_t rotateOption, uint8_t rotating,
                    uint8_t skipOpenings);

// Binds the routines to their drag modes and registers the exported set-ups.
void RegisterDragSets();

}  // namespace krvn
