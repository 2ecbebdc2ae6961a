// The triangle record of the older sun-shading library's scene file and the
// step that writes a face of the mesh builder as such records: a triangle
// as one, a quadrilateral as two, and for an extruded face its top and two
// triangles for every visible side.
//
// Texture u and v are 0 in every record: the texture coordinates come from
// the material code, which this program does not have yet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

class TKVStream;

#pragma pack(push, 1)
struct SceneTriangleRec {
  float v[3][3];          // the three corners, drawing units
  uint8_t edge[3];        // edges 0-1, 1-2, 2-0 visible
  uint8_t rgb[3];         // the source entity's colour
  uint8_t alpha;          // 255
  uint8_t reserved[4];    // written as 0
  int16_t material;       // the source entity's material number
  int32_t sceneMaterial;  // the scene's current material, from 1
  float uv[3][2];         // texture u, v of each corner
};
#pragma pack(pop)
static_assert(sizeof(SceneTriangleRec) == 77 && std::is_trivially_copyable_v<SceneTriangleRec>);
static_assert(offsetof(SceneTriangleRec, edge) == 36 && offsetof(SceneTriangleRec, rgb) == 39);
static_assert(offsetof(SceneTriangleRec, alpha) == 42 && offsetof(SceneTriangleRec, reserved) == 43);
static_assert(offsetof(SceneTriangleRec, material) == 47 && offsetof(SceneTriangleRec, sceneMaterial) == 49);
static_assert(offsetof(SceneTriangleRec, uv) == 53);

// Where the records go and the scene's numbers they carry.
struct SceneFaceOut {
  TKVStream* stream;
  int32_t sceneMaterial;
  point textureOrigin;
};

// One record of the source's colour and material.
void SceneWriteTriangle(SceneFaceOut& out, const EntRecord& source, point a, point b, point c, uint8_t e01,
                        uint8_t e12, uint8_t e20);
// The face (its vertices already in the scene's coordinates): 3 vertices
// one record, 4 two, other counts none. With slab and an extrusion that is
// not zero, the top follows, then two triangles per visible face edge.
void SceneWriteFace(SceneFaceOut& out, const EntRecord& source, const EntRecord& face, point extrusion, bool slab);
// A wall (q, p, p + e, q + e) as two records, each with its outer edges'
// flag.
void SceneWriteWall(SceneFaceOut& out, const EntRecord& source, point q, point p, point pe, point qe, uint8_t flag);

}  // namespace krvn
