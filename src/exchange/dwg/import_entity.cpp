#include "exchange/dwg/import_entity.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>

#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_transform.h"
#include "database/entity_valid.h"
#include "database/layers.h"
#include "database/extents.h"
#include "database/stored_entity.h"
#include "display/entity_flags.h"
#include "display/fill_edits.h"
#include "display/text_draw.h"
#include "exchange/dwg/dxf_geometry.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/export_settings.h"
#include "exchange/dwg/dxf_reader.h"
#include "exchange/dwg/import_blocks.h"
#include "exchange/dwg/import_text_codes.h"
#include "exchange/dwg/kv_names.h"
#include "exchange/dwg/mtext_alignment.h"
#include "geometry/vectors.h"
#include "database/symbol_table.h"
#include "database/symbol_undo.h"
#include "database/undo_scopes.h"
#include "platform/input_pump.h"
#include "platform/virtual_keys.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "style_tables/fills/fill_attributes.h"
#include "fonts/font_cache.h"
#include "database/font_properties.h"
#include "text/paragraph/para_text.h"
#include "database/object_entities.h"

namespace krvn::dxf {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kOneArcSecond = 3.141592653589793 / (180.0 * 3600.0);
constexpr double kTrueTypeItalicSlant = 0.2617993877991494;

bool SamePoint(point a, point b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

bool IsZero(point p) { return p.x == 0 && p.y == 0 && p.z == 0; }

point Xform(point p, const mat4& m) {
  point r;
  pnt_xform(p, r, m);
  return r;
}

// Polygon vertices and edge bytes are reached through copies: the record
// is packed.
void SetPolyVertex(EntRecord& e, int i, point p) {
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, poly.verts) + sizeof(point) * i, &p, sizeof p);
}

bool CaseEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The 3D polygon of the given corners; edge i runs from corner i to the next.
void MakePolygon(EntRecord& e, const point* corners, int n, const uint8_t* edges) {
  EntPolygon poly = e.poly;
  poly.nverts = n;
  poly.closed = 1;
  poly.isslab = 0;
  e.poly = poly;
  for (int i = 0; i < n; ++i) {
    SetPolyVertex(e, i, corners[i]);
    e.poly.edgeflags[i] = edges ? edges[i] : 1;
  }
}

bool StoreAndMark(EntRecord& e, const KvName& marker) {
  if (!ImportStoreEntity(e, true, false)) return false;
  ImportAddIntAtr(e, marker.name, 1);
  return true;
}

// ---- lines and points --------------------------------------------------------------------

void ImportLine(const DxfEntity& r, const mat4& ocs) {
  DxfImportContext& ctx = DxfImport();
  const point a = r.p[0], b = r.p[1];
  EntRecord e;
  if (a.z == b.z) {
    ImportPrepare(e, kEntLine, r);
    e.line.p1 = a;
    e.line.p2 = point{b.x, b.y, b.z + r.thickness};
    if (ctx.zeroLinesAsDots && std::fabs(a.x - b.x) <= kDxfProgramTolerance &&
        std::fabs(a.y - b.y) <= kDxfProgramTolerance)
      e.pen = 1;
    ImportStoreEntity(e, true, false);
  } else if (r.thickness != 0) {
    ImportPrepare(e, kEntPolygon, r);
    point t = Xform(point{0, 0, r.thickness}, ocs);
    const point c[4] = {a, b, {b.x + t.x, b.y + t.y, b.z + t.z}, {a.x + t.x, a.y + t.y, a.z + t.z}};
    MakePolygon(e, c, 4, nullptr);
    StoreAndMark(e, kKvLine);
  } else {
    ImportPrepare(e, kEntLine3D, r);
    e.line.p1 = a;
    e.line.p2 = b;
    ImportStoreEntity(e, true, false);
  }
}

void ImportPoint(const DxfEntity& r, const mat4& ocs) {
  EntRecord e;
  const point p = r.p[0];
  if (r.thickness != 0) {
    ImportPrepare(e, kEntLine3D, r);
    const point t = Xform(point{0, 0, r.thickness}, ocs);
    e.line.p1 = p;
    e.line.p2 = point{p.x + t.x, p.y + t.y, p.z + t.z};
    StoreAndMark(e, kKvPoint);
  } else {
    ImportPrepare(e, kEntPoint, r);
    EntMarker m = e.marker;
    m.p1 = p;
    m.p2 = p;
    m.style = 1;
    e.marker = m;
    ImportStoreEntity(e, true, false);
  }
}

// ---- circles, arcs and ellipses -------------------------------------------------------------

// The OCS of class 1 mirrors in X: an angle t becomes pi - t, so the arc
// from s to e runs counter-clockwise from pi - e to pi - s.
void MirrorAngles(double& s, double& e) {
  const double ns = kTwoPi / 2 - e, ne = kTwoPi / 2 - s;
  s = ns;
  e = ne;
  fixangs(s, e);
}

void ArcAngles(double& s, double& e) {
  s = ImportSnapAngle(s);
  e = ImportSnapAngle(e);
  if (std::fabs(e - s) <= 1e-6) e = s + kOneArcSecond;
  fixangs(s, e);
}

void ImportCircleArc(const DxfEntity& r, int cls, const mat4& ocs) {
  const bool arc = r.kind == kDxfArc;
  double s = arc ? r.startAngle : 0, en = arc ? r.endAngle : kTwoPi;
  if (arc) ArcAngles(s, en);
  EntRecord e;
  if (cls == kOcsOther) {
    const point c = r.p[0];
    mat4 m = ocs;
    // The OCS centre becomes the translation of the entity's own plane.
    const point w = Xform(c, ocs);
    m[3][0] = w.x;
    m[3][1] = w.y;
    m[3][2] = w.z;
    if (r.thickness != 0) {
      ImportPrepare(e, kEntCylinder, r);
      EntCylinder cy = e.cyl;
      cy.divs = 36;
      cy.radius = r.radius;
      cy.height = r.thickness;
      cy.startang = s;
      cy.endang = en;
      cy.closed = arc ? 0 : 1;
      e.cyl = cy;
      e.matrix = m;
      StoreAndMark(e, kKvArc);
    } else {
      ImportPrepare(e, kEntArc3D, r);
      EntArc3D a = e.arc3d;
      a.divs = 36;
      a.radius = r.radius;
      a.startang = s;
      a.endang = en;
      a.closed = arc ? 0 : 1;
      e.arc3d = a;
      e.matrix = m;
      ImportStoreEntity(e, true, false);
    }
    return;
  }
  ImportPrepare(e, arc ? kEntArc : kEntCircle, r);
  EntCircle c = e.circle;
  c.centre = r.p[0];
  c.radius = r.radius;
  if (cls == kOcsNegativeZ) {
    if (arc) MirrorAngles(s, en);
    c.centre = Xform(r.p[0], ocs);
  }
  c.startang = arc ? s : 0;
  c.endang = arc ? en : kTwoPi;
  c.z1 = c.centre.z;
  c.z2 = c.centre.z + r.thickness;
  e.circle = c;
  ImportStoreEntity(e, true, false);
}

void ImportEllipse(const DxfEntity& r, int cls, const mat4& ocs) {
  EntRecord e;
  ImportPrepare(e, kEntEllipse, r);
  EntEllipse el = e.ellipse;
  const point major = r.p[1];
  double xr = std::hypot(major.x, major.y);
  if (std::fabs(xr) <= 1e-6) xr = 1.0;
  el.centre = r.p[0];
  el.xrad = xr;
  el.yrad = xr * r.ratio;
  el.rotang = std::atan2(major.y, major.x);
  double s = ImportSnapAngle(r.startAngle), en = ImportSnapAngle(r.endAngle);
  if (std::fabs(en - s) <= 1e-6 || std::fabs(std::fabs(en - s) - kTwoPi) <= 1e-6) {
    s = 0;
    en = kTwoPi;
  }
  if (cls == kOcsNegativeZ) {
    // Mirrored in X the axis turns to pi - rotation and a parameter t to -t.
    el.centre = Xform(r.p[0], ocs);
    el.rotang = kTwoPi / 2 - el.rotang;
    if (!(s == 0 && en == kTwoPi)) {
      const double ns = -en, ne = -s;
      s = ns;
      en = ne;
      fixangs(s, en);
    }
  }
  el.startang = s;
  el.endang = en;
  el.z1 = el.centre.z;
  el.z2 = el.centre.z + r.thickness;
  e.ellipse = el;
  if (cls == kOcsOther) {
    ImportWrapInSymbol(e, ocs, false, DxfImportColour(r.colour));
    return;
  }
  ImportStoreEntity(e, true, false);
}

// ---- splines ---------------------------------------------------------------------------------

// The whole spline group on a stored entity: its fit points, or its control
// points where it has no fit points or where they are asked for (they go
// with its knots and weights).
void ImportAddSplineAtrs(EntRecord& e, const DxfSpline& sp, bool preferControl) {
  const bool control = sp.fit.empty() || (preferControl && !sp.control.empty());
  const std::vector<point>& pts = control ? sp.control : sp.fit;
  ImportAddIntAtr(e, kKvSpline.name, 1);
  if (control) ImportAddIntAtr(e, kKvControl.name, 1);
  ImportAddIntAtr(e, kKvNumPt.name, static_cast<int32_t>(pts.size()));
  ImportAddIntAtr(e, kKvDegree.name, sp.degree);
  for (size_t i = 0; i < pts.size() && i < static_cast<size_t>(kKvLastNumber); ++i)
    ImportAddPointAtr(e, KvNumberedName(kKvSplinePoint, static_cast<int>(i + 1)), pts[i]);
  ImportAddIntAtr(e, kKvFlag.name, sp.flags);
  ImportAddPointAtr(e, kKvStartTan.name, sp.startTangent);
  ImportAddPointAtr(e, kKvEndTan.name, sp.endTangent);
  ImportAddRealAtr(e, kKvFitTol.name, sp.fitTolerance);
  ImportAddRealAtr(e, kKvKnotTol.name, sp.knotTolerance);
  ImportAddRealAtr(e, kKvCtrlTol.name, sp.controlTolerance);
  const bool rational = (sp.flags & 4) != 0;
  ImportAddIntAtr(e, kKvWeights.name, rational ? static_cast<int32_t>(sp.control.size()) : 0);
  ImportAddIntAtr(e, kKvNumKnots.name, static_cast<int32_t>(sp.knots.size()));
  for (size_t i = 0; i < sp.knots.size() && i < static_cast<size_t>(kKvLastNumber); ++i)
    ImportAddRealAtr(e, KvNumberedName(kKvKnot, static_cast<int>(i + 1)), sp.knots[i]);
  if (rational)
    for (size_t i = 0; i < sp.weights.size() && i < static_cast<size_t>(kKvLastNumber); ++i)
      ImportAddRealAtr(e, KvNumberedName(kKvWeight, static_cast<int>(i + 1)), sp.weights[i]);
}

void ImportSplineAsPoint(const DxfEntity& r) {
  const DxfSpline& sp = r.spline;
  const bool control = sp.fit.empty();
  const std::vector<point>& pts = control ? sp.control : sp.fit;
  EntRecord e;
  ImportPrepare(e, kEntPoint, r);
  EntMarker m = e.marker;
  m.p1 = pts.empty() ? point{0, 0, 0} : pts.front();
  m.p2 = m.p1;
  m.style = 1;
  e.marker = m;
  if (!ImportStoreEntity(e, true, false)) return;
  ImportAddSplineAtrs(e, sp, false);
}

void ImportSpline(const DxfEntity& r, int cls, const mat4& ocs) {
  if (DxfImport().splineAsPoint) {
    ImportSplineAsPoint(r);
    return;
  }
  std::vector<point> samples;
  SplineEvaluate(r.spline, ocs, [&](point from, point to) {
    if (samples.empty()) samples.push_back(from);
    samples.push_back(to);
  });
  if (samples.size() < 2) return;
  if (cls == kOcsWorldZ && (r.spline.flags & 8)) {
    std::vector<DxfLwVertex> verts;
    for (const point& p : samples) verts.push_back(DxfLwVertex{p, 0, 0, 0});
    const bool closed = (r.spline.flags & 1) != 0;
    if (closed && verts.size() > 2 && SamePoint(samples.front(), samples.back(), 1e-9)) verts.pop_back();
    EntRecord e;
    const double z = samples.front().z;
    // The polyline draws the curve; the spline group it carries lets the
    // export write the SPLINE again.
    if (ImportBuildPolyline(e, r, verts, closed, z, z + r.thickness) && ImportStoreEntity(e, true, false))
      ImportAddSplineAtrs(e, r.spline, true);
    return;
  }
  // Out of the plane the curve is drawn by 3D lines, kept together in a
  // symbol whose instance carries the spline group for the export.
  ImportWrapSplineLines(r, samples);
}

// ---- solids and faces --------------------------------------------------------------------

void AddSolidFill(EntRecord& e) {
  AtrRecord a;
  InitSolidFillAttribute(a, e.color, 0, e.color);
  UpdateFillBmpEntityAttribute(e, true, a, false, false);
}

void ImportSolid(const DxfEntity& r, int cls, const mat4& ocs) {
  point c[4];
  for (int i = 0; i < 4; ++i) c[i] = cls == kOcsWorldZ ? r.p[i] : Xform(r.p[i], ocs);
  // Filled only when the solid is level: no corner rises above the next.
  // A solid whose corners climb is a face in space and stays unfilled.
  const bool level = std::fabs(c[0].z - c[1].z) < 1e-6 && std::fabs(c[1].z - c[2].z) < 1e-6 &&
                     std::fabs(c[2].z - c[3].z) < 1e-6;
  EntRecord e;
  ImportPrepare(e, kEntPolygon, r);
  const point t1[3] = {c[0], c[1], c[2]};
  const uint8_t e1[3] = {1, 0, 1};
  MakePolygon(e, t1, 3, e1);
  if (!ImportStoreEntity(e, true, false)) return;
  if (level) AddSolidFill(e);
  if (SamePoint(c[2], c[3], 1e-6)) return;
  EntRecord f;
  ImportPrepare(f, kEntPolygon, r);
  const point t2[3] = {c[1], c[3], c[2]};
  const uint8_t e2[3] = {1, 1, 0};
  MakePolygon(f, t2, 3, e2);
  if (!ImportStoreEntity(f, true, false)) return;
  if (level) AddSolidFill(f);
}

void Import3dFace(const DxfEntity& r) {
  point c[4] = {r.p[0], r.p[1], r.p[2], r.p[3]};
  const int n = SamePoint(c[2], c[3], 0) ? 3 : 4;
  uint8_t edges[4];
  for (int i = 0; i < 4; ++i) edges[i] = static_cast<uint8_t>(1 - ((r.hidden >> i) & 1));
  EntRecord e;
  ImportPrepare(e, kEntPolygon, r);
  MakePolygon(e, c, n, edges);
  ImportStoreEntity(e, true, false);
}

// ---- wipeouts ----------------------------------------------------------------------------------

}  // namespace

void ImportWipeout(const DxfEntity& r) {
  // The frame's own points, closed on its first one: nothing is taken from
  // past the point list, and a frame longer than a polygon holds keeps as
  // many points as fit with the closing one.
  const size_t own = std::min(r.vertices.size(), static_cast<size_t>(kPolyMaxVerts - 1));
  if (own < 2) return;
  std::vector<point> corners;
  corners.reserve(own + 1);
  for (size_t i = 0; i < own; ++i) corners.push_back(r.vertices[i].p);
  corners.push_back(corners.front());
  EntRecord e;
  ImportPrepare(e, kEntPolygon, r);
  MakePolygon(e, corners.data(), static_cast<int>(corners.size()), nullptr);
  ent_set_knockout(e, SavevarTextKnockBorder() ? 2 : 1);
  if (!ImportStoreEntity(e, true, false)) return;
  DxfImportContext& ctx = DxfImport();
  ctx.wipeout = e.addr;
  ctx.wipeoutPending = true;
}

namespace {

// ---- texts -----------------------------------------------------------------------------------

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

void TextFlags(EntRecord& e, int32_t generation) {
  // A text entity keeps its mirroring in the signs of height, aspect and
  // slant; the generation flags are backwards (2) and upside down (4).
  // A text of negative height cannot be stored, so an upside-down text is
  // the same picture made another way: backwards the other way round and
  // turned by half a turn about its insertion point.
  const bool keep = DxfImport().keepTextFlags;
  bool backwards = keep && (generation & 2) != 0;
  if (keep && (generation & 4) != 0) {
    backwards = !backwards;
    e.text.angle = std::fmod(e.text.angle + std::numbers::pi, 2 * std::numbers::pi);
  }
  TextJustifyRec j{static_cast<uint8_t>(backwards ? 1 : 0), 0, e.text.halign, e.text.valign};
  double h = e.text.size, a = e.text.aspect, s = e.text.slant;
  TextSetMirrorSigns(j, h, a, s);
  e.text.size = h;
  e.text.aspect = a;
  e.text.slant = s;
}

void TextAlign(EntRecord& e, const DxfEntity& r) {
  static const uint8_t kH[6] = {0, 1, 2, 3, 4, 5};
  e.text.halign = r.alignH >= 0 && r.alignH <= 5 ? kH[r.alignH] : 0;
  e.text.valign = static_cast<uint8_t>(r.alignV >= 1 && r.alignV <= 3 ? r.alignV : 1);
}

// The diameter, degree and plus-minus characters have other codes in
// TrueType fonts than in the program's vector fonts.
std::string FontSpecials(std::string s, uint8_t fontKind) {
  if (fontKind != 1) return s;
  txtmapdeg(s, 255, true);
  txtmapsym2(s, 255, true);
  txtmapsym3(s, 255, true);
  return s;
}

void ImportText(const DxfEntity& r, const mat4& ocs) {
  EntRecord base;
  ImportPrepare(base, kEntText, r);
  ImportTextStyle(base, r.style, r.oblique, r.widthFactor, r.height);
  base.matrix = ocs;
  base.text.angle = ImportSnapAngle(r.rotation);
  TextAlign(base, r);
  base.text.p1 = r.p[0];
  base.text.p2 = r.p[1];
  base.text.z1 = r.p[0].z;
  base.text.z2 = r.p[0].z + r.thickness;
  TextFlags(base, r.flags);
  point at = r.p[0];
  bool any = false;
  // ALIGNED and FIT run along the baseline from the first point to the
  // second: ALIGNED by its height, FIT by its width.
  const bool fitted = (base.text.halign == 3 || base.text.halign == 5) && r.pieces.size() == 1;
  for (const std::string& raw : r.pieces) {
    const std::string piece = FontSpecials(TrimRight(ImportTextCodes(raw)), base.text.fontkind);
    if (piece.empty()) continue;
    EntRecord e = base;
    e.text.p1 = at;
    e.text.text.set(piece);
    any = true;
    if (fitted) {
      // The fit sets the aspect from the width at aspect 1; the alignment
      // scales the height by the width at the text's own aspect.
      const double aspect = base.text.halign == 5 ? 1.0 : std::fabs(e.text.aspect);
      double width = txt_width(piece, e.text.fontidx, std::fabs(e.text.size), aspect, 1.0);
      if (std::isfinite(width) && width > 0) TextNormalize(e, width);
    }
    if (!ImportStoreEntity(e, true, false)) return;
    const double w = txt_width(piece, e.text.fontidx, std::fabs(e.text.size), std::fabs(e.text.aspect), 1.0);
    // A backwards text runs against its angle.
    const double angle = base.text.angle + (base.text.aspect < 0 ? std::numbers::pi : 0.0);
    at = point{at.x + w * std::cos(angle), at.y + w * std::sin(angle), at.z};
  }
  if (!any) {
    EntRecord e = base;
    e.text.text.set("");
    ImportStoreEntity(e, true, false);
  }
}

std::string JoinPieces(const std::vector<std::string>& pieces) {
  std::string s;
  for (const std::string& p : pieces) s += ImportTextCodes(p);
  return s;
}

// One column of a multi-line text: a rich-text object at origin, wrapping
// at width (none at 0), its lines along angle.
void ImportMtextColumn(const DxfEntity& r, const std::string& codes, point origin, double width, double angle) {
  std::string text = ImportMtextCodes(codes, r.colour);
  const size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return;
  text = text.substr(b, text.find_last_not_of(" \t\r\n") - b + 1);

  auto made = TKVRTFText::NewObject(nullptr, kEntRtfText);
  auto* obj = dynamic_cast<TKVRTFText*>(made.get());
  if (!obj) return;
  EntRecord e;
  ImportPrepare(e, kEntRtfText, r);
  EntObjectPart part = e.obj;
  part.obj = obj->Id();
  e.obj = part;

  // The font as the texts find it; the style lookup fills a text record.
  EntRecord t;
  ImportPrepare(t, kEntText, r);
  ImportTextStyle(t, r.style, r.oblique, r.widthFactor, r.height);
  obj->SetFontName(t.text.font.str());
  obj->Block2.FontKind = t.text.fontkind;
  obj->Block2.TextHeight = r.height;
  obj->Block2.Weight = t.weight;
  obj->Block2.Slant = 0;
  obj->Block2.Aspect = 1;
  TTFFillRec fill;  // filled apart: the block is packed
  InitTTFFill(fill);
  obj->Block2.TTFFill = fill;
  obj->Block1.Angle = ImportSnapAngle(angle);
  // The file's factor is the paragraph's own: both step a line by that
  // many times the line feed of factor 1, and the export writes it back as
  // it is. A factor the paragraph could not take is left at its default.
  const double spacing = r.lineSpacing;
  obj->Block1.LineSpacing = std::isfinite(spacing) && spacing > 0 && spacing <= 100 ? spacing : 1.0;
  uint8_t hAlign = 0, vAlign = 3;
  MtextAlignmentsOf(r.attachment, hAlign, vAlign);
  obj->Block1.HAlign = hAlign;
  obj->Block1.VAlign = vAlign;
  // The reference width is the whole column, with no margin inside it; a
  // centred text of the program wraps at twice its width, half each side.
  obj->Block1.Margin = 0;
  obj->WrapWidth = obj->Block1.HAlign == 1 ? width / 2 : width;
  obj->Block1.WrapOn = width > 0 ? 1 : 0;
  obj->SetText(FontSpecials(text, t.text.fontkind));
  // A paragraph of no width stands on its left edge, where the MTEXT
  // stood on the middle or the right end of its lines.
  const double back = ParaUnwrappedAlignOffset(*obj, (e.scaledep & 1) != 0, ParaLineFeedIsHeight(e));
  if (back != 0) {
    const double a = obj->Block1.Angle;
    origin = point{origin.x - back * std::cos(a), origin.y - back * std::sin(a), origin.z};
  }
  obj->AddPoint(origin);
  obj->UpdateEntity(e);
  made.release();
  ImportStoreEntity(e, true, false);
  objent_free(obj);
}

// The plan angle of a multi-line text's lines: of its direction vector
// where it has one, else of its rotation in the plane of its extrusion.
double MtextAngle(const DxfEntity& r) {
  if (std::hypot(r.p[1].x, r.p[1].y) > 1e-12) return std::atan2(r.p[1].y, r.p[1].x);
  point ax, ay;
  OcsAxes(r.normal, ax, ay);
  const double c = std::cos(r.rotation), s = std::sin(r.rotation);
  const double x = c * ax.x + s * ay.x, y = c * ax.y + s * ay.y;
  return std::hypot(x, y) > 1e-12 ? std::atan2(y, x) : 0.0;
}

void ImportMtext(const DxfEntity& r) {
  // The pieces are joined before the codes are read: a code may run over
  // the end of one.
  std::string joined;
  for (const std::string& p : r.pieces) joined += p;
  const std::string codes = ImportTextCodes(joined, true);
  // A column break (\N) starts the next column, a column's width and
  // gutter along the text's direction from the last: the columns' own
  // width, or the text's where it has no columns. A text of no width has
  // no columns to start: its breaks are paragraph breaks.
  const double width = r.mtextColumnWidth > 0 ? r.mtextColumnWidth : r.referenceWidth;
  std::vector<std::string> columns;
  size_t from = 0;
  if (width > 0) {
    for (size_t i = 0; i + 1 < codes.size(); ++i) {
      if (codes[i] != '\\') continue;
      if (codes[i + 1] == 'N') {
        columns.push_back(codes.substr(from, i - from));
        from = i + 2;
      }
      ++i;  // an escaped character or a code's letter
    }
  }
  columns.push_back(codes.substr(from));
  const double step = width + (r.mtextColumnWidth > 0 ? r.mtextColumnGutter : 0);
  const double angle = MtextAngle(r);
  for (size_t k = 0; k < columns.size(); ++k) {
    const double d = step * static_cast<double>(k);
    const point origin{r.p[0].x + d * std::cos(angle), r.p[0].y + d * std::sin(angle), r.p[0].z};
    ImportMtextColumn(r, columns[k], origin, width, angle);
  }
}

void ImportAttdef(const DxfEntity& r, const mat4& ocs) {
  EntRecord e;
  ImportPrepare(e, kEntAtrText, r);
  ImportTextStyle(e, r.style, r.oblique, r.widthFactor, r.height);
  e.matrix = ocs;
  e.atext.angle = ImportSnapAngle(r.rotation);
  TextAlign(e, r);
  e.atext.p1 = r.p[0];
  e.atext.p2 = r.p[1];
  e.atext.z1 = r.p[0].z;
  e.atext.z2 = r.p[0].z + r.thickness;
  TextFlags(e, r.flags);
  e.atext.atflags = r.flags;
  e.atext.atpart = 0;
  if (!ImportStoreEntity(e, true, false)) return;
  // Tag, prompt and default value in the entity's three text chains.
  const std::string texts[3] = {ImportTextCodes(r.tag), ImportTextCodes(r.prompt), JoinPieces(r.pieces)};
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  lgl_addr heads[3] = {e.atext.atown, e.atext.atblob2, e.atext.atshared};
  for (int i = 0; i < 3; ++i) {
    lgl_addr h = NilAddr();
    blob_write(space, h, texts[i].data(), true, static_cast<int32_t>(texts[i].size()));
    heads[i] = h;
  }
  e.atext.atown = heads[0];
  e.atext.atblob2 = heads[1];
  e.atext.atshared = heads[2];
  ImportUpdateEntity(e, true);
}

}  // namespace

// ---- context ---------------------------------------------------------------------------------

DxfImportContext& DxfImport() {
  static DxfImportContext ctx;
  return ctx;
}

void DxfImportBegin() {
  DxfImportEnd();
  DxfImportContext& ctx = DxfImport();
  ctx = DxfImportContext{};
  // These two were read at program start.
  ctx.validate = DxfImportStartSwitches().validate;
  ctx.zeroLinesAsDots = DxfImportStartSwitches().zeroLinesAsDots;
  ctx.splineAsPoint = Read_Ini_Bool(kDxfSection, "DWGSplineAsPoint", false);
  ctx.keepTextFlags = !Read_Ini_Bool(kDxfSection, "BackwardTextFlag", false);
  ctx.includePaperSpace = DxfIncludePaperSpace();
  ImportBlocksBegin(std::string());
}

void DxfImportEnd() { ImportDropPending(); }

void ImportPostEnd() { platform::PostPendingKey(platform::kVkEnd); }

int32_t DxfImportTally::LeftOut() const {
  int32_t n = 0;
  for (const auto& [type, counts] : leftOut) n += counts[0] + counts[1] + counts[2];
  return n;
}

void ImportLeftOut(DxfLeftOut why) {
  DxfImportContext& ctx = DxfImport();
  ++ctx.tally.leftOut[std::string(DxfKindName(ctx.recordKind))][why];
}

double ImportSnapAngle(double a) { return std::fabs(a) <= 1e-6 ? 0.0 : a; }

void ImportPrepare(EntRecord& e, int32_t kind, const DxfEntity& r) {
  const DxfImportContext& ctx = DxfImport();
  EntInitDefault(e, kind, 0);
  e.ltype = ctx.lineType;
  e.spacing = ctx.lineTypeScale;
  e.layer = ctx.layer;
  e.color = r.colour;
  e.weight = static_cast<uint8_t>(DxfWeightFromLineWeight(r.lineWeight));
}

// ---- storing ---------------------------------------------------------------------------------

namespace {

// The layer of the symbols' chain for the entity's layer, remembered per
// drawing layer.
bool ImportSymbolLayer(TKVAddrSpace* space, const EntRecord& e, lgl_addr& out) {
  DxfImportContext& ctx = DxfImport();
  const std::pair<int32_t, int32_t> key{e.layer.page, e.layer.offset};
  const auto known = ctx.symbolLayers.find(key);
  if (known != ctx.symbolLayers.end()) {
    out = known->second;
    return true;
  }
  LyrRecord lyr;
  if (!MatchEntLayer(space, e, lyr, false)) return false;
  out = lyr.addr;
  // An entity without a layer of its own is matched anew each time.
  if (!isnil(e.layer)) ctx.symbolLayers.emplace(key, out);
  return true;
}

// The validation of a record about to be stored. A mirrored text keeps
// its mirroring in the signs of its height, aspect and slant, and is as
// sound as its unmirrored self.
// The record is judged with its height made positive in place and given
// back after: a copy of the whole record (6,724 bytes) for each text cost
// more than the judging.
bool ImportValid(EntRecord& e) {
  if (e.kind != kEntText && e.kind != kEntAtrText) return ent_valid(e, true, true);
  const double size = e.text.size;
  e.text.size = std::fabs(size);
  const bool valid = ent_valid(e, true, true);
  e.text.size = size;
  return valid;
}

}  // namespace

bool ImportStoreEntity(EntRecord& e, bool mapColour, bool copyAttributes) {
  DxfImportContext& ctx = DxfImport();
  if (mapColour) e.color = DxfImportColour(e.color);
  const lgl_addr atrFirst = e.atrfirst, atrLast = e.atrlast;
  const bool hadAttributes = !isnil(atrFirst);
  // The record as it came, for its attributes to be copied from: a copy of
  // the whole record (6,724 bytes) only where it is used.
  std::unique_ptr<EntRecord> source;
  if (hadAttributes && copyAttributes) source = std::make_unique<EntRecord>(e);
  TKVAddrSpace* space = ActiveAddrSpace();
  EntProps props;
  ent_getprops(props, e);
  bool ok = space != nullptr;
  if (ok && ctx.validate && !ImportValid(e)) {
    ImportLeftOut(kLeftOutInvalid);
    return false;
  }
  // The judgement above holds for the store too where it judged the record
  // as it is (a mirrored text is judged unmirrored there).
  const bool judged = ok && ctx.validate && !((e.kind == kEntText || e.kind == kEntAtrText) && e.text.size < 0);
  if (ok && !isnil(ctx.symbol)) {
    SymRec sym;
    lgl_addr symLayer = NilAddr();
    ok = sym_getin(space, sym, ctx.symbol, false) && ImportSymbolLayer(space, e, symLayer);
    if (ok) {
      lgl_addr first = sym.entfirst, last = sym.entlast, at = NilAddr();
      int32_t count = sym.entcount;
      ok = WriteNewEntity(space, e, props, symLayer, at, count, nullptr, nullptr, false, last, first, true);
      if (ok) {
        e.addr = at;
        sym.entfirst = first;
        sym.entlast = last;
        sym.entcount = count;
        sym_update(sym);
      }
    }
  } else if (ok) {
    ok = ent_add2lyr(e, props, e.layer, judged);
  }
  if (!ok) {
    ImportLeftOut(kLeftOutNotStored);
    return false;
  }
  ++ctx.tally.made;
  ctx.lastStored = e.addr;
  bool rewrite = false;
  if (hadAttributes) {
    if (copyAttributes) {
      ent_copyatrs(e, *source, false, false);
    } else {
      e.atrfirst = atrFirst;
      e.atrlast = atrLast;
    }
    rewrite = true;
  }
  if (!IsZero(ctx.baseOffset)) {
    ent_movein(e, ctx.baseOffset, false);
    rewrite = true;
  }
  if (rewrite) ent_update(e);
  if (ctx.keptLineWeight != DxfImportContext::kNoLineWeightKept && e.weight == ctx.keptLineWeightFor)
    ImportAddIntAtr(e, kKvLineWeight.name, ctx.keptLineWeight);
  return true;
}

bool ImportUpdateEntity(EntRecord& e, bool rewrite) {
  const DxfImportContext& ctx = DxfImport();
  if (!isnil(ctx.symbol)) {
    TKVAddrSpace* space = ActiveAddrSpace();
    SymRec sym;
    if (!sym_getin(space, sym, ctx.symbol, false)) return false;
    // An entity stored outside the symbol moves into its chain.
    bool inChain = false;
    {
      lgl_addr a = sym.entfirst;
      for (int32_t guard = 0; !isnil(a) && guard <= sym.entcount; ++guard) {
        if (eq_lgl_addr(a, e.addr)) {
          inChain = true;
          break;
        }
        EntRecord x;
        if (!ent_getin(x, space, a, false)) break;
        a = x.next;
      }
    }
    if (!inChain) {
      EntRecord old = e;
      EntRecord copy = e;
      copy.atrfirst = NilAddr();
      copy.atrlast = NilAddr();
      lgl_addr symLayer = NilAddr();
      if (!ImportSymbolLayer(space, copy, symLayer)) return false;
      EntProps props;
      ent_getprops(props, copy);
      lgl_addr first = sym.entfirst, last = sym.entlast, at = NilAddr();
      int32_t count = sym.entcount;
      if (!WriteNewEntity(space, copy, props, symLayer, at, count, nullptr, nullptr, false, last, first, true))
        return false;
      copy.addr = at;
      sym.entfirst = first;
      sym.entlast = last;
      sym.entcount = count;
      sym_update(sym);
      if (!isnil(old.addr)) ent_del(old);
      e = copy;
      return true;
    }
  }
  if (!rewrite) return true;
  return ent_update(e);
}

namespace {
bool AddAtr(EntRecord& e, std::string_view name, int32_t type, const std::function<void(AtrRecord&)>& fill) {
  if (isnil(e.addr)) return false;
  AtrRecord a;
  atr_init(a, type);
  SetAtrName(a, name.substr(0, kAtrNameWidth));
  fill(a);
  return atr_add2ent(a, e);
}
}  // namespace

bool ImportAddIntAtr(EntRecord& e, std::string_view name, int32_t value) {
  return AddAtr(e, name, kAtrInteger, [&](AtrRecord& a) { a.value.intVal = value; });
}
bool ImportAddRealAtr(EntRecord& e, std::string_view name, double value) {
  return AddAtr(e, name, kAtrReal, [&](AtrRecord& a) { a.value.realVal = value; });
}
bool ImportAddPointAtr(EntRecord& e, std::string_view name, point value) {
  return AddAtr(e, name, kAtrPoint, [&](AtrRecord& a) { a.value.pntVal = value; });
}
bool ImportAddStringAtr(EntRecord& e, std::string_view name, std::string_view value) {
  return AddAtr(e, name, kAtrLongString, [&](AtrRecord& a) { SetAtrString(a, value.substr(0, kAtrLongStringWidth)); });
}

// ---- wrapping ----------------------------------------------------------------------------------

void ImportNameInstance(EntRecord& e, const std::string& name, lgl_addr symAddr) {
  e.ltype = 1;
  EntSymbol s = e.sym;
  s.symname.set(name);
  s.nameblob = NilAddr();
  s.symdata = NilAddr();
  s.symaddr = symAddr;
  e.sym = s;
}

namespace {

// A symbol of the wrap's own, named after its marker with the first free
// number.
bool NewWrapSymbol(TKVAddrSpace* space, const KvName& marker, lgl_addr& symAddr, std::string& name) {
  DxfImportContext& ctx = DxfImport();
  for (;;) {
    name = std::string(marker.name) + "_" + std::to_string(ctx.wrapCounter);
    SymRec found;
    if (!FindSymbolByName(space, name, found)) break;
    ++ctx.wrapCounter;
  }
  if (!sym_append(space, symAddr)) {
    ImportLeftOut(kLeftOutNotStored);
    return false;
  }
  SymRec sym;
  if (!sym_getin(space, sym, symAddr, false)) return false;
  SetSymName(sym, name);
  sym_update(sym);
  return true;
}

// Stores an entity in the wrap's symbol, in the symbol's own coordinates.
bool StoreInWrapSymbol(lgl_addr symAddr, EntRecord& inner) {
  DxfImportContext& ctx = DxfImport();
  const lgl_addr savedSymbol = ctx.symbol;
  const point savedOffset = ctx.baseOffset;
  ctx.symbol = symAddr;
  ctx.baseOffset = point{0, 0, 0};
  const bool stored = ImportStoreEntity(inner, false, false);
  ctx.symbol = savedSymbol;
  ctx.baseOffset = savedOffset;
  return stored;
}

// The wrap's symbol gets its extents and its marker.
void FinishWrapSymbol(TKVAddrSpace* space, lgl_addr symAddr, const KvName& marker, bool haveExtents, point mn,
                      point mx) {
  SymRec sym;
  if (!sym_getin(space, sym, symAddr, false)) return;
  if (haveExtents) {
    sym.extmin = mn;
    sym.extmax = mx;
  }
  AtrRecord a;
  atr_init(a, kAtrInteger);
  SetAtrName(a, marker.name);
  a.value.intVal = 1;
  atr_add2sym(a, sym);
  sym_update(sym);
}

// Turns a prepared or stored entity's record into the wrap's instance.
void MakeWrapInstance(EntRecord& inst, const std::string& name, lgl_addr symAddr, const mat4& m) {
  std::memset(inst.kindbytes, 0, sizeof inst.kindbytes);
  inst.kind = kEntSymbol;
  inst.spacing = 1.0;
  ImportNameInstance(inst, name, symAddr);
  inst.matrix = m;
}

}  // namespace

bool ImportWrapInSymbol(EntRecord& e, const mat4& ocs, bool alreadyStored, int32_t colour) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return false;
  const KvName& marker = e.kind == kEntCircle    ? kKvCircle
                         : e.kind == kEntArc     ? kKvArc
                         : e.kind == kEntEllipse ? kKvEllipse
                         : e.kind == kEntPolyline ? kKvPolyline
                                                 : kKvUnknown;
  // The symbol is recorded for undo once it is complete: its entity lives
  // in the symbol's chain, which the entity records cannot take back.
  std::optional<QuietUndo> quiet(std::in_place);
  lgl_addr symAddr;
  std::string name;
  if (!NewWrapSymbol(space, marker, symAddr, name)) return false;

  point translation{0, 0, 0};
  EntRecord inner = e;
  if (inner.kind == kEntEllipse) {
    EntEllipse el = inner.ellipse;
    translation = Xform(el.centre, ocs);
    el.centre = point{0, 0, 0};
    el.z1 = 0;
    el.z2 -= e.ellipse.z1;
    inner.ellipse = el;
  }
  inner.color = colour;
  if (alreadyStored) {
    inner.atrfirst = NilAddr();
    inner.atrlast = NilAddr();
  }
  if (!StoreInWrapSymbol(symAddr, inner)) return false;
  point mn, mx;
  const bool haveExtents = ent_extent_record(inner, mn, mx, true);
  FinishWrapSymbol(space, symAddr, marker, haveExtents, mn, mx);
  quiet.reset();
  SymRec sym;
  if (sym_getin(space, sym, symAddr, false)) RecordSymAdd(sym);

  EntRecord inst = e;
  mat4 m = ocs;
  m[3][0] = translation.x;
  m[3][1] = translation.y;
  m[3][2] = translation.z;
  MakeWrapInstance(inst, name, symAddr, m);
  bool ok;
  if (alreadyStored) {
    ok = ent_update(inst);
  } else {
    inst.color = colour;
    ok = ImportStoreEntity(inst, false, false);
  }
  if (!ok) return false;
  ImportAddIntAtr(inst, marker.name, 1);
  const lgl_addr placed = inst.addr;  // by value: the record is packed
  DxfBlockImport().instances.push_back(placed);
  e = inst;
  return true;
}

bool ImportWrapSplineLines(const DxfEntity& r, const std::vector<point>& samples) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space || samples.size() < 2) return false;
  std::optional<QuietUndo> quiet(std::in_place);
  lgl_addr symAddr;
  std::string name;
  if (!NewWrapSymbol(space, kKvSpline, symAddr, name)) return false;
  EntRecord templ;
  ImportPrepare(templ, kEntLine3D, r);
  templ.color = DxfImportColour(templ.color);
  point lo{}, hi{};
  bool any = false;
  for (size_t i = 1; i < samples.size(); ++i) {
    EntRecord line = templ;
    line.line.p1 = samples[i - 1];
    line.line.p2 = samples[i];
    if (!StoreInWrapSymbol(symAddr, line)) break;
    const point a = samples[i - 1], b = samples[i];
    const point mn{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    const point mx{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    lo = any ? point{std::min(lo.x, mn.x), std::min(lo.y, mn.y), std::min(lo.z, mn.z)} : mn;
    hi = any ? point{std::max(hi.x, mx.x), std::max(hi.y, mx.y), std::max(hi.z, mx.z)} : mx;
    any = true;
  }
  FinishWrapSymbol(space, symAddr, kKvSpline, any, lo, hi);
  quiet.reset();
  SymRec sym;
  if (sym_getin(space, sym, symAddr, false)) RecordSymAdd(sym);
  if (!any) return false;
  EntRecord inst = templ;
  mat4 ident;
  setident(ident);
  MakeWrapInstance(inst, name, symAddr, ident);
  if (!ImportStoreEntity(inst, false, false)) return false;
  ImportAddSplineAtrs(inst, r.spline, true);
  const lgl_addr placed = inst.addr;  // by value: the record is packed
  DxfBlockImport().instances.push_back(placed);
  return true;
}

// ---- text style --------------------------------------------------------------------------------

void ImportTextStyle(EntRecord& e, const std::string& styleName, double oblique, double widthFactor, double height) {
  DxfImportContext& ctx = DxfImport();
  const DxfFontNode* node = nullptr;
  if (ctx.fonts)
    for (const DxfFontNode& f : *ctx.fonts)
      if (CaseEqual(f.styleName, styleName) || (f.styleName.empty() && CaseEqual(f.sourceName, styleName))) {
        node = &f;
        break;
      }
  std::string font = ctx.defaultFont;
  uint8_t kind = 0;
  if (node && !node->programFont.empty()) {
    font = node->programFont;
    kind = node->programTrueType ? 1 : 0;
  } else {
    node = nullptr;
  }
  double aspect = widthFactor != 0 ? 1.0 / widthFactor : 1.0;
  double size = height, slant = 0;
  if (kind == 1) {
    if (node && node->bold && e.kind != kEntDimension) e.weight = 3;
    if (node && node->italic) slant = kTrueTypeItalicSlant;
  } else {
    slant = oblique;
    auto it = ctx.textSizes.find(font);
    if (it == ctx.textSizes.end()) {
      // The adjustment is linear in both: its factors for height and width
      // 1 serve every text of the font.
      double w = 1.0;
      const double h = DxfTextSizeAdjust(font, true, w, 1.0);
      it = ctx.textSizes.emplace(font, std::make_pair(h, w)).first;
    }
    size = height * it->second.first;
    aspect *= it->second.second;
  }
  if (e.kind == kEntDimension) {
    // A dimension keeps its text settings in fields of its own; without a
    // height of the record it keeps the drawing's text size.
    EntDimension d = e.dim;
    d.dimfont.set(font.substr(0, 80));
    d.fontkind = kind;
    if (height > 0) d.dimtxtsz = size;
    d.dmaspct = aspect;
    d.dmslant = slant;
    if (kind == 1 && node && node->bold) d.dmtxtwt = 3;
    e.dim = d;
    return;
  }
  e.text.font.set(font.substr(0, 80));
  e.text.fontkind = kind;
  e.text.size = size;
  e.text.aspect = aspect;
  e.text.slant = slant;
  const std::string key = std::string(1, static_cast<char>('0' + kind)) + font;
  auto fi = ctx.fontIndexes.find(key);
  if (fi == ctx.fontIndexes.end()) fi = ctx.fontIndexes.emplace(key, GetFontIndex(font, kind)).first;
  e.text.fontidx = fi->second;
}

// ---- dispatch -----------------------------------------------------------------------------------

bool ImportEntity(const DxfEntity& r, lgl_addr layerAddr, int32_t lineType, int32_t sheetIndex, bool paperSpace,
                  bool wipeoutAllowed, double lineTypeScale) {
  DxfImportContext& ctx = DxfImport();
  if (endpressed()) {
    ImportPostEnd();
    return false;
  }
  if (!r.present) {
    if (r.kind == kDxfPolyline || r.kind == kDxfAttrib) ImportDropPending();
    return true;
  }
  ctx.layer = layerAddr;
  ctx.lineType = lineType;
  ctx.lineTypeScale = lineTypeScale;
  // A block's records are converted inside their insert's: each names
  // itself while it runs.
  struct KindScope {
    int16_t& at;
    int16_t before;
    ~KindScope() { at = before; }
  } kindScope{ctx.recordKind, ctx.recordKind};
  ctx.recordKind = r.kind;
  struct PaperScope {
    bool& at;
    bool before;
    ~PaperScope() { at = before; }
  } paperScope{ctx.paperSpace, ctx.paperSpace};
  ctx.paperSpace = paperSpace && isnil(ctx.symbol);
  struct LineWeightScope {
    int32_t& kept;
    int32_t& keptFor;
    int32_t before, beforeFor;
    ~LineWeightScope() {
      kept = before;
      keptFor = beforeFor;
    }
  } lineWeightScope{ctx.keptLineWeight, ctx.keptLineWeightFor, ctx.keptLineWeight, ctx.keptLineWeightFor};
  ctx.keptLineWeightFor = DxfWeightFromLineWeight(r.lineWeight);
  ctx.keptLineWeight = ExportLineWeightOf(ctx.keptLineWeightFor) == r.ownLineWeight
                           ? DxfImportContext::kNoLineWeightKept
                           : r.ownLineWeight;

  point normal = r.normal;
  mat4 ocs;
  const int cls = OcsFromNormal(normal, ocs);

  // Stored entities of the record, to mark them for paper space.
  TKVAddrSpace* space = ActiveAddrSpace();
  lgl_addr lastBefore = NilAddr();
  LyrRecord lyr;
  const bool mark = ctx.includePaperSpace && paperSpace && isnil(ctx.symbol) && space &&
                    ReadLayerRecord(space, layerAddr, lyr);
  if (mark) {
    const lgl_addr last = lyr.entlast;  // by value: the record is packed
    lastBefore = last;
  }
  const lgl_addr lastStoredBefore = ctx.lastStored;

  switch (r.kind) {
    case kDxfLine:
    case kDxf3dLine: ImportLine(r, ocs); break;
    case kDxfPoint: ImportPoint(r, ocs); break;
    case kDxfCircle:
    case kDxfArc: ImportCircleArc(r, cls, ocs); break;
    case kDxfEllipse: ImportEllipse(r, cls, ocs); break;
    case kDxfSpline: ImportSpline(r, cls, ocs); break;
    case kDxfText: ImportText(r, ocs); break;
    case kDxfSolid: ImportSolid(r, cls, ocs); break;
    case kDxf3dFace: Import3dFace(r); break;
    case kDxfMtext: ImportMtext(r); break;
    case kDxfAttdef: ImportAttdef(r, ocs); break;
    case kDxfPolyline: ImportPolylineStart(r); break;
    case kDxfVertex: ImportVertex(r); break;
    case kDxfSeqend: ImportSeqEnd(r); break;
    case kDxfLeader: ImportLeader(r); break;
    case kDxfMline: ImportMline(r); break;
    case kDxfLwPolyline: ImportLwPolyline(r); break;
    case kDxfHatch: ImportHatch(r); break;
    case kDxfAttrib: break;  // attribute values arrive with their INSERT
    case kDxfWipeout:
      if (wipeoutAllowed) ImportWipeout(r);
      break;
    case kDxfInsert: ImportInsert(r, cls, ocs); break;
    case kDxfXrefInsert: ImportXrefInsert(r, cls, ocs); break;
    case kDxfDimension: ImportDimension(r); break;
    case kDxfViewport: ImportViewport(r, sheetIndex); break;
    default: break;
  }

  // A text or dimension right after a wipeout knocks out its area instead;
  // outside blocks the wipeout polygon then goes.
  const bool knocks = r.kind == kDxfText || r.kind == kDxfDimension || r.kind == kDxfMtext;
  if (knocks && ctx.wipeoutPending && !eq_lgl_addr(ctx.lastStored, lastStoredBefore)) {
    EntRecord e;
    if (ent_get(e, ctx.lastStored, false)) {
      ent_set_knockout(e, SavevarTextKnockBorder() ? 2 : 1);
      ImportUpdateEntity(e, true);
    }
    EntRecord w;
    if (isnil(ctx.symbol) && !isnil(ctx.wipeout) && ent_get(w, ctx.wipeout, false)) ent_del(w);
    ctx.wipeout = NilAddr();
  }

  // The wipeout memory lasts until the next record that is no curve.
  switch (r.kind) {
    case kDxfCircle:
    case kDxfEllipse:
    case kDxfArc:
    case kDxfPolyline:
    case kDxfViewport: break;
    case kDxfWipeout: break;  // a converted wipeout has just set it
    default: ctx.wipeoutPending = false; break;
  }

  if (mark && ReadLayerRecord(space, layerAddr, lyr) && !eq_lgl_addr(lyr.entlast, lastBefore)) {
    // Every entity the record added sits after the layer's former last one.
    lgl_addr a = isnil(lastBefore) ? lyr.entfirst : NilAddr();
    if (!isnil(lastBefore)) {
      EntRecord prev;
      if (ent_getin(prev, space, lastBefore, false)) a = prev.next;
    }
    for (int32_t guard = 0; !isnil(a) && guard < lyr.entcount; ++guard) {
      EntRecord e;
      if (!ent_getin(e, space, a, false)) break;
      ImportAddIntAtr(e, "PSPC_ENT", 1);
      ImportAddIntAtr(e, "SHEET_INDEX", sheetIndex);
      a = e.next;
    }
  }
  return true;
}

}  // namespace krvn::dxf
