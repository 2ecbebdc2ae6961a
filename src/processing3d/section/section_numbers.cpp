// Section numbers on cut lines and the arrows at their ends.
#include "processing3d/section/section_numbers.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <string>

#include "core/drawing_state.h"
#include "core/math_constants.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
#include "platform/dialogs.h"
#include "processing3d/section/section_pieces.h"
#include "processing3d/section/section_settings.h"

namespace krvn {

namespace {

constexpr int32_t kMsgArrowsLocked = -1158;
constexpr size_t kPolyVertsOffset = offsetof(EntRecord, poly) + offsetof(EntPolygon, verts);

void SetVertex(EntRecord& e, int32_t i, point p) {
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + kPolyVertsOffset + sizeof(point) * static_cast<size_t>(i), &p,
              sizeof p);
}

// A triangle of size n pointing along the angle from `at`, taken through
// `back` when given.
void Triangle(EntRecord& e, double n, point at, double angle, const mat4* back) {
  EntInitDefault(e, kEntPolygon, 0);
  const point shape[3] = {{3 * n, 0, 0}, {n, 2 * n, 0}, {n, -2 * n, 0}};
  const double c = std::cos(angle), s = std::sin(angle);
  e.poly.nverts = 3;
  for (int32_t i = 0; i < 3; ++i) {
    point p{at.x + shape[i].x * c - shape[i].y * s, at.y + shape[i].x * s + shape[i].y * c, at.z};
    if (back) {
      point q;
      pnt_xform(p, q, *back);
      p = q;
    }
    SetVertex(e, i, p);
    e.poly.edgeflags[i] = 1;
  }
}

// An instance of the arrow symbol, scaled in plan by size, pointing along
// the angle from `at`, taken through `back` when given.
void SymbolArrow(EntRecord& e, const SymRec& sym, double size, point at, double angle, const mat4* back) {
  EntInitDefault(e, kEntSymbol, 0);
  e.sym.symaddr = lgl_addr{sym.addr};
  e.sym.symname.set(SymName(sym));
  mat4 m;
  setscale(m, size, size, 1);
  catrotate(m, angle, 2);
  cattran(m, at.x, at.y, at.z);
  if (back) catmat(m, *back);
  e.matrix = m;
}

// The arrow symbol's definition: the drawing's own, else loaded from the
// settings' arrow symbol file.
bool ArrowSymbol(const SectnParms& p, SymRec& sym) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return false;
  if (FindSymbolByName(space, kSectionArrowSymbol, sym)) return true;
  uint8_t stored[sizeof p.ArrowSymbolFile];
  std::memcpy(stored, p.ArrowSymbolFile, sizeof stored);
  const size_t length = std::min<size_t>(stored[0], sizeof stored - 1);
  const std::string file(reinterpret_cast<const char*>(stored) + 1, length);
  if (TrimBlanks(file).empty()) return false;
  return InsertSymbolFile(sym, file, kSectionArrowSymbol, false) == kSymFileOk && !isnil(lgl_addr{sym.addr});
}

std::string ArrowName(int32_t number) { return SectionNumberedName(kSectionArrowStem, number); }

bool HasAttribute(const EntRecord& e, const std::string& name) {
  AtrRecord a{};
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  return space && atr_findin(space, e.atrfirst, name, a);
}

// The angle of a segment's end seen for an unfolded section: turned a
// quarter from the segment, or for an arc taken from the end towards the
// centre.
double UnfoldArrowAngle(const SectionSegment& g, bool atEnd, bool flip) {
  if (std::fabs(g.bulge) >= 1e-12) {
    point c;
    double r = 0, s = 0, e = 0;
    bool ccw = true;
    bulgearc_calc(g.a, g.b, g.bulge, c, r, s, e, ccw);
    const point p = atEnd ? g.b : g.a;
    double a = std::atan2(c.y - p.y, c.x - p.x);
    if (flip != ccw) a += kPi;
    return a;
  }
  const double a = std::atan2(g.b.y - g.a.y, g.b.x - g.a.x);
  return a + (flip ? -kHalfPi : kHalfPi);
}

}  // namespace

void EncodeSectionNum(const SectionNumData& d, uint8_t* out) {
  std::memset(out, 0, kSectionNumSize);
  std::memcpy(out + 8, &d.number, 2);
  std::memcpy(out + 10, &d.direction, 8);
  std::memcpy(out + 19, &d.viewToWorld, 128);
}

void DecodeSectionNum(const uint8_t* in, SectionNumData& d) {
  std::memcpy(&d.number, in + 8, 2);
  std::memcpy(&d.direction, in + 10, 8);
  std::memcpy(&d.viewToWorld, in + 19, 128);
}

bool SectionReadNum(const EntRecord& cutLine, SectionNumData& d) {
  EntRecord e;
  if (isnil(cutLine.addr) || !ent_get(e, cutLine.addr, false)) return false;
  AtrRecord a{};
  if (!atr_findin(ActiveAddrSpace(), e.atrfirst, kSectionNumAttribute, a) || a.atrtype != kAtrLongString) return false;
  uint8_t value[256];
  std::memcpy(value, reinterpret_cast<const uint8_t*>(&a) + offsetof(AtrRecord, value), sizeof value);
  if (value[0] != kSectionNumSize) return false;
  DecodeSectionNum(value + 1, d);
  return true;
}

bool SectionNumberOf(const SectionStateRecord& s, const EntRecord& cutLine, int32_t& number) {
  if ((s.Substate >= kSecUpdateFirst && s.Substate <= kSecUpdateLast) || s.Substate == kSecBackgroundUpdate ||
      s.Substate == kSecBackgroundUpdateFromLine) {
    number = s.UpdateNumber;
    return true;
  }
  SectionNumData d;
  if (!SectionReadNum(cutLine, d)) return false;
  number = d.number;
  return true;
}

void SectionNumberStore(SectionStateRecord& s, EntRecord& cutLine, int32_t number) {
  if (isnil(cutLine.addr) || !ent_get(cutLine, cutLine.addr, false)) return;
  SectionNumData d;
  d.number = static_cast<int16_t>(number);
  d.direction = s.Settings.parms.Direction;
  d.viewToWorld = s.ViewToWorld;
  uint8_t data[kSectionNumSize];
  EncodeSectionNum(d, data);
  AtrRecord r{};
  ent_putstruct(cutLine, kSectionNumAttribute, data, r, true, kSectionNumSize);
}

void SectionNumberUpdate(SectionStateRecord& s, EntRecord& cutLine, int32_t number) {
  SectionNumData d;
  if (SectionReadNum(cutLine, d) && d.number == number) return;
  SectionNumberStore(s, cutLine, number);
  SectionArrows(s);
}

void SectionArrowsErase(SectionStateRecord& s) {
  if (!s.ArrowsShown || s.Settings.parms.AddArrows) return;
  for (const EntRecord& a : s.Arrow)
    if (a.kind != 0) ent_draw_dl(a, 0, false);
  s.ArrowsShown = 0;
}

void SectionArrows(SectionStateRecord& s) {
  const SectnParms p = s.Settings.parms;
  if (s.ArrowsShown && !p.AddArrows) SectionArrowsErase(s);
  if (s.Substate == kSecDrawPolyline || s.Substate == kSecDraw3DSecond) return;
  const EntRecord& cut = s.CutLine;
  const double n = p.AddArrows ? p.ArrowSize / 4 : std::fabs(ScreenBox.right - ScreenBox.left) / 70;
  // Symbol arrows when the symbol can be had; triangles otherwise, so that
  // the section keeps its marks.
  SymRec sym;
  const bool symbol = p.AddArrows && p.SymbolArrows && ArrowSymbol(p, sym);
  auto build = [&](EntRecord& e, point at, double angle, const mat4* back) {
    if (symbol)
      SymbolArrow(e, sym, p.SymbolSize, at, angle, back);
    else
      Triangle(e, n, at, angle, back);
  };
  if (cut.kind == kEntPolyline && p.Unfold) {
    const std::vector<SectionSegment> segs = SectionPolylineSegments(cut);
    if (segs.empty()) return;
    build(s.Arrow[0], segs.front().a, UnfoldArrowAngle(segs.front(), false, p.UnfoldFlip != 0), nullptr);
    build(s.Arrow[1], segs.back().b, UnfoldArrowAngle(segs.back(), true, p.UnfoldFlip != 0), nullptr);
  } else {
    point a, b;
    if (cut.kind == kEntLine || cut.kind == kEntLine3D) {
      const point p1 = cut.line.p1, p2 = cut.line.p2;  // copied out of the packed record
      a = p1;
      b = p2;
    } else if (cut.kind == kEntPolyline) {
      const std::vector<SectionSegment> segs = SectionPolylineSegments(cut);
      if (segs.empty()) return;
      a = segs.front().a;
      b = cut.pline.closed ? segs.back().a : segs.back().b;
    } else {
      platform::Beep(0);
      s.ArrowsShown = 0;
      return;
    }
    point va, vb;
    pnt_xform(a, va, s.WorldToView);
    pnt_xform(b, vb, s.WorldToView);
    build(s.Arrow[0], va, p.Direction, &s.ViewToWorld);
    build(s.Arrow[1], vb, p.Direction, &s.ViewToWorld);
  }
  if (p.AddArrows) {
    EntProps props = StateRec.props;
    props.color = p.ArrowClr;
    props.ltype = 1;
    const lgl_addr layer = SavevarCurrentLayer();
    lyr_endgroup(layer);
    int32_t number = 0;
    const bool numbered = SectionNumberOf(s, s.CutLine, number);
    for (EntRecord& a : s.Arrow) {
      if (!ent_add2lyr(a, props, layer)) continue;
      ent_draw_dl(a, 1, true);
      if (numbered) {
        const uint8_t tag[8] = {};
        AtrRecord r{};
        ent_putstruct(a, ArrowName(number), tag, r, true, 8);
      }
    }
    lyr_endgroup(layer);
  } else {
    for (const EntRecord& a : s.Arrow) ent_draw_dl(a, 1, false);
  }
  s.ArrowsShown = 1;
}

void SectionRenumber(SectionStateRecord& s) {
  SectnParms& p = s.Settings.parms;
  if (!s.CutLineNumbered) {
    const int16_t was = p.SectionNumber;
    p.SectionNumber = static_cast<int16_t>(was == -1 ? 0 : was + 1);
    s.CutLineNumbered = 1;
  }
  int32_t old = 0;
  if (p.AddArrows && SectionNumberOf(s, s.CutLine, old)) {
    const std::string name = ArrowName(old);
    ModeRecord m;
    mode_init(m);
    mode_lyr(m, kWalkAllLayers);
    std::vector<EntRecord> marked;
    lgl_addr at;
    EntRecord e;
    for (ent_first(at, m); !isnil(at);) {
      if (!ent_get(e, at, false)) break;
      ent_next(at, e, m);
      if (HasAttribute(e, name)) marked.push_back(e);
    }
    bool locked = false;
    for (EntRecord& a : marked) {
      const lgl_addr layer = a.layer;
      if (!lyr_writable(layer, ActiveAddrSpace())) {
        locked = true;
        continue;
      }
      ent_draw_dl(a, 0, true);
      ent_del(a);
    }
    if (locked) platform::ShowMessageDialog(msg_get(kMsgArrowsLocked), 0, 0);
  }
  SectionNumberStore(s, s.CutLine, p.SectionNumber);
  if (p.AddArrows) SectionArrows(s);
  SectionSettingsStore(s.Settings);
}

double SectionStoredDirection(SectionStateRecord& s, const EntRecord& cutLine) {
  SectionNumData d;
  if (!SectionReadNum(cutLine, d)) return s.Settings.parms.Direction;
  mat4 inv;
  double det = 0;
  bool singular = false;
  mat_invert_det(d.viewToWorld, inv, det, singular);
  if (!singular) {
    s.ViewToWorld = d.viewToWorld;
    s.WorldToView = inv;
  }
  return d.direction;
}

}  // namespace krvn
