#include "core/math_constants.h"
#include "commands/key_input.h"
#include "text/dimensions/dim_angular.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "architecture/walls.h"
#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/angles.h"
#include "core/dimension_settings.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/iteration_modes.h"
#include "display/entity_pick.h"
#include "display/redraw.h"
#include "display/view_routines.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"
#include "text/dimensions/dim_pieces.h"
#include "text/dimensions/dim_text.h"
#include "fonts/font_cache.h"

namespace krvn {

namespace {

constexpr int32_t kLabelExit = 233;
constexpr int32_t kMsgNotLine = 513;
constexpr int32_t kPromptFirst = 514;
constexpr int32_t kPromptSecond = 515;
constexpr int32_t kMsgParallel = 516;
constexpr int32_t kPromptArc = 747;
constexpr int32_t kPromptText = 748;
constexpr int32_t kPromptGap = 749;
constexpr int32_t kPromptPlace = 757;

enum : int32_t {
  kDone = 0,
  kFirst = 1,
  kSecond = 2,
  kArc = 3,
  kText = 4,
  kPlace = 5,
  kTextMenu = 6,
  kLinesMenu = 7,
  kArrowsMenu = 8,
  kEscape = 9,
};

double Dir(point a, point b) { return atan2_snap(b.x - a.x, b.y - a.y); }
double Dist(point a, point b) { return std::hypot(b.x - a.x, b.y - a.y); }
point At(point p, double a, double d) { return point{p.x + d * std::cos(a), p.y + d * std::sin(a), p.z}; }

// The arrow's half-width h and length h * aspect.
double HalfWidth() { return SavevarDimasz() * SavevarDimtxtsz() / 2; }
double ArrowLength() { return HalfWidth() * SavevarArratio(); }

}  // namespace

void DimLabels(bool full) {
  Lblsinit();
  if (full) {
    lblsetti(6, 15, SavevarLayerSearch());
    Lblseti(8, 369);
    Lblseti(9, 370);
    Lblseti(10, 371);
  }
  Lblseti(20, kLabelExit);
  lblson1();
}

void DimArcPreview(EntRecord& rec, point c, double end, double start, double radius) {
  EntInitDefault(rec, kEntArc, 0);
  EntCircle a = rec.circle;
  a.centre = point{c.x, c.y, SavevarZBase()};
  a.radius = radius;
  a.startang = start;
  a.endang = end;
  a.z1 = SavevarZBase();
  a.z2 = SavevarZHeight();
  rec.circle = a;
  const EntProps p = DimPieceProps();
  rec.color = p.color;
  rec.ltype = p.ltype;
  rec.winltype = p.winltype;
  ent_draw_dl(rec, 1, false);
}

bool DimLine(point p1, point p2, const EntProps& props) { return DimAddLine(p1, p2, props); }

void DimArrow(point tip, point c, const EntProps& properties, double radius, double b) {
  if (SavevarDimtic() != 0) return;
  EntProps props = properties;
  props.color = SavevarDimticclr();
  const double h = HalfWidth();
  point base = At(tip, b, -h * SavevarArratio());
  base = At(c, Dir(c, base), radius);
  const point n{-std::sin(b) * h, std::cos(b) * h, 0};
  const point l{base.x + n.x, base.y + n.y, tip.z}, rr{base.x - n.x, base.y - n.y, tip.z};
  if (SavevarFilledarrow()) {
    DimFilledArrow(tip, l, rr, props);
  } else {
    DimLine(tip, l, props);
    DimLine(tip, rr, props);
  }
}

void DimExtLine(point c, point e, const EntProps& props, double radius) {
  const double d = Dist(c, e);
  if (!(radius > d) || d <= 0) return;
  const double u = Dir(c, e);
  DimLine(At(e, u, SavevarDimexo1()), At(c, u, radius + SavevarDimexe()), props);
}

void DimArcEndTrim(point c, double& angle, double radius, double b) {
  if (!SavevarFilledarrow()) return;
  point p = At(c, angle, radius);
  p = At(p, b, -ArrowLength());
  angle = Dir(c, p);
}

bool DimArrowsFit(point c, double radius, double q, double o) {
  return Dist(At(c, q, radius), At(c, o, radius)) > 4 * ArrowLength();
}

namespace {

// Picks a line or a wall edge; false when nothing, or another kind
// (message 513), was found.
bool PickLine(point at, point& x1, point& x2) {
  ModeRecord m;
  mode_init1(m);
  EntRecord e;
  if (!ent_pick_near(e, at, m, 0, false)) return false;
  if (e.kind == kEntLine) {
    const EntLine l = e.line;
    x1 = l.p1;
    x2 = l.p2;
  } else if (e.kind != kEntWall || !NearestWallLine(e, at, x1, x2)) {
    wrterri(kMsgNotLine, true);
    return false;
  }
  if (!std::isfinite(x1.x) || !std::isfinite(x1.y) || !std::isfinite(x2.x) || !std::isfinite(x2.y)) {
    wrterri(kMsgNotLine, true);
    return false;
  }
  ent_draw_dl(e, 0, true);
  ent_draw_dl(e, 1, true);
  return true;
}

// Stores an arc of the dimension on the current layer.
void AddArc(point c, double start, double end, double r) {
  EntRecord e;
  EntInitDefault(e, kEntArc, 0);
  EntCircle a = e.circle;
  a.centre = point{c.x, c.y, SavevarZBase()};
  a.radius = r;
  a.startang = start;
  a.endang = end;
  a.z1 = SavevarZBase();
  a.z2 = SavevarZHeight();
  e.circle = a;
  if (ent_add2lyr(e, DimPieceProps(), SavevarCurrentLayer()) && SavevarDimensionsShown()) ent_draw_dl(e, 1, true);
}

// Draws the arc preview (without storing it) or takes it off.
void Preview(DimAngleState& r, bool show) {
  if (show) {
    DimArcPreview(r.preview, r.c, r.t, r.s, r.r);
    r.previewShown = 1;
  } else if (r.previewShown) {
    ent_draw_dl(r.preview, 0, false);
    r.previewShown = 0;
  }
}

// ---- the states ----

void SecondLine(DimAngleState& r) {
  if (!intr_lines(r.a1, r.a2, r.b1, r.b2, r.c) || lines_parallel(r.a1, r.a2, r.b1, r.b2, pixtol2())) {
    wrterri(kMsgParallel, true);
    r.step = kFirst;
    return;
  }
  r.c.z = SavevarZBase();
  lyr_endgroup(SavevarCurrentLayer());
  intr_lines(r.a1, r.a2, r.p1, r.p2, r.k1);
  intr_lines(r.b1, r.b2, r.p1, r.p2, r.k2);
  // A pick line along a leg meets it nowhere: the pick point stands in.
  if (Dist(r.p1, r.p2) < 1e-9 || lines_parallel(r.a1, r.a2, r.p1, r.p2, 1e-12)) r.k1 = r.p1;
  if (Dist(r.p1, r.p2) < 1e-9 || lines_parallel(r.b1, r.b2, r.p1, r.p2, 1e-12)) r.k2 = r.p2;
  r.e1 = DimFarEnd(r.c, r.k1, r.a1, r.a2);
  r.e2 = DimFarEnd(r.c, r.k2, r.b1, r.b2);
  r.o = Dir(r.c, r.k2);
  r.q = Dir(r.c, r.k1);
  Cursor().ref_point = r.c;
  r.step = kArc;
}

void ArcPosition(DimAngleState& r, point m) {
  // An arc through the crossing itself has no size: the place is asked again.
  if (!(Dist(m, r.c) > 1e-9)) return;
  if (SavevarAngleType() == 1 || SavevarAngleType() == 2) SetSavevarAngleType(0);
  const double a = Dir(r.c, m);
  if (betweenang(a, r.o, r.q)) {
    r.s = r.o;
    r.t = r.q;
  } else {
    r.s = r.q;
    r.t = r.o;
  }
  r.span = r.t - r.s;
  if (r.span < 0) r.span += kTwoPi;
  r.r = Dist(m, r.c);
  r.step = kText;
}

void TextDone(DimAngleState& r) {
  std::string text(reinterpret_cast<const char*>(r.text + 1), std::min<size_t>(r.text[0], 80));
  const uint8_t kind = SavevarDmwinfont() ? 1 : 0;
  txtmapdeg(text, 80, kind == 1);
  r.text[0] = static_cast<uint8_t>(text.size());
  std::memcpy(r.text + 1, text.data(), text.size());
  const int32_t font = GetFontIndex(SavevarDimfont(), kind);
  const double ts = SavevarDimtxtsz(), asp = SavevarDmaspct();
  r.width = txt_width(text, font, ts, asp, 0);
  r.space = txt_width(" ", font, ts, asp, 0);
  const double plus = SavevarDimAngPlusTol(), minus = SavevarDimAngMinusTol();
  if (SavevarDimtol() && (plus > 0 || minus > 0)) r.width += DimToleranceWidth(font, true, r.space, minus, plus, asp, ts);
  double mid = r.s + r.t;
  if (r.s >= r.t) mid += kTwoPi;
  mid /= 2;
  r.textPos = At(r.c, mid, r.r);
  r.gap = DimTextGap(r.c, r.textPos, r.span, r.s, r.t, r.width + r.space, r.r, r.g1, r.g2) ? 1 : 0;
  fixangs(r.s, r.t);
  r.savedS = r.s;
  r.savedT = r.t;
  const bool inside = DimArrowsFit(r.c, r.r, r.q, r.o) || r.span > kPi;
  DimArcEndTrim(r.c, r.s, r.r, inside ? r.s - kPi / 2 : r.s + kPi / 2);
  DimArcEndTrim(r.c, r.t, r.r, inside ? r.t + kPi / 2 : r.t - kPi / 2);
  DimExtLine(r.c, r.e1, DimPieceProps(), r.r);
  DimExtLine(r.c, r.e2, DimPieceProps(), r.r);
  Preview(r, true);
  r.step = kPlace;
}

void Finish(DimAngleState& r) {
  const bool inside = DimArrowsFit(r.c, r.r, r.q, r.o) || r.span > kPi;
  const bool arrows = SavevarDimasz() != 0;
  if (inside) {
    if (r.gap) {
      Preview(r, false);
      AddArc(r.c, r.s, Dir(r.c, r.g1), r.r);
      AddArc(r.c, Dir(r.c, r.g2), r.t, r.r);
    } else {
      AddArc(r.c, r.s, r.t, r.r);
    }
    if (arrows) {
      DimArrow(At(r.c, r.savedS, r.r), r.c, DimPieceProps(), r.r, r.savedS - kPi / 2);
      DimArrow(At(r.c, r.savedT, r.r), r.c, DimPieceProps(), r.r, r.savedT + kPi / 2);
    }
  } else {
    AddArc(r.c, r.s, r.t, r.r);
    const double e = r.r > 1e-12 ? SavevarDimasz() * SavevarDimtxtsz() * SavevarArratio() / r.r : 0;
    AddArc(r.c, r.s < e ? r.s - e + kTwoPi : r.s - e, r.s, r.r);
    AddArc(r.c, r.t, r.t + e, r.r);
    if (arrows) {
      DimArrow(At(r.c, r.savedS, r.r), r.c, DimPieceProps(), r.r, r.savedS + kPi / 2);
      DimArrow(At(r.c, r.savedT, r.r), r.c, DimPieceProps(), r.r, r.savedT - kPi / 2);
    }
  }
  r.previewShown = 0;
  point at = r.textPos;
  if (r.gap)
    at = point{at.x - r.width / 2,
               at.y - std::cos(SavevarDmslant()) * SavevarDimtxtsz() * SavevarDmaspct() / 2, at.z};
  at.z = SavevarZBase();
  EntRecord templ;
  DimTemplateFromSettings(templ);
  const std::string text(reinterpret_cast<const char*>(r.text + 1), std::min<size_t>(r.text[0], 80));
  DimPlainTextLayout(text, "", "", "", r.span, true, r.space, templ, StateRec.props, at, 0.0);
  lyr_endgroup(SavevarCurrentLayer());
  r.step = kFirst;
}

void FirstKey(DimAngleState& r, int32_t key) {
  if (key == kKeyExitCode) {
    r.step = kDone;
    return;
  }
  switch (FnKeyConv(key)) {
    case 6: {
      bool search = SavevarLayerSearch();
      msgtoggle(search, 542, 543);
      SetSavevarLayerSearch(search);
      lbl_refresh_toggles();
      return;
    }
    case 8: r.step = kTextMenu; return;
    case 9: r.step = kLinesMenu; return;
    case 10: r.step = kArrowsMenu; return;
    default: return;
  }
}

void Continue(DimAngleState& r) {
  const PointRequest& p = r.request.pick;
  const point at{p.point[0], p.point[1], p.point[2]};
  switch (r.step) {
    case kFirst:
      if (p.kind == 2) FirstKey(r, p.key);
      else if (p.kind == 0 && PickLine(at, r.a1, r.a2)) {
        r.p1 = at;
        r.step = kSecond;
      }
      return;
    case kSecond:
      if (p.kind == 2 && p.key == kKeyExitCode) {
        r.step = kFirst;
      } else if (p.kind == 0 && PickLine(at, r.b1, r.b2)) {
        r.p2 = at;
        SecondLine(r);
      }
      return;
    case kArc:
      drag_mode_set(0, 0);
      if (p.kind == 2 && p.key == kKeyExitCode) r.step = kFirst;
      else if (p.kind == 0) ArcPosition(r, at);
      return;
    case kText: TextDone(r); return;
    case kPlace: {
      const DimTextPosRequest& q = r.textPosReq;
      if (q.result == 0) {
        r.textPos = q.pick;
        r.gap = 0;
        Finish(r);
      } else if (q.result == 2 && q.key == kKeyExitCode) {
        double mid = r.savedS + r.savedT;
        r.textPos = At(r.c, mid / 2, r.r);
        Finish(r);
      } else if (q.result == 2 && IsDisplayKey(q.key)) {
        r.pendingKey = q.key;
        r.step = kEscape;
      }
      return;
    }
    case kEscape:
      if (r.previewShown) ent_draw_dl(r.preview, 1, false);
      r.step = kPlace;
      return;
    case kTextMenu:
    case kLinesMenu:
    case kArrowsMenu: r.step = kFirst; return;
    default: r.step = kDone; return;
  }
}

int32_t Ask(DimAngleState& r) {
  int32_t next = kResultDone;
  switch (r.step) {
    case kFirst:
      SetSavevarAngleType(r.savedAngleType);
      DimLabels(true);
      wrtmsgi(kPromptFirst, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kSecond:
      DimLabels(false);
      wrtmsgi(kPromptSecond, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kArc:
      DimLabels(false);
      drag_arc_ctr(r.c, r.o, r.q);
      wrtmsgi(kPromptArc, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kText: {
      std::string text;
      cvangstx(text, 80, true, false, r.span);
      r.text[0] = static_cast<uint8_t>(std::min<size_t>(text.size(), 30));
      std::memcpy(r.text + 1, text.data(), r.text[0]);
      wrtmsgi(kPromptText, true);
      r.request.field = FieldRequest{};
      // Keyboard shortcuts stay off while the user types the text.
      SetTextEntryFlag(true);
      callDgetstr132(r.text, 30, &r.request.field, &next);
      return next;
    }
    case kPlace:
      wrtmsgi(r.gap ? kPromptGap : kPromptPlace, true);
      DimLabels(false);
      r.textPosReq = DimTextPosRequest{};
      r.textPosReq.width = r.width;
      MState().next_args = &r.textPosReq;
      return kMenuDimTextPos;
    case kEscape:
      callGlobalesc(r.pendingKey, &r.request.value, &next);
      return next;
    case kTextMenu:
    case kLinesMenu:
    case kArrowsMenu:
      r.kindArg = kDimKindAngular;
      MState().next_args = &r.kindArg;
      return kMenuDimText + (r.step - kTextMenu);
    default:
      return kResultDone;
  }
}

void Leave(DimAngleState& r) {
  drag_mode_set(0, 0);
  SetSavevarAngleType(r.savedAngleType);
  SetSavevarDimtic(r.savedArrowStyle);
}

}  // namespace

point DimFarEnd(point c, point k, point x1, point x2) {
  const double a = Dir(c, k);
  const double d1 = std::fabs(Dir(c, x1) - a), d2 = std::fabs(Dir(c, x2) - a);
  if (d1 < d2) return x1;
  if (d2 < d1) return x2;
  return Dist(c, x1) >= Dist(c, x2) ? x1 : x2;
}

bool DimTextGap(point c, point pos, double span, double start, double end, double width, double r, point& g1,
                point& g2) {
  const point qs = At(c, start, r), qe = At(c, end, r);
  const double limit = span < kPi ? Dist(qs, qe) : r;
  const double hw = width / 2;
  double hh = std::cos(SavevarDmslant()) * SavevarDimtxtsz();
  if (SavevarDimlim()) hh *= 2;
  const point lo{pos.x - hw, pos.y - hh, pos.z}, hi{pos.x + hw, pos.y + hh, pos.z};
  const double g = Dir(c, pos) + kPi / 2;
  point j1, j2, j3, j4;
  const bool h = intr_angang(pos, lo, j1, g, 0) && intr_angang(pos, hi, j2, g, 0);
  const bool v = intr_angang(pos, lo, j3, g, kPi / 2) && intr_angang(pos, hi, j4, g, kPi / 2);
  point a, b;
  if (v && (!h || Dist(j3, j4) <= Dist(j1, j2))) {
    a = j3;
    b = j4;
  } else if (h) {
    a = j1;
    b = j2;
  } else {
    return false;
  }
  if (!(Dist(a, b) < limit) || !(hw < r)) return false;
  const double da = (a.x - qs.x) * (a.x - qs.x) + (a.y - qs.y) * (a.y - qs.y);
  const double db = (b.x - qs.x) * (b.x - qs.x) + (b.y - qs.y) * (b.y - qs.y);
  if (da < db) {
    g1 = a;
    g2 = b;
  } else {
    g1 = b;
    g2 = a;
  }
  return true;
}

int32_t DimAngleMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(DimAngleState));
    return kResultDone;
  }
  DimAngleState& r = *static_cast<DimAngleState*>(*record);
  SetTextEntryFlag(false);
  wrtlvli(56);
  if (action == kActionEnter) {
    r = DimAngleState{};
    r.savedAngleType = SavevarAngleType();
    r.savedArrowStyle = SavevarDimtic();
    SetSavevarDimtic(0);
    r.step = kFirst;
  } else if (action == kActionCancel) {
    Leave(r);
    return kResultDone;
  } else {
    Continue(r);
  }
  const int32_t next = Ask(r);
  if (r.step == kDone) Leave(r);
  return next;
}

void RegisterDimensionAngularState() { RegisterStateProc(kMenuDimAngular, &DimAngleMenu); }

}  // namespace krvn
