#include "text/dimensions/dim_pieces.h"

#include <cmath>

#include "commands/command_state.h"
#include "core/dimension_settings.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "display/fill_edits.h"
#include "display/redraw.h"
#include "style_tables/fills/fill_attributes.h"
#include "text/dimensions/dim_entity.h"

namespace krvn {

namespace {

bool AddAndDraw(EntRecord& e, const EntProps& props) {
  if (!ent_add2lyr(e, props, SavevarCurrentLayer())) return false;
  if (SavevarDimensionsShown()) ent_draw_dl(e, 1, true);
  return true;
}

point At(point p, double a, double d) { return point{p.x + d * std::cos(a), p.y + d * std::sin(a), p.z}; }

}  // namespace

EntProps DimPieceProps() {
  EntProps p = StateRec.props;
  p.ltype = 1;
  p.winltype = 1;
  return p;
}

EntProps DimTerminatorProps() {
  EntProps p = DimPieceProps();
  p.color = SavevarDimticclr();
  return p;
}

bool DimAddLine(point p, point q, const EntProps& props) {
  EntRecord e;
  EntInitDefault(e, kEntLine, 0);
  const double z = SavevarZBase();
  EntLine l = e.line;
  l.p1 = point{p.x, p.y, z};
  l.p2 = point{q.x, q.y, z};
  e.line = l;
  return AddAndDraw(e, props);
}

bool DimFilledArrow(point p1, point p2, point p3, const EntProps& props) {
  EntRecord e;
  EntInitDefault(e, kEntPolygon, 0);
  const double z = SavevarZBase();
  EntPolygon g = e.poly;
  g.nverts = 3;
  g.closed = 1;
  g.verts[0] = point{p1.x, p1.y, z};
  g.verts[1] = point{p2.x, p2.y, z};
  g.verts[2] = point{p3.x, p3.y, z};
  e.poly = g;
  if (!ent_add2lyr(e, props, SavevarCurrentLayer())) return false;
  AtrRecord a;
  InitSolidFillAttribute(a, props.color, 0, props.color);
  UpdateFillBmpEntityAttribute(e, true, a, false, false);
  if (SavevarDimensionsShown()) ent_draw_dl(e, 1, true);
  return true;
}

double DimArrowHalfWidth() { return SavevarDimasz() * SavevarDimtxtsz() / 2; }

void DimArrowHead(point tip, const EntProps& props, double x) {
  const double a = DimArrowHalfWidth();
  const double c = a * std::cos(x), s = a * std::sin(x);
  if (SavevarDimtic() == kDimTick) {
    DimAddLine(point{tip.x - c - s, tip.y + c - s, tip.z}, point{tip.x + c + s, tip.y + s - c, tip.z}, props);
    return;
  }
  const double k = SavevarArratio();
  const point b{tip.x - k * c, tip.y - k * s, tip.z};
  const point l{b.x - s, b.y + c, tip.z}, r{b.x + s, b.y - c, tip.z};
  if (SavevarFilledarrow()) {
    DimFilledArrow(tip, l, r, props);
  } else {
    DimAddLine(tip, l, props);
    DimAddLine(tip, r, props);
  }
}

point DimArrowBase(point p, double x) {
  if (!SavevarFilledarrow() || SavevarDimtic() == kDimTick) return p;
  return At(p, x, -SavevarArratio() * DimArrowHalfWidth());
}

void DimDrawCenterMark(point centre, const EntProps& props, double radius) {
  const double c = SavevarDimCenterMark();
  if (c == 0 || !std::isfinite(c)) return;
  const double m = std::fabs(c);
  DimAddLine(point{centre.x, centre.y + m, centre.z}, point{centre.x, centre.y - m, centre.z}, props);
  DimAddLine(point{centre.x + m, centre.y, centre.z}, point{centre.x - m, centre.y, centre.z}, props);
  if (c > 0) return;
  const double from = m + SavevarDimexo1(), to = radius + SavevarDimexe();
  if (!(to > from)) return;
  for (int i = 0; i < 4; ++i) {
    const double a = i * 1.57079632679489661923;
    DimAddLine(At(centre, a, from), At(centre, a, to), props);
  }
}

}  // namespace krvn
