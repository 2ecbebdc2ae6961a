#include "exchange/clipboard/metafile_paste.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/palette.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_text.h"
#include "database/entity_transform.h"
#include "database/poly_vertices.h"
#include "display/entity_extent.h"
#include "display/fill_edits.h"
#include "display/redraw.h"
#include "draw2d/polyline_voids.h"
#include "edit2d/mirror_transform.h"
#include "platform/dialogs.h"
#include "style_tables/fills/fill_attributes.h"
#include "fonts/default_fonts.h"
#include "fonts/ttf_fonts.h"

namespace krvn {

namespace {

using platform::EmfDcState;
using platform::EmfPoint32;
using platform::EmfRecordView;

constexpr double kPastePi = std::numbers::pi;
constexpr uint8_t kFontKindTrueType = 1;
constexpr size_t kPasteMaxTextChars = 255;

double SquaredDistance(uint32_t a, uint32_t b) {
  const double dr = double(a & 0xFF) - double(b & 0xFF);
  const double dg = double((a >> 8) & 0xFF) - double((b >> 8) & 0xFF);
  const double db = double((a >> 16) & 0xFF) - double((b >> 16) & 0xFF);
  return dr * dr + dg * dg + db * db;
}

// GetNearestPaletteIndex over the 16 entries: the first of the nearest.
int32_t NearestEntry(const uint32_t (&palette)[16], uint32_t rgb) {
  int32_t best = 0;
  double bestD = SquaredDistance(palette[0], rgb);
  for (int32_t i = 1; i < 16; ++i) {
    const double d = SquaredDistance(palette[i], rgb);
    if (d < bestD) best = i, bestD = d;
  }
  return best;
}

uint32_t PaletteRgb(int32_t n) {
  const TPaletteEntry e = Palette[static_cast<size_t>(n)];
  return uint32_t{e.red} | (uint32_t{e.green} << 8) | (uint32_t{e.blue} << 16);
}

point Pt(EmfPoint32 p, double z) { return point{double(p.x), double(p.y), z}; }

class PastePass {
 public:
  PastePass(TEnumdata& d) : d_(d) {}
  bool Visit(const EmfRecordView& r, const EmfDcState& s);

 private:
  void ApplyPen(const EmfDcState& s) { d_.props.color = d_.PenColour(s.pen.colour); }
  void ApplyBrush(const platform::EmfLogBrush& b);
  void ApplyFont(const platform::EmfLogFont& f);
  void ApplyTextColour(uint32_t rgb);
  void Poly(const EmfRecordView& r, const EmfDcState& s);
  void Figure(const std::vector<point>& pts, bool bezier, bool closed, EntRecord* first, int32_t& voids,
              bool& firstStored);
  void Ellipse(const int32_t box[4], const EmfDcState& s);
  void Arc(const EmfRecordView& r, const EmfDcState& s);
  void Text(const EmfRecordView& r, const EmfDcState& s);
  void BitBlt(const EmfRecordView& r, const EmfDcState& s);
  // A 2D line; while measuring without a world transform only its extents.
  void Line(point a, point b);
  // The emitting steps: Z, world transform, measuring or storing. True
  // when the entity was stored.
  bool Emit(EntRecord& e, bool draw, const EntProps& props);
  void Measure(const EntRecord& e);
  void MeasureLine(point a, point b);
  bool Place(EntRecord& e);
  bool AttachFill(EntRecord& e);

  TEnumdata& d_;
  platform::EmfPolyData poly_;
  platform::EmfTextData text_;
  std::vector<point> figure_;
};

void PastePass::ApplyBrush(const platform::EmfLogBrush& b) {
  if (b.style == platform::kBrushNull) {
    d_.fillOn = false;
    return;
  }
  d_.fillOn = b.style == platform::kBrushSolid || b.style == platform::kBrushHatched;
  d_.brushStyle = b.style;
  if (b.style == platform::kBrushHatched) {
    d_.hatch = static_cast<int32_t>(std::min<uint32_t>(b.hatch, 5)) + 1;
    d_.hatchColour = d_.BrushColour(b.colour);
  } else if (b.style == platform::kBrushSolid) {
    d_.fillColour = d_.BrushColour(b.colour);
    d_.hatch = 0;
  }
}

void PastePass::ApplyFont(const platform::EmfLogFont& f) {
  d_.textAngle = f.orientation / 10.0 * kPastePi / 180.0;
  d_.slant = f.italic ? 15.0 * kPastePi / 180.0 : 0.0;
  d_.textWeight = f.weight >= 600 ? 3 : 1;
  Savevar.Set<uint8_t>(text_settings::kTextFontKind, kFontKindTrueType);
  TFontLogMetric metric;
  if (!f.face.empty() && TrueTypeFamilyFind(f.face, metric)) SetSavevarFontName(f.face.substr(0, 80));
  else SetSavevarFontName(DefaultFonts.trueTypeFont.substr(0, 80));
}

void PastePass::ApplyTextColour(uint32_t rgb) {
  d_.textColour = d_.PenColour(rgb);
  TextFontProps = TTFFillRec{0, 1, -1, d_.BrushColour(rgb)};
}

bool PastePass::Visit(const EmfRecordView& r, const EmfDcState& s) {
  d_.recordsSeen = true;
  const uint32_t t = r.Type();
  namespace e = platform;
  if (e::IsEmfPolyType(t)) {
    Poly(r, s);
    return true;
  }
  switch (t) {
    case e::kEmrHeaderRec:
      // As if selected: the pen, font and text colour the context starts with.
      ApplyPen(s);
      ApplyFont(s.font);
      if (!d_.measuring) ApplyTextColour(s.textColour);
      break;
    case e::kEmrRectangle: {
      int32_t b[4];
      if (!r.Rect(8, b)) break;
      const double z = SavevarZBase();
      EntRecord first;
      first.kind = kEntNone;
      int32_t voids = 0;
      bool firstStored = false;
      Figure({point{double(b[0]), double(b[3]), z}, point{double(b[2]), double(b[3]), z},
              point{double(b[2]), double(b[1]), z}, point{double(b[0]), double(b[1]), z}},
             false, true, &first, voids, firstStored);
      if (firstStored && !d_.measuring) ent_draw_dl(first, 1, true);
      break;
    }
    case e::kEmrEllipse: {
      int32_t b[4];
      if (r.Rect(8, b)) Ellipse(b, s);
      break;
    }
    case e::kEmrArc:
    case e::kEmrPie:
    case e::kEmrArcTo:
      Arc(r, s);
      if (t == e::kEmrArcTo) d_.position = s.position;
      break;
    case e::kEmrAngleArc:
    case e::kEmrPolyDraw:
      d_.position = s.position;
      break;
    case e::kEmrLineToRec: {
      EmfPoint32 p;
      if (!r.Point(8, p)) break;
      const double z = SavevarZBase();
      Line(Pt(d_.position, z), Pt(p, z));
      d_.position = p;
      break;
    }
    case e::kEmrMoveToExRec: {
      EmfPoint32 p;
      if (!r.Point(8, p)) break;
      d_.position = p;
      if (d_.inPath && !d_.figureStarted) {
        d_.figureStart = p;
        d_.figureStarted = true;
      }
      break;
    }
    case e::kEmrBeginPath:
      d_.inPath = true;
      d_.figureStarted = false;
      break;
    case e::kEmrEndPath:
      d_.inPath = false;
      break;
    case e::kEmrCloseFigure:
      if (d_.inPath) {
        const double z = SavevarZBase();
        Line(Pt(d_.position, z), Pt(d_.figureStart, z));
        d_.position = d_.figureStart;
        d_.figureStarted = false;
      }
      break;
    case e::kEmrBitBlt:
      BitBlt(r, s);
      break;
    case e::kEmrExtTextOutA:
    case e::kEmrExtTextOutW:
      Text(r, s);
      break;
    case e::kEmrSetTextAlign:
      d_.textAlign = s.textAlign;
      break;
    case e::kEmrSetTextColor:
      if (!d_.measuring) ApplyTextColour(s.textColour);
      break;
    case e::kEmrSetBkColor:
      d_.fillColour = RGBtoKRVNRGB(s.bkColour);
      break;
    case e::kEmrSelectObjectRec:
      if (s.selected == e::EmfObjectKind::Pen) ApplyPen(s);
      else if (s.selected == e::EmfObjectKind::Brush) ApplyBrush(s.brush);
      else if (s.selected == e::EmfObjectKind::Font) ApplyFont(s.font);
      break;
    case e::kEmrSetWorldTransform:
    case e::kEmrModifyWorldTransform:
      // The player has kept or refused the transform; take what it holds.
      d_.SetWorld(s.world);
      break;
    case e::kEmrRestoreDc:
      d_.SetWorld(s.world);
      ApplyPen(s);
      ApplyBrush(s.brush);
      ApplyFont(s.font);
      ApplyTextColour(s.textColour);
      d_.textAlign = s.textAlign;
      break;
    default:
      break;
  }
  return true;
}

void PastePass::Poly(const EmfRecordView& r, const EmfDcState&) {
  namespace e = platform;
  if (!e::DecodeEmfPoly(r, poly_)) return;
  const uint32_t t = r.Type();
  const bool bezier = t == e::kEmrPolyBezier || t == e::kEmrPolyBezierTo || t == e::kEmrPolyBezier16 ||
                      t == e::kEmrPolyBezierTo16;
  const bool to = t == e::kEmrPolyBezierTo || t == e::kEmrPolylineTo || t == e::kEmrPolyBezierTo16 ||
                  t == e::kEmrPolylineTo16;
  const bool closed = t == e::kEmrPolygonRec || t == e::kEmrPolyPolygonRec || t == e::kEmrPolygon16Rec ||
                      t == e::kEmrPolyPolygon16Rec;
  const double z = SavevarZBase();
  EntRecord first;
  first.kind = kEntNone;
  int32_t voids = 0;
  bool firstStored = false;
  size_t at = 0;
  bool startWithPosition = to;
  // Kept from record to record: a record's figures allocate nothing.
  std::vector<point>& pts = figure_;
  for (uint32_t n : poly_.counts) {
    pts.clear();
    if (startWithPosition) pts.push_back(Pt(d_.position, z));
    startWithPosition = false;
    for (uint32_t k = 0; k < n; ++k) pts.push_back(Pt(poly_.points[at + k], z));
    at += n;
    Figure(pts, bezier, closed, &first, voids, firstStored);
  }
  if (to && !poly_.points.empty()) d_.position = poly_.points.back();
  // The first figure's polyline waited for its voids.
  if (firstStored && !d_.measuring && first.kind == kEntPolyline) ent_draw_dl(first, 1, true);
}

// One figure of a poly record: curves, lines or a polyline. first collects
// the first figure's polyline of a record, which further closed figures
// join as voids.
void PastePass::Figure(const std::vector<point>& pts, bool bezier, bool closed, EntRecord* first, int32_t& voids,
                       bool& firstStored) {
  if (pts.size() < 2) return;
  if (bezier) {
    for (size_t k = 0; k + 3 < pts.size(); k += 3) {
      EntRecord e;
      ent_init(e, kEntBezier);
      EntCurve c = e.curve;
      c.npts = 4;
      for (int i = 0; i < 4; ++i) c.pts[i] = pts[k + i];
      c.z1 = c.z2 = SavevarZBase();
      e.curve = c;
      Emit(e, true, d_.props);
    }
    return;
  }
  if (pts.size() == 2 || d_.measuring) {
    for (size_t k = 0; k + 1 < pts.size(); ++k) Line(pts[k], pts[k + 1]);
    return;
  }
  // A polyline: one vertex a point; a closed figure drops a last point
  // that repeats the first.
  size_t n = pts.size();
  if (closed && n > 2 && pts[n - 1].x == pts[0].x && pts[n - 1].y == pts[0].y) --n;
  EntRecord e;
  ent_init(e, kEntPolyline);
  lgl_addr vfirst = NilAddr(), vlast = NilAddr();
  for (size_t k = 0; k < n; ++k) {
    PvertRecord v;
    polyvert_init(v);
    v.pnt = pts[k];
    if (!polyvert_add(v, vfirst, vlast)) {
      polyvert_delall(ActiveAddrSpace(), vfirst, vlast);
      return;
    }
  }
  EntPolyline pl = e.pline;
  pl.vfirst = vfirst;
  pl.vlast = vlast;
  pl.closed = closed ? 1 : 0;
  pl.z1 = pl.z2 = SavevarZBase();
  pl.voidfirst = NilAddr();
  pl.voidlast = NilAddr();
  e.pline = pl;
  const bool isFirst = first && first->kind == kEntNone;
  if (!isFirst && closed && first && firstStored) {
    // A further figure of a closed poly-poly record: a void of the first.
    if (Emit(e, false, d_.props)) plvoid_absorb(*first, e, voids, false);
    return;
  }
  // Drawn at once unless voids or a fill are still to come.
  const bool waits = closed && (d_.fillOn || (first && isFirst));
  const bool stored = Emit(e, !waits, d_.props);
  if (stored && closed && d_.fillOn) AttachFill(e);
  if (first && isFirst) {
    *first = e;
    firstStored = stored && waits;
    if (!stored) first->kind = kEntLine;  // nothing to join
  }
}

void PastePass::Line(point a, point b) {
  if (d_.measuring && !d_.worldSet) {
    MeasureLine(a, b);
    return;
  }
  EntRecord e;
  ent_init(e, kEntLine);
  e.line = EntLine{a, b};
  Emit(e, true, d_.props);
}

void PastePass::Ellipse(const int32_t b[4], const EmfDcState&) {
  const double w = std::fabs(double(b[2]) - b[0]), h = std::fabs(double(b[3]) - b[1]);
  const point c{(double(b[0]) + b[2]) / 2, (double(b[1]) + b[3]) / 2, 0};
  EntRecord e;
  if (w == h) {
    ent_init(e, kEntCircle);
    EntCircle ci = e.circle;
    ci.centre = c;
    ci.radius = (w + 1) / 2;
    e.circle = ci;
  } else {
    ent_init(e, kEntEllipse);
    EntEllipse el = e.ellipse;
    el.centre = c;
    el.xrad = (w + 1) / 2;
    el.yrad = (h + 1) / 2;
    el.startang = 0;
    el.endang = 2 * kPastePi;
    el.rotang = 0;
    e.ellipse = el;
  }
  Emit(e, true, d_.props);
}

void PastePass::Arc(const EmfRecordView& r, const EmfDcState& s) {
  int32_t b[4];
  EmfPoint32 a, z;
  if (!platform::DecodeEmfArc(r, b, a, z)) return;
  const double w = std::fabs(double(b[2]) - b[0]), h = std::fabs(double(b[3]) - b[1]);
  const point c{(double(b[0]) + b[2]) / 2, (double(b[1]) + b[3]) / 2, 0};
  if (s.clockwise) std::swap(a, z);
  if (w + 1 != h + 1) {
    Ellipse(b, s);
  } else {
    EntRecord e;
    ent_init(e, kEntArc);
    EntCircle ci = e.circle;
    ci.centre = c;
    ci.radius = (w + 1) / 2;
    ci.startang = std::atan2(a.y - c.y, a.x - c.x);
    ci.endang = std::atan2(z.y - c.y, z.x - c.x);
    e.circle = ci;
    Emit(e, true, d_.props);
  }
  if (r.Type() == platform::kEmrPie) {
    const double zb = SavevarZBase();
    const point centre{std::nearbyint(c.x), std::nearbyint(c.y), zb};
    Line(centre, Pt(a, zb));
    Line(centre, Pt(z, zb));
  }
}

void PastePass::BitBlt(const EmfRecordView& r, const EmfDcState&) {
  platform::EmfBitBltData b;
  if (!platform::DecodeEmfBitBlt(r, b) || b.hasSource || b.rop != platform::kRopPatCopy) return;
  EntRecord e;
  ent_init(e, kEntPolygon);
  EntPolygon p = e.poly;
  p.nverts = 4;
  p.verts[0] = point{double(b.x), double(b.y), 0};
  p.verts[1] = point{double(b.x) + b.cx, double(b.y), 0};
  p.verts[2] = point{double(b.x) + b.cx, double(b.y) + b.cy, 0};
  p.verts[3] = point{double(b.x), double(b.y) + b.cy, 0};
  for (int i = 0; i < 4; ++i) p.edgeflags[i] = 1;
  p.closed = 1;
  e.poly = p;
  const bool stored = Emit(e, false, d_.props);
  if (stored && d_.fillOn) AttachFill(e);
  if (stored) ent_draw_dl(e, 1, true);
}

void PastePass::Text(const EmfRecordView& r, const EmfDcState& s) {
  if (!platform::DecodeEmfText(r, text_, kPasteMaxTextChars)) return;
  std::string chars;
  for (uint16_t c : text_.chars) {
    uint8_t b = static_cast<uint8_t>(c & 0xFF);
    // Typographic quotes keep their place as straight ones.
    if (b == 24 || b == 25) b = '\'';
    else if (b == 28 || b == 29) b = '"';
    else if (b < 32) b = ' ';
    chars.push_back(static_cast<char>(b));
  }
  while (!chars.empty() && chars.back() == ' ') chars.pop_back();
  if (chars.empty()) return;
  const platform::EmfFontMetrics fm = platform::EmfMeasureFont(s.font);
  EntRecord e;
  ent_init(e, kEntText);
  calctext(e, kTextKindPlain);
  EntText t = e.text;
  t.size = 0.7 * fm.height;
  t.slant = d_.slant;
  double y = text_.reference.y;
  switch (d_.textAlign) {
    case platform::kTaTop: y += fm.descent; break;
    case platform::kTaBottom: y -= fm.height; break;
    case platform::kTaBaseline: y -= 0.7 * fm.height; break;
    default: break;
  }
  t.p1 = point{double(text_.reference.x), y, SavevarZBase()};
  t.p2 = t.p1;
  t.angle = d_.textAngle;
  t.text.set(chars);
  d_.hasText = true;
  // The width factor that brings our font's width to the metafile's.
  const double cx = platform::EmfTextWidth(s.font, chars);
  const double w = ttf_text_width(t.font.str(), chars, t.size, 1.0, 1.0);
  if (std::fabs(w) > 0.00001 && std::fabs(cx / w) > 0.00001) t.aspect = t.aspect / (cx / w);
  e.text = t;
  e.weight = d_.textWeight;
  EntProps props = d_.props;
  props.color = d_.textColour;
  props.weight = d_.textWeight;
  Emit(e, true, props);
}

void PastePass::MeasureLine(point a, point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  if (dx * dx + dy * dy < 0.001 * 0.001) return;
  const point lo{std::min(a.x, b.x) * d_.scale, std::min(a.y, b.y) * d_.scale, std::min(a.z, b.z) * d_.scale};
  const point hi{std::max(a.x, b.x) * d_.scale, std::max(a.y, b.y) * d_.scale, std::max(a.z, b.z) * d_.scale};
  MetafileExtents& x = d_.extents;
  if (!d_.extentsValid) {
    x.min = lo;
    x.max = hi;
    d_.extentsValid = true;
  } else {
    x.min.x = std::min(x.min.x, lo.x), x.min.y = std::min(x.min.y, lo.y);
    x.max.x = std::max(x.max.x, hi.x), x.max.y = std::max(x.max.y, hi.y);
  }
  x.centre = point{(x.min.x + x.max.x) / 2, (x.min.y + x.max.y) / 2, (x.min.z + x.max.z) / 2};
}

void PastePass::Measure(const EntRecord& e) {
  point lo, hi;
  if (!ent_extent(e, lo, hi, true)) return;
  MetafileExtents& x = d_.extents;
  lo = point{lo.x * d_.scale, lo.y * d_.scale, lo.z * d_.scale};
  hi = point{hi.x * d_.scale, hi.y * d_.scale, hi.z * d_.scale};
  if (!d_.extentsValid) {
    x.min = lo;
    x.max = hi;
    d_.extentsValid = true;
  } else {
    x.min.x = std::min(x.min.x, lo.x), x.min.y = std::min(x.min.y, lo.y);
    x.max.x = std::max(x.max.x, hi.x), x.max.y = std::max(x.max.y, hi.y);
  }
  x.centre = point{(x.min.x + x.max.x) / 2, (x.min.y + x.max.y) / 2, (x.min.z + x.max.z) / 2};
}

bool PastePass::Emit(EntRecord& e, bool draw, const EntProps& props) {
  // 2. The world transform: scale, turn, move, all about the origin.
  if (d_.worldSet) {
    ent_scale(e, point{0, 0, 0}, point{d_.worldScale.x, d_.worldScale.y, 1}, false);
    if (d_.worldTurn != 0) {
      RotRecord rot = MakeRotRecord(point{0, 0, 0}, d_.worldTurn);
      ent_rotatein(e, rot, false);
    }
    ent_movein(e, d_.worldMove, false);
  }
  // 3. Lines too short to see.
  if (e.kind == kEntLine) {
    const EntLine l = e.line;
    if (std::hypot(l.p2.x - l.p1.x, l.p2.y - l.p1.y) < 0.001) return false;
  }
  if (d_.measuring) {
    Measure(e);
    return false;
  }
  if (!Place(e)) return false;
  if (!ent_add2lyr(e, props, SavevarCurrentLayer())) return false;
  if (draw) ent_draw_dl(e, 1, true);
  return true;
}

// Moved by the offset, scaled about the picked point, mirrored about the
// horizontal line through it.
bool PastePass::Place(EntRecord& e) {
  if (!ent_movein(e, d_.offset, false)) return false;
  const point pick{d_.offset.x + d_.extents.centre.x, d_.offset.y + d_.extents.centre.y, 0};
  if (std::fabs(d_.scale - 1) > 0.001 && !ent_scale(e, pick, point{d_.scale, d_.scale, 1}, false)) return false;
  if (d_.mirror) {
    MirrorRec m;
    if (!mirror_rec_init(pick, point{pick.x + 1, pick.y, 0}, SavevarSymMirrorText() ? 1 : 0, m)) return false;
    mirror_ent(e, m);
  }
  return true;
}

bool PastePass::AttachFill(EntRecord& e) {
  AtrRecord atr;
  InitSolidFillAttribute(atr, d_.fillColour, d_.hatch, d_.hatchColour);
  return UpdateFillBmpEntityAttribute(e, true, atr, false, false);
}

}  // namespace

int32_t TEnumdata::PenColour(uint32_t rgb) const {
  const int32_t i = NearestEntry(palette, rgb & 0xFFFFFF);
  return i >= 1 && i <= 15 ? i : 1;
}

int32_t TEnumdata::BrushColour(uint32_t rgb) const {
  rgb &= 0xFFFFFF;
  const int32_t i = NearestEntry(palette, rgb);
  if (i == 0 || rgb == palette[0]) return 1;
  if (palette[i] == rgb) return i;
  return RGBtoKRVNRGB(rgb);
}

void TEnumdata::SetWorld(const platform::EmfXform& x) {
  setident(world);
  world[0][0] = x.m11, world[0][1] = x.m12;
  world[1][0] = x.m21, world[1][1] = x.m22;
  world[3][0] = x.dx, world[3][1] = x.dy;
  MatParts parts;
  mat_decompose(world, parts);
  worldMove = point{x.dx, x.dy, 0};
  worldScale = point{parts.scales.x, parts.scales.y, 1};
  worldTurn = parts.turn;
  constexpr double kTol = 0.000001;
  const bool moved = std::fabs(x.dx) > kTol || std::fabs(x.dy) > kTol;
  const bool scaled = std::fabs(worldScale.x - 1) > kTol || std::fabs(worldScale.y - 1) > kTol;
  worldSet = moved || scaled || worldTurn != 0;
}

bool PasteMetafile(std::string_view metafile, point pt, MetafileExtents& extents, double scale, bool& hasText,
                   bool measure, bool keepOrientation) {
  // Nothing is stored from a metafile that cannot be read to its end.
  if (!measure) {
    const platform::EmfPlayResult check = platform::PlayEmfWithState(metafile, nullptr, QRectF(), nullptr);
    if (check.records == 0) {
      platform::ShowMessageDialog(kUnknownPasteError, 1, 4);
      return false;
    }
    if (!check.whole) {
      platform::ShowMessageDialog(msg_get(kMsgMetafileUnreadable), 1, 4);
      return false;
    }
  }
  TEnumdata d;
  d.props = StateRec.props;
  d.measuring = measure;
  d.scale = measure ? 1.0 : scale;
  d.mirror = !measure && !keepOrientation;
  d.fillColour = d.hatchColour = RGBtoKRVNRGB(0xFFFFFF);
  setident(d.world);
  d.palette[0] = PaletteRgb(0);
  for (int32_t i = 1; i < 16; ++i) d.palette[i] = PaletteRgb(i);
  if (!measure) {
    d.extents = extents;
    d.offset = point{pt.x - extents.centre.x, pt.y - extents.centre.y, 0};
  }
  PastePass pass(d);
  const platform::EmfPlayResult r = platform::PlayEmfWithState(
      metafile, nullptr, QRectF(), [&pass](const EmfRecordView& rec, const EmfDcState& s) { return pass.Visit(rec, s); });
  if (!d.recordsSeen) {
    platform::ShowMessageDialog(kUnknownPasteError, 1, 4);
    return false;
  }
  if (measure && !r.whole) {
    platform::ShowMessageDialog(msg_get(kMsgMetafileUnreadable), 1, 4);
    return false;
  }
  if (measure) {
    extents = d.extents;
    hasText = d.hasText;
  } else {
    lyr_endgroup(SavevarCurrentLayer());
  }
  return true;
}

}  // namespace krvn
