// Hatches and leaders of the DXF export.
#include "exchange/dwg/export_hatch.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/preferences.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "exchange/dwg/export_entities.h"
#include "exchange/dwg/export_settings.h"
#include "display/hatch_patterns.h"
#include "display/hatch_records.h"

namespace krvn::dxf {

namespace {

TKVAddrSpace* HatchSpaceOf(const EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  return space ? space : ActiveAddrSpace();
}

point HatchTurn(point p, double a) {
  const double c = std::cos(a), s = std::sin(a);
  return point{p.x * c - p.y * s, p.x * s + p.y * c, 0};
}

bool LeaderAtr(const EntRecord& e, const char* name, AtrRecord& a) {
  return atr_findin(HatchSpaceOf(e), e.atrfirst, name, a);
}

int32_t LeaderInt(const EntRecord& e, const char* name) {
  AtrRecord a;
  return LeaderAtr(e, name, a) && a.atrtype == kAtrInteger ? a.value.intVal : 0;
}

point LeaderPoint(const EntRecord& e, const char* name) {
  AtrRecord a;
  if (!LeaderAtr(e, name, a) || a.atrtype != kAtrPoint) return point{0, 0, 0};
  const point p = a.value.pntVal;
  return p;
}

}  // namespace

void ExportHatch(ExportEntityRec& rec, const EntRecord& e, bool solid, double elevation) {
  rec.type = kExpHatch;
  rec.solid = solid;
  rec.elevation = elevation;
  if (solid) return;
  HatchRec def;
  if (!GetEntHatchDef(e, def)) {
    rec.solid = true;
    return;
  }
  std::string name = HatchRecName(def);
  const size_t a = name.find_first_not_of(' ');
  name = a == std::string::npos ? std::string() : name.substr(a, name.find_last_not_of(' ') - a + 1);
  rec.patternName = name;
  rec.fillSetting = def.fillRule;
  const double angle = def.angle;
  // A scale kept relative to the paper is brought to drawing size first.
  const double drawingScale = e.scaledep != 0 ? cvpaperdis(false, false, def.scale) : def.scale;
  double scale = drawingScale / ExportScale();
  if (scale == 0 || !std::isfinite(scale)) scale = 0.01;
  rec.patternAngle = angle;
  rec.patternScale = scale;
  const point origin = ExportPoint(point{def.origin});
  THatchHeader header;
  if (name.empty() || !FindHatchHeader(HatchSpaceOf(e), name, header)) return;
  for (const HatchLine& line : StoredHatchLines(header)) {
    ExportPatternLine l;
    l.angle = line.angle + angle;
    const point o = HatchTurn(point{line.origin}, angle);
    l.base = point{origin.x + o.x * scale, origin.y + o.y * scale, 0};
    const point off = HatchTurn(point{line.offset}, line.angle + angle);
    l.offset = point{off.x * scale, off.y * scale, 0};
    // Every dash the family has, gaps negative.
    const int32_t count = line.count;
    for (int32_t i = 0; i < count && i < kHatchDashes; ++i) {
      const double d = line.dashes[i] * scale;
      l.dashes.push_back(line.pens[i] ? d : -d);
    }
    rec.patternLines.push_back(std::move(l));
  }
}

bool ExportLeader(const EntRecord& e, ExportEntityRec& rec) {
  AtrRecord marker;
  if (!LeaderAtr(e, "KV_LEADER", marker) || marker.atrtype != kAtrInteger) return false;
  if (e.pline.hasvoids != 0 || !isnil(e.pline.voidfirst) || e.pline.closed != 0) return false;
  std::vector<ExportVertex> vertices;
  const mat4 m = e.matrix;
  PvertWalk walk(HatchSpaceOf(e), e.pline.vfirst);
  PvertRecord v;
  while (walk.Next(v)) {
    // A leader has straight segments only: an arc keeps the polyline.
    if (v.shape == kPvertArc) return false;
    point p;
    pnt_xform(point{v.pnt}, p, m);
    vertices.push_back(ExportVertex{ExportPoint(p)});
  }
  vertices = ExportDropDuplicates(vertices, false);
  if (vertices.size() < 2) return false;
  rec.type = kExpLeader;
  rec.vertices = std::move(vertices);
  rec.leader[0] = marker.value.intVal;
  rec.leader[1] = LeaderInt(e, "KV_AROHON");
  rec.leader[2] = LeaderInt(e, "KV_HXDIR");
  rec.leader[3] = LeaderInt(e, "KV_HHLINE");
  rec.p[0] = ExportPoint(LeaderPoint(e, "KV_TXTOFF"));
  rec.p[1] = ExportPoint(LeaderPoint(e, "KV_XDIR"));
  rec.p[2] = ExportPoint(LeaderPoint(e, "KV_BLKOFF"));
  return true;
}

}  // namespace krvn::dxf
