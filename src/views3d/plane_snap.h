// Plane snap, menu 1059: three picked 3D points give a plane, and the
// parallel view turns to look straight at it with the points in the middle
// of the window. The same plane view, a view along an entity's own z axis
// and a plan view centred on an entity serve the drawing window's entity
// action, which chooses among them by the entity's kind.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "geometry/matrix.h"

namespace krvn {

inline constexpr int32_t kMenuPlaneSnap = 1059;

inline constexpr int32_t kLabelPlaneSnapLevel = -242;
inline constexpr int32_t kMsgPlaneSnapFirst = -554;
inline constexpr int32_t kMsgPlaneSnapSecond = -555;
inline constexpr int32_t kMsgPlaneSnapThird = -556;
inline constexpr int32_t kMsgPlaneSnapCollinear = -17;
inline constexpr int32_t kMsgPlaneSnapViewName = -436;

// The rotation that turns the normal n into +z.
void normal_to_rotation(point n, mat4& m);

// The plane view through a, b, c: false, and nothing changed, when the
// points are collinear. sense 1 is the command's, 0 the entity action's.
bool view_planesnap(point a, point b, point c, int32_t sense);
// The plane of p, q and the fourth corner q + r - p (a box's base).
bool view_planesnap3(point p, point q, point r);
// The view along the entity's own z axis, centred on it; an entity matrix
// that cannot be inverted leaves the view as it is.
void view_alongentity(const EntRecord& e);
// The plan view centred on the entity; 3D lines and splines are left alone.
void view_centreonentity(const EntRecord& e);
// The entity action: the operation the entity's kind asks for.
void ViewOntoEntity(const EntRecord& e);

struct PlaneSnapRecord {
  int32_t state;
  int32_t returnState;
  point first;
  point second;
  point third;
  uint8_t viewName[133];  // short string: the name the view is saved under (up to 80)
  union {
    PointRequest pick;
    FieldRequest field;
  } request;
};
static_assert(std::is_trivially_copyable_v<PlaneSnapRecord>);

int32_t PlaneSnapCommand(int32_t menu, uint8_t action, void** record, void** args);
void RegisterPlaneSnap();

}  // namespace krvn
