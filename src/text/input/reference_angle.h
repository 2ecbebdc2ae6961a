// The reference angle of point input (menu 569): the rotated snap the pick
// state follows, taken from an entity's direction, as the bisector of two
// lines or from two points, with the number of divisions of the circle.
#pragma once

#include <cstdint>

#include "commands/request_functions.h"
#include "core/dimension_settings.h"
#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kMenuReferenceAngle = 569;
inline constexpr int32_t kRefAngleMaxDivisions = 36;

// The divisions the reference angle snaps to: a free place of the bytes
// kept for the dimension commands.
KRVN_RECORD_VALUE(Savevar, RefAngleDivisions, int32_t, 2492)

// The plan segment of the entity nearest p (lines, polylines, walls, doors,
// windows, cut-outs); false for other kinds or a polyline without segments.
bool ent_nearest_segment(const EntRecord& e, point p, point& a, point& b);
// The direction an entity gives the reference at the picked point; false
// for a kind that gives none.
bool RefAngleOfEntity(const EntRecord& e, point picked, double& angle);

int32_t ReferenceAngleMenu(int32_t menu, uint8_t action, void** record, void** args);
void RegisterReferenceAngleState();

}  // namespace krvn
