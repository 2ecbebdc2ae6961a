// Exploding one entity onto a layer: the layer is emptied, then refilled
// with what the entity draws as plain 3D lines (mode 0) or with the 3D
// polygons its tessellation yields (mode 1). Macros reach it as a built-in,
// macro libraries and plug-ins through the exported API.
#pragma once

#include <cstdint>

#include "core/lgl_addr.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kExplodeDone = 0;
// An add was refused: the layer has been emptied again.
inline constexpr int32_t kExplodeAddFailed = -1;
// The layer cannot be read: nothing was changed.
inline constexpr int32_t kExplodeNoLayer = -2;

inline constexpr int32_t kMsgExplodeNoLayer = 1412;
inline constexpr int32_t kMsgExplodeFailed = 1413;

// One of the codes above; the two failures write their message on the
// error line.
int32_t EntExplodeOnto(const EntRecord& e, lgl_addr layer, int32_t mode);

// The exported form: true on success.
bool ent_explode(EntRecord e, lgl_addr layer, int32_t mode);

}  // namespace krvn
