#include "plotting/layout/layout_outline.h"

#include <cmath>

#include "commands/cursor_snap.h"
#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/entity_init.h"
#include "database/extents.h"
#include "database/layers.h"
#include "database/views.h"
#include "display/drawing_surface.h"
#include "display/entity_draw.h"
#include "display/line_marker_output.h"
#include "display/pipeline.h"
#include "display/view_window.h"
#include "core/plot_settings.h"
#include "core/sheet_preview_settings.h"
#include "plotting/layout/layout_settings.h"
#include "plotting/setup/print_setup.h"

namespace krvn {

namespace {

LayoutDragRecord* g_layoutDrag = nullptr;
void ResetLayoutDrag() { g_layoutDrag = nullptr; }
KRVN_GLOBAL_RESET(&ResetLayoutDrag);

constexpr int32_t kMsgExtentsRecomputed = 74;
constexpr int32_t kOutlineColour = 8;
constexpr int32_t kCheckPlotColour = 2;
constexpr int32_t kDashedLineType = 3;
constexpr int32_t kProjectionPerspective = 3;
// Drag previews go on the window image, which the next move restores.
constexpr int32_t kDrawOnWindowImage = 2;

mat4 IdentityMatrix() {
  mat4 m;
  setident(m);
  return m;
}

bool CheckPlotOn() { return PrintSetup.checkPlotMode != 0; }

void DragSide(double x1, double y1, double x2, double y2, int32_t colour) {
  outline_line_draw(kDrawOnWindowImage, colour, IdentityMatrix(), false, false, x1, y1, x2, y2);
}

}  // namespace

LayoutDragRecord*& LayoutDragActive() { return g_layoutDrag; }

void outline_line_draw(int32_t mode, int32_t colour, const mat4& m, bool dashed, bool transform, double x1,
                       double y1, double x2, double y2) {
  PipeCtx c;
  pipe_draw(c);
  EntRecord e;
  ent_init(e, kEntLine);
  ent_setprops(StateRec.props, e);
  e.color = colour;
  if (dashed && (colour == kOutlineColour || colour == kCheckPlotColour)) {
    e.ltype = kDashedLineType;
    e.spacing = 16.0 * ScreenBox.pixel;
    e.weight = colour == kCheckPlotColour ? 3 : 1;
  } else {
    e.ltype = 1;
    e.weight = 1;
  }
  point p1{x1, y1, 0}, p2{x2, y2, 0};
  if (transform) {
    point t;
    pnt_xform_xy(p1, t, m);
    p1 = point{t.x, t.y, 0};
    pnt_xform_xy(p2, t, m);
    p2 = point{t.x, t.y, 0};
  }
  e.line.p1 = p1;
  e.line.p2 = p2;
  // The outline lies on the sheet, whatever the view of the drawing.
  c.view_mode = 0;
  c.clip_cube = 0;
  draw_ent(c, e, mode, false, IdentityMatrix(), &pipe_line_cb, &pipe_poly_cb);
}

void layout_outline_draw(const point& centre, int32_t mode, int32_t colour, bool dashed, const mat4& m,
                         double halfHeight, double halfWidth) {
  const int32_t c = colour == kOutlineColour && CheckPlotOn() ? kCheckPlotColour : colour;
  const double left = centre.x - halfWidth, right = centre.x + halfWidth;
  const double bottom = centre.y - halfHeight, top = centre.y + halfHeight;
  outline_line_draw(mode, c, m, dashed, true, left, bottom, right, bottom);
  outline_line_draw(mode, c, m, dashed, true, right, bottom, right, top);
  outline_line_draw(mode, c, m, dashed, true, right, top, left, top);
  outline_line_draw(mode, c, m, dashed, true, left, top, left, bottom);
  const int32_t columns = SavevarSheetTileColumns(), rows = SavevarSheetTileRows();
  if ((columns > 1 || rows > 1) && dashed) {
    const double w = right - left, h = top - bottom;
    if (SavevarLayoutTileMarks() == 1) {
      const double half = SavevarGrid2CrossHalf() * ScreenBox.pixel;
      const mat4 id = IdentityMatrix();
      for (int32_t i = 1; i < columns; ++i)
        for (int32_t j = 1; j < rows; ++j) {
          const double x = left + i * w / columns, y = bottom + j * h / rows;
          outline_line_draw(mode, SavevarGrid2Colour(), id, false, false, x, y - half, x, y + half);
          outline_line_draw(mode, SavevarGrid2Colour(), id, false, false, x - half, y, x + half, y);
        }
    } else {
      for (int32_t i = 1; i < columns; ++i) {
        const double x = left + i * w / columns;
        outline_line_draw(mode, colour, m, true, true, x, bottom, x, top);
      }
      for (int32_t j = 1; j < rows; ++j) {
        const double y = bottom + j * h / rows;
        outline_line_draw(mode, colour, m, true, true, left, y, right, y);
      }
    }
  }
  MyBitBlast();
}

void layout_drag_draw(const point& p, uint8_t) {
  LayoutDragRecord* r = g_layoutDrag;
  if (!r) return;
  const int32_t colour = CheckPlotOn() ? kCheckPlotColour : 1;
  const double x1 = p.x - r->left, x2 = p.x + r->right;
  const double y1 = p.y - r->below, y2 = p.y + r->above;
  if (r->angle == 0.0) {
    // A side through the cursor would lie on the cross-hair's arm.
    const bool full = Cursor().options.crosshair_full != 0;
    if (!(full && r->below == 0.0)) DragSide(x1, y1, x2, y1, colour);
    if (!(full && r->right == 0.0)) DragSide(x2, y1, x2, y2, colour);
    if (!(full && r->above == 0.0)) DragSide(x2, y2, x1, y2, colour);
    if (!(full && r->left == 0.0)) DragSide(x1, y2, x1, y1, colour);
  } else {
    setrotabout(r->rotation, p, 2, r->angle);
    const mat4 m = r->rotation;
    outline_line_draw(kDrawOnWindowImage, colour, m, false, true, x1, y1, x2, y1);
    outline_line_draw(kDrawOnWindowImage, colour, m, false, true, x2, y1, x2, y2);
    outline_line_draw(kDrawOnWindowImage, colour, m, false, true, x2, y2, x1, y2);
    outline_line_draw(kDrawOnWindowImage, colour, m, false, true, x1, y2, x1, y1);
  }
  plotscale_show(r->scaleIndex);
}

void dwg_halfext(double& halfWidth, double& halfHeight, point& centre, bool recompute, bool& flag) {
  const bool now = recompute && flag;
  if (now) {
    wrtmsgi(kMsgExtentsRecomputed, false);
    flag = false;
  }
  point min, max;
  dwg_extents(min, max, centre, now);
  if (view_currmode() != 0) {
    box_view_extents(min, max);
    centre = point{(min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2};
  }
  halfWidth = (max.x - min.x) * 0.5;
  halfHeight = (max.y - min.y) * 0.5;
}

void box_set_coord(std::array<point, 8>& corners, const std::array<int, 4>& which, int coordinate, double value) {
  for (int i : which) {
    if (coordinate == 0) corners[i].x = value;
    else if (coordinate == 1) corners[i].y = value;
    else corners[i].z = value;
  }
}

void box_corners(const point& min, const point& max, std::array<point, 8>& corners) {
  box_set_coord(corners, {0, 1, 5, 4}, 0, min.x);
  box_set_coord(corners, {2, 3, 7, 6}, 0, max.x);
  box_set_coord(corners, {0, 3, 7, 4}, 1, min.y);
  box_set_coord(corners, {1, 2, 6, 5}, 1, max.y);
  box_set_coord(corners, {0, 1, 3, 2}, 2, min.z);
  box_set_coord(corners, {4, 5, 7, 6}, 2, max.z);
}

void ext_fold_proj(const point& p, point& min, point& max, bool& any) {
  if (!any) {
    min = max = p;
    any = true;
    return;
  }
  min = point{std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
  max = point{std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

void box_edgemid_extents(const std::array<point, 8>& corners, point& min, point& max) {
  static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                        {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  PipeCtx c;
  pipe_draw(c);
  bool any = false;
  for (const auto& e : kEdges) {
    const point a = corners[e[0]], b = corners[e[1]];
    point mid{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
    if (!pipe_pt_xform(c, mid, view_matrix, false, true)) continue;
    ext_fold_proj(mid, min, max, any);
  }
  if (!any) min = max = point{0, 0, 0};
}

void box_view_extents(point& min, point& max) {
  std::array<point, 8> corners{};
  box_corners(min, max, corners);
  if (view_currmode() == kProjectionPerspective) {
    box_edgemid_extents(corners, min, max);
    return;
  }
  bool any = false;
  for (const point& p : corners) {
    point t;
    pnt_xform(p, t, view_matrix);
    ext_fold_proj(t, min, max, any);
  }
}

void plotscale_show(int32_t scaleIndex) {
  const std::string name = ScaleEntryName(scaleIndex).substr(0, 12);
  wrtcoordbar(msg_get(kMsgPlotScaleReadout) + name);
}

void RegisterLayoutDrag() { set_drag_routine(kDragLayoutRect, &layout_drag_draw); }

}  // namespace krvn
