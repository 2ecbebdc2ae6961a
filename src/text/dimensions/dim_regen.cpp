#include "core/math_constants.h"
#include "display/fill_edits.h"
#include "text/dimensions/dim_regen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#include "core/distances.h"
#include "core/dimension_settings.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/dimension_scale.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_transform.h"
#include "database/extents.h"
#include "database/selection_sets.h"
#include "display/dim_recompute.h"
#include "display/entity_draw.h"
#include "display/fill_draw.h"
#include "display/knockout_masks.h"
#include "display/redraw.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"
#include "style_tables/fills/fill_attributes.h"
#include "text/dimensions/dim_entity.h"
#include "text/dimensions/dim_shown_text.h"
#include "text/dimensions/dim_text.h"
#include "fonts/font_cache.h"

namespace krvn {

namespace {

constexpr double kDeg = kPi / 180.0;
constexpr double kTiny = 1e-12;
// Pieces one run makes at most: queues of this size never grow.
constexpr size_t kQueueReserve = 32;

bool DoNotRotateText() {
  static const bool on = Read_Ini_Bool("General", "Do Not Rotate Dimension Text", false);
  return on;
}
bool ScaleDependentPt3() {
  static const bool on = Read_Ini_Bool("Debug", "ScaleDependentDimPt3", true);
  return on;
}
bool DinNoBump() {
  static const bool on = Read_Ini_Bool("General", "DINStdNoBump", false);
  return on;
}

mat4 Ident() {
  mat4 m;
  setident(m);
  return m;
}

point Add(point a, point b) { return point{a.x + b.x, a.y + b.y, a.z}; }
point Sub(point a, point b) { return point{a.x - b.x, a.y - b.y, a.z}; }
point Scale(point a, double s) { return point{a.x * s, a.y * s, a.z}; }
// The steps along directions go through one copy of the direction
// lookup: inline at each of the regeneration's steps it made the
// regeneration's code too large for the processor's instruction cache
// beside the drawing's. The values are those of the inline lookup.
[[gnu::noinline]] dimtrig::CosSin Dir(double a) { return dimtrig::Of(a); }
point Polar(point p, double a, double d) {
  const dimtrig::CosSin u = Dir(a);
  return point{p.x + d * u.c, p.y + d * u.s, p.z};
}
point Direction(double a, double d) {
  const dimtrig::CosSin u = Dir(a);
  return point{d * u.c, d * u.s, 0};
}
point Foot(point p, point a, double dir) {
  const dimtrig::CosSin u = Dir(dir);
  const double ux = u.c, uy = u.s;
  const double t = (p.x - a.x) * ux + (p.y - a.y) * uy;
  return point{a.x + t * ux, a.y + t * uy, a.z};
}
point Vec(double a, double d) { return Direction(a, d); }
double Dist(point a, point b) { return std::hypot(b.x - a.x, b.y - a.y); }
point Mid(point a, point b) { return point{(a.x + b.x) / 2, (a.y + b.y) / 2, a.z}; }

// The queues of the runs in progress: a run inside another (a dimension
// in a symbol drawn while one regenerates) takes the next pair, so the
// regeneration allocates nothing once the pairs exist. Each pair keeps the
// two records its pieces are made in on output; a deque, as a run holds
// references into its pair while an inner run may add the next.
// The records are made blank once, not for every run: a blank line record
// depends on nothing (the run gives it its properties), a blank text record
// only on the drawing's current properties, which it keeps beside it.
struct QueuePair {
  TObjectList lines;
  TObjectList texts;
  EntRecord lineRec;
  EntRecord textRec;
  bool lineBlank = false;
  bool textBlank = false;
  EntProps textProps{};  // the current properties textRec was made blank with
  EntText textDefault{};  // the text part of a blank text record
  EntText textBase{};     // the run's text pieces' part before their own fields
  bool baseReady = false;  // textRec's text part is textBase but for own fields
  bool textTurned = false;  // textRec holds a turned text's part
  // The value text of a run's dimension with attributes: kept with the
  // pair, a run makes and frees no strings of its own.
  DimValueText ownVal;
};
std::deque<QueuePair>& QueuePool() {
  static std::deque<QueuePair> pool;
  return pool;
}
int g_depth = 0;

struct Run {
  PipeCtx& c;
  PipeLineFn line;
  PipePointFn pt;
  mat4 m;
  int32_t value;
  const EntRecord& src;  // the record as handed in (attributes, space)
  // The caller's working copy: a run copying it again (and clearing the
  // run's own text part) cost as much as the copy from the record.
  EntDimension& d;
  EntProps props;
  int32_t out;
  bool placed;
  TObjectList& lines;
  TObjectList& texts;
  QueuePair& pair;     // the run's queues and piece records
  EntRecord& lineRec;  // the record line pieces are made in
  EntRecord& textRec;  // the record text pieces are made in
  size_t textsOutput = 0;  // texts already output (the limits' second pass)
  double ts = 0;           // text size, paper-converted
  double gap = 0;          // text gap, paper-converted
  double f = 1;
  double k = 1;
  double elev = 0;
  double sw = 0;
  double tw = 0;
  int32_t unit = 0;
  int32_t font = 0;
  bool arrowsFit = false;
  double r = 0;  // arrow half-width
  DimValueText& ownVal;  // the value text of a dimension with attributes
  const DimValueText* val = nullptr;  // the value text, kept or ownVal
  bool nested = false;  // drawn inside an inserted symbol or reference
  // The piece records are set up once a run, at the first piece of their
  // kind; each piece then changes only its own fields.
  bool lineReady = false;
  bool textReady = false;
  uint8_t lineWeight = 0;  // the weight a line piece keeps without its own
};

// ---- output ----

DimPieceSink g_exportSink;
DimPieceSink g_gatherSink;

DimPieceSink& SinkOf(int32_t mode) { return mode == kDimOutExport ? g_exportSink : g_gatherSink; }

void SinkPiece(int32_t mode, PipeCtx& c, const EntRecord& piece, const mat4& m) {
  const DimPieceSink& sink = SinkOf(mode);
  if (sink.piece) sink.piece(c, piece, m);
}

void ExportArrows(const EntRecord& dim, point p1, point p2, int32_t colour, double angle) {
  if (g_exportSink.arrows) g_exportSink.arrows(dim, p1, p2, colour, angle);
}

}  // namespace

DimPieceSinkScope::DimPieceSinkScope(int32_t mode, const DimPieceSink& sink) : mode_(mode), before_(SinkOf(mode)) {
  SinkOf(mode) = sink;
}

DimPieceSinkScope::~DimPieceSinkScope() { SinkOf(mode_) = before_; }

namespace {
int32_t g_piecesRefused = 0;
}  // namespace

int32_t DimPiecesRefused() { return g_piecesRefused; }

void DimOutputPiece(PipeCtx& c, EntRecord& piece, int32_t value, const mat4& m, PipeLineFn line, PipePointFn pt,
                    const EntRecord& dim, int32_t fill) {
  const int32_t out = SavevarDimPieceOutput();
  switch (out) {
    case kDimOutNothing: return;
    case kDimOutAdd:
    case kDimOutAddNoText: {
      EntProps props;
      ent_getprops(props, dim);
      const int32_t own = piece.color;
      ent_setprops(props, piece);
      if (piece.kind == kEntText || piece.kind == kEntCircle) piece.color = own;
      if (piece.kind == kEntText) {
        EntText t = piece.text;
        t.knockout = dim.aux1 != 0 ? 1 : 0;
        t.knockborder = dim.aux1 == 2 ? 1 : 0;
        piece.text = t;
      }
      EntProps own_props;
      ent_getprops(own_props, piece);
      if (!ent_add2lyr(piece, own_props, SavevarCurrentLayer())) {
        ++g_piecesRefused;
        return;
      }
      ssAdd(kDimPieceSet, piece);
      if (fill >= 0) {
        AtrRecord a;
        InitSolidFillAttribute(a, fill, 0, fill);
        UpdateFillBmpEntityAttribute(piece, true, a, false, false);
      }
      return;
    }
    case kDimOutExport:
    case kDimOutGather: SinkPiece(out, c, piece, m); return;
    default:
      if (!SavevarDimensionsShown()) return;
      // The pen of a piece is resolved as the dimension's, on its layer.
      piece.layer = lgl_addr{dim.layer.page, dim.layer.offset};
      if (fill >= 0) {
        AtrRecord a;
        InitSolidFillAttribute(a, fill, 0, fill);
        a.marked = 0;
        // As a stored filled piece shows: the outline only where the fill
        // is not painted.
        if (!ent_fill_attr_draw(c, piece, value, m, 1, a)) return;
      }
      draw_ent(c, piece, value, false, m, line, pt);
      return;
  }
}

namespace {

void Out(Run& r, EntRecord& e, int32_t fill = -1) { DimOutputPiece(r.c, e, r.value, r.m, r.line, r.pt, r.src, fill); }

// ---- piece emitters ----

// The line record of the run made ready for piece q. Only the colour,
// weight and ends differ between the line pieces of one run.
EntRecord& LineRecord(Run& r, const dimregen::entrectype& q) {
  EntRecord& e = r.lineRec;
  if (!r.lineReady) {
    if (!r.pair.lineBlank) {
      EntInitDefault(e, kEntLine, 0);
      r.pair.lineBlank = true;
    }
    ent_setprops(r.props, e);
    e.space = r.src.space;
    r.lineWeight = e.weight;
    r.lineReady = true;
  }
  e.layer = NilAddr();  // the output step gives it, by mode
  e.color = q.colour;
  e.weight = q.weight >= 0 ? static_cast<uint8_t>(std::clamp(q.weight, 0, 255)) : r.lineWeight;
  EntLine l = e.line;
  l.p1 = q.p1;
  l.p2 = q.p2;
  e.line = l;
  return e;
}

// The matrix a queued piece is drawn under.
// (Made once before any drawing: a guarded local cost every piece a test.)
const mat4 kIdentity = Ident();
const mat4& PieceMatrix(const Run& r, const dimregen::entrectype& q) { return q.identity ? kIdentity : r.m; }

// The run's text record made to hold a piece's own fields: the part every
// text of the run shares, unless a turned text changed more than these.
void SetOwnTextFields(Run& r, std::string_view s, point at, double size, double angle) {
  EntRecord& t = r.textRec;
  if (r.pair.textTurned) {
    t.text = r.pair.textBase;
    r.pair.textTurned = false;
  }
  t.text.text.set(s);
  t.text.p1 = at;
  t.text.p2 = at;
  t.text.size = size;
  t.text.angle = angle;
  t.layer = NilAddr();  // the output step gives it, by mode
}

// The text record of the run holding queued text piece q.
EntRecord& TextRecord(Run& r, const dimregen::entrectype& q) {
  if (q.turned) {
    r.textRec.text = q.part;
    r.textRec.layer = NilAddr();
    r.pair.textTurned = true;
    return r.textRec;
  }
  SetOwnTextFields(r, std::string_view(q.chars, q.length), q.p1, q.size, q.angle);
  return r.textRec;
}

// The output step of a queued piece through the run's record of its kind.
// The modes that add pieces change the record they are given: they get a
// copy, so the run's record stays as the next piece expects it.
void OutQueued(Run& r, const dimregen::entrectype& q) {
  EntRecord& e = q.kind == kEntText ? TextRecord(r, q) : LineRecord(r, q);
  const int32_t out = SavevarDimPieceOutput();
  if (out == kDimOutAdd || out == kDimOutAddNoText) {
    EntRecord own = e;
    DimOutputPiece(r.c, own, r.value, PieceMatrix(r, q), r.line, r.pt, r.src, -1);
    return;
  }
  DimOutputPiece(r.c, e, r.value, PieceMatrix(r, q), r.line, r.pt, r.src, -1);
}

void LinePiece(Run& r, point a, point b, int32_t colour, int32_t weight = -1) {
  // A piece waits in the queue as its ends and pen only: a whole record
  // per piece cost more to clear than the piece costs to draw.
  dimregen::entrectype local;
  const bool queued = !r.placed && r.lines.size() < r.lines.capacity();
  dimregen::entrectype& q = queued ? r.lines.emplace_back() : local;
  q.kind = kEntLine;
  q.colour = colour;
  q.weight = weight;
  q.p1 = point{a.x, a.y, r.elev};
  q.p2 = point{b.x, b.y, r.elev};
  q.identity = false;
  if (!queued) OutQueued(r, q);
}

void TrianglePiece(Run& r, point a, point b, point c, int32_t colour) {
  EntRecord e;
  EntInitDefault(e, kEntPolygon, 0);
  ent_setprops(r.props, e);
  e.color = colour;
  e.space = r.src.space;
  const double z = SavevarZBase();
  e.poly.nverts = 3;
  e.poly.closed = 1;
  e.poly.verts[0] = point{a.x, a.y, z};
  e.poly.verts[1] = point{b.x, b.y, z};
  e.poly.verts[2] = point{c.x, c.y, z};
  Out(r, e, colour);
}

void CirclePiece(Run& r, point centre, double radius, int32_t colour) {
  EntRecord e;
  EntInitDefault(e, kEntCircle, 0);
  ent_setprops(r.props, e);
  e.color = colour;
  e.space = r.src.space;
  EntCircle ci = e.circle;
  ci.centre = point{centre.x, centre.y, r.elev};
  ci.radius = radius;
  ci.startang = 0;
  ci.endang = kTwoPi;
  ci.z1 = r.elev;
  ci.z2 = r.elev;
  e.circle = ci;
  Out(r, e, r.d.filledarrow ? colour : -1);
}

// ---- text pieces ----

std::array<point, 4> Box(const EntRecord& t) {
  std::array<point, 4> c{};
  txt_extent(t, c);
  return c;
}

// Whether text part x holds this run's text settings, bit for bit (a
// value compared as a number would let -0 stand for 0).
bool SameTextBase(const EntText& x, const Run& r) {
  auto same = [](const auto& a, const auto& b) {
    static_assert(sizeof a == sizeof b);
    return std::memcmp(&a, &b, sizeof a) == 0;
  };
  const double slant = x.slant, aspect = x.aspect, z1 = x.z1, z2 = x.z2;
  const double dslant = r.d.dmslant, daspect = r.d.dmaspct;
  const int32_t fontidx = x.fontidx;
  const uint8_t fontkind = x.fontkind, dfontkind = r.d.fontkind;
  if (!same(slant, dslant) || !same(aspect, daspect) || !same(z1, r.elev) || !same(z2, r.elev) ||
      fontidx != r.font || fontkind != dfontkind)
    return false;
  // Copied out: the record is packed.
  const TTFFillRec ttf = x.ttf, dttf = r.d.ttf;
  const PackedShortString<80> font = x.font, dfont = r.d.dimfont;
  return same(ttf, dttf) && same(font, dfont);
}

// The text record made blank again, for other current properties. Out of
// line with the other paths a redraw does not take (see PaperUnits).
[[gnu::noinline, gnu::cold]] void BlankTextRecord(QueuePair& pair, const EntProps& now) {
  EntInitDefault(pair.textRec, kEntText, 0);
  pair.textProps = now;
  pair.textDefault = pair.textRec.text;
  pair.textBlank = true;
  pair.baseReady = false;
}

// The text part every text of the run shares, built for this dimension's
// text settings.
[[gnu::noinline, gnu::cold]] void TextBase(Run& r) {
  QueuePair& pair = r.pair;
  EntText& x = pair.textBase;
  x = pair.textDefault;
  x.slant = r.d.dmslant;
  x.aspect = r.d.dmaspct;
  x.ttf = r.d.ttf;
  x.fontkind = r.d.fontkind;
  x.font = r.d.dimfont;
  x.fontidx = r.font;
  x.z1 = r.elev;
  x.z2 = r.elev;
  r.textRec.text = x;
  pair.textTurned = false;
  pair.baseReady = true;
}

// The run's text record made to hold a new piece: it is set up at the
// first text piece with what every text of the run shares.
void MakeText(Run& r, const std::string& s, point at, double angle, DimSizeMode mode) {
  if (!r.textReady) {
    EntRecord& t = r.textRec;
    QueuePair& pair = r.pair;
    const EntProps now = StateRec.props;
    if (!pair.textBlank || std::memcmp(&now, &pair.textProps, sizeof now) != 0) BlankTextRecord(pair, now);
    // The text part is built again only when this dimension's text
    // settings differ from the last run's: most dimensions of a drawing
    // share them, and building it cost two copies of the part a run.
    if (!pair.baseReady || !SameTextBase(pair.textBase, r)) TextBase(r);
    t.readable = r.src.readable;
    t.ltype = 1;
    t.winltype = 1;
    t.weight = static_cast<uint8_t>(std::clamp(int32_t{r.d.dmtxtwt}, 0, 255));
    t.space = r.src.space;
    t.color = r.d.dimtxtclr;
    r.textReady = true;
  }
  SetOwnTextFields(r, s, point{at.x, at.y, r.elev}, DimPieceSize(r.ts, mode), angle);
}

// A text turned half round to stay readable ends up on the other side of
// its dimension line: it is moved back across the line to the side the
// dimension puts its text, judged in the symbol's placement.
[[gnu::noinline, gnu::cold]] void KeepTurnedTextSide(Run& r, EntRecord& t, double angle) {
  auto norm = [](double a) {
    a = std::fmod(a, 2 * kPi);
    return a < 0 ? a + 2 * kPi : a;
  };
  auto plan = [&](point p) {
    const mat4& m = r.m;
    return point{p.x * m.m[0][0] + p.y * m.m[1][0] + m.m[3][0], p.x * m.m[0][1] + p.y * m.m[1][1] + m.m[3][1], 0};
  };
  EntRecord own = r.src;
  own.dim = r.d;
  std::array<point, 10> pts{};
  txt_box_pts(own, pts, false, false);
  const point p1 = plan(pts[0]), p3 = plan(pts[2]), p4 = plan(pts[3]);
  const double D = norm(std::atan2(p3.y - p1.y, p3.x - p1.x));
  // The box runs lower left, lower right, upper right, upper left: the
  // text's left edge, which runs across the dimension line, is the first
  // and last corner. The diagonal to the upper right would meet the line
  // elsewhere for any text of some width and never find its side.
  const std::array<point, 4> box = Box(t);
  const point ll = box[0], ul = box[3];
  // Where the line up the text's left edge crosses the dimension line.
  const double ax = p4.x - p3.x, ay = p4.y - p3.y, bx = ul.x - ll.x, by = ul.y - ll.y;
  const double den = ax * by - ay * bx;
  point cross = ul;
  if (std::fabs(den) >= 1e-24) {
    const double u = ((ll.x - p3.x) * by - (ll.y - p3.y) * bx) / den;
    cross = point{p3.x + u * ax, p3.y + u * ay, 0};
  }
  const double M = norm(std::atan2(ll.y - cross.y, ll.x - cross.x));
  const bool same = std::fabs(M - D) < 1e-12;
  const bool move = (D > 0 && D <= kPi && !same) || (D == 0 && same) || (D > kPi && D < 2 * kPi && same);
  if (!move) return;
  EntText x = t.text;
  x.p1 = Polar(x.p1, angle + kHalfPi, r.f * r.ts + 2 * r.gap);
  x.p2 = Polar(x.p2, angle + kHalfPi, r.f * r.ts + 2 * r.gap);
  t.text = x;
}

// The main value text inside an inserted symbol or reference, turned to
// stay readable under a mirroring or leftward matrix; whether it was.
// Kept out of line with the other paths most dimensions never take (see
// PaperUnits).
[[gnu::noinline, gnu::cold]] bool TurnText(Run& r, EntRecord& t, double& angle) {
  const mat4& m = r.m;
  bool turned = false;
  const double det = m.m[0][0] * m.m[1][1] - m.m[0][1] * m.m[1][0];
  if (det < 0) {
    ent_trantext(t, m, false);
    angle = t.text.angle;
    turned = true;
  } else if (ang_leftward(std::atan2(m.m[0][1], m.m[0][0]) + angle)) {
    ent_trantextb(t, m);
    angle = t.text.angle;
    turned = true;
    // The turned text runs from its far end: step past the parts that
    // follow it so that they keep their places.
    double step = 0;
    if (r.unit == kUnitMetresMillimetreDigit && !r.val->numerator.empty()) step = r.sw / 4;
    else if ((r.unit == kUnitFeetInchFraction || r.unit == kUnitInchFraction) && SavevarStackedFractions() &&
             !r.val->numerator.empty())
      step = 2 * txt_width("/", r.font, r.ts, r.d.dmaspct, 0) +
             txt_width(r.val->denominator, r.font, 0.6 * r.ts, r.d.dmaspct, 0);
    EntText x = t.text;
    x.p1 = Polar(x.p1, angle, step);
    x.p2 = x.p1;
    t.text = x;
    if (!r.placed) KeepTurnedTextSide(r, t, angle);
  }
  if (turned) r.pair.textTurned = true;
  return turned;
}

// Queues one text piece; the main value piece may be turned to stay
// readable inside an inserted symbol or reference. Gives the run's text
// record holding the piece, for its box until the next piece is made (the
// box is measured only where a piece after it needs it).
EntRecord& TextPiece(Run& r, const std::string& s, point at, double& angle, DimSizeMode mode,
                               bool mayFlip) {
  MakeText(r, s, at, angle, mode);
  EntRecord& t = r.textRec;
  const bool turned = mayFlip && r.nested && TurnText(r, t, angle);
  if (r.texts.size() < r.texts.capacity()) {
    dimregen::entrectype& q = r.texts.emplace_back();
    q.kind = kEntText;
    q.turned = turned;
    q.identity = turned;
    if (turned) {
      q.part = t.text;
    } else {
      // The characters a text record holds at most, without allocating.
      q.length = static_cast<uint8_t>(std::min(s.size(), sizeof q.chars));
      std::memcpy(q.chars, s.data(), q.length);
      q.p1 = point{t.text.p1.x, t.text.p1.y, t.text.p1.z};
      q.size = t.text.size;
      q.angle = t.text.angle;
    }
  }
  return t;
}

// The knock-out box round every queued text. Kept out of line with the
// other paths most dimensions never take (see PaperUnits).
[[gnu::noinline, gnu::cold]] void KnockOutBox(Run& r) {
  const std::array<point, 4> first = Box(TextRecord(r, r.texts.front()));
  const point base = first[0];
  const double a = DimAngle(first[0], first[1]);
  const double ca = std::cos(-a), sa = std::sin(-a);
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const dimregen::entrectype& q : r.texts) {
    for (const point& p : Box(TextRecord(r, q))) {
      const double dx = p.x - base.x, dy = p.y - base.y;
      const double u = dx * ca - dy * sa, v = dx * sa + dy * ca;
      x0 = std::min(x0, u);
      x1 = std::max(x1, u);
      y0 = std::min(y0, v);
      y1 = std::max(y1, v);
    }
  }
  auto back = [&](double u, double v) {
    return point{base.x + u * std::cos(a) - v * std::sin(a), base.y + u * std::sin(a) + v * std::cos(a), r.elev};
  };
  double fx = 1.0, fy = 1.0;
  AtrRecord enl;
  if (atr_findin(AddrSpaceFromId(r.src.space), r.src.atrfirst, "KnockOut_ENL", enl)) {
    point p{};
    std::memcpy(&p, enl.value.lstrVal, sizeof(p));
    if (std::isfinite(p.x) && std::isfinite(p.y) && p.x > 0 && p.y > 0) {
      fx = p.x;
      fy = p.y;
    }
  }
  EntProps props = r.props;
  txt_mask_draw(r.c, PieceMatrix(r, r.texts.back()), back(x0, y0), back(x1, y0), back(x1, y1), back(x0, y1), props, r.value,
                false, false, r.src.aux1 == 2, fx, fy, 0);
}

// Knock-out box of every queued text, then the texts not yet output.
void FlushTexts(Run& r) {
  if (r.texts.empty()) return;
  if (r.src.aux1 != 0 && r.out != kDimOutNothing && r.out != kDimOutAdd && r.out != kDimOutAddNoText &&
      SavevarDimensionsShown())
    KnockOutBox(r);
  // A second pass (the limits' upper line) outputs only its own texts.
  for (size_t i = r.textsOutput; i < r.texts.size(); ++i) {
    OutQueued(r, r.texts[i]);
  }
  r.textsOutput = r.texts.size();
}

bool DistinctTolerances(const EntDimension& d, double tol) {
  return d.dimtol && (d.dimtp > kTiny || d.dimtm > kTiny) && std::fabs(d.dimtp - d.dimtm) >= tol;
}

[[gnu::noinline, gnu::cold]] void TextPieceParts(Run& r, const DimValueText& v, const EntRecord& mainText, double t,
                                                 bool digit, bool stacked, bool tolerance);

// The layout of the value text's pieces at P with angle T.
void TextPieces(Run& r, const DimValueText& v, point p, double angle) {
  if (r.out == kDimOutAddNoText) return;
  double t = angle;
  const EntDimension& d = r.d;
  const bool digit = r.unit == kUnitMetresMillimetreDigit && !v.numerator.empty() && !v.suppressed;
  const bool stacked = (r.unit == kUnitFeetInchFraction || r.unit == kUnitInchFraction) && !v.numerator.empty() &&
                       SavevarStackedFractions() && !v.suppressed;
  const bool tolerance = d.dimtol && (d.dimtp > kTiny || d.dimtm > kTiny);
  const EntRecord& mainText = TextPiece(r, v.main, p, t, kDimSizeNormal, true);
  if (digit || stacked || !v.suffix.empty() || tolerance) TextPieceParts(r, v, mainText, t, digit, stacked, tolerance);
  FlushTexts(r);
}

// The pieces after the main text: the raised digit, the stacked fraction,
// the suffix and the tolerances, from the end of the main text on.
[[gnu::noinline, gnu::cold]] void TextPieceParts(Run& r, const DimValueText& v, const EntRecord& mainText, double t,
                                                 bool digit, bool stacked, bool tolerance) {
  const double ts = r.ts;
  const EntDimension& d = r.d;
  point cur = Box(mainText)[1];
  if (digit) {
    cur = Polar(cur, t, r.sw / 4);
    double a = t;
    TextPiece(r, v.numerator, Polar(cur, t + kHalfPi, 0.625 * ts), a, kDimSizeSuper, false);
    cur = Polar(cur, t, r.sw / 2);
  }
  if (stacked) {
    const bool ttf = r.d.fontkind == 1;
    const double asp = r.d.dmaspct;
    const double wn = txt_width(v.numerator, r.font, 0.6 * ts, asp, 0);
    const double wd = txt_width(v.denominator, r.font, 0.6 * ts, asp, 0);
    const double ws = txt_width("/", r.font, ts, asp, 0);
    double a = t;
    const std::array<point, 4> b =
        Box(TextPiece(r, "/", Polar(cur, t, wn * (ttf ? 1.0 : 0.65)), a, kDimSizeNormal, false));
    cur = Polar(b[1], t, wd * (ttf ? 1.0 : 0.65));
    if (!SavevarNoUnitMarks()) {
      const point at = Polar(b[1], t, wd * (ttf ? 0.75 : 0.65));
      TextPiece(r, "\"", at, a, kDimSizeNormal, false);
      cur = Polar(at, t, txt_width("\"", r.font, ts, asp, 0));
    }
    const double dd = 0.2 * (b[2].y - b[0].y);
    point n = Polar(b[3], t - kHalfPi, dd);
    n = Polar(n, t, -ws / 2 - 1.15 * wn);
    n = Polar(n, t - kHalfPi, 0.6 * ts * 0.5);
    TextPiece(r, v.numerator, n, a, kDimSizeFraction, false);
    point dn = Polar(b[1], t, -0.4 * ws);
    dn = Polar(dn, t - kHalfPi, 0.6 * ts * 0.2);
    TextPiece(r, v.denominator, dn, a, kDimSizeFraction, false);
  }
  if (!v.suffix.empty()) {
    double a = t;
    const std::array<point, 4> b =
        Box(TextPiece(r, v.suffix, v.main.empty() ? cur : Polar(cur, t, r.sw), a, kDimSizeNormal, false));
    cur = b[1];
  }
  if (tolerance) {
    const point start = Polar(cur, t, r.sw / 2);
    double a = t;
    if (std::fabs(d.dimtp - d.dimtm) >= 1e-5) {
      TextPiece(r, DimSignedTolerance('-', d.dimtm, false), Polar(start, t - kHalfPi, ts / 2), a,
                kDimSizeNormal, false);
      TextPiece(r, DimSignedTolerance('+', d.dimtp, false), Polar(start, t + kHalfPi, ts / 2), a,
                kDimSizeNormal, false);
    } else {
      TextPiece(r, std::string(1, kDimPlusMinusChar) + DimToleranceText(d.dimtp, false), start, a, kDimSizeNormal,
                false);
    }
  }
}

// The arrow base of a tip, pulled back toward the other end from. The
// direction is worked out only for the arrows that are pulled back: ticks
// and open heads end at the tip.
point ArrowBase(const Run& r, point tip, point from, bool outline = false) {
  if (!r.arrowsFit) return tip;
  if (r.d.dimtic == kDimArrowHead && r.d.filledarrow && !outline)
    return Sub(tip, Scale(Vec(DimAngle(from, tip), r.r), r.d.arratio));
  if ((r.d.dimtic == kDimDot && r.d.filledarrow) || outline) return Sub(tip, Vec(DimAngle(from, tip), r.r));
  return tip;
}

void Arrow(Run& r, point tip, bool first, double L, int32_t colour, bool filled, bool outline) {
  const point ef = Vec(L, r.r);  // (e, f2)
  const EntDimension& d = r.d;
  switch (d.dimtic) {
    case kDimArrowHead: {
      const point base = first ? Add(tip, Scale(ef, d.arratio)) : Sub(tip, Scale(ef, d.arratio));
      const point n{-ef.y, ef.x, 0};
      const point b1 = Add(base, n), b2 = Sub(base, n);
      if (filled && !outline) {
        TrianglePiece(r, b1, tip, b2, colour);
      } else if (outline && filled) {
        LinePiece(r, b1, Polar(tip, DimAngle(tip, b1), r.r), colour);
        LinePiece(r, b2, Polar(tip, DimAngle(tip, b2), r.r), colour);
      } else {
        LinePiece(r, b1, tip, colour);
        LinePiece(r, b2, tip, colour);
      }
      break;
    }
    case kDimTick: {
      const point v{ef.x - ef.y, ef.y + ef.x, 0};
      LinePiece(r, Add(tip, v), Sub(tip, v), colour, d.dmticwt);
      break;
    }
    case kDimDot: CirclePiece(r, tip, r.r, colour); break;
    default: break;
  }
}

// The side of the line a -> b a point lies on.
double Side(point a, point b, point p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

struct Geometry {
  point foot1, foot2, tip1, tip2, m0, start1, start2, end1, end2;
  double L = 0, E1 = 0, E2 = 0, L0 = 0;
};

void OutsidePlacement(Run& r, const Geometry& g, point& P, double& T) {
  const EntDimension& d = r.d;
  const double a = DinNoBump() && d.dinstd ? T + kHalfPi : g.E2;
  double F = r.ts * r.f / 2 + r.gap;
  if (DistinctTolerances(d, 1e-6)) F += r.ts * r.f / 2;
  if (d.dinstd || r.unit == kUnitMetresMillimetreDigit || r.unit == kUnitGroupedMillimetres) {
    P = Polar(P, a, F);
    P = Polar(P, T, r.sw / 2);
    P = Polar(P, a, 1.25 * r.k * d.dimexe - r.gap);
  } else if (DoNotRotateText()) {
    P = Polar(P, a, F);
    P = Polar(P, T, r.sw / 2);
    P = Polar(P, a, r.k * d.dimexe);
  } else {
    const double t = a - kHalfPi;
    T = DimReadable(a);
    if (t > 0 && t <= kPi) {
      P = Polar(g.m0, T, -r.gap - r.tw);
      P = Polar(P, T - kHalfPi, r.ts / 2);
    } else {
      P = Polar(g.m0, T, r.gap);
    }
    P = Polar(P, T - kHalfPi, d.dimlim ? r.ts : r.ts / 2);
    const double sideP = Side(g.foot1, g.foot2, P), side2 = Side(g.foot1, g.foot2, d.p2);
    if (!d.dinstd && sideP * side2 > 0) {
      double diff = std::fmod(std::fabs(g.E2 - T), kTwoPi);
      const double w = diff < 4 * kDeg ? 1.0 : -1.0;
      P = Polar(g.m0, T, w * r.gap);
      P = Polar(P, T, w * r.tw);
    }
  }
}

// The crossing of the line through p1 at angle a1 with the line through p2
// at angle a2, as the geometry library computes it, from sines and cosines
// worked out once for the four crossings of the gap chord.
struct Crossing {
  double c1, s1;  // of a1
  double c2, s2;  // of a2
  double s21;     // of a2 - a1
};
Crossing CrossingOf(double a1, double a2) {
  // The unit directions are the library's cosine and sine, most often
  // found among the angles the run has just used.
  const point u1 = Direction(a1, 1.0), u2 = Direction(a2, 1.0);
  // The difference is most often 0 or a right angle, among them too.
  return Crossing{u1.x, u1.y, u2.x, u2.y, dimtrig::Of(a2 - a1).s};
}
bool Cross(point p1, point p2, point& r, const Crossing& k) {
  r = point{0, 0, 0};
  const double s = k.s21;
  if (!(std::abs(s) >= 0.01)) return false;  // nearly parallel, or not a number
  const double t = (k.s2 * (p2.x - p1.x) + k.c2 * (p1.y - p2.y)) / s;
  const double x = p1.x + t * k.c1;
  const double y = p1.y + t * k.s1;
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  r.x = x;
  r.y = y;
  return true;
}

// The chord where the dimension line crosses the text box.
void GapChord(const Run& r, const Geometry& g, double T, point upper, point lower, point& G1, point& G2) {
  point a1{}, a2{}, b1{}, b2{};
  const Crossing along = CrossingOf(g.L, T), across = CrossingOf(g.L, T + kHalfPi);
  const bool A = Cross(g.foot1, upper, a1, along) && Cross(g.foot1, lower, a2, along);
  const bool B = Cross(g.foot1, upper, b1, across) && Cross(g.foot1, lower, b2, across);
  point c1 = g.m0, c2 = g.m0;
  if (A && B) {
    if (Dist(a1, a2) < Dist(b1, b2)) c1 = a1, c2 = a2;
    else c1 = b1, c2 = b2;
  } else if (A) {
    c1 = a1, c2 = a2;
  } else if (B) {
    c1 = b1, c2 = b2;
  }
  (void)r;
  if (Dist(c1, g.foot1) <= Dist(c2, g.foot1)) G1 = c1, G2 = c2;
  else G1 = c2, G2 = c1;
}

[[gnu::noinline, gnu::cold]] void LeaderLayout(Run& r, point& P, double& T) {
  EntDimension& d = r.d;
  const int32_t n = std::clamp(int32_t{d.nextra}, 0, kDimMaxExtra);
  if (n < 2) return;
  const double A = DimReadable(DimLineDirection(d.txtmode, d.p1, d.p2, d.txtangle));
  const double ts = r.ts, asp = d.dmaspct;
  std::string measured = r.val->main;
  if (!r.val->suffix.empty()) measured += (measured.empty() ? "" : " ") + r.val->suffix;
  double W = txt_width(measured, r.font, ts, asp, 0);
  if ((r.unit == kUnitFeetInchFraction || r.unit == kUnitInchFraction) && !r.val->numerator.empty() &&
      SavevarStackedFractions())
    W += DimStackedFractionWidth(r.val->numerator, r.val->denominator, r.font, ts);
  const double SB = txt_width(" ", r.font, ts, asp, 0);
  if (d.dimtol && (d.dimtp > kTiny || d.dimtm > kTiny))
    W += DimToleranceWidth(r.font, false, SB, d.dimtm, d.dimtp, asp, ts);
  const std::array<point, kDimMaxExtra> extra = DimExtraPoints(d);
  const point* pts = extra.data();
  const int32_t lineColour = r.props.color;
  const double firstDir = DimAngle(pts[0], pts[1]);
  for (int32_t i = 0; i + 1 < n; ++i) {
    const point from = i == 0 ? ArrowBase(r, pts[0], pts[1]) : pts[i];
    LinePiece(r, from, pts[i + 1], lineColour);
  }
  const point pn1 = pts[n - 2], pn = pts[n - 1];
  double dd = DimAngle(pn1, pn);
  if (dd < 0) dd += kTwoPi;
  const bool right = pn.x > pn1.x || (pn.x == pn1.x && pn.y >= pn1.y);
  const double s = right ? 1.0 : -1.0;
  point E = pn;
  bool goesRight = right;
  const double dir = d.dimtoh ? 0.0 : A;
  if (d.dimtoh && (dd < 15 * kDeg || std::fabs(dd - kPi) < 15 * kDeg)) {
    goesRight = pn.x > pn1.x;
  } else {
    E = Polar(pn, dir, s * d.dimasz * ts * d.arratio / 2);
    LinePiece(r, E, pn, lineColour);
  }
  point Q = goesRight ? Polar(E, dir, SB) : Polar(E, dir, -W);
  const double R = d.dimtoh ? 0.0 : A;
  Q = Polar(Q, R - kHalfPi, ts / 2);
  if (d.dimlim) {
    Q = Polar(Q, R - kHalfPi, ts / 2);
    TextPieces(r, *r.val, Q, R);
    DimValueText upperText;
    cvdisst_r(upperText.main, kDimTextWidth, d.measlen + d.dimtp);
    TextPieces(r, upperText, Polar(Q, T + kHalfPi, r.gap + ts), R);
  } else {
    TextPieces(r, *r.val, Q, R);
  }
  // The arrow at the first point, along the first segment.
  const point cs = Vec(firstDir, d.dimasz * ts / 2);
  const point base = Add(pts[0], Scale(cs, d.arratio));
  const point nrm{-cs.y, cs.x, 0};
  const point b1 = Add(base, nrm), b2 = Sub(base, nrm);
  if (d.filledarrow) {
    TrianglePiece(r, b1, pts[0], b2, d.dimticclr);
  } else {
    LinePiece(r, b1, pts[0], d.dimticclr);
    LinePiece(r, b2, pts[0], d.dimticclr);
  }
  P = Q;
  T = R;
}

// ---- paths most dimensions never take ----
// A redraw runs the regeneration once a dimension between the pieces'
// drawing. With these paths inline the regeneration's code no longer fit
// the processor's instruction cache beside the drawing's, and every
// dimension fetched it again; out of line and marked cold, the compiler
// keeps them apart from the path every linear dimension takes.

// Paper-unit dimensions: the text size, gap and offsets scaled by the
// plot scale, the line and text points moved with it.
[[gnu::noinline, gnu::cold]] void PaperUnits(Run& r) {
  EntDimension& d = r.d;
  const double q = cvpaperdis(false, false, 1.0);
  if (!(std::isfinite(q) && q > 0)) return;
  AtrRecord a1, a3;
  TKVAddrSpace* space = AddrSpaceFromId(r.src.space);
  const bool has1 = atr_findin(space, r.src.atrfirst, "*Frst_dmpt1*", a1);
  const bool has3 = has1 && atr_findin(space, r.src.atrfirst, "*Frst_dmpt3*", a3);
  if (ScaleDependentPt3()) {
    if (has3) {
      const point B = a1.value.pntVal, R = a3.value.pntVal;
      d.p3 = point{B.x + q * (R.x - B.x), B.y + q * (R.y - B.y), d.p3.z};
    } else {
      d.p3 = ent_dimpointmove(r.src, false, false);
    }
    if (d.txtplaced) {
      AtrRecord off;
      if (atr_findin(space, r.src.atrfirst, "Text Offset", off)) {
        const double o = q * off.value.realVal;
        const point foot = Foot(d.p4, d.p1, DimAngle(d.p1, d.p2));
        if (std::isfinite(o)) d.p4 = Polar(foot, DimAngle(foot, d.p4), o);
      } else {
        d.p4 = ent_scalepoint(d.p4, r.src, false, false);
      }
    }
  }
  r.ts *= q;
  r.gap *= q;
  r.k = q;
}

// The width of a value text with a fraction or suffix after its main text.
[[gnu::noinline, gnu::cold]] double MeasuredWidth(const Run& r, const DimValueText& v, double asp) {
  return txt_width(v.Measuring(!SavevarNoUnitMarks()), r.font, r.f * r.ts, r.f * asp, 0);
}

// The width a stacked fraction adds.
[[gnu::noinline, gnu::cold]] double StackedWidth(const Run& r, bool ttf, double asp) {
  if (ttf)
    return txt_width(r.val->numerator, r.font, 0.6 * r.ts, asp, 0) +
           txt_width(r.val->denominator, r.font, 0.6 * r.ts, asp, 0);
  return txt_width("/", r.font, r.ts, asp, 0);
}

// The width the raised digit of metres and millimetres adds.
[[gnu::noinline, gnu::cold]] double DigitWidth(const Run& r, bool ttf, double asp) {
  return txt_width(r.val->numerator, r.font, (ttf ? 0.75 : 0.65) * r.ts, asp, 0) + r.sw / 2;
}

// The dimension line of a dimension whose text was placed by hand.
[[gnu::noinline, gnu::cold]] void PlacedLine(Run& r, const Geometry& g, point base1, point base2, int32_t colour) {
  LinePiece(r, base1, base2, colour);
  if (r.d.dimmovr != 0) {
    LinePiece(r, g.foot1, g.tip1, colour);
    LinePiece(r, g.foot2, g.tip2, colour);
  }
}

// The dimension line under text set above it.
[[gnu::noinline, gnu::cold]] void TextAboveLine(Run& r, Geometry& g, point& P, double& T, bool inside,
                                                int32_t colour) {
  const EntDimension& d = r.d;
  const double k = r.k;
  const point base1 = ArrowBase(r, g.tip1, g.tip2);
  const point base2 = ArrowBase(r, g.tip2, g.tip1);
  if (d.dimmovr != 0) {
    const point end1 = Polar(g.tip1, g.L, -k * d.dimmovr);
    const point end2 = Polar(g.tip2, g.L, k * d.dimmovr);
    const bool pulled = Dist(base1, g.tip1) > kTiny && Dist(base2, g.tip2) > kTiny;
    if (pulled) {
      LinePiece(r, end1, g.tip1, colour);
      LinePiece(r, base1, base2, colour);
      LinePiece(r, end2, g.tip2, colour);
    } else {
      LinePiece(r, end1, end2, colour);
    }
  } else {
    LinePiece(r, base1, base2, colour);
  }
  if (inside) {
    double up = r.ts * r.f / 2 + r.gap;
    if (DistinctTolerances(d, 1e-5)) up += r.ts * r.f / 2;
    P = Polar(P, T + kHalfPi, up);
  } else {
    OutsidePlacement(r, g, P, T);
  }
}

// The upper value of limits, one line above the lower.
[[gnu::noinline, gnu::cold]] void UpperLimitText(Run& r, point P, double T) {
  DimValueText upperText;
  cvdisst_r(upperText.main, kDimTextWidth, r.d.measlen + r.d.dimtp);
  TextPieces(r, upperText, Polar(P, T + kHalfPi, r.gap + r.ts), T);
}

// DIN end bars: outlined arrow heads of ratio 0 across the line ends.
[[gnu::noinline, gnu::cold]] void DinBars(Run& r, const Geometry& g, int32_t colour) {
  EntDimension& d = r.d;
  const EntDimension keep = d;
  const int32_t keepOut = SavevarDimPieceOutput();
  if (keepOut == kDimOutExport) SetSavevarDimPieceOutput(kDimOutDraw);
  const bool outline = d.dimtic == kDimDot;
  d.dimtic = kDimArrowHead;
  d.arratio = 0;
  const bool fitKeep = r.arrowsFit;
  r.arrowsFit = true;
  if (!d.dimse1) Arrow(r, g.tip1, true, g.L, colour, false, outline);
  if (!d.dimse2) Arrow(r, g.tip2, false, g.L, colour, false, outline);
  r.arrowsFit = fitKeep;
  SetSavevarDimPieceOutput(keepOut);
  d = keep;
}

// Extension lines that leave a gap round filled dots.
[[gnu::noinline, gnu::cold]] void DotFreeExtensions(Run& r, const Geometry& g, int32_t colour) {
  auto extension = [&](point start, point end, point tip) {
    const double gapR = r.arrowsFit ? r.r : 0;
    LinePiece(r, Polar(tip, DimAngle(tip, start), gapR), start, colour);
    LinePiece(r, Polar(tip, DimAngle(tip, end), gapR), end, colour);
  };
  if (!r.d.dimse1) extension(g.start1, g.end1, g.tip1);
  if (!r.d.dimse2) extension(g.start2, g.end2, g.tip2);
}

void Regenerate(Run& r, EntRecord* caller) {
  EntDimension& d = r.d;
  Geometry g;
  // 4. Paper-unit dimensions.
  r.ts = d.dimtxtsz;
  r.gap = d.dmtxtoff;
  if (r.src.dispflags & 1) PaperUnits(r);
  const double k = r.k;
  // 5. Geometry.
  const double D = DimLineDirection(d.txtmode, d.p1, d.p2, d.txtangle);
  g.foot1 = Foot(d.p1, d.p3, D);
  g.foot2 = Foot(d.p2, d.p3, D);
  g.E2 = DimAngle(d.p2, g.foot2);
  g.E1 = DimAngle(d.p1, g.foot1);
  g.L = DimAngle(g.foot1, g.foot2);
  // 6. Extension lines.
  g.start1 = Polar(d.p1, g.E1, k * d.dimexo2);
  g.start2 = r.src.pen != 0 ? Foot(g.start1, d.p2, g.E2) : Polar(d.p2, g.E2, k * d.dimexo1);
  g.end1 = Polar(g.foot1, g.E1, k * d.dimexe);
  g.end2 = Polar(g.foot2, g.E2, k * d.dimexe);
  // 7. The value.
  g.L0 = Dist(g.foot1, g.foot2);
  d.measlen = g.L0;
  const double shown = d.dimlim ? g.L0 - d.dimtm : g.L0;
  // A run inside another takes a text of its own: the kept texts the outer
  // run holds one of must not change under it.
  r.val = &DimEntityValueTextRef(r.src, shown, r.unit, r.ownVal, g_depth <= 1);
  r.f = d.dimlim ? 2.0 : 1.0;
  r.font = GetFontIndex(d.dimfont.str(), d.fontkind);
  const double asp = d.dmaspct;
  const bool ttf = d.fontkind == 1;
  // The measured text is the main text alone unless a fraction or suffix
  // follows it (the main text is cut to its width already).
  const DimValueText& v = *r.val;
  const bool mainOnly = (v.numerator.empty() || v.denominator.empty()) && v.suffix.empty();
  r.tw = mainOnly ? txt_width(v.main, r.font, r.f * r.ts, r.f * asp, 0) : MeasuredWidth(r, v, asp);
  if ((r.unit == kUnitFeetInchFraction || r.unit == kUnitInchFraction) && !r.val->numerator.empty() &&
      SavevarStackedFractions())
    r.tw += StackedWidth(r, ttf, asp);
  r.sw = txt_width(" ", r.font, r.f * r.ts, r.f * asp, 0);
  if (r.unit == kUnitMetresMillimetreDigit && !r.val->suppressed) r.tw += DigitWidth(r, ttf, asp);
  if (d.dimtol && (d.dimtp > kTiny || d.dimtm > kTiny))
    r.tw += DimToleranceWidth(r.font, false, r.sw, d.dimtm, d.dimtp, asp, r.ts);
  // 8. Text angle.
  double T = r.placed ? d.txtangle2 : d.dimtih ? 0.0 : DimReadable(g.L);
  // 9. Arrow length.
  double AL = 0;
  if (d.dimtic == kDimArrowHead && (!d.dimflag1 || !d.dimflag2)) AL = d.dimasz * d.arratio * r.ts / 2;
  else if (d.dimtic == kDimDot) AL = d.dimasz * r.ts / 2;
  // 10. Text box and gap chord.
  g.m0 = Mid(g.foot1, g.foot2);
  const point H = Vec(T, r.tw / 2);
  const point right = Add(g.m0, H), left = Sub(g.m0, H);
  const point V = Vec(T - d.dmslant, 1.5 * r.f * r.ts);
  point P = Add(left, Scale(point{V.y, -V.x, 0}, 1.0 / 1.5 / 2));
  const point upper = Add(right, point{-V.y, V.x, 0});
  const point lower = Add(left, point{V.y, -V.x, 0});
  point G1{}, G2{};
  GapChord(r, g, T, upper, lower, G1, G2);
  // 11. Fit.
  r.arrowsFit = 2 * AL < g.L0 || (d.dimtic == kDimArrowHead && d.arratio == 0);
  const double need = AL + Dist(G1, G2);
  bool inside = need < g.L0;
  if (!inside) inside = d.dimexe < d.dmtxtoff && DoNotRotateText();
  if (r.placed) inside = false;
  // 12. Half-width of the arrows.
  r.r = d.dimasz * r.ts / 2;
  const bool first = !d.dimflag1, second = !d.dimflag2;
  const int32_t colour = r.props.color;

  if (!d.hasextra) {
    g.tip1 = g.foot1;
    g.tip2 = g.foot2;
    if (!d.dimtad || r.placed) {
      // 13. The dimension line, broken around the text when it is inside.
      if (d.dimmovr != 0) {
        g.foot1 = Polar(g.foot1, g.L, -k * d.dimmovr);
        g.foot2 = Polar(g.foot2, g.L, k * d.dimmovr);
      }
      const point base1 = ArrowBase(r, g.tip1, g.tip2);
      const point base2 = ArrowBase(r, g.tip2, g.tip1);
      const bool overrun = d.dimmovr != 0;
      if (r.placed) {
        PlacedLine(r, g, base1, base2, colour);
      } else if (inside) {
        G1 = Polar(G1, DimAngle(G1, g.foot1), r.sw);
        G2 = Polar(G2, DimAngle(G2, g.foot2), r.sw);
        if (first) {
          LinePiece(r, base1, G1, colour);
          if (overrun) LinePiece(r, g.foot1, g.tip1, colour);
        }
        if (second) {
          LinePiece(r, base2, G2, colour);
          if (overrun) LinePiece(r, g.foot2, g.tip2, colour);
        }
      } else {
        if (first && second) LinePiece(r, base1, base2, colour);
        else if (first) LinePiece(r, base1, g.m0, colour);
        else if (second) LinePiece(r, base2, g.m0, colour);
        if (overrun && first) LinePiece(r, g.foot1, g.tip1, colour);
        if (overrun && second) LinePiece(r, g.foot2, g.tip2, colour);
      }
      g.foot1 = base1;
      g.foot2 = base2;
      if (!inside && !r.placed) OutsidePlacement(r, g, P, T);
    } else {
      // 14. Text above the line.
      TextAboveLine(r, g, P, T, inside, colour);
    }
    // 16. The texts.
    if (r.placed) {
      P = d.p4;
      T = d.txtangle2;
    }
    TextPieces(r, *r.val, P, T);
    if (d.dimlim && r.out != kDimOutAddNoText) UpperLimitText(r, P, T);
    // 18. DIN end bars.
    if (d.dinstd) DinBars(r, g, colour);
    // 19. Arrows.
    if (r.arrowsFit && r.out != kDimOutExport) {
      if (first) Arrow(r, g.tip1, true, g.L, d.dimticclr, d.filledarrow, false);
      if (second) Arrow(r, g.tip2, false, g.L, d.dimticclr, d.filledarrow, false);
    } else if (r.arrowsFit) {
      // The file inserts arrow blocks in place of the drawn heads.
      ExportArrows(r.src, g.tip1, g.tip2, d.dimticclr, g.L);
    }
    // 20. Extension lines.
    if (!d.dinstd) {
      if (d.dimtic == kDimDot && d.filledarrow) {
        DotFreeExtensions(r, g, colour);
      } else {
        if (!d.dimse1) LinePiece(r, g.start1, g.end1, colour);
        if (!d.dimse2) LinePiece(r, g.start2, g.end2, colour);
      }
    }
  } else {
    g.tip1 = g.foot1;
    LeaderLayout(r, P, T);
  }

  // 21. Results into the caller's record.
  if (!caller) return;
  EntDimension res = caller->dim;
  res.measlen = g.L0;
  res.dimint2 = d.dimint2;
  res.p3 = point{g.tip1.x, g.tip1.y, res.p3.z};
  res.p4 = point{P.x, P.y, res.p4.z};
  res.txtangle2 = T;
  res.txtfixang = g.L;
  caller->dim = res;
}

}  // namespace

namespace {

// The parts of a run most dimensions never take, out of line (see
// PaperUnits): the definition points shown, a queue pair for a run
// deeper than any before, a dimension's own unit settings.
[[gnu::noinline, gnu::cold]] void DefinitionPoints(PipeCtx& c, const EntRecord& dim, const EntDimension& src,
                                                   int32_t value, PipePointFn pt, const mat4& m) {
  PipePen pen{};
  pipe_pen_set(c, pen, dim);
  if (!src.dimse1) pt(c, point{src.p1.x, src.p1.y, src.z1}, 1, m, pen, value);
  if (!src.dimse2) pt(c, point{src.p2.x, src.p2.y, src.z1}, 1, m, pen, value);
}
[[gnu::noinline, gnu::cold]] void AddQueuePair(std::deque<QueuePair>& pool) {
  pool.emplace_back();
  pool.back().lines.reserve(kQueueReserve);
  pool.back().texts.reserve(kQueueReserve);
}
[[gnu::noinline, gnu::cold]] void OwnUnits(Run& r) { r.unit = DimApplyOwnUnits(r.d); }

// The regeneration of dim; results (when given) receives the five stored
// results. Drawing passes none: copying the whole record for results
// nobody keeps cost more than drawing the pieces.
void RegenerateRecord(PipeCtx& c, const EntRecord& dim, EntRecord* results, int32_t value, PipeLineFn line,
                      PipePointFn pt, const mat4& m) {
  if (!DimRecordSound(dim)) return;
  // The extra points only of a record that has them: a redraw reads every
  // dimension record from memory.
  EntDimension src;
  constexpr size_t kBeforeExtra = offsetof(EntDimension, extrapts);
  std::memcpy(static_cast<void*>(&src), static_cast<const void*>(&dim.dim), kBeforeExtra);
  if (src.hasextra)
    std::memcpy(reinterpret_cast<char*>(&src) + kBeforeExtra, reinterpret_cast<const char*>(&dim.dim) + kBeforeExtra,
                sizeof(EntDimension) - kBeforeExtra);
  else
    std::memset(reinterpret_cast<char*>(&src) + kBeforeExtra, 0, sizeof(EntDimension) - kBeforeExtra);
  // 1. Definition points.
  if (c.dim_ext_points && pt) DefinitionPoints(c, dim, src, value, pt, m);
  // 2. Queues, formatting settings, properties.
  std::deque<QueuePair>& pool = QueuePool();
  if (static_cast<int>(pool.size()) <= g_depth) AddQueuePair(pool);
  QueuePair& q = pool[static_cast<size_t>(g_depth)];
  ++g_depth;
  q.lines.clear();
  q.texts.clear();
  const DimFormatSettings saved = DimFormatSettings::Save();
  EntProps props = StateRec.props;
  props.ltype = 1;
  props.weight = 1;
  props.pen = 0;
  props.overshoot = 0;
  props.winltype = 1;
  if (!SavevarDimPreview()) ent_getprops(props, dim);

  Run r{c,       line,      pt,      m,       value, dim, src,   props, SavevarDimPieceOutput(), src.txtplaced != 0,
        q.lines, q.texts,   q,       q.lineRec, q.textRec, 0,   0,   0,     1,     1,
        0,       0,         0,       0,       0,     false, 0,  q.ownVal};
  r.elev = src.z1;
  r.nested = c.nest_depth > 0 || c.in_symbol;
  // 3. Unit override.
  if (r.d.dimint2 < 0 || r.d.dimint2 > 110) r.d.dimint2 = 0;
  r.unit = SavevarUnitSystem();
  if (r.d.dimint2 >= 100) OwnUnits(r);
  if (r.d.txtmode < 0 || r.d.txtmode > 3) r.d.txtmode = 2;
  Regenerate(r, results);
  saved.Restore();
  // 21. The line queue after the texts.
  for (const dimregen::entrectype& e : q.lines) OutQueued(r, e);
  q.lines.clear();
  q.texts.clear();
  --g_depth;
}

}  // namespace

void DimRegenerate(PipeCtx& c, EntRecord& dim, int32_t value, PipeLineFn line, PipePointFn pt, const mat4& m) {
  RegenerateRecord(c, dim, &dim, value, line, pt, m);
}

void DimRecompute(EntRecord& dim) {
  if (dim.kind != kEntDimension || ent_ispspace(dim, false)) return;
  PipeCtx c;
  pipe_ctx_draw(c);
  c.dim_ext_points = 0;
  const int32_t keep = SavevarDimPieceOutput();
  SetSavevarDimPieceOutput(kDimOutNothing);
  DimRegenerate(c, dim, -2, &pipe_null_line, &pipe_null_point, Ident());
  SetSavevarDimPieceOutput(keep);
}

void dim_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  if (e.kind != kEntDimension) return;
  RegenerateRecord(c, e, nullptr, mode, line, pt, m);
}

void RegisterDimensionDrawRoutine() {
  set_ent_draw_routine(kEntDimension, &dim_draw);
  set_dim_recompute(&DimRecompute);
}

}  // namespace krvn
