// The per-kind tessellators behind poly3_ent. Each takes the context, the
// entity record, the caller's transform, the callback and the normals flag, and hands its polygons to
// the callback before it returns. An entity whose numbers cannot be walked
// (not finite, counts out of range) yields nothing.
#pragma once

#include <cstdint>

#include "database/entity_record.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"
#include "processing3d/tessellation/tess_contract.h"

namespace krvn {

// Lines and conics.
void tess_line2d(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);
void tess_circle2d(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);
void tess_ellipse(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);
void tess_line3d(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);
void tess_arc3d(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);

// Swept solids with a circular base. Their cap rings hold 256 points, and
// their step count is held to 255 so that a cap always closes.
inline constexpr int32_t kTessCapRing = 256;
void tess_cylinder(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);
void tess_cone(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);
void tess_tcone(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);

// Spheres and tori; their rings are as long as their longitude (axis)
// walk needs.
void tess_sphere(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);
void tess_torus(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);

// View-dependent variants: C culls back faces of closed solids, B draws
// silhouettes in place of the generator edges.
void tess_cylinder_cull(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);
void tess_cone_cull(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);
void tess_tcone_cull(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);
void tess_torus_cull(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);
void tess_cylinder_sil(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);
void tess_cone_sil(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);
void tess_torus_sil(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);

// The torus's closed flag lies in the byte after its tube end angle.
inline uint8_t TorusClosed(const EntRecord& e) { return e.torus.closed; }

// Boxes (the culled variant drops the face of each opposite pair turned
// away from the viewer) and Bezier patches.
void tess_box(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);
void tess_box_cull(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);
void tess_patch(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);

// 3D polygons and slabs, whole through the mesh builder; the culled slab
// keeps the cap and the walls turned towards the viewer, the cap's voids
// handed over as cut-outs just before it.
void tess_polygon(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);
void tess_slab_cull(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);

// Polylines: with a height or a fill through the mesh builder; otherwise
// each boundary (the outline, then every void) as outlines, or as walls
// when the boundary's heights differ.
void tess_polyline(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);
// One boundary: the polyline record with the boundary's vertex anchors,
// its placement already in T.
void tess_pline_bound(PipeCtx& c, const EntRecord& bound, const mat4& T, TessCallback cb, uint8_t normals);

// Surfaces of revolution, swept from their profile's vertex chain.
void tess_revolution(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);

// Bezier and B-spline curves as walls; point-list curves as outlines of
// their Hermite segments.
void tess_ctrlcurve(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);
void tess_pointcurve(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);

// Symbol instances and external references: each member through poly3_ent
// with the instance's matrix in front of the caller's.
void sym_tess(PipeCtx& c, const EntRecord& inst, const mat4& m, TessCallback cb, uint8_t normals);
void xref_tess(PipeCtx& c, const EntRecord& inst, const mat4& m, TessCallback cb, uint8_t normals);
// Object entities (kinds 30..45): each entity the object generates,
// through poly3_ent with the object's matrix.
void obj_tess(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals);

}  // namespace krvn
