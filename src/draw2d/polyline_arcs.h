// Arc segments of the polyline input (sub-states 3 to 7 of menu 16): an arc
// through a point on it, an arc about a centre, and an arc tangent to the
// chain's end. Each arc becomes the bulge of the chain's last vertex and a
// new vertex at the arc's end. The previews of drag modes 60 to 63 and the
// running-length readout they show live here too.
#pragma once

#include <cstdint>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "draw2d/polyline_input.h"

namespace krvn {

inline constexpr int32_t kDragPlCentreArc = 60;
inline constexpr int32_t kDragPl3ptArc = 61;
inline constexpr int32_t kDragPlTangentArc = 62;
inline constexpr int32_t kDragPlClose = 63;

// Appends the arc about centre from the chain's last vertex towards
// endPoint's direction. direction -1 decides by the third point (counter-
// clockwise when it lies right of or on the chord); 0 and 1 are used as
// given. Redraws the chain when draw is set. Error 41 of the second message
// file, and false, when the chain cannot take the arc.
bool plin_addarc(point centre, point endPoint, point third, int32_t direction, lgl_addr& first, lgl_addr& last,
                 bool draw, bool closed);
// The tangent at the chain's end nearest endPoint: the end itself, a point
// behind it along the tangent and the angle of the line the centre of a
// tangent arc lies on. False when the last segment cannot be read.
bool pline_endtangent(lgl_addr first, lgl_addr last, point& endPoint, double& normal, point& ref);
// The arc tangent at E to the direction T -> E that runs to P; false when
// there is none (P straight ahead, within 0.01 in the sine).
bool tanarc_calc(point E, point P, point T, uint8_t& direction, EntRecord& arc, double normal);

// The previews; the drag routines call them with the cursor point.
void drag_plcentarc(const point& pt, uint8_t draw);
void drag_pl3ptarc(const point& pt, uint8_t draw);
void drag_pltanarc(const point& pt, uint8_t draw);
void drag_plclose(const point& pt, uint8_t draw);

// The arc sub-states' prompts (the next state) and inputs.
int32_t plin_arc_prompt(GetPlinState& s, PlineRequest& q);
void plin_arc_input(GetPlinState& s, PlineRequest& q, bool isPoint, point p, int32_t key);

void plin_register_drags();

}  // namespace krvn
