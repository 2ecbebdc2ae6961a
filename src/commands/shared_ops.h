// Small operations that many commands share: erasing what a selection mode
// yields (optionally keeping the entities on the erase layer for unerasing),
// the modifier-key rules of picking, copying entity properties, storing a
// plain 2D line, drawing a single line or point through a fresh pipeline
// context, two setters of session values and the recomputation of layer
// extents.
//
// They sit with the commands rather than in core: every one of them reads or
// writes the drawing or draws through the display pipeline, which core may
// not reach.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "display/pipeline.h"

namespace krvn {

// Name of the attribute that records an erased entity's layer.
inline constexpr int32_t kMsgEraseLayerAtr = 166;
// Report of one erased entity (second message file), then its name.
inline constexpr int32_t kMsgErasedOne = 98;
inline constexpr int32_t kMsgEntities = 133;
inline constexpr int32_t kMsgErased = 302;

// The session's minimum count of divisions (from the drawing header) and
// its two-state mode value, read by the 3D commands.
extern int32_t MinDivisions;
extern uint8_t Mode2Value;

// Erases every entity the mode yields that lies on a layer that may be
// changed. redraw: each is taken off the screen first; report: one entity
// is named on the error line, any other count shows as "<n>" + 133 + 302;
// keep: the entities move to the erase layer (cleared first) instead of
// being deleted, each run of one source layer recorded by a layer attribute
// on its first entity. A break ends the pass between entities; what was
// erased up to then stays erased and is counted. Returns the count.
int32_t EraseByMode(ModeRecord& mode, bool redraw, bool report, bool keep);

// Whether a pick adds the entity to the set (true) or takes it out (false),
// by the Shift key and the preferences "Shift For Implied Deselect" and
// "Inference Snapping".
bool ss_pickadd(int32_t set, const EntRecord& e);
bool ss_pickadd_shift(int32_t set, const EntRecord& e, bool shift);
// Shift held and "Shift For Implied Match" on, or neither.
bool ImpliedMatchActive();

// The destination takes the source's entity properties.
void ent_props_copy(const EntRecord& source, EntRecord& dest);

// Stores a 2D line from p to q on the current layer with the elevations
// zbase (at p) and zhite (at q) and the given properties, and draws it.
// False when it cannot be stored (a locked layer reports message 2468).
// addr, when given, gets the stored line's address.
bool AddPlainLine(const point& p, const point& q, const EntProps& props, lgl_addr* addr = nullptr);

// One 3D line (mode 1 draw, 0 erase) through a fresh pipeline context of the
// active drawing with the current colour and line type.
void ent_draw_line(const point& p1, const point& p2, int32_t mode);
// One point marker of the given style through a fresh pipeline context,
// with the current entity properties when current is set, else in the
// pipeline's highlight colour.
void ent_draw_point(const point& p, int32_t style, bool current);

// seg_clipz (the cut of a segment at the plane z = -d) is the pipeline's
// own, display/pipeline.h.

// The count limited to MinDivisions .. 128.
void clampdivs(int32_t& divs);
// Mode2Value := (a mod 128) + 1.
void setmode2(uint8_t a);
// Recomputes and stores the extents of every layer of the active drawing.
void lyr_fixextents();

}  // namespace krvn
