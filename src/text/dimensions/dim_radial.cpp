#include "core/math_constants.h"
#include "commands/key_input.h"
#include "text/dimensions/dim_radial.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/dimension_settings.h"
#include "core/distances.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_text.h"
#include "database/extents.h"
#include "database/iteration_modes.h"
#include "display/entity_pick.h"
#include "display/redraw.h"
#include "display/view_routines.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"
#include "text/dimensions/dim_commands.h"
#include "text/dimensions/dim_pieces.h"
#include "text/dimensions/dim_text.h"
#include "fonts/font_cache.h"

namespace krvn {

namespace {

constexpr double kNoShoulder = 0.261799387;  // 15 degrees
constexpr int32_t kDimRadialLabelExit = 233;
constexpr int32_t kDimRadialLabelLayerSearch = 15;
constexpr int32_t kMsgNotCircle = 731;
constexpr int32_t kPromptPick = 728;
constexpr int32_t kPromptDiameterText = 729;
constexpr int32_t kDimRadialPromptPlace = 730;
constexpr int32_t kPromptRadiusText = 745;
constexpr int32_t kMsgDiameterSign = 1317;

enum : int32_t { kDimRadialDone = 0, kDimRadialPick = 1, kDimRadialText = 2, kDimRadialPlace = 3, kDimRadialTextMenu = 4, kDimRadialLinesMenu = 5, kDimRadialArrowsMenu = 6 };

std::string ShortDimRadial(const uint8_t* s, size_t cap) {
  return std::string(reinterpret_cast<const char*>(s + 1), std::min<size_t>(s[0], cap));
}
void SetShortDimRadial(uint8_t* s, const std::string& text, size_t cap) {
  const size_t n = std::min(text.size(), cap);
  s[0] = static_cast<uint8_t>(n);
  std::memcpy(s + 1, text.data(), n);
}

point AtDimRadial(point p, double a, double d) { return point{p.x + d * std::cos(a), p.y + d * std::sin(a), p.z}; }
double Dist2(point a, point b) { return (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y); }

// The crossings of the line through p at angle a with the box lo..hi: the
// pair on its horizontal edges or on its vertical edges, whichever lies
// closer together. False when the line meets neither pair.
bool BoxCrossings(point p, double a, point lo, point hi, point& y1, point& y2) {
  point x1, x2, x3, x4;
  const bool h = intr_angang(p, lo, x1, a, 0) && intr_angang(p, hi, x2, a, 0);
  const bool v = intr_angang(p, lo, x3, a, kPi / 2) && intr_angang(p, hi, x4, a, kPi / 2);
  if (h && (!v || Dist2(x1, x2) < Dist2(x3, x4))) {
    y1 = x1;
    y2 = x2;
    return true;
  }
  if (v) {
    y1 = x3;
    y2 = x4;
    return true;
  }
  return false;
}

int32_t Font() { return GetFontIndex(SavevarDimfont(), SavevarDmwinfont() ? 1 : 0); }

// The text width: the text (with the marks of a stacked fraction) plus
// three quarters of a blank, the room of the fraction and of tolerances.
void MeasureTextDimRadial(DimRadialState& r, bool userText) {
  const int32_t font = Font();
  const double ts = SavevarDimtxtsz(), asp = SavevarDmaspct();
  std::string m = ShortDimRadial(r.text, 80);
  const bool fraction = r.numerator[0] != 0;
  if (fraction) {
    m += "//";
    if (!SavevarNoUnitMarks()) m += "\"";
  }
  r.blank = txt_width(" ", font, ts, asp, 0);
  double w = txt_width(m, font, ts, asp, 0) + 0.75 * r.blank;
  const int32_t unit = SavevarUnitSystem();
  if (fraction && !userText) {
    if (unit == kUnitMetresMillimetreDigit) w += 1.5 * r.blank;
    else if ((unit == kUnitFeetInchFraction || unit == kUnitInchFraction) && SavevarStackedFractions())
      w += 2 * r.blank;
  }
  if (SavevarDimtol() && (SavevarDimtp() > 0 || SavevarDimtm() > 0))
    w += DimToleranceWidth(font, false, r.blank, SavevarDimtm(), SavevarDimtp(), asp, ts);
  r.width = w;
}

// The value formatted in the drawing's units with its fraction parts, a
// prefix in front (and a blank after it in grouped millimetres).
void FormatValue(DimRadialState& r, const std::string& prefix) {
  std::string t, n, d;
  cvdisstx(t, 80, n, r.value, 80, d, 80, SavevarUnitSystem());
  const std::string lead = prefix.empty() ? "" : prefix + (SavevarUnitSystem() == kUnitGroupedMillimetres ? " " : "");
  SetShortDimRadial(r.text, lead + t, 80);
  SetShortDimRadial(r.numerator, n, 80);
  SetShortDimRadial(r.denominator, d, 80);
}

// The dimension text as plain texts at p, angle 0.
void PlaceText(const DimRadialState& r, point p, const std::string& prefix) {
  Savevar.Set<double>(text_settings::kTextAngle, 0.0);
  EntRecord templ;
  DimTemplateFromSettings(templ);
  DimPlainTextLayout(ShortDimRadial(r.text, 80), ShortDimRadial(r.numerator, 80), ShortDimRadial(r.denominator, 80), prefix, r.value, false,
                     r.blank, templ, StateRec.props, point{p.x, p.y, SavevarZBase()}, 0.0);
}

// Picks a circle or an arc; false (with message 731 for another kind)
// when the pick found none.
bool PickCircle(DimRadialState& r, point at, bool report) {
  ModeRecord m;
  mode_init1(m);
  EntRecord e;
  if (!ent_pick_near(e, at, m, 0, report)) return false;
  const EntCircle c = e.circle;
  if ((e.kind != kEntCircle && e.kind != kEntArc) || !(c.radius > 0) || !std::isfinite(c.radius) ||
      !std::isfinite(c.centre.x) || !std::isfinite(c.centre.y)) {
    wrterri(kMsgNotCircle, true);
    return false;
  }
  ent_draw_dl(e, 0, true);
  ent_draw_dl(e, 1, true);
  r.ent = e;
  r.pick = at;
  r.centre = point{c.centre.x, c.centre.y, SavevarZBase()};
  r.radius = c.radius;
  r.start = e.kind == kEntArc ? c.startang : 0.0;
  r.end = e.kind == kEntArc ? c.endang : kTwoPi;
  return true;
}


// The keys of the pick state; false for a key it does not know.
void PickKey(DimRadialState& r, int32_t key) {
  if (key == kKeyExitCode) {
    r.step = kDimRadialDone;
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
    case 8: r.step = kDimRadialTextMenu; return;
    case 9: r.step = kDimRadialLinesMenu; return;
    case 10: r.step = kDimRadialArrowsMenu; return;
    default: return;
  }
}

// The text the user answered, or the offered one when a key ended it.
bool TextAnswer(DimRadialState& r, std::string& typed) {
  const FieldRequest& f = r.request.field;
  if (f.answerKind == 0) {
    typed = ShortDimRadial(r.defaultText, 132);
    return true;
  }
  if (f.key == kKeyExitCode) {
    typed = ShortDimRadial(r.defaultText, 132);
    return true;
  }
  return false;
}

int32_t SettingsMenuDimRadial(DimRadialState& r, int32_t kind) {
  r.kindArg = kind;
  MState().next_args = &r.kindArg;
  return kMenuDimText + (r.step - kDimRadialTextMenu);
}

int32_t AskPoint(DimRadialState& r) {
  int32_t next = kResultDone;
  callGetpoint(0, &r.request.pick, 0, &next);
  return next;
}

// ---- the diameter ----

std::string DiameterSign() {
  const std::string m = msg_get(kMsgDiameterSign);
  char* end = nullptr;
  const long code = std::strtol(m.c_str(), &end, 10);
  if (end == m.c_str() || code <= 0 || code > 255) return std::string();
  return std::string(1, static_cast<char>(code));
}

void DiameterText(DimRadialState& r, const std::string& typed) {
  const std::string offered = tostr(r.value);
  bool user = typed != offered;
  double v = 0;
  if (todis(typed, v) && std::isfinite(v)) {
    user = false;
    r.value = v;
    FormatValue(r, "");
  } else {
    SetShortDimRadial(r.text, typed, 80);
    r.numerator[0] = 0;
    r.denominator[0] = 0;
  }
  const std::string sign = ShortDimRadial(r.sign, 1);
  if (!user && !sign.empty()) {
    const std::string lead = sign + (SavevarUnitSystem() == kUnitGroupedMillimetres ? " " : "");
    SetShortDimRadial(r.text, lead + ShortDimRadial(r.text, 80), 80);
  }
  r.notDistance = user ? 1 : 0;
  lyr_endgroup(SavevarCurrentLayer());
  MeasureTextDimRadial(r, user);
}

// The diameter inside the circle when the text fits there.
bool DiameterInside(DimRadialState& r) {
  const double arrow = 2 * SavevarDimasz() * SavevarDimtxtsz() * SavevarArratio();
  const double hw = r.width / 2;
  const double hh = std::cos(SavevarDmslant()) * SavevarDimtxtsz() * (SavevarDimlim() ? 2.0 : 1.5);
  const point c = r.centre;
  const point lo{c.x - hw, c.y - hh, c.z}, hi{c.x + hw, c.y + hh, c.z};
  point y1, y2;
  if (!BoxCrossings(c, r.u, lo, hi, y1, y2)) return false;
  const double diameter = 2 * r.radius;
  if (!(std::sqrt(Dist2(y1, y2)) + arrow < diameter && diameter > r.width && SavevarDimAutoText())) return false;
  point t1 = r.a, t2 = r.opposite;
  const EntProps line = DimPieceProps(), term = DimTerminatorProps();
  if (SavevarDimasz() != 0) {
    DimArrowHead(t1, term, r.u);
    DimArrowHead(t2, term, r.u + kPi);
  }
  t1 = DimArrowBase(t1, r.u);
  t2 = DimArrowBase(t2, r.u + kPi);
  const bool firstNear = Dist2(y1, r.a) <= Dist2(y2, r.a);
  DimAddLine(firstNear ? y1 : y2, t1, line);
  DimAddLine(firstNear ? y2 : y1, t2, line);
  PlaceText(r, point{c.x - r.width / 2.5, c.y - std::cos(SavevarDmslant()) * SavevarDimtxtsz() * SavevarDmaspct() * 0.5, c.z},
            ShortDimRadial(r.sign, 1));
  lyr_endgroup(SavevarCurrentLayer());
  return true;
}

void DiameterOutside(DimRadialState& r, point q) {
  const point c = r.centre;
  const double m = atan2_snap(q.x - c.x, q.y - c.y);
  r.u = m;
  point t1 = AtDimRadial(c, m, r.radius), t2 = AtDimRadial(c, m, -r.radius);
  const double arrow = 2 * SavevarDimasz() * SavevarDimtxtsz() * SavevarArratio();
  const double d = std::max(std::sqrt(Dist2(q, t1)), arrow / 2);
  point e = AtDimRadial(t1, m, d);
  const EntProps line = DimPieceProps(), term = DimTerminatorProps();
  if (arrow > 2 * r.radius) {
    DimArrowHead(t1, term, m + kPi);
    t1 = DimArrowBase(t1, m + kPi);
    DimAddLine(t1, e, line);
  } else {
    if (SavevarDimasz() != 0) {
      DimArrowHead(t1, term, m);
      DimArrowHead(t2, term, m + kPi);
    }
    DimAddLine(t1, e, line);
    t1 = DimArrowBase(t1, m);
    t2 = DimArrowBase(t2, m + kPi);
    DimAddLine(t1, t2, line);
  }
  const bool right = AtDimRadial(c, m, r.radius).x > c.x;
  if (!DimLeaderNearHorizontal(m)) {
    const point s{e.x + (right ? 1 : -1) * SavevarDimasz() * SavevarDimtxtsz() * SavevarArratio() / 2, e.y, e.z};
    DimAddLine(e, s, line);
    e = s;
  }
  if (right) e.x += r.blank;
  else e.x -= r.width;
  const double ts = SavevarDimtxtsz(), sl = SavevarDmslant();
  PlaceText(r, point{e.x + 0.5 * ts * std::sin(-sl), e.y - 0.5 * ts * std::cos(sl), e.z}, ShortDimRadial(r.sign, 1));
  DimDrawCenterMark(c, line, r.radius);
  lyr_endgroup(SavevarCurrentLayer());
}

// ---- the radius ----

// The direction from the centre to p, turned half a turn when only the
// opposite side lies within the arc.
double IntoArc(const DimRadialState& r, point p) {
  double u = atan2_snap(p.x - r.centre.x, p.y - r.centre.y);
  if (r.ent.kind == kEntArc && !betweenang(u, r.start, r.end) && betweenang(u + kPi, r.start, r.end)) u += kPi;
  return u;
}

void RadiusPoints(DimRadialState& r, double u) {
  r.u = u;
  r.a = AtDimRadial(r.centre, u, r.radius);
  r.opposite = AtDimRadial(r.centre, u, -r.radius);
  r.mid = point{(r.centre.x + r.a.x) / 2, (r.centre.y + r.a.y) / 2, r.centre.z};
}

void RadiusText(DimRadialState& r, const std::string& typed) {
  double v = 0;
  if (todis(typed, v) && std::isfinite(v)) {
    r.value = v;
    FormatValue(r, "R");
    r.notDistance = 0;
  } else {
    SetShortDimRadial(r.text, typed, 80);
    r.numerator[0] = 0;
    r.denominator[0] = 0;
    r.notDistance = 1;
  }
  MeasureTextDimRadial(r, r.notDistance != 0);
}

double ArrowLengthDimRadial() { return SavevarDimasz() * SavevarDimtxtsz() * SavevarArratio() / 2; }

bool RadiusInside(DimRadialState& r) {
  const double al = ArrowLengthDimRadial();
  const double hw = r.width / 2;
  const double hh = std::cos(SavevarDmslant()) * SavevarDimtxtsz() * (SavevarDimlim() ? 2.0 : 1.5);
  const point m = r.mid;
  const point lo{m.x - hw, m.y - hh, m.z}, hi{m.x + hw, m.y + hh, m.z};
  point y1, y2;
  if (!BoxCrossings(r.a, r.u, lo, hi, y1, y2)) return false;
  const double space = 4 * al + std::sqrt(Dist2(y1, y2));
  if (space >= r.radius || r.radius <= r.width || !SavevarDimAutoText()) return false;
  const bool firstNear = Dist2(y1, r.a) <= Dist2(y2, r.a);
  const point near = firstNear ? y1 : y2, far = firstNear ? y2 : y1;
  const EntProps line = DimPieceProps();
  point a = r.a;
  if (SavevarDimasz() != 0) {
    DimArrowHead(a, DimTerminatorProps(), r.u);
    a = DimArrowBase(a, r.u);
  }
  DimAddLine(near, a, line);
  DimAddLine(far, r.centre, line);
  DimDrawCenterMark(r.centre, line, r.radius);
  PlaceText(r, point{m.x - r.width / 2.5, m.y - std::cos(SavevarDmslant()) * SavevarDimtxtsz() * 0.5, m.z}, "R");
  lyr_endgroup(SavevarCurrentLayer());
  return true;
}

void RadiusOutside(DimRadialState& r, point p) {
  RadiusPoints(r, IntoArc(r, p));
  const double u = r.u;
  const point c = r.centre;
  const double d = std::fmod(std::fmod(atan2_snap(r.a.x - c.x, r.a.y - c.y) - atan2_snap(p.x - c.x, p.y - c.y), kTwoPi) + kTwoPi, kTwoPi);
  const double al = ArrowLengthDimRadial();
  const double e = std::max(std::sqrt(Dist2(p, c)) - r.radius, 2 * al);
  const bool small = 2 * al > r.radius;
  const bool marks = SavevarDimasz() != 0;
  const EntProps line = DimPieceProps(), term = DimTerminatorProps();
  point end;
  point a = r.a;
  point onCircle = r.a;
  if (d <= kPi / 2 || d >= 3 * kPi / 2) {
    end = AtDimRadial(r.a, u, e);
    if (small) {
      if (marks) {
        DimArrowHead(a, term, u + kPi);
        a = DimArrowBase(a, u + kPi);
      }
      DimAddLine(end, a, line);
    } else {
      if (marks) DimArrowHead(a, term, u);
      DimAddLine(a, end, line);
      if (marks) a = DimArrowBase(a, u);
      DimAddLine(c, a, line);
    }
  } else {
    end = AtDimRadial(r.opposite, u, -e);
    if (small) {
      point b = r.opposite;
      onCircle = b;
      if (marks) {
        DimArrowHead(b, term, u);
        b = DimArrowBase(b, u);
      }
      DimAddLine(end, b, line);
    } else {
      if (marks) {
        DimArrowHead(a, term, u);
        a = DimArrowBase(a, u);
      }
      DimAddLine(end, a, line);
    }
  }
  const double s = onCircle.x > c.x ? 1.0 : -1.0;
  if (!DimLeaderNearHorizontal(u)) {
    const point sh{end.x + s * al, end.y, end.z};
    DimAddLine(end, sh, line);
    end = sh;
  }
  if (s > 0) end.x += txt_width(" ", Font(), SavevarDimtxtsz(), SavevarDmaspct(), 0);
  else end.x -= r.width;
  const double ts = SavevarDimtxtsz(), sl = SavevarDmslant();
  PlaceText(r, point{end.x + std::sin(-sl) * ts * 0.5, end.y - std::cos(-sl) * ts * 0.5, end.z}, "R");
  DimDrawCenterMark(c, line, r.radius);
  lyr_endgroup(SavevarCurrentLayer());
}

// ---- the shared state procedure ----

void ContinueDimRadial(DimRadialState& r, bool diameter) {
  const PointRequest& p = r.request.pick;
  switch (r.step) {
    case kDimRadialPick:
      if (p.kind == 2) {
        PickKey(r, p.key);
        return;
      }
      if (p.kind != 0) return;
      {
        const point at{p.point[0], p.point[1], p.point[2]};
        if (diameter) SetShortDimRadial(r.sign, DiameterSign(), 1);
        if (!PickCircle(r, at, !diameter)) return;
        if (diameter) {
          r.u = atan2_snap(at.x - r.centre.x, at.y - r.centre.y);
          r.a = AtDimRadial(r.centre, r.u, r.radius);
          r.opposite = AtDimRadial(r.centre, r.u, -r.radius);
          r.value = 2 * r.radius;
        } else {
          RadiusPoints(r, IntoArc(r, at));
          r.value = r.radius;
        }
        r.step = kDimRadialText;
      }
      return;
    case kDimRadialText: {
      std::string typed;
      if (!TextAnswer(r, typed)) return;
      if (diameter) {
        DiameterText(r, typed);
        r.step = DiameterInside(r) ? kDimRadialPick : kDimRadialPlace;
      } else {
        RadiusText(r, typed);
        r.step = RadiusInside(r) ? kDimRadialPick : kDimRadialPlace;
      }
      return;
    }
    case kDimRadialPlace:
      Cursor().rubber_line = 0;
      if (p.kind == 0) {
        const point at{p.point[0], p.point[1], p.point[2]};
        if (diameter) DiameterOutside(r, at);
        else RadiusOutside(r, at);
        r.step = kDimRadialPick;
      } else if (p.kind == 2 && p.key == kKeyExitCode) {
        r.step = kDimRadialPick;
      }
      return;
    case kDimRadialTextMenu:
    case kDimRadialLinesMenu:
    case kDimRadialArrowsMenu: r.step = kDimRadialPick; return;
    default: r.step = kDimRadialDone; return;
  }
}

int32_t AskDimRadial(DimRadialState& r, bool diameter) {
  int32_t next = kResultDone;
  switch (r.step) {
    case kDimRadialPick:
      DimDiaLabels(true);
      wrtmsgi(kPromptPick, true);
      return AskPoint(r);
    case kDimRadialText:
      DimDiaLabels(false);
      wrtmsgi(diameter ? kPromptDiameterText : kPromptRadiusText, true);
      SetShortDimRadial(r.defaultText, tostr(r.value), 132);
      r.request.field = FieldRequest{};
      // Keyboard shortcuts stay off while the user types the text.
      SetTextEntryFlag(true);
      callDgetstr132(r.defaultText, 80, &r.request.field, &next);
      return next;
    case kDimRadialPlace:
      DimDiaLabels(false);
      wrtmsgi(kDimRadialPromptPlace, true);
      Cursor().ref_point = r.centre;
      if (!diameter) Cursor().rubber_line = 1;
      return AskPoint(r);
    case kDimRadialTextMenu:
    case kDimRadialLinesMenu:
    case kDimRadialArrowsMenu: return SettingsMenuDimRadial(r, diameter ? kDimKindDiameter : kDimKindRadius);
    default:
      Cursor().rubber_line = 0;
      return kResultDone;
  }
}

int32_t RadialMenu(uint8_t action, void** record, bool diameter) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(DimRadialState));
    return kResultDone;
  }
  DimRadialState& r = *static_cast<DimRadialState*>(*record);
  SetTextEntryFlag(false);
  wrtlvli(diameter ? 57 : 288);
  if (action == kActionEnter) {
    r = DimRadialState{};
    r.step = kDimRadialPick;
  } else if (action == kActionCancel) {
    Cursor().rubber_line = 0;
    lyr_endgroup(SavevarCurrentLayer());
    return kResultDone;
  } else {
    ContinueDimRadial(r, diameter);
  }
  return AskDimRadial(r, diameter);
}

}  // namespace

void DimDiaLabels(bool keys) {
  Lblsinit();
  if (keys) {
    lblsetti(6, kDimRadialLabelLayerSearch, SavevarLayerSearch());
    Lblseti(8, 369);
    Lblseti(9, 370);
    Lblseti(10, 371);
  }
  Lblseti(20, kDimRadialLabelExit);
  lblson1();
}

bool DimLeaderNearHorizontal(double a) {
  if (!std::isfinite(a)) return true;
  double t = std::fmod(a, kPi);
  if (t < 0) t += kPi;
  return t < kNoShoulder || kPi - t < kNoShoulder;
}

int32_t DimDiameterMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  return RadialMenu(action, record, true);
}

int32_t DimRadiusMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  return RadialMenu(action, record, false);
}

void RegisterDimensionRadialStates() {
  RegisterStateProc(kMenuDimDiameter, &DimDiameterMenu);
  RegisterStateProc(kMenuDimRadius, &DimRadiusMenu);
}

}  // namespace krvn
