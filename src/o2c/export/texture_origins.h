// Where the tiles of a textured face start and how texture coordinates run
// across it: an entity's texture origin (its own relative origin moves with
// it, a fixed one stays in the world), the (u, v) of a face's vertices, and
// the attributes that keep an entity's origin.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "geometry/matrix.h"

namespace krvn {

inline constexpr const char* kTexOriginAtrName = "KV_TEXORIGIN";
inline constexpr const char* kTexOriginFixedAtrName = "KV_ORIGINFXD";

// The point a relative origin is measured from, by the entity's kind.
point TextureReferencePoint(const EntRecord& e);
// The entity's origin in the caller's space, times the scale factor.
void GetEntityTextureOrigin(EntRecord e, point& origin, const mat4& m, double factor);
// Replaces each point by (u, v, 0); false, the points unchanged, when no
// three consecutive vertices span a plane.
bool GetTextureUV(point* points, int32_t count, double scale, point origin);

// Entities whose faces can carry a texture (not points, symbols,
// dimensions, attribute texts, nor text other than TrueType text).
bool TextureExportable(const EntRecord& e);
// Replaces the entity's relative origin by the point; its own nested undo
// step. False when the entity cannot be stored.
bool SetTextureOrigin(EntRecord& e, point at);
// Removes every relative origin of the entity (undo step); true when it had one.
bool RemoveTextureOrigins(EntRecord& e);

void RegisterTextureExports();

}  // namespace krvn
