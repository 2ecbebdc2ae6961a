// The stored clip boundary of a reference or symbol instance: the points of
// one closed contour in numbered long-string attributes ("KV-XCLIP000",
// "KV-XCLIP001", ...), fifteen points to a chunk, in the coordinates of the
// drawing that holds the instance. The drawing pipeline, the searches, the
// extents and the clip command read it through xclipPolyGet.
#pragma once

#include <cstdint>
#include <string>

#include "core/point.h"
#include "database/attributes.h"
#include "database/entity_record.h"
#include "geometry/matrix.h"
#include "geometry/polygon_set.h"

namespace krvn {

inline constexpr int32_t kClipPointsPerChunk = 15;
// Chunk names hold twelve characters, so numbers stop at 9999.
inline constexpr int32_t kClipMaxChunks = 10000;
inline constexpr int32_t kClipMaxPoints = kClipPointsPerChunk * kClipMaxChunks;
// Message number (error line): the boundary has more points than can be stored.
inline constexpr int32_t kMsgClipBoundaryTooLong = 9481;

std::string xclipAttrName(int32_t k);
// Reads the boundary into poly (emptied first) and sets the corners to its
// plan box, keeping the z values passed in. Without keep every point and
// both corners are mapped through m (x and y) and the corners ordered; an
// instance without chunks then gives the rectangle of the corners. A chunk
// whose count or length is damaged ends the boundary before it.
void xclipPolyGet(point& lo, point& hi, const EntRecord& e, bool keep, Tgpc_polygon& poly, const mat4& m);
// Stores the first contour as the instance's chunks (updating, adding and
// deleting surplus ones) and writes the instance back. False, with nothing
// changed, for a set without contours or a contour of more points than
// can be stored (message kMsgClipBoundaryTooLong on the error line).
bool xclipPolyPut(EntRecord& e, const Tgpc_polygon& poly);
// Whether the name is that of a boundary chunk ("KV-XCLIP000" ...).
bool xclipIsChunkName(const std::string& name);
// Maps the points of one chunk attribute through m (x and y), in place, so
// that the boundary follows its transformed instance. False, with nothing
// changed, for an attribute that holds no intact chunk.
bool xclipChunkTransform(AtrRecord& a, const mat4& m);

}  // namespace krvn
