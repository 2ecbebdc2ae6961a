// The per-kind drawing routines of the curved 3D primitives (rows 17, 19,
// 20, 21, 24 and 26 of the drawing routines' table) and the pieces they
// are built from.
#pragma once

#include <cstdint>
#include <functional>

#include "core/point.h"
#include "database/entity_record.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"

namespace krvn {

void cone_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);
void tcone_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);
void torus_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);
void sphere_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);
void patch_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);
void revol_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);

// The tube range of a torus seen from above (stored angles in, drawn out).
void torus_plan_range(double storedStart, double storedEnd, double& start, double& end);
// The rings along one arc segment of a profile (x from the axis, y up).
void revol_arc_draw(PipeCtx& c, point p1, point p2, double bulge, double along,
                    const std::function<void(double, double)>& ringAt);
// The cubic Bezier basis; one coordinate of a patch's 16 control points as
// a 4 x 4 matrix (row = first index); the row (t^3, t^2, t, 1).
void bezier_basis_mat(mat4& b);
void patch_coord_get(const EntRecord& e, int32_t coord, mat4& g);
void cubic_powers(double t, double out[4]);

}  // namespace krvn
