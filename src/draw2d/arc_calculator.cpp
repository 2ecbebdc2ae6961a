#include "core/math_constants.h"
#include "draw2d/arc_calculator.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/short_strings.h"
#include "core/text_composers.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/undo_buffer.h"
#include "display/redraw.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr double kTiny = 1e-12;

constexpr int32_t kStateLeave = 0;
constexpr int32_t kStateMenu = 1;
constexpr int32_t kStatePointEntry = 2;
constexpr int32_t kStateValueEntry = 3;
constexpr int32_t kStateShowPoint = 4;

constexpr int32_t kCaption = 477;
constexpr int32_t kPromptMenu = 1115;
constexpr int32_t kLabelFirstValue = 478;  // 478 .. 488: centre .. tB
constexpr int32_t kLabelRadA = 490;
constexpr int32_t kLabelRadB = 491;
constexpr int32_t kLabelBuild = 489;
constexpr int32_t kPromptFirstPoint = 1116;  // 1116 .. 1119
constexpr int32_t kErrContradiction = 1508;
constexpr int32_t kErrShowPoint = 281;
constexpr int32_t kKeyBuild = 15;  // Shift+F5
constexpr int32_t kKeyExit = 20;

// Per real quantity: the prompt of its input, the message that shows it,
// whether it is a distance, and whether an angle is relative.
struct RealInfo {
  int32_t prompt;
  int32_t shown;
  bool distance;
  bool relative;
};
constexpr RealInfo kReals[kArcValueCount - kArcPointCount] = {
    {1120, 1125, false, true},   // theta
    {1121, 1126, true, false},   // r
    {1122, 1129, true, false},   // T
    {1123, 1127, true, false},   // C
    {1124, 1128, true, false},   // L
    {1130, 1132, false, false},  // tA
    {1131, 1133, false, false},  // tB
    {1136, 1138, false, false},  // ra
    {1137, 1139, false, false},  // rb
};

template <typename R>
R& Own(void** record) {
  return *static_cast<R*>(*record);
}

// The propagation's view of the quantities: read, test, and set (which
// marks the value known and the pass changed).
class Solver {
 public:
  explicit Solver(ArcValues& v) : v_(v) {}

  bool K(int32_t i) const { return v_.known[i] != 0; }
  bool Open(int32_t i) const { return v_.known[i] == 0; }
  double R(int32_t i) const { return v_.reals[i - kArcPointCount]; }
  point P(int32_t i) const { return v_.pts[i]; }
  void SetR(int32_t i, double x) {
    v_.reals[i - kArcPointCount] = x;
    v_.known[i] = 1;
    changed = true;
  }
  void SetP(int32_t i, point p) {
    v_.pts[i] = point{p.x, p.y, 0};
    v_.known[i] = 1;
    changed = true;
  }
  // A divisor too small to divide by: the values contradict each other.
  bool arcvalues_zero(double x) {
    if (std::fabs(x) >= kTiny) return false;
    v_.contradiction = 1;
    return true;
  }
  void Contradiction() { v_.contradiction = 1; }
  bool Contradicted() const { return v_.contradiction != 0; }

  bool changed = false;

 private:
  ArcValues& v_;
};

point Polar(point from, double dist, double a) {
  return point{from.x + dist * std::cos(a), from.y + dist * std::sin(a), 0};
}

double PlanDist(point a, point b) { return std::hypot(b.x - a.x, b.y - a.y); }

// One pass of the relations, in their order.
void SolvePass(Solver& s) {
  const int32_t th = kArcTheta, r = kArcRadius, T = kArcTangent, C = kArcChord, L = kArcLength;
  const int32_t tA = kArcTanA, tB = kArcTanB, ra = kArcRadA, rb = kArcRadB;
  const int32_t ctr = kArcCentre, sp = kArcStart, ep = kArcEnd, ip = kArcTangentCross;
  auto stop = [&] { return s.Contradicted(); };

  if (s.K(L) && s.K(r) && s.Open(th) && !s.arcvalues_zero(s.R(r))) s.SetR(th, s.R(L) / s.R(r));
  if (stop()) return;
  if (s.K(th) && s.K(r) && s.Open(L)) s.SetR(L, s.R(th) * s.R(r));
  if (s.K(L) && s.K(th) && s.Open(r) && !s.arcvalues_zero(s.R(th))) s.SetR(r, s.R(L) / s.R(th));
  if (stop()) return;
  if (s.K(th) && s.K(r) && s.Open(T)) s.SetR(T, tan_guarded(s.R(th) / 2) * s.R(r));
  if (s.K(T) && s.K(th) && s.Open(r)) {
    const double t = tan_guarded(s.R(th) / 2);
    if (!s.arcvalues_zero(t)) s.SetR(r, s.R(T) / t);
  }
  if (stop()) return;
  if (s.K(T) && s.K(r) && s.Open(th) && !s.arcvalues_zero(s.R(r))) s.SetR(th, 2 * std::atan(s.R(T) / s.R(r)));
  if (stop()) return;
  if (s.K(th) && s.K(r) && s.Open(C)) s.SetR(C, std::sin(s.R(th) / 2) * 2 * s.R(r));
  if (s.K(C) && s.K(th) && s.Open(r)) {
    const double sine = std::sin(s.R(th) / 2);
    if (!s.arcvalues_zero(sine)) s.SetR(r, s.R(C) / (2 * sine));
  }
  if (stop()) return;
  if (s.K(C) && s.K(r) && s.Open(th) && !s.arcvalues_zero(s.R(r))) {
    // A chord longer than the diameter fits no circle of the radius.
    const double half = s.R(C) / (2 * s.R(r));
    if (std::fabs(half) > 1 + kTiny) {
      s.Contradiction();
      return;
    }
    s.SetR(th, 2 * arcsin_clamp(half));
  }
  if (stop()) return;
  if (s.K(ctr) && s.K(ip) && s.K(th) && s.K(r) && s.Open(sp) && s.Open(ep)) {
    const double o = angle(s.P(ctr), s.P(ip));
    s.SetP(sp, Polar(s.P(ctr), s.R(r), o + s.R(th) / 2));
    s.SetP(ep, Polar(s.P(ctr), s.R(r), o - s.R(th) / 2));
  }
  if (s.K(sp) && s.K(ctr) && s.Open(ra)) s.SetR(ra, angle(s.P(ctr), s.P(sp)));
  if (s.K(ctr) && s.K(r) && s.K(ra) && s.Open(sp)) s.SetP(sp, Polar(s.P(ctr), s.R(r), s.R(ra)));
  if (s.K(ctr) && s.K(r) && s.K(rb) && s.Open(ep)) s.SetP(ep, Polar(s.P(ctr), s.R(r), s.R(rb)));
  if (s.K(sp) && s.K(r) && s.K(ra) && s.Open(ctr)) s.SetP(ctr, Polar(s.P(sp), s.R(r), kPi + s.R(ra)));
  if (s.K(ep) && s.K(r) && s.K(rb) && s.Open(ctr)) s.SetP(ctr, Polar(s.P(ep), s.R(r), kPi + s.R(rb)));
  if (s.K(tA) && s.Open(ra)) s.SetR(ra, kPi / 2 + s.R(tA));
  if (s.K(ra) && s.Open(tA)) s.SetR(tA, s.R(ra) - kPi / 2);
  if (s.K(tB) && s.Open(rb)) s.SetR(rb, kPi / 2 + s.R(tB));
  if (s.K(rb) && s.Open(tB)) s.SetR(tB, s.R(rb) - kPi / 2);
  if (s.K(sp) && s.K(T) && s.K(tA) && s.Open(ip)) s.SetP(ip, Polar(s.P(sp), s.R(T), s.R(tA)));
  if (s.K(ep) && s.K(T) && s.K(tB) && s.Open(ip)) s.SetP(ip, Polar(s.P(ep), s.R(T), kPi + s.R(tB)));
  if (s.K(ep) && s.K(ctr) && s.Open(rb)) s.SetR(rb, angle(s.P(ctr), s.P(ep)));
  if (s.K(sp) && s.K(ctr) && s.Open(ra)) s.SetR(ra, angle(s.P(ctr), s.P(sp)));
  if (s.K(ra) && s.K(th) && s.Open(rb)) s.SetR(rb, s.R(ra) - s.R(th));
  if (s.K(rb) && s.K(th) && s.Open(ra)) s.SetR(ra, s.R(rb) + s.R(th));
  if (s.K(ra) && s.K(rb) && s.Open(th)) s.SetR(th, s.R(ra) - s.R(rb));
  if (s.K(ctr) && s.Open(r)) {
    if (s.K(sp))
      s.SetR(r, PlanDist(s.P(ctr), s.P(sp)));
    else if (s.K(ep))
      s.SetR(r, PlanDist(s.P(ctr), s.P(ep)));
  }
}

bool Complete(const ArcValues& v) {
  for (int32_t i : {kArcStart, kArcEnd, kArcTangentCross, kArcTheta, kArcRadius, kArcTangent, kArcChord, kArcLength,
                    kArcCentre, kArcRadA, kArcRadB})
    if (!v.known[i]) return false;
  return true;
}

// ---- menu 379 ---------------------------------------------------------------------

void Labels(const ArcValues& v) {
  Lblsinit();
  for (int32_t i = kArcCentre; i <= kArcTanB; ++i) lblsetti(i + 1, kLabelFirstValue + i, v.known[i] != 0);
  lblsetti(12, kLabelRadA, v.known[kArcRadA] != 0);
  lblsetti(13, kLabelRadB, v.known[kArcRadB] != 0);
  if (v.complete) Lblseti(kKeyBuild, kLabelBuild);
  lblson1();
}

// The value of a key (1 .. 13), -1 for other keys.
int32_t ValueOfKey(int32_t key) {
  if (key >= 1 && key <= 11) return key - 1;
  if (key == 12) return kArcRadA;
  if (key == 13) return kArcRadB;
  return -1;
}

void BuildArc(ArcValuesState& st) {
  ArcValues& v = st.values;
  const double r = v.reals[kArcRadius - kArcPointCount];
  if (!v.build || !(r > 0)) return;
  const lgl_addr layer = SavevarCurrentLayer();
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  lyr_endgroup(layer);
  EntInitDefault(st.arc, kEntArc, 0);
  EntCircle a{};
  a.centre = point{v.pts[kArcCentre].x, v.pts[kArcCentre].y, 0};
  a.radius = r;
  double start = v.reals[kArcRadB - kArcPointCount];
  double end = v.reals[kArcRadA - kArcPointCount];
  // The command's own record is kept normalised as the stored one is.
  fixangs(start, end);
  chkangs(start, end);
  a.startang = start;
  a.endang = end;
  a.z1 = SavevarZBase();
  a.z2 = SavevarZHeight();
  st.arc.circle = a;
  if (ent_add2lyr(st.arc, StateRec.props, layer)) {
    ent_draw_dl(st.arc, 1, true);
    if (SvAutoArticle()) SetEntCurrArticle(st.arc);
  }
  lyr_endgroup(layer);
  UndoEndNested(undo, token);
  arcvalues_reset(v);
}

int32_t ShowMenu(ArcValuesState& st) {
  BuildArc(st);
  st.state = kStateMenu;
  wrtlvli(kCaption);
  Labels(st.values);
  wrtmsgi(kPromptMenu, true);
  int32_t next = 0;
  callGetpoint(0, &st.req, 0, &next);
  return next;
}

// A known value is shown, an open one asked for.
int32_t OnKey(ArcValuesState& st, int32_t fnKey) {
  ArcValues& v = st.values;
  if (fnKey == kKeyExit) {
    st.state = kStateLeave;
    return kResultDone;
  }
  if (fnKey == kKeyBuild) {
    if (v.complete) v.build = 1;
    return ShowMenu(st);
  }
  const int32_t i = ValueOfKey(fnKey);
  if (i < 0) return ShowMenu(st);
  int32_t next = 0;
  if (i < kArcPointCount) {
    if (v.known[i]) {
      st.state = kStateShowPoint;
      callShowpoint(v.pts[i], &st.show, &next);
      return next;
    }
    st.state = kStatePointEntry;
    st.asking = i;
    st.picked = 0;
    st.entry_pt = point{0, 0, 0};
    callGetpointMsg(&st.entry_pt, &st.picked, kPromptFirstPoint + i, kLabelFirstValue + i, &st.point_msg, &next);
    return next;
  }
  const RealInfo info = kReals[i - kArcPointCount];
  const double value = v.reals[i - kArcPointCount];
  if (v.known[i]) {
    std::string text;
    strcpyi(text, kShortMax, info.shown);
    if (info.distance)
      strcat_dis(text, kShortMax, value);
    else
      strcat_ang(text, kShortMax, info.relative, value);
    wrterr(text, true);
    return ShowMenu(st);
  }
  st.state = kStateValueEntry;
  st.asking = i;
  st.entry = value;
  if (info.distance)
    callGetDis_r(info.prompt, &st.entry, 0, &next, &st.dis);
  else
    callGetang_r(info.prompt, &st.entry, info.relative ? 1 : 0, &next, &st.dis);
  return next;
}

// What an input brought back, taken in and propagated.
void TakeEntry(ArcValuesState& st) {
  ArcValues& v = st.values;
  const int32_t i = st.asking;
  if (i < 0 || i >= kArcValueCount) return;
  if (i < kArcPointCount) {
    const point p = st.entry_pt;
    if (!st.picked || !std::isfinite(p.x) || !std::isfinite(p.y)) return;
    v.pts[i] = point{p.x, p.y, 0};
  } else {
    double x = st.entry;
    if (!std::isfinite(x)) return;
    if (kReals[i - kArcPointCount].distance) x = std::fabs(x);
    if ((i == kArcRadius || i == kArcChord || i == kArcLength) && x == 0) return;
    const int32_t other = i == kArcTanA ? kArcTanB : i == kArcTanB ? kArcTanA : -1;
    if (other >= 0 && v.known[other] && v.reals[other - kArcPointCount] == x) return;
    v.reals[i - kArcPointCount] = x;
  }
  v.known[i] = 1;
  arcvalues_solve(v);
  if (v.contradiction) {
    wrterri(kErrContradiction, true);
    arcvalues_reset(v);
  }
}

}  // namespace

void arcvalues_reset(ArcValues& v) { std::memset(&v, 0, sizeof v); }

double tan_guarded(double x) {
  const double c = std::cos(x);
  if (std::fabs(c) < 1e-10) return 1e20;
  return std::sin(x) / c;
}

bool arcvalues_solve(ArcValues& v) {
  Solver s(v);
  // Each pass that changes something marks one more value known: thirteen
  // passes are the most that can change anything.
  for (int32_t pass = 0; pass <= kArcValueCount && !s.Contradicted(); ++pass) {
    s.changed = false;
    SolvePass(s);
    if (!s.changed) break;
  }
  v.complete = Complete(v) ? 1 : 0;
  return v.complete != 0;
}

int32_t ArcValuesCommand(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(ArcValuesState));
    return kResultDone;
  }
  auto& st = Own<ArcValuesState>(record);
  switch (action) {
    case kActionEnter:
      arcvalues_reset(st.values);
      return ShowMenu(st);
    case kActionCancel:
      st.state = kStateLeave;
      return kResultDone;
    default:
      break;
  }
  switch (st.state) {
    case kStateMenu:
      if (st.req.kind == 2) return OnKey(st, FnKeyConv(st.req.key));
      return ShowMenu(st);
    case kStatePointEntry:
    case kStateValueEntry:
      TakeEntry(st);
      return ShowMenu(st);
    case kStateShowPoint:
      return ShowMenu(st);
    default:
      st.state = kStateLeave;
      return kResultDone;
  }
}

int32_t GetPointMsgCommand(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(GetPointMsgState));
    return kResultDone;
  }
  auto& st = Own<GetPointMsgState>(record);
  GetpointMsgRec* rq = args ? static_cast<GetpointMsgRec*>(*args) : nullptr;
  if (action == kActionEnter) {
    st.saved_marks = SavevarMarkPoints() ? 1 : 0;
    if (!rq) return kResultDone;
    SetSavevarMarkPoints(true);
    st.state = 1;
    lblsinit1();
    wrtlvli(rq->caption);
    wrtmsgi(rq->prompt, true);
    int32_t next = 0;
    callGetpoint(0, &st.req, 0, &next);
    return next;
  }
  if (action == kActionContinue && rq && st.req.kind == 0) {
    if (rq->dest) *rq->dest = point{st.req.point[0], st.req.point[1], st.req.point[2]};
    if (rq->picked) *rq->picked = 1;
  }
  SetSavevarMarkPoints(st.saved_marks != 0);
  st.state = 0;
  return kResultDone;
}

int32_t ShowPointCommand(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(ShowPointState));
    return kResultDone;
  }
  auto& st = Own<ShowPointState>(record);
  const ShowpointRec* rq = args ? static_cast<const ShowpointRec*>(*args) : nullptr;
  if (!rq) return kResultDone;
  if (action == kActionEnter) {
    st.state = 1;
    wrterri(kErrShowPoint, true);
    cursor_toggle(rq->at);
    int32_t next = 0;
    callGetchar(&st.key, &next);
    return next;
  }
  if (st.state == 1) cursor_toggle(rq->at);
  st.state = 0;
  return kResultDone;
}

void RegisterArcCalculatorStates() {
  RegisterStateProc(kMenuArcValues, &ArcValuesCommand);
  RegisterStateProc(kMenuGetpointMsg, &GetPointMsgCommand);
  RegisterStateProc(kMenuShowpoint, &ShowPointCommand);
}

}  // namespace krvn
