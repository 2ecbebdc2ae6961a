// What the 3D creation commands share: the Z a plan point is given, the
// readouts of the Z and slab settings, the numbered prompt of a point
// sequence, the bounds of division counts, the conversion of points taken in
// a parallel view into the model, and the one way a finished entity is
// stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/point.h"
#include "database/entity_record.h"
#include "geometry/matrix.h"

namespace krvn {

// The points of a packed polygon record, copied (never referenced).
inline constexpr size_t kPolyVertsAt = offsetof(EntRecord, poly) + offsetof(EntPolygon, verts);
inline constexpr size_t kPolyTopAt = offsetof(EntRecord, poly) + offsetof(EntPolygon, top);
inline point PolyVert(const EntRecord& e, int32_t i) {
  point p;
  std::memcpy(&p, reinterpret_cast<const uint8_t*>(&e) + kPolyVertsAt + sizeof(point) * static_cast<size_t>(i), sizeof p);
  return p;
}
inline void SetPolyVert(EntRecord& e, int32_t i, point p) {
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + kPolyVertsAt + sizeof(point) * static_cast<size_t>(i), &p, sizeof p);
}
inline point PolyTop(const EntRecord& e) {
  point p;
  std::memcpy(&p, reinterpret_cast<const uint8_t*>(&e) + kPolyTopAt, sizeof p);
  return p;
}
inline void SetPolyTop(EntRecord& e, point p) { std::memcpy(reinterpret_cast<uint8_t*>(&e) + kPolyTopAt, &p, sizeof p); }

// Division counts never exceed this.
inline constexpr int32_t kMaxDivisions = 128;

// The Z of a Z mode: 0 base Z, 1 user Z 1, 2 user Z 2, 3 height Z. Any other
// value is base Z for the 3D curves and meshes (ZModeValue) and height Z for
// the polygon commands (PolyZModeValue).
double ZModeValue(int32_t mode);
double PolyZModeValue(int32_t mode);

// Readouts on the error line: a label and a signed distance.
// The polygon commands' Z mode.
void ZModeReadout(int32_t mode);
// The 3D line's Z mode (0..5).
void LineZReadout(int32_t mode);
// The 3D curves' and meshes' Z (meshes add their note).
void CurveZReadout(int32_t mode, bool mesh);
// The slab mode's bottom and thickness (or bottom and top).
void SlabReadout();
// The Z of the base of arcs, cylinders, domes, tori and revolution surfaces.
void ObjZReadout();

// The prompt for the n-th point of a point sequence.
enum class PointSeqKind { Polygon, Slab, Curve };
void PointNumberPrompt(int32_t n, PointSeqKind kind);

// A division count between the minimum divisions and 128.
int32_t ClampDivisions(int32_t count);

// Parallel views (1 and 5 to 8) take points in the view's own system.
bool ParallelViewInput();
// The inverse of the current viewing matrix; a singular matrix keeps the
// inverse last taken (the identity before any).
const mat4& ViewInverse();
// A point of the view's system as a point of the model; in other views the
// point as it is.
point ViewToModel(point p);

// Whether the facing of new polygons is left as entered.
bool OldPolygonNormals();
// Turns a polygon (kinds 14, 23) to face up (counter-clockwise in plan), or
// down with ReverseFacing; nothing with the old normals.
void NormaliseFacing(EntRecord& e);

struct StoreNew3DOptions {
  bool endGroupBefore = true;  // the 3D line and the chained polygons keep their group
  bool polygonFill = false;    // polygons and slabs take the fill settings
  bool undoStop = false;       // 3D lines and vertical polygons
  bool article = true;         // markers take no article
  bool endGroupAfter = true;
};
// Stores the entity on the current layer and draws it; false (nothing
// drawn) when the layer refuses it.
bool StoreNew3D(EntRecord& e, const StoreNew3DOptions& opt);

// A finite typed value; false (and the error shown) for one that is not.
bool FiniteValue(double v);

}  // namespace krvn
