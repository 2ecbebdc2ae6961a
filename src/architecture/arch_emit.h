// The opening emitters: each builds one entity record of a fixed kind in an
// opening's local frame, places it with a 4x4 matrix (row vectors) and hands
// it to an entity sink, normally the door's or window's AddEntity. Doors and
// windows are drawn entirely through them.
#pragma once

#include <cstdint>
#include <string>

#include "core/drawing_state.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "geometry/matrix.h"

namespace krvn {

class TKVEntityObj;

// View classes of generated entities: shown in both kinds of view, in model
// views only, in plan views only, or in none (stored, never drawn).
inline constexpr uint8_t kViewBoth = 0;
inline constexpr uint8_t kViewModelOnly = 1;
inline constexpr uint8_t kViewPlanOnly = 2;
inline constexpr uint8_t kViewNowhere = 3;

using EntitySink = bool (*)(TKVEntityObj* owner, EntRecord& e, const EntProps& props);
// Stores the entity under the owner (TKVEntityObj::AddEntity).
bool ObjectSink(TKVEntityObj* owner, EntRecord& e, const EntProps& props);

void EntPropsWithColour(EntProps& props, int32_t colour);
EntProps EntPropsPlan(const EntProps& props);
EntProps EntPropsModel(const EntProps& props);

struct EmitTarget {
  const mat4& m;
  EntitySink sink;
  TKVEntityObj* owner;
};

bool EmitMarker(point p, const EntProps& props, const EmitTarget& t);
bool EmitHiddenMarker(point p, const EntProps& props, const EmitTarget& t);
bool EmitArc(point centre, double radius, double start, double end, double elevation, const EntProps& props,
             const EmitTarget& t);
bool EmitLine3D(point a, point b, const EntProps& props, const EmitTarget& t);
bool EmitPlanLine(point a, point b, double elevation, const EntProps& props, const EmitTarget& t);
// A corner and the far ends of its three edges.
bool EmitBox(point corner, point xEnd, point yEnd, point zEnd, const EntProps& props, const EmitTarget& t);
// extrusion: where the first vertex ends after extrusion.
bool EmitSlab(const point* verts, int32_t count, point extrusion, const EntProps& props, const EmitTarget& t);
bool EmitFace(const point* verts, int32_t count, bool twoSided, const EntProps& props, const EmitTarget& t);
bool EmitFaceEdged(const point* verts, int32_t count, const uint8_t* edges, const EntProps& props,
                   const EmitTarget& t);
// Four points, two-sided when asked; a slab of the four points extruded by
// the offset when that is not zero in length.
bool EmitFace4(point a, point b, point c, point d, bool twoSided, const EntProps& props, const EmitTarget& t);
bool EmitSlab4(point a, point b, point c, point d, point offset, const EntProps& props, const EmitTarget& t);
bool EmitSlabVoided(const point (&outer)[4], const point (&inner)[4], point extrusion, const EntProps& props,
                    const EmitTarget& t);
// The same four-point face given by its corners.
bool EmitFaceCorners(point a, point b, point c, point d, bool twoSided, const EntProps& props, const EmitTarget& t);
// Faces and slabs over points of a table, by 1-based index: the frame parts
// of doors and windows share their corners.
bool EmitFace4(const point* table, const int (&idx)[4], bool twoSided, const EntProps& props, const EmitTarget& t);
bool EmitFace8(const point* table, const int (&idx)[8], bool twoSided, const EntProps& props, const EmitTarget& t);
bool EmitSlab4(const point* table, const int (&idx)[4], point extrusion, const EntProps& props, const EmitTarget& t);
bool EmitSlab8(const point* table, const int (&idx)[8], point extrusion, const EntProps& props, const EmitTarget& t);
// Outer quadrilateral by the first four indices, its hole by the last four.
bool EmitSlabVoided8(const point* table, const int (&idx)[8], point extrusion, const EntProps& props,
                     const EmitTarget& t);
bool EmitSymbol(const std::string& name, const mat4& placement, const EntProps& props, const EmitTarget& t);

// The 2D reflection about the line through a and b, concatenated to m.
void MirrorByLine(mat4& m, point a, point b);
// m := reflection of y about the mid y of a and b, then m.
void MirrorAboutMidY(mat4& m, point a, point b);
// m := reflection of x about the mid x of a and b, then m.
void MirrorAboutMidX(mat4& m, point a, point b);

}  // namespace krvn
