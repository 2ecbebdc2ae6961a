// The mesh builder: turns one polygon (kind 14), slab (kind 23) or polyline
// (kind 25) into faces for every 3D consumer that needs plain faces instead
// of the drawing's area entities (the 3D writers, the scene exports, the
// per-kind tessellators of the 3D processing).
//
// A face is a kind-14 record of three or four vertices (more only for a
// polyline passed whole) in the source's address space, with the source's
// properties and layer, the identity matrix and the face mark (the polygon
// role "face", first header word 1, second 0), handed to a callback of the
// tessellators' shape. Concave outlines and outlines with voids are split by
// GLU's tessellator with the odd winding rule; extruded outlines give
// bottom, top and side faces all facing away from the inside; open or
// uncapped polylines with a height give side walls only.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "display/pipeline.h"
#include "processing3d/tessellation/poly_info_data.h"
#include "geometry/matrix.h"
#include "processing3d/tessellation/tess_contract.h"

namespace krvn {

// Called once per face with (context, face, the same face, 0, 0, 0, matrix).
using MeshFaceCallback = TessCallback;

// The two switches of INI section General, read once at program start
// (ReadMeshSettings): "CoplanarCheck" moves corners of a polygon that lie
// off its plane onto it; "Polygon Normals GL Fix" orients plain polygon
// faces by a reference point instead of by the polygon's normal.
struct MeshSettingsRec {
  bool coplanarCheck = false;
  bool polygonNormalsGLFix = true;
};
extern MeshSettingsRec MeshSettings;
void ReadMeshSettings();

// The faces of the entity, each handed to cb with a copy of ctx and of
// matrix (what cb changes in the context is lost when this returns; what
// the context points to is shared). keepSlabs delivers an extruded closed
// capped polyline as slab faces; passWhole delivers a closed capped
// polyline without voids as one face of all its vertices. The result is
// the number of faces made, those dropped as degenerate included; walls of
// open or uncapped polylines are not counted. Kinds other than 14, 23 and
// 25, and entities with a vertex that is not finite, give none.
int32_t PolyInfoMesh(const EntRecord& entity, bool keepSlabs, MeshFaceCallback cb, bool passWhole, const mat4& matrix,
                     const PipeCtx& ctx);

// The outline of a polygon or slab and each of its voids as contours of
// kind 4, every contour with the outline's edge bytes at the same indexes.
void PolyInfoCollectPolygon(const EntRecord& e, TPolyInfoData& data);
// The outline of a polyline and each of its voids, traced as the polyline
// drawing traces them (arcs at four times the curve quality), as contours
// of kind 4; each vertex's edge is visible unless the polyline marks it
// hidden, and every collected vertex takes the record's base elevation.
void PolyInfoCollectPolyline(const EntRecord& pline, TPolyInfoData& data);

// The contour normal of count vertices of data from first: the first turn
// (a, b, c) of successive vertices whose (a - b) x (c - b) is longer than
// 1e-5, made unit; failing that the last one computed. With coplanarCheck
// (and four vertices or more) vertices more than 0.01 off the plane through
// that turn are moved onto it.
point PolyInfoNormal(TPolyInfoData& data, int32_t first, int32_t count, bool coplanarCheck);
// Whether two edges of the quadrilateral face cross in plan: their lines
// meet strictly inside one of them.
bool PolyInfoQuadCrosses(const EntRecord& face);
// Turns the face round, the first vertex staying; every edge keeps its flag.
void PolyInfoReverseFace(EntRecord& face);
// target := source with only the vertices more than 0.01 from their
// successor, each with its edge byte.
void PolyInfoDropCloseVertices(const EntRecord& source, EntRecord& target);

}  // namespace krvn
