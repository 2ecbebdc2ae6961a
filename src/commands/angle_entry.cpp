#include "commands/angle_entry.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <span>
#include <string>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/value_entry.h"
#include "core/angles.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/text_composers.h"
#include "database/dimension_scale.h"
#include "database/iteration_modes.h"
#include "display/entity_pick.h"
#include "geometry/constants.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

template <typename R>
R& Own(void** record) {
  return *static_cast<R*>(*record);
}

// ---- the entity under a point ---------------------------------------------------------

// The entity nearest the point within the pick box, among the kinds given
// (all kinds when the list is empty).
bool EntityNear(EntRecord& e, point p, std::span<const int32_t> kinds) {
  ModeRecord mode;
  mode_init(mode);
  mode.walk = kWalkAllLayers;
  if (kinds.empty())
    mode_allkinds(mode);
  else
    for (int32_t k : kinds) mode_enttype(mode, k);
  return ent_pick_near(e, p, mode, 0, false);
}

// Into (-pi/2, pi/2]: a direction read either way along a line.
double FoldLine(double a) {
  if (a > pi) a -= twopi;
  if (a > halfpi) a -= pi;
  if (a < -halfpi) a += pi;
  return a;
}

constexpr int32_t kAngleKinds[] = {kEntLine, kEntLine3D, kEntCircle, kEntArc,       kEntText,
                                   kEntSymbol, kEntXRef, kEntDimension, kEntPlainText, kEntWall};

// ---- menu 15 ----------------------------------------------------------------------------

DisRequest ReadDis(const void* args) {
  DisRequest q{};
  if (args) std::memcpy(&q, args, sizeof q);
  return q;
}

double ReadValue(double* p) {
  double v = 0.0;
  if (p) std::memcpy(&v, p, sizeof v);
  return std::isfinite(v) ? v : 0.0;
}

std::string ReadShort(const uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// An absolute drawing angle as the user reads it: from the base angle, in
// the drawing's direction (bearings keep counter-clockwise), and back.
double ToUser(double a, int32_t type) {
  a -= SavevarBaseAngle();
  if (SavevarAnglesClockwise() && type != kAngleBearing) a = twopi - a;
  return a;
}
double FromUser(double a, int32_t type) {
  if (SavevarAnglesClockwise() && type != kAngleBearing) a = twopi - a;
  return a + SavevarBaseAngle();
}

// A measured drawing angle as the state's value.
double Taken(const AngKeysRecord& r, const DisRequest& caller, double a) {
  return caller.option ? a : ToUser(a, r.SavedType);
}

// Keys 17 to 20 are taken: at most 16 entries of the list go on keys.
int32_t AngValueKeys() { return std::clamp<int32_t>(ValueList1.count, 0, 16); }

int32_t AngKeysAsk(AngKeysRecord& r, const DisRequest& caller) {
  r.SubState = 1;
  Lblsinit();
  const bool bearings = SavevarAngleType() == kAngleBearing;
  for (int32_t key = 1; key <= AngValueKeys(); ++key) {
    const double entry = ValueList1.values[key - 1];
    Lblset(key, bearings ? cvangstx(false, true, entry + SavevarBaseAngle()) : cvangstx(true, true, entry), "");
  }
  Lblseti(17, kLabelPickAngle);
  Lblseti(18, r.Sign > 0 ? kLabelSignPlus : kLabelSignMinus);
  Lblseti(19, kLabelZero);
  lblson1();
  wrtmsg(ReadShort(r.Prompt), true);
  int32_t next = kMenuFieldAngle;
  callDGetang(&r.Value, caller.option, &r.Field, &next);
  return next;
}

int32_t AskPoint(AngKeysRecord& r) {
  int32_t next = 0;
  callGetpoint(0, &r.Pick, 0, &next);
  return next;
}

int32_t PickAsk(AngKeysRecord& r) {
  r.SubState = 2;
  Lblsinit();
  if (r.EntityMode) {
    wrtmsgi(kMsgPickAngleEntity, true);
    Lblseti(1, kLabelByPoints);
    Lblseti(2, kLabelBetweenLines);
    Lblseti(3, kLabelOuterAngle);
  } else {
    wrterri(kMsgAngleByPoints, true);
    wrtmsgi(kMsgAngleFirstPoint, true);
  }
  lblson1();
  return AskPoint(r);
}

int32_t SecondPointAsk(AngKeysRecord& r) {
  r.SubState = 3;
  wrtmsgi(kMsgAngleSecondPoint, true);
  return AskPoint(r);
}

int32_t MeasuredAsk(AngKeysRecord& r, const DisRequest& caller) {
  r.SubState = 4;
  wrtmsgi(kMsgAngleCandidate, true);
  std::string line = msg_get(kMsgAngleMeasured);
  strcat_ang(line, 255, caller.option != 0, r.Candidate);
  wrterr(line, true);
  Lblsinit();
  Lblseti(1, kLabelMeasured);
  Lblseti(3, kLabelNegate);
  Lblseti(4, kLabelComplement);
  Lblseti(5, kLabelSupplement);
  lblson1();
  int32_t next = kMenuKey;
  callGetchar(&r.Key, &next);
  return next;
}

int32_t LineAsk(AngKeysRecord& r, uint8_t subState) {
  r.SubState = subState;
  Lblsinit();
  lblson1();
  wrtmsgi(subState == 15 ? kMsgSecondLine : kMsgFirstLine, true);
  return AskPoint(r);
}

// The angle between the first line and the second, each taken on the side
// of the intersection where it was picked. False when they are parallel.
bool AngleBetween(const AngKeysRecord& r, point a1, point a2, point pick2, double& result) {
  const point b1 = r.Line1[0];
  const point b2 = r.Line1[1];
  const double dx1 = b2.x - b1.x, dy1 = b2.y - b1.y;
  const double dx2 = a2.x - a1.x, dy2 = a2.y - a1.y;
  const double den = dx1 * dy2 - dy1 * dx2;
  if (std::fabs(den) <= fuzz2) return false;
  const double t = ((a1.x - b1.x) * dy2 - (a1.y - b1.y) * dx2) / den;
  const point x{b1.x + t * dx1, b1.y + t * dy1, 0.0};
  // The end that lies on the pick's side of the intersection.
  const auto sideEnd = [&x](point e1, point e2, point pick) {
    const double dp = pick.x - x.x, dq = pick.y - x.y;
    const double s1 = (e1.x - x.x) * dp + (e1.y - x.y) * dq;
    const double s2 = (e2.x - x.x) * dp + (e2.y - x.y) * dq;
    return s1 >= s2 ? e1 : e2;
  };
  const point e = sideEnd(b1, b2, r.Pick1);
  const point f = sideEnd(a1, a2, pick2);
  const double de = std::hypot(e.x - x.x, e.y - x.y);
  const double df = std::hypot(f.x - x.x, f.y - x.y);
  const double dl = std::hypot(e.x - f.x, e.y - f.y);
  double c = 2 * de * df <= fuzz ? 1.0 : (de * de + df * df - dl * dl) / (2 * de * df);
  c = std::clamp(c, -1.0, 1.0);
  result = std::acos(c);
  if (r.Outer) result = twopi - result;
  return true;
}

// Relative angles never read as bearings or azimuths: while one is asked
// the drawing shows degrees, minutes and seconds instead.
bool TypeSwapped(const AngKeysRecord& r, const DisRequest& caller) {
  return caller.option && (r.SavedType == kAngleBearing || r.SavedType == kAngleAzimuthDms);
}

int32_t AngKeysEnd(AngKeysRecord& r, const DisRequest& caller, bool store) {
  if (TypeSwapped(r, caller)) SetSavevarAngleType(r.SavedType);
  if (store && caller.result) {
    const double v = caller.option ? r.Value : FromUser(r.Value, r.SavedType);
    std::memcpy(caller.result, &v, sizeof v);
  }
  r.SubState = 0;
  keyqueue_endcomment(r.Comment);
  return kResultDone;
}

int32_t OnKeys(AngKeysRecord& r, const DisRequest& caller) {
  const FieldDisRequest answer = r.Field;
  if (answer.answerKind != kAnswerKey) return AngKeysEnd(r, caller, true);
  const int32_t key = answer.key;
  if (key == kKeyEntityAngle) {
    double a = 0.0;
    EntRecord e;
    if (EntityAngle(a, e, cursor_point)) r.Value = Taken(r, caller, a);
  }
  const int32_t b = FnKeyConv(key);
  if (b >= 1 && b <= AngValueKeys()) {
    const double next = (r.Replace ? 0.0 : r.Value) + r.Sign * ValueList1.values[b - 1];
    if (std::isfinite(next)) r.Value = std::fmod(next, twopi);
  } else if (b == 17) {
    r.Replace = 0;
    r.EntityMode = 1;
    return PickAsk(r);
  } else if (b == 18) {
    r.Sign = -r.Sign;
  } else if (b == 19) {
    r.Value = 0.0;
  } else if (b == kExitKey) {
    return AngKeysEnd(r, caller, true);
  }
  r.Replace = b >= 1 ? 0 : 1;
  return AngKeysAsk(r, caller);
}


int32_t OnPick(AngKeysRecord& r, const DisRequest& caller) {
  PointRequest p;
  std::memcpy(&p, &r.Pick, sizeof p);
  const point at{p.point[0], p.point[1], p.point[2]};
  if (p.kind != 0) {
    const int32_t b = FnKeyConv(p.key);
    switch (r.SubState) {
      case 2:
        if (b == 1) {
          r.EntityMode = 0;
          return PickAsk(r);
        }
        if (b == 2 || b == 3) {
          r.Outer = b == 3 ? 1 : 0;
          return LineAsk(r, b == 3 ? 14 : 13);
        }
        if (b == kExitKey) return AngKeysAsk(r, caller);
        return PickAsk(r);
      case 3:
        return b == kExitKey ? PickAsk(r) : SecondPointAsk(r);
      case 15:
        return LineAsk(r, b == kExitKey ? (r.Outer ? 14 : 13) : 15);
      default:
        return b == kExitKey ? PickAsk(r) : LineAsk(r, r.SubState);
    }
  }
  switch (r.SubState) {
    case 2: {
      if (!r.EntityMode) {
        r.First = at;
        return SecondPointAsk(r);
      }
      double a = 0.0;
      EntRecord e;
      if (!EntityAngle(a, e, at)) return PickAsk(r);
      r.Measured = r.Candidate = a;
      return MeasuredAsk(r, caller);
    }
    case 3:
      r.Measured = r.Candidate = angle(r.First, at);
      return MeasuredAsk(r, caller);
    default: {
      EntRecord e;
      if (!EntityNear(e, at, {}) || e.kind != kEntLine) {
        wrterri(kMsgNotALine, true);
        return LineAsk(r, r.SubState);
      }
      const point p1 = e.line.p1;
      const point p2 = e.line.p2;
      if (r.SubState != 15) {
        r.Line1[0] = p1;
        r.Line1[1] = p2;
        r.Pick1 = at;
        return LineAsk(r, 15);
      }
      double a = 0.0;
      if (AngleBetween(r, p1, p2, at, a))
        r.Value = a;
      else
        wrterri(kMsgLinesParallel, true);
      return AngKeysAsk(r, caller);
    }
  }
}

int32_t OnMeasured(AngKeysRecord& r, const DisRequest& caller) {
  const int32_t b = FnKeyConv(r.Key);
  double& c = r.Candidate;
  if (b == 1) {
    c = r.Measured;
  } else if (b == 3) {
    c = std::fmod(-c, twopi);
  } else if (b == 4) {
    c = c >= 0 ? halfpi - c : -c - halfpi;
  } else if (b == 5) {
    c = c >= 0 ? pi - c : -c - pi;
  } else if (b == kExitKey) {
    r.Value = Taken(r, caller, c);
    return AngKeysAsk(r, caller);
  }
  return MeasuredAsk(r, caller);
}

}  // namespace

bool EntityAngle(double& result, EntRecord& e, point pick) {
  EntRecord found;
  if (!EntityNear(found, pick, kAngleKinds)) return false;
  double a = 0.0;
  switch (found.kind) {
    case kEntLine:
    case kEntLine3D:
      a = FoldLine(angle(found.line.p1, found.line.p2));
      break;
    case kEntCircle:
    case kEntArc:
      a = angle(pick, found.circle.centre) + halfpi;
      break;
    case kEntText:
      a = found.text.angle;
      break;
    case kEntSymbol:
    case kEntXRef: {
      mat4 m;
      std::memcpy(&m, reinterpret_cast<const uint8_t*>(&found) + offsetof(EntRecord, matrix), sizeof m);
      a = mat_rotang(m);
      break;
    }
    case kEntDimension: {
      const int32_t mode = found.dim.txtmode;
      a = mode >= 0 && mode <= 3 ? dim_textangle(mode, found.dim.p1, found.dim.p2, found.dim.txtangle) : 0.0;
      break;
    }
    default:
      // Plain text objects and walls keep their angle in their object,
      // which this program cannot read yet.
      return false;
  }
  result = a;
  e = found;
  return true;
}

int32_t AngFieldState(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(DisFieldRecord);
    return kResultDone;
  }
  return TypedEntryState(TypedEntry::Angle, action, Own<DisFieldRecord>(record), *args);
}

int32_t AngKeysState(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(AngKeysRecord);
    return kResultDone;
  }
  auto& r = Own<AngKeysRecord>(record);
  const DisRequest caller = ReadDis(*args);
  if (action == kActionCancel) return AngKeysEnd(r, caller, false);
  if (action == kActionEnter) {
    keyqueue_showcomment(r.Comment);
    r.SavedType = SavevarAngleType();
    r.Value = ReadValue(caller.result);
    if (!caller.option) r.Value = ToUser(r.Value, r.SavedType);
    if (TypeSwapped(r, caller)) SetSavevarAngleType(kAngleDms);
    r.Sign = 1;
    r.Replace = 1;
    std::string prompt;
    if (caller.prompt != 0)
      prompt = msg_get(caller.prompt);
    else
      getmsgline(prompt);
    PutShortString(r.Prompt, sizeof r.Prompt, prompt, 255);
    return AngKeysAsk(r, caller);
  }
  switch (r.SubState) {
    case 1:
      return OnKeys(r, caller);
    case 4:
      return OnMeasured(r, caller);
    case 2:
    case 3:
    case 13:
    case 14:
    case 15:
      return OnPick(r, caller);
    default:
      return AngKeysEnd(r, caller, false);
  }
}

void RegisterAngleEntryStates() {
  RegisterStateProc(kMenuFieldAngle, &AngFieldState);
  RegisterStateProc(kMenuAngle, &AngKeysState);
}

}  // namespace krvn
