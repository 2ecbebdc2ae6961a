#include "attributes/identify/identify_reports.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "architecture/arch_object.h"
#include "attributes/identify/identify_match.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "core/angles.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/math_constants.h"
#include "core/measures_text.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/palette.h"
#include "core/preferences.h"
#include "core/short_strings.h"
#include "core/text_composers.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/drawing_texts.h"
#include "database/entity_measures.h"
#include "database/entity_names.h"
#include "database/entity_voids.h"
#include "database/extents.h"
#include "database/object_entities.h"
#include "database/object_lists.h"
#include "display/fill_draw.h"
#include "files/xref_instances.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"
#include "style_tables/fills/fill_attributes.h"
#include "text/paragraph/para_text.h"

namespace krvn {

namespace {

constexpr int kMax = 255;

// Message numbers of the report lines.
constexpr int32_t kMsgWallSide = 2125;
constexpr int32_t kMsgWallSideNumber = 2126;
constexpr int32_t kMsgWallSideLeft = 2127;
constexpr int32_t kMsgWallSideNone = 2131;
constexpr int32_t kMsgWallSideRight = 2128;
constexpr int32_t kMsgSpacing = 902;
constexpr int32_t kMsgWeight = 903;
constexpr int32_t kMsgFactor = 963;
constexpr int32_t kMsgElev1 = 904;
constexpr int32_t kMsgElev2 = 905;
constexpr int32_t kMsgElev1Low = 1480;
constexpr int32_t kMsgElev2High = 1481;
constexpr int32_t kMsgLength = 763;
constexpr int32_t kMsgDirection = 1104;
constexpr int32_t kMsgHatchMember = 2544;
constexpr int32_t kMsgRadius = 764;
constexpr int32_t kMsgArea = 4641;
constexpr int32_t kMsgVolume = 1514;
constexpr int32_t kMsgAreaLine = 480;
constexpr int32_t kMsgPerimeterClosed = 483;
constexpr int32_t kMsgPerimeterOpen = 5154;
constexpr int32_t kMsgOuterPerimeter = 4639;
constexpr int32_t kMsgVoidPerimeter = 4640;
constexpr int32_t kMsgMajorRadius = 4642;
constexpr int32_t kMsgMinorRadius = 4643;
constexpr int32_t kMsgRadius1 = 4644;
constexpr int32_t kMsgRadius2 = 4645;
constexpr int32_t kMsgSymbolName = 1779;
constexpr int32_t kMsgArrowLength = 5518;
constexpr int32_t kMsgHeight = 5056;
constexpr int32_t kMsgScaleX = 5146;
constexpr int32_t kMsgScaleY = 5147;
constexpr int32_t kMsgScaleZ = 5148;
constexpr int32_t kMsgScaleUniform = 5149;
constexpr int32_t kMsgLineTypeScale = 5814;
constexpr int32_t kMsgMaterial = 5178;
constexpr int32_t kMsgFilled = 5678;
constexpr int32_t kMsgFilledYes = 5679;
constexpr int32_t kMsgFilledNo = 5680;
constexpr int32_t kMsgJustify = 5115;
constexpr int32_t kMsgTextHeight = 219;
constexpr int32_t kMsgTextHeightEnd = 846;
constexpr int32_t kMsgTextWeight = 220;
constexpr int32_t kMsgTextSlant = 848;
constexpr int32_t kMsgTextAspect = 847;
constexpr int32_t kMsgTextFont = 1691;
constexpr int32_t kMsgHorizontal = 5103;
constexpr int32_t kMsgVertical = 5109;
constexpr int32_t kMsgBackwards = 5113;
constexpr int32_t kMsgUpsideDown = 5114;
constexpr int32_t kMsgUnknownAlign = 5223;
// Elevations against the datum.
constexpr int32_t kMsgDatumElev1 = 6468;
constexpr int32_t kMsgDatumElev1Low = 6472;
constexpr int32_t kMsgDatumElev2 = 6469;
constexpr int32_t kMsgDatumElev2High = 6473;
constexpr int32_t kMsgDatumOpen = 6462;
constexpr int32_t kMsgDatumRel1 = 6470;
constexpr int32_t kMsgDatumRel1Low = 6474;
constexpr int32_t kMsgDatumRel2 = 6471;
constexpr int32_t kMsgDatumRel2High = 6475;
constexpr int32_t kMsgDatumClose = 6463;
constexpr int32_t kMsgDatumValue = 6478;
// References, dimensions, architectural objects and image fills.
constexpr int32_t kMsgXrefName = 2995;
constexpr int32_t kMsgReportWallStyle = -1714;
constexpr int32_t kMsgReportDoorStyle = -1715;
constexpr int32_t kMsgReportWindowStyle = -1716;
constexpr int32_t kMsgDimUnits = 4864;
constexpr int32_t kLabelDrawingUnits = 1287;
constexpr int32_t kLabelUnitTypes[11] = {83, 84, 85, 86, 446, 447, 553, 552, 592, 990, 991};
constexpr int32_t kMsgImageFill = 3761;
constexpr int32_t kMsgPdfDpi = 6744;

bool ByNumber(const EntRecord& e) { return e.winltype >= 1 && e.winltype <= 27; }

void Extent(const EntRecord& e, double& low, double& high) {
  point mn{}, mx{};
  if (ent_extent_record(e, mn, mx, true) && std::isfinite(mn.z) && std::isfinite(mx.z)) {
    low = mn.z;
    high = mx.z;
  } else {
    low = high = 0.0;
  }
}

void Signed(std::string& s, double v) {
  if (v < 0.0) strcat(s, kMax, "-");
  strcat_dis(s, kMax, std::fabs(v));
}

void Area(std::string& s, double area) {
  std::string t;
  AreaToStr(t, kMax, std::fabs(area));
  UnitSuperscripts(t, kMax, false, false);
  strcat(s, kMax, t);
}

void Volume(std::string& s, double volume) {
  std::string t;
  VolumeToStr(t, kMax, std::fabs(volume));
  UnitSuperscripts(t, kMax, true, false);
  strcat(s, kMax, t);
}

void AreaVolume(std::string& s, double area, double volume) {
  strcat(s, kMax, "   ");
  strcati(s, kMax, kMsgArea);
  Area(s, area);
  strcat(s, kMax, "   ");
  strcati(s, kMax, kMsgVolume);
  Volume(s, volume);
}

// A full sweep (or none) within 1e-5.
bool Complete(double start, double end, double full) {
  fixangs(start, end);
  const double sweep = end - start;
  return std::fabs(sweep - full) < 1e-5 || std::fabs(sweep) < 1e-5;
}

double Scale(const EntRecord& e) { return mat_scalefactor(e.matrix, true); }

// Plan perimeter of a closed ring of points.
double RingPerimeter(const point* v, int32_t n) {
  double sum = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const point& a = v[i];
    const point& b = v[(i + 1) % n];
    sum += std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
  }
  return sum;
}

// The area of a planar ring in its own plane (Newell's normal).
double RingArea(const point* v, int32_t n) {
  double nx = 0.0, ny = 0.0, nz = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const point& a = v[i];
    const point& b = v[(i + 1) % n];
    nx += (a.y - b.y) * (a.z + b.z);
    ny += (a.z - b.z) * (a.x + b.x);
    nz += (a.x - b.x) * (a.y + b.y);
  }
  return 0.5 * std::sqrt(nx * nx + ny * ny + nz * nz);
}

int32_t PolyCount(const EntRecord& e) {
  return std::clamp<int32_t>(int32_t{e.poly.nverts}, 0, kPolyMaxVerts);
}

// The tilt of a polygon's plane against the vertical axis as slope readouts.
void PolyTiltText(std::string& s, const point* v, int32_t n) {
  if (n < 3) return;
  double nx = 0.0, ny = 0.0, nz = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const point& a = v[i];
    const point& b = v[(i + 1) % n];
    nx += (a.y - b.y) * (a.z + b.z);
    ny += (a.z - b.z) * (a.x + b.x);
    nz += (a.x - b.x) * (a.y + b.y);
  }
  const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (len <= 0.0) return;
  // The orientation does not matter: a clockwise ring gives the opposite
  // normal, whose angle to the axis is taken the same way.
  const double c = std::clamp(std::fabs(nz) / len, -1.0, 1.0);
  strcat(s, kMax, "   ");
  strcat_slopes(s, kMax, false, std::acos(c));
}

// The area line of circles, polygons and polylines without an arrow.
void AreaLine(std::string& s, const EntRecord& e, const EntPropMapRec& map) {
  double area = 0.0, perim = 0.0, voidPerim = 0.0, volume = 0.0;
  int32_t voids = 0;
  bool hasVolume = false;
  bool open = false;
  std::string tilt;
  if (e.kind == kEntCircle) {
    perim = kTwoPi * e.circle.radius;
    area = kPi * e.circle.radius * e.circle.radius;
  } else if (e.kind == kEntPolyline) {
    pline_netarea(e, area, true);
    pline_perims(e, perim, voidPerim, true);
    hasVolume = pline_volume(e, volume, true);
    open = !e.pline.closed;
    for (lgl_addr a = e.pline.voidfirst; voidPerim > 0.0 && !isnil(a) && voids < 100000;) {
      EntRecord v;
      if (!void_read(v, a, AddrSpaceFromId(e.space))) break;
      ++voids;
      a = lgl_addr{v.next};
    }
  } else {
    const int32_t n = PolyCount(e);
    PolyTiltText(tilt, e.poly.verts, n);
    area = RingArea(e.poly.verts, n);
    perim = RingPerimeter(e.poly.verts, n);
    TKVAddrSpace* space = AddrSpaceFromId(e.space);
    lgl_addr a = e.poly.voidfirst;
    // A damaged void chain ends the walk: no more voids than blocks.
    for (int64_t budget = space ? static_cast<int64_t>(space->usedTotal) + 1 : 0; !isnil(a) && budget-- > 0;) {
      EntRecord v;
      if (!void_read(v, a, space)) break;
      const int32_t vn = PolyCount(v);
      area -= RingArea(v.poly.verts, vn);
      voidPerim += RingPerimeter(v.poly.verts, vn);
      ++voids;
      a = lgl_addr{v.next};
    }
  }
  area = std::fabs(area);
  perim = std::fabs(perim);
  volume = std::fabs(volume);
  if (e.kind == kEntCircle) {
    strcati(s, kMax, kMsgRadius);
    strcat_dis(s, kMax, e.circle.radius);
    strcat(s, kMax, "   ");
  }
  strcati(s, kMax, kMsgAreaLine);
  Area(s, area);
  strcat(s, kMax, "   ");
  strcati(s, kMax, open ? kMsgPerimeterOpen : kMsgPerimeterClosed);
  if (voidPerim > 0.0) {
    strcat(s, kMax, " ");
    strcati(s, kMax, kMsgOuterPerimeter);
    std::string d;
    cvdisst_r(d, kMax, perim);
    strcat(s, kMax, d);
    strcat(s, kMax, "  ");
    strcat_int(s, kMax, voids);
    strcat(s, kMax, " ");
    strcati(s, kMax, kMsgVoidPerimeter);
    d.clear();
    cvdisst_r(d, kMax, voidPerim);
    strcat(s, kMax, d);
  } else {
    std::string d;
    cvdisst_r(d, kMax, perim);
    strcat(s, kMax, d);
  }
  if (hasVolume && e.kind == kEntPolyline) {
    strcat(s, kMax, "   ");
    strcati(s, kMax, kMsgVolume);
    Volume(s, volume);
  }
  strcat(s, kMax, tilt);
  ReportTail(s, e, map, true);
}

void LineGeometry(std::string& s, const EntRecord& e, const EntPropMapRec& map) {
  const point a = e.line.p1;
  const point b = e.line.p2;
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  strcati(s, kMax, kMsgLength);
  strcat_dis(s, kMax, len);
  strcati(s, kMax, kMsgDirection);
  const double dir = std::atan2(b.y - a.y, b.x - a.x);
  strcat_ang(s, kMax, false, dir);
  double slope = std::fabs(dir - Cursor().snap_rotation.angle - SavevarBaseAngle());
  for (int guard = 0; slope > kPi / 2.0 && guard < 64; ++guard) slope -= kPi;
  slope = std::fabs(slope);
  strcat(s, kMax, "   ");
  strcat_slopes(s, kMax, b.y < a.y, slope);
  strcat(s, kMax, "   ");
  strcati(s, kMax, kMsgHatchMember);
  strcat_int(s, kMax, e.pen == 1 ? 1 : 0);
  ReportTail(s, e, map, true);
}

void Line3DGeometry(std::string& s, const EntRecord& e, const EntPropMapRec& map) {
  const point a = e.line.p1;
  const point b = e.line.p2;
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
  double slope = 0.0;
  if (len > 0.0) slope = std::fabs(std::acos(std::clamp(dz / len, -1.0, 1.0)) + kPi / 2.0);
  for (int guard = 0; slope > kPi / 2.0 && guard < 64; ++guard) slope -= kPi;
  strcat_slopes(s, kMax, b.z > a.z, std::fabs(slope));
  ReportTail(s, e, map, true);
}

void RadiusAreaVolume(std::string& s, const EntRecord& e, const EntPropMapRec& map, double radius, bool complete,
                      void (*measure)(const EntRecord&, double&, double&)) {
  strcati(s, kMax, kMsgRadius);
  strcat_dis(s, kMax, radius);
  if (complete) {
    double volume = 0.0, surface = 0.0;
    measure(e, volume, surface);
    AreaVolume(s, surface, volume);
  }
  ReportTail(s, e, map, true);
}

void SolidGeometry(std::string& s, const EntRecord& e, const EntPropMapRec& map) {
  const double k = Scale(e);
  switch (e.kind) {
    case kEntCylinder:
      RadiusAreaVolume(s, e, map, e.cyl.radius * k, Complete(e.cyl.startang, e.cyl.endang, kTwoPi), cyl_measure);
      break;
    case kEntCone:
      RadiusAreaVolume(s, e, map, e.cone.radius * k, Complete(e.cone.startang, e.cone.endang, kTwoPi), cone_measure);
      break;
    case kEntSphere:
      RadiusAreaVolume(s, e, map, e.sphere.radius * k,
                       Complete(e.sphere.startang1, e.sphere.endang1, kTwoPi) &&
                           Complete(e.sphere.startang2, e.sphere.endang2, kPi),
                       sphere_measure);
      break;
    case kEntTorus: {
      strcati(s, kMax, kMsgRadius);
      strcati(s, kMax, kMsgMajorRadius);
      strcat_dis(s, kMax, e.torus.radius1 * k);
      strcat(s, kMax, "  ");
      strcati(s, kMax, kMsgMinorRadius);
      strcat_dis(s, kMax, e.torus.radius2 * k);
      if (Complete(e.torus.startang1, e.torus.endang1, kTwoPi) &&
          Complete(e.torus.startang2, e.torus.endang2, kTwoPi)) {
        double volume = 0.0, surface = 0.0;
        torus_measure(e, volume, surface);
        AreaVolume(s, surface, volume);
      }
      ReportTail(s, e, map, true);
      break;
    }
    default: {  // the truncated cone
      strcati(s, kMax, kMsgRadius);
      strcati(s, kMax, kMsgRadius1);
      strcat_dis(s, kMax, e.tcone.radius1 * k);
      strcat(s, kMax, "  ");
      strcati(s, kMax, kMsgRadius2);
      strcat_dis(s, kMax, e.tcone.radius2 * k);
      if (Complete(e.tcone.startang, e.tcone.endang, kTwoPi)) {
        double volume = 0.0, surface = 0.0;
        tcone_measure(e, volume, surface);
        AreaVolume(s, surface, volume);
      }
      ReportTail(s, e, map, true);
      break;
    }
  }
}

void CircleGeometry(std::string& s, const EntRecord& e, const EntPropMapRec& map) {
  if (std::fabs(map.elev2) - std::fabs(map.elev1) >= 1e-12) {
    strcati(s, kMax, kMsgRadius);
    strcat_dis(s, kMax, e.circle.radius);
    double volume = 0.0, surface = 0.0;
    cyl_measure(e, volume, surface);
    // A circle extruded downwards has its height below its base: the
    // volume is a size, never negative.
    AreaVolume(s, surface, std::fabs(volume));
    ReportTail(s, e, map, true);
  } else {
    AreaLine(s, e, map);
  }
}

void SlabGeometry(std::string& s, const EntRecord& e, const EntPropMapRec& map) {
  double volume = 0.0, surface = 0.0;
  slab_measure(e, volume, surface);
  strcati(s, kMax, kMsgArea);
  Area(s, surface);
  strcat(s, kMax, "   ");
  strcati(s, kMax, kMsgVolume);
  Volume(s, volume);
  PolyTiltText(s, e.poly.verts, PolyCount(e));
  ReportTail(s, e, map, true);
}

void BoxGeometry(std::string& s, const EntRecord& e, const EntPropMapRec& map) {
  double volume = 0.0, surface = 0.0;
  box_measure(e, volume, surface);
  strcati(s, kMax, kMsgArea);
  Area(s, surface);
  strcat(s, kMax, "   ");
  strcati(s, kMax, kMsgVolume);
  Volume(s, volume);
  PolyTiltText(s, e.box.corners, 3);
  ReportTail(s, e, map, true);
}

void ArrowLine(std::string& s, const EntRecord& e) {
  double len = 0.0, voids = 0.0;
  pline_perims(e, len, voids, false);
  strcati(s, kMax, kMsgArrowLength);
  std::string d;
  cvdisst_r(d, kMax, len);
  strcat(s, kMax, d);
}

// What the text report reads of a text, an attribute text or a
// paragraph text object.
struct TextValues {
  double height = 0, angle = 0, slant = 0, aspect = 1;
  int32_t weight = 0;
  std::string font;
  uint8_t fontKind = 0;
};

TKVRTFText* ParagraphOf(const EntRecord& e) {
  if (e.kind != kEntPlainText && e.kind != kEntRtfText) return nullptr;
  if (auto* t = dynamic_cast<TKVRTFText*>(ObjectFromId(ObjectId{e.obj.obj}))) return t;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  return space && space->objects ? dynamic_cast<TKVRTFText*>(space->objects->ObjectOf(e.addr)) : nullptr;
}

TextValues TextValuesOf(const EntRecord& e) {
  TextValues v;
  if (const TKVRTFText* t = ParagraphOf(e)) {
    const ParaBlock1 b1 = t->Block1;
    const ParaBlock2 b2 = t->Block2;
    v.height = b2.TextHeight;
    v.angle = b1.Angle;
    v.slant = b2.Slant;
    v.aspect = b2.Aspect;
    v.weight = b2.Weight;
    v.font = t->GetFontName();
    v.fontKind = b2.FontKind;
    return v;
  }
  v.height = e.text.size;
  v.angle = e.text.angle;
  v.slant = e.text.slant;
  v.aspect = e.text.aspect;
  v.weight = e.weight;
  v.font = e.text.font.str();
  v.fontKind = e.text.fontkind;
  return v;
}

void TextReport(IdentifyLines& out, const EntRecord& e) {
  std::string& g = out.geometry;
  std::string& p = out.property;
  const TextValues v = TextValuesOf(e);
  const bool paper = (e.scaledep & 1) != 0 && !SavevarPaperSizes();
  double height = v.height;
  if (paper) height = cvpaperdis(false, false, height);
  strcati(g, kMax, kMsgJustify);
  strcat(g, kMax, JustifyText(e));
  AtrRecord fill;
  strcati(g, kMax, kMsgFilled);
  strcati(g, kMax, FindFillAttribute(e, fill) ? kMsgFilledYes : kMsgFilledNo);
  strcati(p, kMax, kMsgTextHeight);
  strcat_dis3(p, kMax, height);
  strcati(p, kMax, kMsgTextHeightEnd);
  strcat_ang(p, kMax, false, v.angle);
  strcati(p, kMax, kMsgTextWeight);
  strcat_int(p, kMax, v.weight);
  strcati(p, kMax, kMsgTextSlant);
  strcat_ang(p, kMax, false, v.slant);
  strcati(p, kMax, kMsgTextAspect);
  strcat_real(p, kMax, v.aspect);
  strcati(p, kMax, kMsgTextFont);
  strcat(p, kMax, v.font.substr(0, 80));
  strcat(p, kMax, v.fontKind == 1 ? ".ttf" : ".shx");
}

// The reference's "DISPNAME", then its name as the list of the drawing's
// references shows it.
std::string XrefDisplayName(const EntRecord& e) {
  std::string s;
  AtrRecord a;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (space && atr_findin(space, e.atrfirst, kXrefDispNameAtr, a)) s = AtrString(a) + " - ";
  return s + xref_name(e.addr);
}

// A wall, door or window: its style, and for a wall the length and
// direction of its first segment.
void ObjectLine(std::string& s, const EntRecord& e) {
  strcati(s, kMax,
          e.kind == kEntWall ? kMsgReportWallStyle : e.kind == kEntDoor ? kMsgReportDoorStyle : kMsgReportWindowStyle);
  TKVArch* arch = ArchObjectOf(e);
  if (!arch) return;
  strcat(s, kMax, arch->GetStyleName());
  if (e.kind == kEntWall && arch->points.Count() >= 2) {
    point a, b;
    arch->points.GetPoint(0, a);
    arch->points.GetPoint(1, b);
    strcat(s, kMax, "  ");
    strcati(s, kMax, kMsgLength);
    strcat_dis(s, kMax, pnt_dist(a, b));
    strcati(s, kMax, kMsgDirection);
    strcat_ang(s, kMax, false, angle(a, b));
  }
}

// A dimension's own units, when it has them, and its fill state.
void DimensionLine(std::string& s, const EntRecord& e) {
  const int32_t units = e.dim.dimint2;
  if (units != 0) {
    std::array<point, 10> box;
    txt_box_pts(e, box, false, false);
    strcati(s, kMax, kMsgLength);
    strcat_dis(s, kMax, pnt_dist(box[0], box[1]));
    strcat(s, kMax, "   ");
  }
  strcati(s, kMax, kMsgDimUnits);
  if (units == 0)
    strcat(s, kMax, lbl_caption(kLabelDrawingUnits));
  else if (units >= 100 && units <= 110)
    strcat(s, kMax, lbl_caption(kLabelUnitTypes[units - 100]));
  AtrRecord fill;
  strcati(s, kMax, kMsgFilled);
  strcati(s, kMax, FindFillAttribute(e, fill) ? kMsgFilledYes : kMsgFilledNo);
}

// The image an entity is filled with, and the PDF page it was made from.
void ImageLine(std::string& s, const EntRecord& e) {
  AtrRecord atr;
  if (dl_fill_kind(e, atr) != 2) return;
  std::string line;
  strcati(line, kMax, kMsgImageFill);
  strcat(line, kMax, AtrString(atr));
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  AtrRecord dpi, name;
  if (space && atr_findin(space, e.atrfirst, "PDF2BMPDPI", dpi) && atr_findin(space, e.atrfirst, "PDF2BMPNAME", name)) {
    std::string resolution;
    atr_2str(dpi, resolution, kMax);
    strcat(line, kMax, "  (" + AtrString(name) + " @" + resolution);
    strcati(line, kMax, kMsgPdfDpi);
    strcat(line, kMax, ")");
  }
  strcat(s, kMax, "  ");
  strcat(s, kMax, line);
}

}  // namespace

// ---- the property map ------------------------------------------------------------------

void EntPropMap(const EntRecord& e, double& elev1, double& elev2, bool& hasWinStyle, bool& hasFactor,
                bool& hasWeight, bool& hasSpacing, int32_t& elevCount) {
  hasSpacing = hasWeight = hasFactor = true;
  hasWinStyle = ByNumber(e);
  elevCount = kElevLowHigh;
  elev1 = elev2 = 0.0;
  switch (e.kind) {
    case kEntLine:
    case kEntLine3D:
      elevCount = kElevBaseHeight;
      elev1 = e.line.p1.z;
      elev2 = e.line.p2.z;
      return;
    case kEntCircle:
    case kEntArc:
      hasFactor = false;
      elevCount = kElevBaseHeight;
      elev1 = e.circle.z1;
      elev2 = e.circle.z2;
      return;
    case kEntBezier:
    case kEntBSpline:
      hasSpacing = hasWeight = hasFactor = false;
      elevCount = kElevBaseHeight;
      elev1 = e.curve.z1;
      elev2 = e.curve.z2;
      return;
    case kEntPoint:
      hasSpacing = hasWeight = hasFactor = hasWinStyle = false;
      elevCount = kElevOne;
      elev1 = elev2 = e.marker.p1.z;
      return;
    case kEntEllipse:
      hasFactor = false;
      elevCount = kElevBaseHeight;
      elev1 = e.ellipse.z1;
      elev2 = e.ellipse.z2;
      return;
    case kEntText:
    case kEntAtrText:
      hasSpacing = hasWeight = hasFactor = false;
      elevCount = kElevOne;
      elev1 = e.text.z1;
      elev2 = e.text.z2;
      return;
    case kEntDimension:
      elevCount = kElevOne;
      elev1 = e.dim.z1;
      elev2 = e.dim.z2;
      return;
    case kEntSymbol:
      hasSpacing = hasWeight = hasFactor = hasWinStyle = false;
      elevCount = kElevSymbol;
      Extent(e, elev1, elev2);
      return;
    case kEntXRef:
      hasWeight = hasFactor = hasWinStyle = false;
      elevCount = kElevXRef;
      Extent(e, elev1, elev2);
      return;
    case kEntPolyline: {
      const bool arrow = ent_hasarrow(e);
      if (mat_isident(mat4{e.matrix})) {
        elevCount = arrow ? kElevOne : kElevBaseHeight;
        elev1 = e.pline.z1;
        elev2 = e.pline.z2;
      } else {
        elevCount = arrow ? kElevOne : kElevLowHigh;
        Extent(e, elev1, elev2);
      }
      return;
    }
    default:
      break;
  }
  if (e.kind >= kEntObject && e.kind <= kEntLastObject) {
    hasWinStyle = e.kind == kEntWall && ByNumber(e);
    // Walls, doors and windows report their base and top once the wall
    // objects answer for them; until then their extent stands for both.
    if (e.kind == kEntWall || e.kind == kEntDoor || e.kind == kEntWindow) {
      elevCount = kElevLowHigh;
      Extent(e, elev1, elev2);
    } else {
      elevCount = 0;
    }
    return;
  }
  Extent(e, elev1, elev2);
}

EntPropMapRec EntPropMap(const EntRecord& e) {
  EntPropMapRec m;
  EntPropMap(e, m.elev1, m.elev2, m.hasWinStyle, m.hasFactor, m.hasWeight, m.hasSpacing, m.elevCount);
  return m;
}

bool IsWallSideLine(const EntRecord& e) {
  return (e.kind == kEntLine || e.kind == kEntArc) && EntWallLink(e) == kWallLinkSide;
}

// ---- texts -----------------------------------------------------------------------------

std::string JustifyText(const EntRecord& e) {
  // The entity record holds the knock-out switches where the settings'
  // justification keeps backwards and upside down: a stored text has
  // neither, so only the two alignments are described.
  std::string s;
  uint8_t h = e.text.halign;
  uint8_t v = e.text.valign;
  if (const TKVRTFText* t = ParagraphOf(e)) {
    h = t->Block1.HAlign;
    v = t->Block1.VAlign;
  }
  strcati(s, kMax, h <= 5 ? kMsgHorizontal + h : kMsgUnknownAlign);
  strcat(s, kMax, " / ");
  strcati(s, kMax, v <= 3 ? kMsgVertical + v : kMsgUnknownAlign);
  (void)kMsgBackwards;
  (void)kMsgUpsideDown;
  return s;
}

std::string IdentifyKindLabel(const EntRecord& e) {
  std::string s;
  strcat_entname(s, kMax, e, true, 1);
  strpad(s, kMax, 12, ' ');
  return s;
}

void strcat_slopes(std::string& dest, int max, bool downwards, double angle) {
  std::string prefix, value;
  cvslopest(prefix, kMax, value, false, angle, kMax);
  strcat(dest, max, prefix);
  strcat(dest, max, value);
  prefix.clear();
  value.clear();
  cvslopeRatio(prefix, kMax, value, false, true, downwards ? -angle : angle, kMax);
  strcat(dest, max, "  ");
  strcat(dest, max, prefix);
  strcat(dest, max, value);
  prefix.clear();
  value.clear();
  cvslopePercent(prefix, kMax, value, false, angle, kMax);
  strcat(dest, max, "  ");
  strcat(dest, max, prefix);
  if (downwards && !value.empty() && value[0] != '-') strcat(dest, max, "-");
  strcat(dest, max, value);
}

void strcat_elevation(std::string& s, int which, double value, int32_t count) {
  const bool low = count < kElevLowHigh;
  if (!SavevarZReadoutRelative()) {
    if (which == 1)
      strcati(s, kMax, low ? kMsgElev1 : kMsgElev1Low);
    else
      strcati(s, kMax, low ? kMsgElev2 : kMsgElev2High);
    Signed(s, value);
    return;
  }
  const double datum = SavevarZStep();
  strcat(s, kMax, "  ");
  if (which == 1)
    strcati(s, kMax, low ? kMsgDatumElev1 : kMsgDatumElev1Low);
  else
    strcati(s, kMax, low ? kMsgDatumElev2 : kMsgDatumElev2High);
  Signed(s, value);
  strcati(s, kMax, kMsgDatumOpen);
  if (which == 1)
    strcati(s, kMax, low ? kMsgDatumRel1 : kMsgDatumRel1Low);
  else
    strcati(s, kMax, low ? kMsgDatumRel2 : kMsgDatumRel2High);
  Signed(s, value - datum);
  strcati(s, kMax, kMsgDatumClose);
  if (which == 2) {
    strcati(s, kMax, kMsgDatumValue);
    Signed(s, datum);
  }
}

void ReportTail(std::string& s, const EntRecord& e, const EntPropMapRec& map, bool leadingBlanks) {
  if (leadingBlanks) strcat(s, kMax, "    ");
  strcati(s, kMax, kMsgHeight);
  Signed(s, map.elev2 - map.elev1);
  mat4 m = e.matrix;
  m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0;
  point scales{};
  mat_scales(m, scales);
  const auto threeScales = [&] {
    strcat(s, kMax, "    ");
    strcati(s, kMax, kMsgScaleX);
    strcat_real(s, kMax, scales.x);
    strcati(s, kMax, kMsgScaleY);
    strcat_real(s, kMax, scales.y);
    strcati(s, kMax, kMsgScaleZ);
    strcat_real(s, kMax, scales.z);
  };
  if (map.elevCount == kElevSymbol) {
    threeScales();
    strcati(s, kMax, kMsgLineTypeScale);
    strcat_real(s, kMax, e.spacing / 384.0);
  } else if (map.elevCount == kElevXRef) {
    if (std::fabs(scales.x - scales.y) >= 1e-12) {
      threeScales();
    } else {
      strcat(s, kMax, "    ");
      strcati(s, kMax, kMsgScaleUniform);
      strcat_real(s, kMax, scales.x);
    }
    strcati(s, kMax, kMsgLineTypeScale);
    strcat_real(s, kMax, e.spacing / 384.0);
  }
  strcati(s, kMax, kMsgMaterial);
  strcat_material(s, kMax, e);
  if (ent_canfill(e)) {
    AtrRecord fill;
    strcati(s, kMax, kMsgFilled);
    strcati(s, kMax, FindFillAttribute(e, fill) ? kMsgFilledYes : kMsgFilledNo);
  }
}

IdentifyLines BuildIdentifyReport(const EntRecord& e, const EntPropMapRec& map) {
  IdentifyLines out;
  std::string& p = out.property;
  std::string& g = out.geometry;
  if (IsWallSideLine(e)) {
    const int32_t side = EntWallSide(e);
    strcati(p, kMax, kMsgWallSide);
    strcati(p, kMax, kMsgWallSideNumber);
    strcat_int(p, kMax, side < 0 ? -side : side);
    strcati(p, kMax, side < 0 ? kMsgWallSideLeft : side == 0 ? kMsgWallSideNone : kMsgWallSideRight);
    return out;
  }
  if (e.kind == kEntText || e.kind == kEntAtrText || ParagraphOf(e)) {
    TextReport(out, e);
    return out;
  }
  if (map.hasSpacing) {
    strcati(p, kMax, kMsgSpacing);
    strcat_dis(p, kMax, e.spacing);
  }
  if (map.hasWeight) {
    strcati(p, kMax, kMsgWeight);
    strcat_int(p, kMax, e.weight);
  }
  if (map.hasFactor) {
    strcati(p, kMax, kMsgFactor);
    // A factor, not a length: shown as the number it is.
    strcat_real(p, kMax, e.factor);
  }
  if (map.elevCount >= 1) strcat_elevation(p, 1, map.elev1, map.elevCount);
  if (map.elevCount >= 2) strcat_elevation(p, 2, map.elev2, map.elevCount);

  switch (e.kind) {
    case kEntLine:
      LineGeometry(g, e, map);
      break;
    case kEntLine3D:
      Line3DGeometry(g, e, map);
      break;
    case kEntArc:
      strcati(g, kMax, kMsgRadius);
      strcat_dis(g, kMax, e.circle.radius);
      ReportTail(g, e, map, true);
      ImageLine(g, e);
      break;
    case kEntCircle:
      CircleGeometry(g, e, map);
      ImageLine(g, e);
      break;
    case kEntPolygon:
      AreaLine(g, e, map);
      ImageLine(g, e);
      break;
    case kEntSlab:
      SlabGeometry(g, e, map);
      ImageLine(g, e);
      break;
    case kEntBox:
      BoxGeometry(g, e, map);
      break;
    case kEntPolyline:
      if (ent_hasarrow(e))
        ArrowLine(g, e);
      else {
        AreaLine(g, e, map);
        ImageLine(g, e);
      }
      break;
    case kEntSymbol: {
      strcati(g, kMax, kMsgSymbolName);
      strcat(g, kMax, e.sym.symname.str());
      ReportTail(g, e, map, true);
      break;
    }
    case kEntXRef:
      strcati(g, kMax, kMsgXrefName);
      strcat(g, kMax, XrefDisplayName(e));
      ReportTail(g, e, map, true);
      break;
    case kEntDimension:
      DimensionLine(g, e);
      break;
    case kEntWall:
    case kEntDoor:
    case kEntWindow:
      ObjectLine(g, e);
      ReportTail(g, e, map, true);
      break;
    case kEntCylinder:
      SolidGeometry(g, e, map);
      ImageLine(g, e);
      break;
    case kEntCone:
    case kEntSphere:
    case kEntTorus:
    case kEntTruncCone:
      SolidGeometry(g, e, map);
      break;
    default:
      ReportTail(g, e, map, false);
      break;
  }
  return out;
}

void IdentifyReport(const EntRecord& e, const EntPropMapRec& map) {
  const IdentifyLines lines = BuildIdentifyReport(e, map);
  wrterr(lines.property, false);
  wrtcoordbar(lines.geometry);
}

}  // namespace krvn
