#include "display/single_entity_draw.h"

#include "database/upcalls.h"
#include "display/entity_draw.h"
#include "display/line_marker_output.h"
#include "geometry/matrix.h"

namespace krvn {

namespace {

mat4 Identity() {
  mat4 m;
  setident(m);
  return m;
}

}  // namespace

void ent_draw_dl(const EntRecord& e, int32_t mode, bool list) {
  PipeCtx c;
  pipe_draw(c);
  draw_ent(c, e, mode, list, view_matrix, &pipe_line_cb, &pipe_poly_cb);
  mv_draw_ent(e, mode, list);
}

void ent_draw_dl_keep(const EntRecord& e, int32_t mode, bool list) {
  PipeCtx c;
  pipe_draw(c);
  c.keep_listed = 1;
  draw_ent(c, e, mode, list, view_matrix, &pipe_line_cb, &pipe_poly_cb);
  mv_draw_ent(e, mode, list);
}

void draw_ent_pipe(PipeCtx& c, const EntRecord& e, int32_t mode, bool list) {
  draw_ent(c, e, mode, list, view_matrix, &pipe_line_cb, &pipe_poly_cb);
  mv_draw_ent(e, mode, list);
}

void ent_draw_2d(const EntRecord& e, int32_t mode) {
  PipeCtx c;
  pipe_draw(c);
  c.view_mode = 0;
  c.clip_cube = 0;
  c.curve_quality = 1.0;
  c.show_overshoot = 0;
  draw_ent(c, e, mode, false, Identity(), &pipe_line_cb, &pipe_poly_cb);
}

void mv_draw_ent(const EntRecord& e, int32_t mode, bool /*list*/) {
  // Whether or not the entity went into the display list, it is now on
  // screen: the windows that follow the drawing decide for themselves.
  Shell().MultiViewEntityChanged(e, mode);
}

}  // namespace krvn
