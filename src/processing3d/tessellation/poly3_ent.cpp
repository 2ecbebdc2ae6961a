#include "processing3d/tessellation/poly3_ent.h"

#include "database/export_registry.h"
#include "processing3d/tessellation/tessellators.h"

namespace krvn {

void poly3_ent(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals) {
  if (!cb || ent_ispspace(e, false)) return;
  const bool viewDependent = ViewDependentTess != 0;
  const bool silhouettes = viewDependent && SilhouetteEdges != 0;
  const bool cull = viewDependent && CullBackFaces();
  switch (e.kind) {
    case kEntLine:
      if (PenOneLines(c) || e.pen != 1) tess_line2d(c, e, m, cb, normals);
      break;
    case kEntCircle:
    case kEntArc:
      tess_circle2d(c, e, m, cb, normals);
      break;
    case kEntEllipse:
      tess_ellipse(c, e, m, cb, normals);
      break;
    case kEntLine3D:
      tess_line3d(c, e, m, cb, normals);
      break;
    case kEntSymbol:
      sym_tess(c, e, m, cb, normals);
      break;
    case kEntXRef:
      xref_tess(c, e, m, cb, normals);
      break;
    case kEntArc3D:
      tess_arc3d(c, e, m, cb, normals);
      break;
    case kEntCylinder:
      if (silhouettes)
        tess_cylinder_sil(c, e, m, cb, normals);
      else if (cull && e.cyl.closed)
        tess_cylinder_cull(c, e, m, cb, normals);
      else
        tess_cylinder(c, e, m, cb, normals);
      break;
    case kEntCone:
      if (silhouettes)
        tess_cone_sil(c, e, m, cb, normals);
      else if (cull && e.cone.closed)
        tess_cone_cull(c, e, m, cb, normals);
      else
        tess_cone(c, e, m, cb, normals);
      break;
    case kEntTorus:
      if (silhouettes)
        tess_torus_sil(c, e, m, cb, normals);
      else if (cull)
        tess_torus_cull(c, e, m, cb, normals);
      else
        tess_torus(c, e, m, cb, normals);
      break;
    case kEntSphere:
      tess_sphere(c, e, m, cb, normals);
      break;
    case kEntTruncCone:
      if (cull && e.tcone.closed)
        tess_tcone_cull(c, e, m, cb, normals);
      else
        tess_tcone(c, e, m, cb, normals);
      break;
    case kEntBezier:
    case kEntBSpline:
      tess_ctrlcurve(c, e, m, cb, normals);
      break;
    case kEntSpline:
      tess_pointcurve(c, e, m, cb, normals);
      break;
    case kEntPatch:
      tess_patch(c, e, m, cb, normals);
      break;
    case kEntBox:
      if (cull)
        tess_box_cull(c, e, m, cb, normals);
      else
        tess_box(c, e, m, cb, normals);
      break;
    case kEntRevolution:
      tess_revolution(c, e, m, cb, normals);
      break;
    case kEntPolygon:
      tess_polygon(c, e, m, cb, normals);
      break;
    case kEntSlab:
      if (cull)
        tess_slab_cull(c, e, m, cb, normals);
      else
        tess_polygon(c, e, m, cb, normals);
      break;
    case kEntPolyline:
      tess_polyline(c, e, m, cb, normals);
      break;
    default:
      if (e.kind >= kEntObject && e.kind <= kEntLastObject) obj_tess(c, e, m, cb, normals);
      break;
  }
}

void RegisterTessellationExports() {
  KRVN_REGISTER_EXPORT("poly3_ent", &poly3_ent,
                       "void poly3_ent(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals)");
}

}  // namespace krvn
