#include "database/stored_entity.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/global_state.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/byte_fields.h"
#include "database/db_errors.h"
#include "database/entity_valid.h"
#include "database/layers.h"
#include "database/object_lists.h"
#include "database/undo_hooks.h"
#include "geometry/constants.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"
#include "text/fonts/font_cache.h"
#include "text/fonts/font_properties.h"

namespace krvn {

bool NoEntRepair = false;

namespace {

const GlobalResetRegistration kReset([] { NoEntRepair = false; });

StoredEntityServices& Services() {
  static StoredEntityServices s;
  return s;
}

// ---- byte helpers ---------------------------------------------------------------------

lgl_addr LinkOf(const uint8_t* b) { return Get<lgl_addr>(b, 0); }

// Plan point (x, y) at `at`.
void PutXY(uint8_t* b, size_t at, point p) {
  Put(b, at, p.x);
  Put(b, at + 8, p.y);
}
point GetXY(const uint8_t* b, size_t at, double z) { return point{Get<double>(b, at), Get<double>(b, at + 8), z}; }

// The two places and flag bytes of a two-point block.
void PutSeg(uint8_t* b, point p1, point p2, uint8_t f1, uint8_t f2) {
  Put(b, 8, p1);
  Put(b, 32, p2);
  b[56] = f1;
  b[57] = f2;
}

// Colours as read: negative ones become 1, anything that is neither a
// palette entry nor a true colour becomes 255.
int32_t ClampColor(int32_t c) {
  if (c < 0) return 1;
  if (ent_colorvalid(c)) return c;
  return 255;
}

constexpr int32_t kLayoutMark = 1;
constexpr uint8_t kUnderlineBit = 8;
constexpr uint8_t kOverlineBit = 16;
constexpr int32_t kFontStoredWidth = 8;
constexpr int32_t kTextMax = 255;
constexpr int32_t kFullCountBlocks = kPolyMaxVerts / 2;  // blocks of 256 vertices or points

// ---- walking a stored entity --------------------------------------------------------

// Reads the blocks of one stored entity in chain order. A block is taken only
// when it is a used slot that the walk has not visited before, so a damaged
// link or a loop ends the read instead of reading leftovers or going round.
class ChainReader {
 public:
  ChainReader(TKVAddrSpace* space, lgl_addr first) : space_(space), next_(first) {}

  // Reads the next block into b(); false when there is none to read.
  bool Step() {
    if (isnil(next_) || !guard_.Visit(next_) || !StoredBlockRead(space_, next_, block_)) return false;
    next_ = LinkOf(block_);
    return true;
  }
  const uint8_t* b() const { return block_; }
  lgl_addr next() const { return next_; }
  void setNext(lgl_addr a) { next_ = a; }
  TKVAddrSpace* space() const { return space_; }

  // Whether at least n readable blocks follow, without moving.
  bool HasAhead(int32_t n) const {
    ChainWalkGuard seen;
    uint8_t b[kBlockSize];
    lgl_addr a = next_;
    for (int32_t i = 0; i < n; ++i) {
      if (isnil(a) || !seen.Visit(a) || !StoredBlockRead(space_, a, b)) return false;
      a = LinkOf(b);
    }
    return true;
  }

 private:
  TKVAddrSpace* space_;
  lgl_addr next_;
  ChainWalkGuard guard_;
  uint8_t block_[kBlockSize] = {};
};

// Writes the blocks of an existing chain in order. The pointer of one block
// is used up before the next is asked for, since loading a page may move
// frames.
class ChainWriter {
 public:
  ChainWriter(TKVAddrSpace* space, lgl_addr first) : space_(space), next_(first) {}
  uint8_t* Next() {
    uint8_t* p = addrSpcPtr(space_, next_, true);
    next_ = LinkOf(p);
    return p;
  }
  lgl_addr next() const { return next_; }
  void setNext(lgl_addr a) { next_ = a; }

 private:
  TKVAddrSpace* space_;
  lgl_addr next_;
};

// ---- the format switch --------------------------------------------------------------

// Spaces written in the older format leave out the newer entity properties.
void ApplySaveFormat(EntRecord& e, const TKVAddrSpace* space) {
  if (!space || space->saveFormat != 1) return;
  e.material = 0;
  e.winltype = 0;
  e.factor = 0.0;
  e.dispflags = 0;
  e.aux1 = 0;
  e.aux2 = 0;
  if (e.kind == kEntText) {
    e.text.underline = 0;
    e.text.overline = 0;
  }
}

bool HasStoredLayout(int32_t kind) { return ent_iskind(kind) && kind != kEntUnused29; }

// ---- stored strings of symbol and reference instances ------------------------------

std::string ReadBlobString(TKVAddrSpace* space, lgl_addr head) {
  if (isnil(head) || !addrSpcValid(space, head)) return std::string();
  // blob_len is bounded by the blocks the chain holds.
  int32_t length = std::min(blob_len(space, head), kTextMax);
  if (length <= 0) return std::string();
  std::vector<uint8_t> buf(static_cast<size_t>(length));
  if (!blob_read(space, head, buf.data(), length)) return std::string();
  return std::string(buf.begin(), buf.end());
}

void WriteBlobString(TKVAddrSpace* space, lgl_addr& head, const std::string& s) {
  blob_write(space, head, s.data(), false, static_cast<int32_t>(s.size()));
}

// ---- reading the kind blocks ----------------------------------------------------------

// Control points of curves and the extra points of dimensions: three per
// block as x, y pairs, z the elevation.
bool ReadTriples(ChainReader& r, point* pts, int32_t n, double z) {
  const int32_t blocks = (n - 1) / 3 + 1;
  for (int32_t j = 0; j < blocks; ++j) {
    if (!r.Step()) return false;
    for (int32_t k = 0; k < 3 && 3 * j + k < n; ++k) pts[3 * j + k] = GetXY(r.b(), 8 + 16 * static_cast<size_t>(k), z);
  }
  return true;
}

void WriteTriples(ChainWriter& w, const point* pts, int32_t n) {
  const int32_t blocks = (n - 1) / 3 + 1;
  for (int32_t j = 0; j < blocks; ++j) {
    uint8_t* b = w.Next();
    for (int32_t k = 0; k < 3 && 3 * j + k < n; ++k) PutXY(b, 8 + 16 * static_cast<size_t>(k), pts[3 * j + k]);
  }
}

bool ReadText(EntRecord& e, ChainReader& r) {
  EntText t = e.text;
  const uint8_t* b = r.b();
  const double x = Get<double>(b, 8), y = Get<double>(b, 16);
  t.angle = Get<double>(b, 24);
  t.size = Get<double>(b, 32);
  t.slant = Get<double>(b, 40);
  const int32_t length = Get<int32_t>(b, 48);
  e.weight = static_cast<uint8_t>(Get<int32_t>(b, 52) & 0xFF);
  t.aspect = Get<double>(b, 56);
  if (!r.Step()) {
    e.text = t;
    return false;
  }
  b = r.b();
  const uint8_t fontLen = std::min<uint8_t>(b[8], kFontStoredWidth);
  std::string font(reinterpret_cast<const char*>(b + 9), fontLen);
  const double p2x = Get<double>(b, 24);
  t.z1 = blk_getreal(b, 4);
  t.z2 = blk_getreal(b, 5);
  t.fontkind = b[48];
  const bool newLayout = b[49] != 0;
  const uint8_t lineFlags = b[54];
  const double p2y = Get<double>(b, 56);
  t.p1 = point{x, y, t.z1};
  if (newLayout) {
    KnockOutRecord k{static_cast<uint8_t>(b[50] & 1), static_cast<uint8_t>(b[51] & 1), b[52], b[53]};
    txt_fixalign(k);
    t.knockout = k.knockout;
    t.knockborder = k.knockborder;
    t.halign = k.halign;
    t.valign = k.valign;
    t.p2 = point{p2x, p2y, t.z1};
    t.underline = (lineFlags & kUnderlineBit) ? 1 : 0;
    t.overline = (lineFlags & kOverlineBit) ? 1 : 0;
  } else {
    KnockOutRecord k;
    InitKnockOut(k);
    t.knockout = k.knockout;
    t.knockborder = k.knockborder;
    t.halign = k.halign;
    t.valign = k.valign;
    t.p2 = point{0.0, 0.0, t.z1};
    t.underline = 0;
    t.overline = 0;
  }
  TTFFillRec fill = t.ttf;
  uint8_t kind = t.fontkind;
  ent_getfontnames(e, font, kind, fill);
  t.font.set(font);
  t.fontkind = kind;
  t.ttf = fill;
  t.fontidx = GetFontIndex(font, kind);

  lgl_addr start = r.next();
  std::string text;
  const bool ok = blk_getstr(r.space(), start, length, text, kTextMax);
  t.text.set(text);
  e.text = t;
  return ok;
}

bool ReadAtrText(EntRecord& e, ChainReader& r) {
  EntAtrText t = e.atext;
  t.linked = 0;
  t.linkaddr = NilAddr();
  const uint8_t* b = r.b();
  const double x = Get<double>(b, 8), y = Get<double>(b, 16);
  t.z1 = blk_getreal(b, 3);
  t.z2 = blk_getreal(b, 4);
  t.angle = Get<double>(b, 40);
  t.size = Get<double>(b, 48);
  t.slant = Get<double>(b, 56);
  t.p1 = point{x, y, t.z1};
  bool ok = r.Step();
  std::string font;
  bool newLayout = false;
  if (ok) {
    b = r.b();
    t.atflags = Get<int32_t>(b, 8);
    t.atpart = Get<int32_t>(b, 12);
    t.aspect = Get<double>(b, 16);
    t.atown = Get<lgl_addr>(b, 24);
    t.atblob2 = Get<lgl_addr>(b, 32);
    t.atshared = Get<lgl_addr>(b, 40);
    font.assign(reinterpret_cast<const char*>(b + 49), std::min<uint8_t>(b[48], kFontStoredWidth));
    t.fontkind = b[60];
    newLayout = b[61] != 0;
  }
  const bool k3 = ok && r.Step();
  if (k3) {
    b = r.b();
    t.atopt1 = b[28] & 1;
    t.atopt2 = b[29] & 1;
  } else {
    t.atopt1 = 0;
    t.atopt2 = 0;
  }
  if (newLayout && k3) {
    KnockOutRecord k{static_cast<uint8_t>(b[24] & 1), static_cast<uint8_t>(b[25] & 1), b[26], b[27]};
    txt_fixalign(k);
    t.knockout = k.knockout;
    t.knockborder = k.knockborder;
    t.halign = k.halign;
    t.valign = k.valign;
    t.p2 = point{Get<double>(b, 8), Get<double>(b, 16), t.z1};
  } else {
    KnockOutRecord k;
    InitKnockOut(k);
    t.knockout = k.knockout;
    t.knockborder = k.knockborder;
    t.halign = k.halign;
    t.valign = k.valign;
    t.p2 = point{0.0, 0.0, t.z1};
  }
  e.atext = t;
  if (ok) {
    TTFFillRec fill = t.ttf;
    uint8_t kind = t.fontkind;
    ent_getfontnames(e, font, kind, fill);
    t.font.set(font);
    t.fontkind = kind;
    t.ttf = fill;
    t.fontidx = GetFontIndex(font, kind);
    e.atext = t;
  }
  return ok && k3;
}

bool ReadDimension(EntRecord& e, ChainReader& r) {
  EntDimension d = e.dim;
  const uint8_t* b = r.b();
  const point p1 = GetXY(b, 8, 0), p2 = GetXY(b, 24, 0), p3 = GetXY(b, 40, 0);
  point p4{}, p5{};
  bool ok = r.Step();
  if (ok) {
    b = r.b();
    p4 = GetXY(b, 8, 0);
    d.dimexo1 = Get<double>(b, 24);
    d.dimexo2 = Get<double>(b, 32);
    d.dimexe = Get<double>(b, 40);
    d.dimdli = Get<double>(b, 48);
    d.txtangle = Get<double>(b, 56);
    ok = r.Step();
  }
  if (ok) {
    b = r.b();
    d.measlen = Get<double>(b, 8);
    d.txtfixang = Get<double>(b, 16);
    d.dimmovr = Get<double>(b, 24);
    d.dimval2 = Get<double>(b, 32);
    d.dimtxtsz = Get<double>(b, 40);
    d.dimasz = Get<double>(b, 48);
    d.arratio = Get<double>(b, 56);
    ok = r.Step();
  }
  if (ok) {
    b = r.b();
    d.dmaspct = Get<double>(b, 8);
    d.txtangle2 = Get<double>(b, 16);
    d.z1 = blk_getreal(b, 3);
    d.z2 = blk_getreal(b, 4);
    d.dmslant = Get<double>(b, 40);
    d.dimint1 = Get<int32_t>(b, 48);
    const int32_t i2 = Get<int32_t>(b, 52);
    d.dimint2 = i2 >= 0 && i2 <= 110 ? i2 : 0;
    d.dmtxtoff = Get<double>(b, 56);
    ok = r.Step();
  }
  uint8_t fontLen = 0;
  if (ok) {
    b = r.b();
    p5 = GetXY(b, 8, 0);
    d.dimtxtclr = ClampColor(Get<int32_t>(b, 24));
    d.dimticclr = ClampColor(Get<int32_t>(b, 28));
    d.dimtp = Get<double>(b, 32);
    d.dimtm = Get<double>(b, 40);
    d.dimtol = b[48] & 1;
    d.dimlim = b[49] & 1;
    d.dimflag1 = b[50] & 1;
    d.dimflag2 = b[51] & 1;
    d.dinstd = b[52] & 1;
    d.filledarrow = b[53] & 1;
    d.fontkind = b[54];
    fontLen = std::min<uint8_t>(b[55], kFontStoredWidth);
    d.dimint3 = Get<int32_t>(b, 56);
    ok = r.Step();
  }
  std::string font;
  const bool k6 = ok;
  if (ok) {
    b = r.b();
    d.nextra = Get<int32_t>(b, 8);
    d.dmtxtwt = Get<int32_t>(b, 12);
    d.dimtic = Get<int32_t>(b, 16);
    d.txtmode = Get<int32_t>(b, 20);
    d.dmticwt = Get<int32_t>(b, 24);
    font.assign(reinterpret_cast<const char*>(b + 32), fontLen);
    d.hasextra = b[40] & 1;
    d.dimtih = b[41] & 1;
    d.dimtoh = b[42] & 1;
    d.dimse1 = b[43] & 1;
    d.dimse2 = b[44] & 1;
    d.txtplaced = b[45] & 1;
    d.dimflag3 = b[46] & 1;
    d.dimtad = b[47] & 1;
    const double real = Get<double>(b, 48);
    d.dimreal = real >= 1.0 && real <= 8.0 ? real : 1.0;
    d.dimflag4 = b[56] & 1;
    d.dimflag5 = b[57] & 1;
    d.dimflag6 = b[58] & 1;
    if (d.nextra < 0 || d.nextra > kDimMaxExtra) {
      // More extra points than the record holds: the stored count is
      // damaged, and so is whatever follows.
      d.hasextra = 0;
      d.nextra = 0;
    }
  }
  const double z = d.z1;
  d.p1 = point{p1.x, p1.y, z};
  d.p2 = point{p2.x, p2.y, z};
  d.p3 = point{p3.x, p3.y, z};
  d.p4 = point{p4.x, p4.y, z};
  d.p5 = point{p5.x, p5.y, z};
  if (ok && d.hasextra) {
    point pts[kDimMaxExtra] = {};
    for (int32_t i = 0; i < kDimMaxExtra; ++i) pts[i] = d.extrapts[i];
    ok = ReadTriples(r, pts, d.nextra, z);
    for (int32_t i = 0; i < kDimMaxExtra; ++i) d.extrapts[i] = pts[i];
  }
  e.dim = d;
  if (k6) {
    TTFFillRec fill = d.ttf;
    uint8_t kind = d.fontkind;
    ent_getfontnames(e, font, kind, fill);
    d.dimfont.set(font);
    d.fontkind = kind;
    d.ttf = fill;
    e.dim = d;
  }
  return ok;
}

// Vertices of polygons and points of splines: two per block.
bool ReadPairs(ChainReader& r, EntRecord& e, int32_t n, bool polygon, int32_t& got) {
  got = 0;
  for (int32_t k = 0; 2 * k < n; ++k) {
    if (!r.Step()) return false;
    const uint8_t* b = r.b();
    for (int32_t j = 0; j < 2 && 2 * k + j < n; ++j) {
      const int32_t i = 2 * k + j;
      const point p = Get<point>(b, 8 + 24 * static_cast<size_t>(j));
      if (polygon) {
        e.poly.verts[i] = p;
        e.poly.edgeflags[i] = b[56 + j] & 1;
      } else {
        e.spline.pts[i] = p;
      }
      got = i + 1;
    }
  }
  return true;
}

bool ReadKindBlocks(EntRecord& e, ChainReader& r, bool loadObject) {
  const uint8_t* b = r.b();
  switch (e.kind) {
    case kEntLine:
    case kEntConstLine: {
      const double z1 = blk_getreal(b, 3), z2 = blk_getreal(b, 6);
      e.line.p1 = GetXY(b, 8, z1);
      e.line.p2 = GetXY(b, 32, z2);
      return true;
    }
    case kEntLine3D:
      e.line.p1 = GetXY(b, 8, Get<double>(b, 40));
      e.line.p2 = GetXY(b, 24, Get<double>(b, 48));
      return true;
    case kEntCircle: {
      EntCircle c = e.circle;
      c.z1 = blk_getreal(b, 4);
      c.z2 = blk_getreal(b, 5);
      c.centre = GetXY(b, 8, c.z1);
      c.radius = std::fabs(Get<double>(b, 24));
      c.startang = 0.0;
      c.endang = twopi;
      e.circle = c;
      return true;
    }
    case kEntArc: {
      EntCircle c = e.circle;
      c.z1 = blk_getreal(b, 6);
      c.z2 = blk_getreal(b, 7);
      c.centre = GetXY(b, 8, c.z1);
      c.startang = Get<double>(b, 24);
      c.endang = Get<double>(b, 32);
      c.radius = std::fabs(Get<double>(b, 40));
      e.circle = c;
      return true;
    }
    case kEntPoint: {
      EntMarker m = e.marker;
      m.p1 = GetXY(b, 8, blk_getreal(b, 3));
      m.p2 = GetXY(b, 32, blk_getreal(b, 6));
      m.style = Get<int32_t>(b, 56);
      m.param = Get<int32_t>(b, 60);
      e.marker = m;
      return true;
    }
    case kEntEllipse: {
      EntEllipse el = e.ellipse;
      el.centre = GetXY(b, 8, 0.0);
      el.xrad = std::fabs(Get<double>(b, 24));
      el.yrad = std::fabs(Get<double>(b, 32));
      el.unused = 0.0;
      el.startang = Get<double>(b, 40);
      el.endang = Get<double>(b, 48);
      el.rotang = Get<double>(b, 56);
      const bool ok = r.Step();
      if (ok) {
        el.z1 = blk_getreal(r.b(), 1);
        el.z2 = blk_getreal(r.b(), 2);
      }
      e.ellipse = el;
      return ok;
    }
    case kEntBezier:
    case kEntBSpline: {
      EntCurve c = e.curve;
      const int32_t stored = Get<int32_t>(b, 8);
      if (e.kind == kEntBSpline) c.order = Get<int32_t>(b, 12);
      c.z1 = blk_getreal(b, 2);
      c.z2 = blk_getreal(b, 3);
      // The record holds 20 points; a larger stored count is damage.
      c.npts = std::clamp(stored, 0, kCurveMaxPoints);
      point pts[kCurveMaxPoints];
      for (int32_t i = 0; i < kCurveMaxPoints; ++i) pts[i] = c.pts[i];
      const bool ok = ReadTriples(r, pts, c.npts, c.z1) && stored == c.npts;
      for (int32_t i = 0; i < kCurveMaxPoints; ++i) c.pts[i] = pts[i];
      e.curve = c;
      return ok;
    }
    case kEntText:
      return ReadText(e, r);
    case kEntAtrText:
      return ReadAtrText(e, r);
    case kEntDimension:
      return ReadDimension(e, r);
    case kEntSymbol: {
      EntSymbol s = e.sym;
      s.symaddr = Get<lgl_addr>(b, 8);
      s.nameblob = Get<lgl_addr>(b, 16);
      s.symdata = Get<lgl_addr>(b, 24);
      s.symopt1 = b[32];
      s.symopt2 = b[33] <= 1 ? b[33] : 0;
      s.symname.set(ReadBlobString(r.space(), s.nameblob));
      e.sym = s;
      return true;
    }
    case kEntXRef: {
      EntXRef x = e.xref;
      x.xrefidx = Get<int32_t>(b, 8);
      x.pathblob = Get<lgl_addr>(b, 16);
      x.xrefopt1 = b[24];
      x.xrefopt2 = b[25];
      x.xrefopt3 = b[26];
      x.xrefpath.set(ReadBlobString(r.space(), x.pathblob));
      e.xref = x;
      return true;
    }
    case kEntArc3D: {
      EntArc3D a = e.arc3d;
      a.radius = Get<double>(b, 8);
      a.startang = Get<double>(b, 16);
      a.endang = Get<double>(b, 24);
      a.divs = b[32];
      a.closed = b[33] & 1;
      e.arc3d = a;
      return true;
    }
    case kEntCylinder: {
      EntCylinder c = e.cyl;
      c.radius = Get<double>(b, 8);
      c.height = Get<double>(b, 16);
      c.startang = Get<double>(b, 24);
      c.endang = Get<double>(b, 32);
      c.divs = b[40];
      c.closed = b[41] & 1;
      e.cyl = c;
      return true;
    }
    case kEntCone: {
      EntCone c = e.cone;
      c.radius = Get<double>(b, 8);
      c.startang = Get<double>(b, 16);
      c.endang = Get<double>(b, 24);
      c.apex = Get<point>(b, 32);
      c.divs = b[56];
      c.closed = b[57] & 1;
      e.cone = c;
      return true;
    }
    case kEntTruncCone: {
      EntTruncCone c = e.tcone;
      c.radius1 = Get<double>(b, 8);
      c.radius2 = Get<double>(b, 16);
      c.startang = Get<double>(b, 24);
      c.endang = Get<double>(b, 32);
      c.divs = b[40];
      c.closed = b[41] & 1;
      const bool ok = r.Step();
      if (ok) c.topcentre = Get<point>(r.b(), 8);
      e.tcone = c;
      return ok;
    }
    case kEntTorus: {
      EntTorus t = e.torus;
      t.radius1 = Get<double>(b, 8);
      t.radius2 = Get<double>(b, 16);
      t.startang1 = Get<double>(b, 24);
      t.startang2 = Get<double>(b, 32);
      t.endang1 = Get<double>(b, 40);
      t.endang2 = Get<double>(b, 48);
      t.divs1 = b[56];
      t.divs2 = b[57];
      t.closed = b[58] & 1;
      e.torus = t;
      return true;
    }
    case kEntSphere: {
      EntSphere s = e.sphere;
      s.radius = Get<double>(b, 8);
      s.startang1 = Get<double>(b, 16);
      s.startang2 = Get<double>(b, 24);
      s.endang1 = Get<double>(b, 32);
      s.endang2 = Get<double>(b, 40);
      s.divs1 = b[48];
      s.divs2 = b[49];
      s.closed = b[50] & 1;
      e.sphere = s;
      return true;
    }
    case kEntPatch: {
      e.patch.udivs = Get<int32_t>(b, 8);
      e.patch.vdivs = Get<int32_t>(b, 12);
      for (int32_t k = 0; k < 8; ++k) {
        if (!r.Step()) return false;
        e.patch.cpts[2 * k] = Get<point>(r.b(), 8);
        e.patch.cpts[2 * k + 1] = Get<point>(r.b(), 32);
      }
      return true;
    }
    case kEntBox: {
      e.box.corners[0] = Get<point>(b, 8);
      e.box.corners[1] = Get<point>(b, 32);
      if (!r.Step()) return false;
      e.box.corners[2] = Get<point>(r.b(), 8);
      e.box.corners[3] = Get<point>(r.b(), 32);
      return true;
    }
    case kEntPolygon:
    case kEntSlab:
    case kEntVoid: {
      const uint8_t stored = b[16];
      e.poly.closed = b[17] & 1;
      e.poly.isslab = b[18] & 1;
      e.poly.voidfirst = Get<lgl_addr>(b, 24);
      e.poly.top = Get<point>(b, 32);
      e.poly.voidlast = Get<lgl_addr>(b, 56);
      const int32_t n = ent_countfrombyte(stored, stored == 0 && r.HasAhead(kFullCountBlocks));
      if (n < 1) {
        e.poly.nverts = 0;
        e.poly.top = point{0, 0, 0};
        e.poly.verts[0] = point{0, 0, 0};
        return true;
      }
      int32_t got = 0;
      const bool ok = ReadPairs(r, e, n, true, got);
      // Never more vertices than were read.
      e.poly.nverts = got;
      return ok;
    }
    case kEntSpline: {
      const uint8_t stored = b[8];
      e.spline.endmode = b[9];
      e.spline.divs = b[10];
      e.spline.tension = Get<double>(b, 16);
      if (!r.Step()) {
        e.spline.npts = 0;
        return false;
      }
      e.spline.tan1 = Get<point>(r.b(), 8);
      e.spline.tan2 = Get<point>(r.b(), 32);
      const int32_t n = ent_countfrombyte(stored, stored == 0 && r.HasAhead(kFullCountBlocks));
      int32_t got = 0;
      const bool ok = ReadPairs(r, e, n, false, got);
      e.spline.npts = got;
      return ok;
    }
    case kEntPolyline: {
      EntPolyline p = e.pline;
      p.vfirst = Get<lgl_addr>(b, 8);
      p.vlast = Get<lgl_addr>(b, 16);
      const uint8_t flags = b[24];
      p.plbyte = b[25];
      p.z1 = blk_getreal(b, 4);
      p.z2 = blk_getreal(b, 5);
      p.voidfirst = Get<lgl_addr>(b, 48);
      p.voidlast = Get<lgl_addr>(b, 56);
      if (!addrSpcValid(r.space(), p.voidfirst) || !addrSpcValid(r.space(), p.voidlast)) {
        p.voidfirst = NilAddr();
        p.voidlast = NilAddr();
      }
      p.closed = (flags & 3) ? 1 : 0;
      p.hasvoids = (flags & 2) ? 1 : 0;
      p.plflag2 = p.closed && (flags & 4) ? 1 : 0;
      e.pline = p;
      return true;
    }
    case kEntRevolution: {
      EntRevolution v = e.rev;
      v.vfirst = Get<lgl_addr>(b, 8);
      v.vlast = Get<lgl_addr>(b, 16);
      v.revval1 = Get<double>(b, 24);
      v.revval2 = Get<double>(b, 32);
      v.divs1 = b[40];
      v.divs2 = b[41];
      v.revflag = b[42];
      e.rev = v;
      return true;
    }
    default: {  // 30..45
      EntObjectPart o = e.obj;
      o.obj = 0;
      o.objblob = Get<lgl_addr>(b, 8);
      o.objstamp[1] = Get<int32_t>(b, 24);
      o.objstamp[0] = Get<int32_t>(b, 28);
      e.obj = o;
      const int32_t offset = Get<int32_t>(b, 16);
      if (e.kind == kEntObject && offset != 0) {
        // Older drawings kept every object entity as kind 30 with the class
        // offset here; an offset past the object kinds is damage.
        const int32_t kind = kEntObject + (offset & 0xFF);
        if (kind > kEntLastObject) {
          e.kind = kEntNone;
          return false;
        }
        e.kind = static_cast<uint8_t>(kind);
      }
      if (Services().attachObject) Services().attachObject(e, loadObject, 0, false);
      return true;
    }
  }
}

// ---- writing the kind blocks ---------------------------------------------------------

void WriteTextBlocks(EntRecord& e, ChainWriter& w, TKVAddrSpace* space, bool undo) {
  EntText t = e.text;
  t.fontidx = GetFontIndex(t.font.str(), t.fontkind);
  e.text = t;
  const std::string text = t.text.str();
  uint8_t* b = w.Next();
  PutXY(b, 8, t.p1);
  Put(b, 24, t.angle);
  Put(b, 32, t.size);
  Put(b, 40, t.slant);
  Put(b, 48, static_cast<int32_t>(text.size()));
  Put(b, 52, static_cast<int32_t>(e.weight));
  Put(b, 56, t.aspect);
  b = w.Next();
  const std::string font = t.font.str().substr(0, kFontStoredWidth);
  b[8] = static_cast<uint8_t>(font.size());
  std::memset(b + 9, 0, kFontStoredWidth);
  std::memcpy(b + 9, font.data(), font.size());
  Put(b, 24, t.p2.x);
  Put(b, 32, t.z1);
  Put(b, 40, t.z2);
  b[48] = t.fontkind;
  b[49] = kLayoutMark;
  b[50] = t.knockout;
  b[51] = t.knockborder;
  b[52] = t.halign;
  b[53] = t.valign;
  b[54] = static_cast<uint8_t>((t.underline ? kUnderlineBit : 0) | (t.overline ? kOverlineBit : 0));
  Put(b, 56, t.p2.y);
  lgl_addr start = w.next();
  blk_putstr(space, start, static_cast<int32_t>(text.size()), text);
  ent_setfontnames(e, t.fontkind, t.font.str(), undo, t.ttf);
}

void WriteAtrTextBlocks(EntRecord& e, ChainWriter& w, bool undo) {
  const EntAtrText t = e.atext;
  uint8_t* b = w.Next();
  PutXY(b, 8, t.p1);
  Put(b, 24, t.z1);
  Put(b, 32, t.z2);
  Put(b, 40, t.angle);
  Put(b, 48, t.size);
  Put(b, 56, t.slant);
  b = w.Next();
  Put(b, 8, t.atflags);
  Put(b, 12, t.atpart);
  Put(b, 16, t.aspect);
  Put(b, 24, t.atown);
  Put(b, 32, t.atblob2);
  Put(b, 40, t.atshared);
  const std::string font = t.font.str().substr(0, kFontStoredWidth);
  b[48] = static_cast<uint8_t>(font.size());
  std::memset(b + 49, 0, kFontStoredWidth);
  std::memcpy(b + 49, font.data(), font.size());
  b[60] = t.fontkind;
  b[61] = kLayoutMark;
  b = w.Next();
  PutXY(b, 8, t.p2);
  b[24] = t.knockout;
  b[25] = t.knockborder;
  b[26] = t.halign;
  b[27] = t.valign;
  b[28] = t.atopt1;
  b[29] = t.atopt2;
  ent_setfontnames(e, t.fontkind, t.font.str(), undo, t.ttf);
}

void WriteDimensionBlocks(EntRecord& e, ChainWriter& w, bool undo) {
  const EntDimension d = e.dim;
  uint8_t* b = w.Next();
  PutXY(b, 8, d.p1);
  PutXY(b, 24, d.p2);
  PutXY(b, 40, d.p3);
  Put(b, 56, int64_t{0});
  b = w.Next();
  PutXY(b, 8, d.p4);
  Put(b, 24, d.dimexo1);
  Put(b, 32, d.dimexo2);
  Put(b, 40, d.dimexe);
  Put(b, 48, d.dimdli);
  Put(b, 56, d.txtangle);
  b = w.Next();
  Put(b, 8, d.measlen);
  Put(b, 16, d.txtfixang);
  Put(b, 24, d.dimmovr);
  Put(b, 32, d.dimval2);
  Put(b, 40, d.dimtxtsz);
  Put(b, 48, d.dimasz);
  Put(b, 56, d.arratio);
  b = w.Next();
  Put(b, 8, d.dmaspct);
  Put(b, 16, d.txtangle2);
  Put(b, 24, d.z1);
  Put(b, 32, d.z2);
  Put(b, 40, d.dmslant);
  Put(b, 48, d.dimint1);
  Put(b, 52, d.dimint2);
  Put(b, 56, d.dmtxtoff);
  const std::string font = d.dimfont.str().substr(0, kFontStoredWidth);
  b = w.Next();
  PutXY(b, 8, d.p5);
  Put(b, 24, d.dimtxtclr);
  Put(b, 28, d.dimticclr);
  Put(b, 32, d.dimtp);
  Put(b, 40, d.dimtm);
  b[48] = d.dimtol;
  b[49] = d.dimlim;
  b[50] = d.dimflag1;
  b[51] = d.dimflag2;
  b[52] = d.dinstd;
  b[53] = d.filledarrow;
  b[54] = d.fontkind;
  b[55] = static_cast<uint8_t>(font.size());
  Put(b, 56, d.dimint3);
  Put(b, 60, int32_t{0});
  b = w.Next();
  Put(b, 8, d.nextra);
  Put(b, 12, d.dmtxtwt);
  Put(b, 16, d.dimtic);
  Put(b, 20, d.txtmode);
  Put(b, 24, d.dmticwt);
  std::memset(b + 32, 0, kFontStoredWidth);
  std::memcpy(b + 32, font.data(), font.size());
  b[40] = d.hasextra;
  b[41] = d.dimtih;
  b[42] = d.dimtoh;
  b[43] = d.dimse1;
  b[44] = d.dimse2;
  b[45] = d.txtplaced;
  b[46] = d.dimflag3;
  b[47] = d.dimtad;
  Put(b, 48, d.dimreal);
  b[56] = d.dimflag4;
  b[57] = d.dimflag5;
  b[58] = d.dimflag6;
  b[59] = 0;
  b[60] = 0;
  if (d.hasextra) {
    point pts[kDimMaxExtra];
    for (int32_t i = 0; i < kDimMaxExtra; ++i) pts[i] = d.extrapts[i];
    WriteTriples(w, pts, d.nextra);
  }
  ent_setfontnames(e, d.fontkind, d.dimfont.str(), undo, d.ttf);
}

void WriteKindBlocks(EntRecord& e, ChainWriter& w, TKVAddrSpace* space, bool undo) {
  switch (e.kind) {
    case kEntLine:
    case kEntConstLine: {
      const EntLine l = e.line;
      uint8_t* b = w.Next();
      PutXY(b, 8, l.p1);
      Put(b, 24, l.p1.z);
      PutXY(b, 32, l.p2);
      Put(b, 48, l.p2.z);
      break;
    }
    case kEntLine3D: {
      const EntLine l = e.line;
      uint8_t* b = w.Next();
      PutXY(b, 8, l.p1);
      PutXY(b, 24, l.p2);
      Put(b, 40, l.p1.z);
      Put(b, 48, l.p2.z);
      break;
    }
    case kEntCircle: {
      const EntCircle c = e.circle;
      uint8_t* b = w.Next();
      PutXY(b, 8, c.centre);
      Put(b, 24, std::fabs(c.radius));
      Put(b, 32, c.z1);
      Put(b, 40, c.z2);
      break;
    }
    case kEntArc: {
      EntCircle c = e.circle;
      double s = c.startang, en = c.endang;
      fixangs(s, en);
      c.startang = s;
      c.endang = en;
      e.circle = c;
      uint8_t* b = w.Next();
      PutXY(b, 8, c.centre);
      Put(b, 24, c.startang);
      Put(b, 32, c.endang);
      Put(b, 40, std::fabs(c.radius));
      Put(b, 48, c.z1);
      Put(b, 56, c.z2);
      break;
    }
    case kEntPoint: {
      const EntMarker m = e.marker;
      uint8_t* b = w.Next();
      Put(b, 8, m.p1);
      Put(b, 32, m.p2);
      Put(b, 56, m.style);
      Put(b, 60, m.param);
      break;
    }
    case kEntEllipse: {
      const EntEllipse el = e.ellipse;
      uint8_t* b = w.Next();
      PutXY(b, 8, el.centre);
      Put(b, 24, std::fabs(el.xrad));
      Put(b, 32, std::fabs(el.yrad));
      Put(b, 40, el.startang);
      Put(b, 48, el.endang);
      Put(b, 56, el.rotang);
      b = w.Next();
      Put(b, 8, el.z1);
      Put(b, 16, el.z2);
      break;
    }
    case kEntBezier:
    case kEntBSpline: {
      const EntCurve c = e.curve;
      uint8_t* b = w.Next();
      Put(b, 8, c.npts);
      Put(b, 12, e.kind == kEntBSpline ? c.order : int32_t{0});
      Put(b, 16, c.z1);
      Put(b, 24, c.z2);
      point pts[kCurveMaxPoints];
      for (int32_t i = 0; i < kCurveMaxPoints; ++i) pts[i] = c.pts[i];
      WriteTriples(w, pts, c.npts);
      break;
    }
    case kEntText:
      WriteTextBlocks(e, w, space, undo);
      break;
    case kEntAtrText:
      WriteAtrTextBlocks(e, w, undo);
      break;
    case kEntDimension:
      WriteDimensionBlocks(e, w, undo);
      break;
    case kEntSymbol: {
      EntSymbol s = e.sym;
      if (Services().findSymbol) {
        bool scaleDependent = false;
        lgl_addr a = NilAddr();
        Services().findSymbol(space, s.symname.str(), a, scaleDependent);
        s.symaddr = a;
      }
      lgl_addr blob = s.nameblob;
      WriteBlobString(space, blob, s.symname.str());
      s.nameblob = blob;
      if (s.symopt2 > 1) s.symopt2 = 0;
      e.sym = s;
      uint8_t* b = w.Next();
      Put(b, 8, s.symaddr);
      Put(b, 16, s.nameblob);
      Put(b, 24, s.symdata);
      b[32] = s.symopt1;
      b[33] = s.symopt2;
      break;
    }
    case kEntXRef: {
      EntXRef x = e.xref;
      lgl_addr blob = x.pathblob;
      WriteBlobString(space, blob, x.xrefpath.str());
      x.pathblob = blob;
      e.xref = x;
      uint8_t* b = w.Next();
      Put(b, 8, x.xrefidx);
      Put(b, 12, int32_t{0});
      Put(b, 16, x.pathblob);
      b[24] = x.xrefopt1;
      b[25] = x.xrefopt2;
      b[26] = x.xrefopt3;
      break;
    }
    case kEntArc3D: {
      const EntArc3D a = e.arc3d;
      uint8_t* b = w.Next();
      Put(b, 8, a.radius);
      Put(b, 16, a.startang);
      Put(b, 24, a.endang);
      b[32] = static_cast<uint8_t>(a.divs);
      b[33] = a.closed & 1;
      break;
    }
    case kEntCylinder: {
      const EntCylinder c = e.cyl;
      uint8_t* b = w.Next();
      Put(b, 8, c.radius);
      Put(b, 16, c.height);
      Put(b, 24, c.startang);
      Put(b, 32, c.endang);
      b[40] = static_cast<uint8_t>(c.divs);
      b[41] = c.closed & 1;
      break;
    }
    case kEntCone: {
      const EntCone c = e.cone;
      uint8_t* b = w.Next();
      Put(b, 8, c.radius);
      Put(b, 16, c.startang);
      Put(b, 24, c.endang);
      Put(b, 32, c.apex);
      b[56] = static_cast<uint8_t>(c.divs);
      b[57] = c.closed & 1;
      break;
    }
    case kEntTruncCone: {
      const EntTruncCone c = e.tcone;
      uint8_t* b = w.Next();
      Put(b, 8, c.radius1);
      Put(b, 16, c.radius2);
      Put(b, 24, c.startang);
      Put(b, 32, c.endang);
      b[40] = static_cast<uint8_t>(c.divs);
      b[41] = c.closed & 1;
      PutSeg(w.Next(), c.topcentre, c.topcentre, 0, 0);
      break;
    }
    case kEntTorus: {
      const EntTorus t = e.torus;
      uint8_t* b = w.Next();
      Put(b, 8, t.radius1);
      Put(b, 16, t.radius2);
      Put(b, 24, t.startang1);
      Put(b, 32, t.startang2);
      Put(b, 40, t.endang1);
      Put(b, 48, t.endang2);
      b[56] = static_cast<uint8_t>(t.divs1);
      b[57] = static_cast<uint8_t>(t.divs2);
      b[58] = t.closed & 1;
      break;
    }
    case kEntSphere: {
      const EntSphere s = e.sphere;
      uint8_t* b = w.Next();
      Put(b, 8, s.radius);
      Put(b, 16, s.startang1);
      Put(b, 24, s.startang2);
      Put(b, 32, s.endang1);
      Put(b, 40, s.endang2);
      b[48] = static_cast<uint8_t>(s.divs1);
      b[49] = static_cast<uint8_t>(s.divs2);
      b[50] = s.closed & 1;
      break;
    }
    case kEntPatch: {
      uint8_t* b = w.Next();
      Put(b, 8, e.patch.udivs);
      Put(b, 12, e.patch.vdivs);
      Put(b, 56, int32_t{kEntPatch});
      for (int32_t k = 0; k < 8; ++k) PutSeg(w.Next(), e.patch.cpts[2 * k], e.patch.cpts[2 * k + 1], 0, 0);
      break;
    }
    case kEntBox:
      PutSeg(w.Next(), e.box.corners[0], e.box.corners[1], 0, 0);
      PutSeg(w.Next(), e.box.corners[2], e.box.corners[3], 0, 0);
      break;
    case kEntPolygon:
    case kEntSlab:
    case kEntVoid: {
      const int32_t n = e.poly.nverts;
      uint8_t* b = w.Next();
      b[16] = ent_countbyte(n);
      b[17] = e.poly.closed & 1;
      b[18] = e.poly.isslab & 1;
      Put(b, 24, e.poly.voidfirst);
      Put(b, 32, e.poly.top);
      Put(b, 56, e.poly.voidlast);
      for (int32_t k = 0; 2 * k < n; ++k) {
        const int32_t i = 2 * k;
        // An odd count still fills the second place from the record.
        PutSeg(w.Next(), e.poly.verts[i], e.poly.verts[i + 1], e.poly.edgeflags[i] & 1,
               e.poly.edgeflags[i + 1] & 1);
      }
      break;
    }
    case kEntSpline: {
      const int32_t n = e.spline.npts;
      uint8_t* b = w.Next();
      b[8] = ent_countbyte(n);
      b[9] = static_cast<uint8_t>(e.spline.endmode);
      b[10] = static_cast<uint8_t>(e.spline.divs);
      Put(b, 16, e.spline.tension);
      PutSeg(w.Next(), e.spline.tan1, e.spline.tan2, 0, 0);
      for (int32_t k = 0; 2 * k < n; ++k) PutSeg(w.Next(), e.spline.pts[2 * k], e.spline.pts[2 * k + 1], 0, 0);
      break;
    }
    case kEntPolyline: {
      EntPolyline p = e.pline;
      if (!isnil(p.voidfirst)) p.closed = 1;
      e.pline = p;
      uint8_t* b = w.Next();
      Put(b, 8, p.vfirst);
      Put(b, 16, p.vlast);
      b[24] = static_cast<uint8_t>((p.closed ? 1 : 0) | (!isnil(p.voidfirst) ? 2 : 0) |
                                   (p.closed && p.plflag2 ? 4 : 0));
      Put(b, 32, p.z1);
      Put(b, 40, p.z2);
      Put(b, 48, p.voidfirst);
      Put(b, 56, p.voidlast);
      break;
    }
    case kEntRevolution: {
      const EntRevolution v = e.rev;
      uint8_t* b = w.Next();
      Put(b, 8, v.vfirst);
      Put(b, 16, v.vlast);
      Put(b, 24, v.revval1);
      Put(b, 32, v.revval2);
      b[40] = static_cast<uint8_t>(v.divs1);
      b[41] = static_cast<uint8_t>(v.divs2);
      b[42] = static_cast<uint8_t>(v.revflag);
      break;
    }
    default: {  // 30..45
      if (Services().saveObject && e.obj.obj != 0) Services().saveObject(e);
      const EntObjectPart o = e.obj;
      uint8_t* b = w.Next();
      Put(b, 8, o.objblob);
      Put(b, 16, int32_t{0});
      Put(b, 20, int32_t{0});
      Put(b, 24, o.objstamp[1]);
      Put(b, 28, o.objstamp[0]);
      break;
    }
  }
}

void AccumulateExtents(const EntRecord& e, EntExtents* ext, int32_t count) {
  if (!ext || !Services().extentAcc) return;
  point mn = ext->min, mx = ext->max;
  Services().extentAcc(e, mn, mx, count == 0);
  ext->min = mn;
  ext->max = mx;
}

}  // namespace

void SetStoredEntityServices(const StoredEntityServices& services) { Services() = services; }
const StoredEntityServices& GetStoredEntityServices() { return Services(); }

// ---- block counts ------------------------------------------------------------------------

int32_t txt_blockcount(std::string_view text) {
  return static_cast<int32_t>((text.size() + kBlockPayload - 1) / kBlockPayload);
}

int32_t ent_blockcount(const EntRecord& e) {
  switch (e.kind) {
    case kEntBezier:
    case kEntBSpline:
      return 5 + ((e.curve.npts - 1) / 3 + 1);
    case kEntEllipse:
    case kEntBox:
    case kEntTruncCone:
      return 6;
    case kEntText:
      return 6 + txt_blockcount(e.text.text.str());
    case kEntDimension:
      return e.dim.hasextra ? 10 + ((e.dim.nextra - 1) / 3 + 1) : 10;
    case kEntPolygon:
    case kEntSlab:
    case kEntVoid:
      return 5 + (e.poly.nverts + 1) / 2;
    case kEntAtrText:
      return 7;
    case kEntSpline:
      return 6 + (e.spline.npts + 1) / 2;
    case kEntPatch:
      return 13;
    default:
      if (HasStoredLayout(e.kind)) return 5;
      raise_dberr(kDbErrEntityKindSize);
  }
}

// ---- texts and reals ---------------------------------------------------------------------

void blk_putstr(TKVAddrSpace* space, lgl_addr& start, int32_t length, std::string_view text) {
  const int32_t n = std::clamp<int32_t>(length, 0, static_cast<int32_t>(text.size()));
  int32_t done = 0;
  while (done < n && addrSpcValid(space, start)) {
    uint8_t* p = addrSpcPtr(space, start, true);
    const int32_t k = std::min(kBlockPayload, n - done);
    std::memcpy(p + 8, text.data() + done, static_cast<size_t>(k));
    done += k;
    start = LinkOf(p);
  }
}

bool blk_getstr(TKVAddrSpace* space, lgl_addr& start, int32_t length, std::string& text, int32_t maxLen) {
  text.clear();
  if (length <= 0 || isnil(start)) return true;
  const size_t want = static_cast<size_t>(std::min(length, std::clamp(maxLen, 0, kTextMax)));
  if (want == 0) return true;
  uint8_t b[kBlockSize];
  ChainWalkGuard guard;
  if (!guard.Visit(start) || !StoredBlockRead(space, start, b)) return false;
  std::string got;
  for (;;) {
    const size_t k = std::min<size_t>(kBlockPayload, want - got.size());
    got.append(reinterpret_cast<const char*>(b + 8), k);
    start = LinkOf(b);
    if (got.size() >= want) break;
    if (isnil(start)) return true;  // cut short by a nil link: an empty text
    if (!guard.Visit(start) || !StoredBlockRead(space, start, b)) {
      while (!got.empty() && got.back() == ' ') got.pop_back();
      text = got;
      return false;
    }
  }
  while (!got.empty() && got.back() == ' ') got.pop_back();
  text = got;
  return true;
}

double blk_getreal(const uint8_t* block, int32_t index) {
  const double v = Get<double>(block, 8 * static_cast<size_t>(index));
  if (!std::isfinite(v) || std::fabs(v) < 1e-24) return 0.0;
  return v;
}

void txt_fixalign(KnockOutRecord& k) {
  if (k.halign == 4 && k.valign == 0) {
    k.halign = 1;
    k.valign = 2;
  }
}

// ---- font names ----------------------------------------------------------------------------

void ent_getfontnames(const EntRecord& e, std::string& fontName, uint8_t& fontKind, TTFFillRec& fill) {
  ReadTextFont(e, fontName, fontKind, fill);
}

void ent_setfontnames(EntRecord& e, uint8_t fontKind, std::string_view fontName, bool undo,
                      const TTFFillRec& fill) {
  const lgl_addr first = e.atrfirst, last = e.atrlast;
  WriteTextFont(e, fontName.substr(0, kFontNameMax), fontKind, fill);
  if (!eq_lgl_addr(first, e.atrfirst) || !eq_lgl_addr(last, e.atrlast)) {
    lgl_addr next;
    ent_writehdr(e, undo, next);
  }
}

// ---- reading -------------------------------------------------------------------------------

bool ReadEntityRecord(EntRecord& e, lgl_addr addr, TKVAddrSpace* space, bool loadObject) {
  e.kind = kEntNone;
  e.next = NilAddr();
  e.prev = NilAddr();
  e.matrix = identmat;
  if (!space || !addrSpcValid(space, addr)) return false;
  e.addr = addr;
  e.space = AddrSpaceIdOf(space);

  ChainReader r(space, addr);
  if (!r.Step()) return false;
  const uint8_t* b = r.b();
  e.next = Get<lgl_addr>(b, 8);
  e.prev = Get<lgl_addr>(b, 16);
  const uint8_t kind = b[32];
  if (!HasStoredLayout(kind)) return false;
  e.color = ClampColor(Get<int32_t>(b, 24));
  e.ssbits = Get<int32_t>(b, 28);
  e.ltype = b[33];
  e.weight = b[34];
  e.pen = b[35];
  e.options = b[36];
  e.dispflags = b[37];
  e.material = Get<int16_t>(b, 38);
  e.overshoot = Get<double>(b, 40);
  e.spacing = Get<double>(b, 48);
  const int32_t flags = Get<int32_t>(b, 60);
  e.grpend = flags & 1;
  e.hatched = (flags >> 2) & 1;
  if (kind == kEntConstLine) {
    e.ssbits = 0;
    e.ltype = 1;
    e.weight = 1;
    e.material = 0;
    e.overshoot = 0.0;
    e.spacing = 1.0;
  }
  std::memset(e.work3, 0, sizeof e.work3);
  e.work = 0;
  e.grpcount = 0;
  e.work2 = 0;

  if (!r.Step()) return false;
  b = r.b();
  e.layer = Get<lgl_addr>(b, 8);
  for (int i = 0; i < 4; ++i) e.extra[i] = Get<int32_t>(b, 16 + 4 * static_cast<size_t>(i));
  e.atrfirst = Get<lgl_addr>(b, 32);
  e.atrlast = Get<lgl_addr>(b, 40);
  e.readable = b[48];
  e.hatchopts = b[49];
  e.winltype = static_cast<uint8_t>(b[50] + 1);
  e.aux1 = b[51];
  e.aux2 = b[52];
  e.scaledep = b[53];
  std::memcpy(e.optbytes, b + 54, 8);
  if (e.optbytes[7] > 1) e.optbytes[7] = 0;
  e.aux3 = b[62];
  e.grpno = 0;

  mat4 m = identmat;
  if (!r.Step()) return false;
  b = r.b();
  for (int c = 0; c < 3; ++c) {
    m.m[0][c] = Get<double>(b, 8 + 8 * static_cast<size_t>(c));
    m.m[1][c] = Get<double>(b, 32 + 8 * static_cast<size_t>(c));
  }
  const double factor = Get<double>(b, 56);
  e.factor = factor >= 1e-6 ? factor : 8.0;
  if (!r.Step()) {
    e.matrix = m;
    return false;
  }
  b = r.b();
  for (int c = 0; c < 3; ++c) {
    m.m[2][c] = Get<double>(b, 8 + 8 * static_cast<size_t>(c));
    m.m[3][c] = Get<double>(b, 32 + 8 * static_cast<size_t>(c));
  }
  e.matrix = m;
  e.aux4 = b[56];

  if (!r.Step()) return false;
  e.kind = kind;
  const bool ok = ReadKindBlocks(e, r, loadObject);
  if (!ok) return false;

  bool rewrite = false;
  switch (e.kind) {
    case kEntLine:
    case kEntBezier:
    case kEntPoint:
    case kEntLine3D:
    case kEntBSpline:
    case kEntDimension:
    case kEntConstLine:
      break;
    default:
      if (!NoEntRepair) {
        mat4 mm = e.matrix;
        if (!mat_valid(mm, 40, false)) {
          e.matrix = mm;
          rewrite = true;
        }
      }
      break;
  }
  if (e.kind == kEntEllipse) {
    mat4 mm = e.matrix;
    mat_fixdiag(mm);
    if (std::memcmp(&mm, &m, sizeof mm) != 0) rewrite = true;
    e.matrix = mm;
  }
  if (rewrite) {
    lgl_addr next;
    ent_writehdr(e, false, next);
  }
  return true;
}

// ---- writing -------------------------------------------------------------------------------

void ent_writehdr(EntRecord& e, bool undo, lgl_addr& next) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (undo && Services().entHdrChanged) Services().entHdrChanged(e);
  if (e.kind == kEntPolyline && Services().plineBakeMatrix) {
    const mat4 m = e.matrix;
    if (std::memcmp(&m, &identmat, sizeof m) != 0 && !ent_hasmatrix(e)) Services().plineBakeMatrix(e);
  }
  // The record takes what is stored, so that it equals what reads back.
  if (e.kind == kEntLine && e.pen == 0) e.pen = 5;
  if (e.kind == kEntConstLine) {
    e.ssbits = 0;
    e.ltype = 1;
    e.weight = 1;
    e.material = 0;
    e.overshoot = 0.0;
    e.spacing = 1.0;
  }
  if (e.scaledep == 1) e.hatchopts = static_cast<uint8_t>(e.hatchopts & ~8);
  if (e.optbytes[7] > 1) e.optbytes[7] = 0;
  const mat4 m = e.matrix;

  ChainWriter w(space, e.addr);
  uint8_t* b = w.Next();
  Put(b, 8, e.next);
  Put(b, 16, e.prev);
  Put(b, 24, e.color);
  Put(b, 28, e.ssbits);
  b[32] = e.kind;
  b[33] = static_cast<uint8_t>(e.ltype & 0xFF);
  b[34] = e.weight;
  b[35] = e.pen;
  b[36] = e.options;
  b[37] = e.dispflags;
  Put(b, 38, e.material);
  Put(b, 40, e.overshoot);
  Put(b, 48, e.spacing);
  Put(b, 56, int32_t{0});
  // Bits 0 and 1 belong to the group and not-in-use operations.
  const int32_t flags = (Get<int32_t>(b, 60) & ~4) | (e.hatched ? 4 : 0);
  Put(b, 60, flags);

  b = w.Next();
  Put(b, 8, e.layer);
  for (int i = 0; i < 4; ++i) Put(b, 16 + 4 * static_cast<size_t>(i), e.extra[i]);
  Put(b, 32, e.atrfirst);
  Put(b, 40, e.atrlast);
  b[48] = e.readable;
  b[49] = e.hatchopts;
  b[50] = static_cast<uint8_t>(e.winltype - 1);
  b[51] = e.aux1;
  b[52] = e.aux2;
  b[53] = e.scaledep;
  std::memcpy(b + 54, e.optbytes, 8);
  b[62] = e.aux3;
  b[63] = 0;

  b = w.Next();
  for (int c = 0; c < 3; ++c) {
    Put(b, 8 + 8 * static_cast<size_t>(c), m.m[0][c]);
    Put(b, 32 + 8 * static_cast<size_t>(c), m.m[1][c]);
  }
  Put(b, 56, e.factor);

  b = w.Next();
  for (int c = 0; c < 3; ++c) {
    Put(b, 8 + 8 * static_cast<size_t>(c), m.m[2][c]);
    Put(b, 32 + 8 * static_cast<size_t>(c), m.m[3][c]);
  }
  b[56] = e.aux4;
  std::memset(b + 57, 0, 7);
  next = w.next();
}

void ent_writehdr_undo(EntRecord& e) {
  lgl_addr next;
  ent_writehdr(e, true, next);
}

bool ent_write(EntRecord& e, bool withExtents, EntExtents* extents, bool undo, int32_t count,
               EntExtents* extents2) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) return false;
  ApplySaveFormat(e, space);
  if (!ent_valid(e, true, true)) return false;
  if (!HasStoredLayout(e.kind)) raise_dberr(kDbErrEntityKindLayout);
  const bool differs = undo && Services().entChanged ? Services().entChanged(e) : true;

  lgl_addr k1;
  ent_writehdr(e, false, k1);
  ChainWriter w(space, k1);
  WriteKindBlocks(e, w, space, undo);
  if (ent_isobject(e)) {
    if (Services().attachObject) Services().attachObject(e, false, 0, false);
    if (differs && Services().rebuildObject) Services().rebuildObject(e);
  }
  if (withExtents) {
    AccumulateExtents(e, extents, count);
    AccumulateExtents(e, extents2, count);
  }
  return true;
}

bool ent_storable(const EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space || !HasStoredLayout(e.kind)) return false;
  EntRecord check = e;
  ApplySaveFormat(check, space);
  return ent_valid(check, true, true);
}

bool ent_write_undo(EntRecord& e, bool withExtents, EntExtents* extents, int32_t count, EntExtents* extents2) {
  // While an undo record is applied the extents are restored with it.
  return ent_write(e, withExtents && !UndoHooks().IsApplying(), extents, true, count, extents2);
}

bool WriteNewEntity(TKVAddrSpace* space, EntRecord& e, const EntProps& props, lgl_addr layerAddr, lgl_addr& addr,
                    int32_t& count, EntExtents* extents2, EntExtents* extents, bool withExtents,
                    lgl_addr& layerLast, lgl_addr& layerFirst, bool append) {
  if (!space || !lyr_writable(layerAddr, space)) return false;

  for (int i = 0; i < 4; ++i) e.extra[i] = 0;
  e.ssbits = 0;
  e.space = AddrSpaceIdOf(space);
  e.addr = NilAddr();
  e.atrfirst = NilAddr();
  e.atrlast = NilAddr();
  e.prev = NilAddr();
  e.next = NilAddr();
  ent_setprops(props, e);
  switch (e.kind) {
    case kEntSymbol:
      e.sym.nameblob = NilAddr();
      e.sym.symdata = NilAddr();
      break;
    case kEntXRef:
      e.xref.pathblob = NilAddr();
      break;
    case kEntAtrText:
      e.atext.atown = NilAddr();
      e.atext.atblob2 = NilAddr();
      e.atext.atshared = NilAddr();
      break;
    case kEntSlab: {
      const point top = e.poly.top, v0 = e.poly.verts[0];
      if (std::fabs(top.x - v0.x) < 1e-12 && std::fabs(top.y - v0.y) < 1e-12 && std::fabs(top.z - v0.z) < 1e-12) {
        e.poly.top = point{0, 0, 0};
        e.poly.isslab = 0;
        e.kind = kEntPolygon;
      }
      break;
    }
    default:
      if (ent_isobject(e)) {
        e.obj.objblob = NilAddr();
        const TTimeStamp s = TimeStampTracker().CurrentStamp();
        e.obj.objstamp[0] = s.date;
        e.obj.objstamp[1] = s.counter;
      }
      break;
  }

  // A record that cannot be stored is refused before anything is allocated
  // or linked; ent_write would leave its blocks zero-filled in the chain.
  // Object entities are checked once their object is attached.
  {
    EntRecord check = e;
    ApplySaveFormat(check, space);
    if (!ent_isobject(e) && !ent_valid(check, true, true)) return false;
  }
  const int32_t blocks = ent_blockcount(e);

  lgl_addr head = NilAddr();
  if (!blk_alloc(space, head, blocks, true)) return false;
  e.layer = layerAddr;
  e.addr = head;
  addr = head;

  const lgl_addr first0 = layerFirst, last0 = layerLast;
  bool linkedBehind = false;
  lgl_addr oldNext = NilAddr();
  // Takes the new entity out again: anchors and the old last entity's link
  // as before, its live object dropped, its blocks released.
  auto rollBack = [&]() {
    if (linkedBehind) Put(addrSpcPtr(space, last0, true), 8, oldNext);
    layerFirst = first0;
    layerLast = last0;
    if (space->objects) space->objects->Remove(head);
    blk_free(space, head);
    setnil(e.addr);
    setnil(addr);
  };

  try {
    if (append) {
      e.next = NilAddr();
      e.prev = last0;
      if (isnil(first0)) {
        layerFirst = head;
      } else {
        uint8_t* p = addrSpcPtr(space, last0, true);
        oldNext = Get<lgl_addr>(p, 8);
        Put(p, 8, head);
        linkedBehind = true;
      }
      layerLast = head;
    }
    if (ent_isobject(e) && Services().attachObject) Services().attachObject(e, false, e.obj.obj, true);
    EntRecord check = e;
    ApplySaveFormat(check, space);
    if (!HasStoredLayout(e.kind) || !ent_valid(check, true, true)) {
      rollBack();
      return false;
    }
    if (Services().entAdded) Services().entAdded(e);
    if (!ent_write(e, withExtents, extents, true, count, extents2)) {
      rollBack();
      return false;
    }
  } catch (...) {
    rollBack();
    throw;
  }
  ++count;

  if (e.kind == kEntSymbol && Services().findSymbol) {
    bool scaleDependent = false;
    lgl_addr a = NilAddr();
    Services().findSymbol(space, e.sym.symname.str(), a, scaleDependent);
    if (scaleDependent) {
      e.scaledep = 1;
      lgl_addr next;
      ent_writehdr(e, true, next);
    }
  }
  return true;
}

}  // namespace krvn
