// poly3_ent: one entity as planar 3D polygons, each handed to the caller's
// callback before the call returns. Every consumer of 3D geometry (hidden
// lines, shading, the quick shader, section cuts, the 3D exporters, the
// Boolean modeller) asks here, one entity at a time; nothing is kept
// between calls.
#pragma once

#include <cstdint>

#include "database/entity_record.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"
#include "processing3d/tessellation/tess_contract.h"

namespace krvn {

// The entity under the transform (the caller's record is never changed) (the identity for drawing
// coordinates); normals = 1 asks curved tessellators to fill the normals
// record. A paper-space entity, a kind without surfaces and a damaged
// record yield nothing.
void poly3_ent(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);

// Puts poly3_ent into the exported API.
void RegisterTessellationExports();

}  // namespace krvn
