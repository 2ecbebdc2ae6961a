// The request routines of the curve states, the option keys the arc and
// circle commands share, and the registration of the curve states.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/export_registry.h"
#include "draw2d/arc_store.h"
#include "draw2d/arcs_twopoint.h"
#include "draw2d/circles.h"
#include "draw2d/curve_menu.h"
#include "draw2d/curve_records.h"

namespace krvn {

ArcDragRec* arc_drag_data = nullptr;

namespace {

constexpr int32_t kKeyF5 = 319;
constexpr int32_t kKeyF6 = 320;

void FillCurveReq(CurveReqRec* r, uint8_t mode, uint8_t* filled, uint8_t* closed, int32_t pickMode) {
  if (!r) return;
  r->mode = mode;
  r->filled = filled;
  r->closed = closed;
  r->pickMode = pickMode;
}

// Flips an option byte with its on and off messages.
void Toggle(uint8_t* flag, int32_t msgOn, int32_t msgOff) {
  bool on = *flag != 0;
  msgtoggle(on, msgOn, msgOff);
  *flag = on ? 1 : 0;
}

void FlipDragArcs(int32_t msgOn, int32_t msgOff) {
  bool on = SavevarDragArcs();
  msgtoggle(on, msgOn, msgOff);
  SetSavevarDragArcs(on);
}

}  // namespace

// ---- shared routines ----------------------------------------------------------------------

bool flagptr_on(const uint8_t* flag) { return flag && *flag != 0; }

CurveOptions curve_options(const CurveReqRec& req) {
  const CurveReqRec r = req;
  return CurveOptions{r.mode, r.filled, r.closed};
}

int32_t curve_pick_mode(int32_t pickMode) { return pickMode >= 0 && pickMode <= 8 ? pickMode : 0; }

void arc_labels(bool dragKey, const CurveOptions* options, bool show) {
  Lblsinit();
  if (dragKey) lblsetti(1, kLabelDragArcs, SavevarDragArcs());
  if (options) {
    if (options->closed) lblsetti(5, kLabelClosed, *options->closed != 0);
    if (options->filled && (!options->closed || *options->closed != 0))
      lblsetti(6, kLabelFilled, *options->filled != 0);
  }
  if (show) lblson1();
}

void arc_togglekeys(int32_t key, const CurveOptions* options) {
  if (!options) return;
  if (options->closed && key == kKeyF5) {
    Toggle(options->closed, kMsgClosedOn, kMsgClosedOff);
    return;
  }
  if (options->filled && (!options->closed || *options->closed != 0) && key == kKeyF6)
    Toggle(options->filled, kMsgFilledOn, kMsgFilledOff);
}

void arc_keys(int32_t key, int32_t& subState, int32_t exitSub, bool dragKey, bool escape, int32_t escapeSub,
              const CurveOptions* options, int32_t& escapeArg, int32_t& savedSub) {
  if (dragKey && key == kKeyF1) {
    FlipDragArcs(kMsgDragArcsOn, kMsgDragArcsOff);
    lblsetti(1, kLabelDragArcs, SavevarDragArcs());
    lblson(false);
  }
  arc_togglekeys(key, options);
  if (key == kKeyExitCode) {
    subState = exitSub;
  } else if (escape) {
    savedSub = subState;
    escapeArg = key;
    subState = escapeSub;
  }
}

void circle_keys(int32_t key, int32_t& subState, int32_t exitSub, int32_t msgOn, int32_t msgOff,
                 int32_t& escapeArg, int32_t& savedSub, const CurveOptions* options, int32_t escapeSub,
                 bool escape) {
  arc_togglekeys(key, options);
  if (key == kKeyF1) {
    FlipDragArcs(msgOn, msgOff);
  } else if (key == kKeyExitCode) {
    subState = exitSub;
  } else if (escape) {
    savedSub = subState;
    escapeArg = key;
    subState = escapeSub;
  }
}

point RequestPoint(const PointRequest& req) {
  static_assert(sizeof(point) == sizeof(double[3]));
  point p;
  std::memcpy(&p, reinterpret_cast<const uint8_t*>(&req) + offsetof(PointRequest, point), sizeof p);
  return p;
}

bool RequestPointFinite(const PointRequest& req, point& p) {
  p = RequestPoint(req);
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// ---- request routines ------------------------------------------------------------------------

void menuArc2pt(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, uint8_t* closed, int32_t pickMode) {
  FillCurveReq(BeginRequest(kMenuArcCentre, rec, next), mode, filled, closed, pickMode);
}
void menuArc3pt(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, uint8_t* closed, int32_t pickMode) {
  FillCurveReq(BeginRequest(kMenuArc3pt, rec, next), mode, filled, closed, pickMode);
}
void menuArcCentAng(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, uint8_t* closed,
                    int32_t pickMode) {
  FillCurveReq(BeginRequest(kMenuArcCentAng, rec, next), mode, filled, closed, pickMode);
}
void menuArcCentArc(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, uint8_t* closed,
                    int32_t pickMode) {
  FillCurveReq(BeginRequest(kMenuArcCentArc, rec, next), mode, filled, closed, pickMode);
}
void menuArcCentChrd(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, uint8_t* closed,
                     int32_t pickMode) {
  FillCurveReq(BeginRequest(kMenuArcCentChrd, rec, next), mode, filled, closed, pickMode);
}
void menuArcTan(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, uint8_t* closed) {
  FillCurveReq(BeginRequest(kMenuArcTangent, rec, next), mode, filled, closed, 0);
}
void menuCrcRad(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, int32_t pickMode) {
  FillCurveReq(BeginRequest(kMenuCircleRadius, rec, next), mode, filled, nullptr, pickMode);
}
void menuCrcDia(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, int32_t pickMode) {
  FillCurveReq(BeginRequest(kMenuCircleDiameter, rec, next), mode, filled, nullptr, pickMode);
}
void menuCrc3pt(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, int32_t pickMode) {
  FillCurveReq(BeginRequest(kMenuCircle3pt, rec, next), mode, filled, nullptr, pickMode);
}
void menuEllipse(int32_t* next) { SetNextMenu(kMenuEllipse, next); }
void callBezbsp(uint8_t mode, uint8_t* rec, int32_t* next) {
  if (uint8_t* r = BeginRequest(kMenuBezbsp, rec, next)) *r = mode;
}
void callMenu372(int32_t* next) { SetNextMenu(kMenuBezier, next); }
void callMenu373(int32_t* next) { SetNextMenu(kMenuBSpline, next); }
void callMenu378(int32_t* next) { SetNextMenu(kMenuArcVertical, next); }
void callMenu379(int32_t* next) { SetNextMenu(kMenuArcValues, next); }
void callMenu375(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, uint8_t* closed, int32_t pickMode) {
  FillCurveReq(BeginRequest(kMenuArc2ptRadius, rec, next), mode, filled, closed, pickMode);
}
void callMenu376(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, uint8_t* closed, int32_t pickMode) {
  FillCurveReq(BeginRequest(kMenuArc2ptAngle, rec, next), mode, filled, closed, pickMode);
}
void callMenu377(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, uint8_t* closed, int32_t pickMode) {
  FillCurveReq(BeginRequest(kMenuArc2ptTangent, rec, next), mode, filled, closed, pickMode);
}
void callGetpointMsg(point* dest, uint8_t* picked, int32_t prompt, int32_t caption, GetpointMsgRec* rec,
                     int32_t* next) {
  if (GetpointMsgRec* r = BeginRequest(kMenuGetpointMsg, rec, next)) {
    r->dest = dest;
    r->picked = picked;
    r->prompt = prompt;
    r->caption = caption;
  }
}
void callShowpoint(point at, ShowpointRec* rec, int32_t* next) {
  if (ShowpointRec* r = BeginRequest(kMenuShowpoint, rec, next)) r->at = at;
}
void callArcStore(EntRecord* entity, uint8_t newGroup, uint8_t mode, uint8_t* filled, uint8_t* closed,
                  ArcStoreRec* rec, int32_t* next) {
  if (ArcStoreRec* r = BeginRequest(kMenuArcStore, rec, next)) {
    r->entity = entity;
    r->newGroup = newGroup;
    r->mode = mode;
    r->filled = filled;
    r->closed = closed;
  }
}

// ---- registration ---------------------------------------------------------------------------

void RegisterCurveStates() {
  RegisterStateProc(kMenuCurves, &curves_state);
  RegisterStateProc(kMenuArcCentre, &arc2pt_state);
  RegisterStateProc(kMenuArcStore, &arc_store_state);
  RegisterStateProc(kMenuCircleRadius, crcrad_state);
  RegisterStateProc(kMenuCircleDiameter, crcdia_state);
  RegisterStateProc(kMenuCircle3pt, crc3pt_state);
  RegisterStateProc(kMenuArc2ptRadius, arc2ptrad_state);
  RegisterStateProc(kMenuArc2ptAngle, arc2ptang_state);
  RegisterStateProc(kMenuArc2ptTangent, arc2pttan_state);
  RegisterStateProc(kMenuArcVertical, &arcvert_state);
  set_drag_routine(kDragArcCentre, &arc2pt_drag);

  KRVN_REGISTER_EXPORT("menuArc2pt", &menuArc2pt,
                       "void menuArc2pt(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, "
                       "uint8_t* closed, int32_t pickMode)");
  KRVN_REGISTER_EXPORT("menuArc3pt", &menuArc3pt,
                       "void menuArc3pt(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, "
                       "uint8_t* closed, int32_t pickMode)");
  KRVN_REGISTER_EXPORT("menuArcCentAng", &menuArcCentAng,
                       "void menuArcCentAng(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, "
                       "uint8_t* closed, int32_t pickMode)");
  KRVN_REGISTER_EXPORT("menuArcCentArc", &menuArcCentArc,
                       "void menuArcCentArc(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, "
                       "uint8_t* closed, int32_t pickMode)");
  KRVN_REGISTER_EXPORT("menuArcCentChrd", &menuArcCentChrd,
                       "void menuArcCentChrd(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, "
                       "uint8_t* closed, int32_t pickMode)");
  KRVN_REGISTER_EXPORT("menuArcTan", &menuArcTan,
                       "void menuArcTan(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, "
                       "uint8_t* closed)");
  KRVN_REGISTER_EXPORT("menuCrcRad", &menuCrcRad,
                       "void menuCrcRad(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, "
                       "int32_t pickMode)");
  KRVN_REGISTER_EXPORT("menuCrcDia", &menuCrcDia,
                       "void menuCrcDia(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, "
                       "int32_t pickMode)");
  KRVN_REGISTER_EXPORT("menuCrc3pt", &menuCrc3pt,
                       "void menuCrc3pt(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, "
                       "int32_t pickMode)");
  KRVN_REGISTER_EXPORT("menuEllipse", &menuEllipse, "void menuEllipse(int32_t* next)");
  KRVN_REGISTER_EXPORT("callBezbsp", &callBezbsp, "void callBezbsp(uint8_t mode, uint8_t* rec, int32_t* next)");
}

}  // namespace krvn
