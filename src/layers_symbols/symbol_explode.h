// Exploding a symbol instance: every entity of its definition is copied into
// the active drawing as an ordinary entity, placed by the instance's matrix,
// on a layer chosen by the caller, with the instance's line-type spacing,
// scale dependence, readable-text option and attribute values carried over.
// The instance itself is erased from the screen but not deleted.
#pragma once

#include <cstdint>

#include "database/entity_record.h"
#include "geometry/matrix.h"

namespace krvn {

// Message numbers (error line).
inline constexpr int32_t kMsgExplodeSelfNested = 7992;

// Layer modes of sym_explode.
inline constexpr int32_t kExplodeToCurrentLayer = 0;
inline constexpr int32_t kExplodeToInstanceLayer = 1;
inline constexpr int32_t kExplodeToMatchingLayer = 2;

// Copies the definition's entities into the active drawing, transformed by
// the instance's matrix times X. False, with nothing copied, when the
// definition cannot be read or contains itself (directly or through nested
// instances; message kMsgExplodeSelfNested); false after the first copy that
// fails, the copies made so far staying.
bool sym_explode(const EntRecord& instance, const mat4& X, int32_t mode, bool flag2d, bool flag3d, bool filter);
// The variant that puts each copy on the layer named after its definition
// layer, prefixed "2d_" or "3d_" by the layer's 2D-only and 3D-only tags.
bool sym_explode2d3d(const EntRecord& instance, const mat4& X, bool flag2d, bool flag3d);

}  // namespace krvn
