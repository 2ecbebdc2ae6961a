// The records, request routines and option keys that every curve command
// shares: the Curves menu (360) hands its curve options down to the arc and
// circle commands through a CurveReqRec, each command hands its finished
// arc or circle to the arc store (362) through an ArcStoreRec, and the arc
// previews read an ArcDragRec through the arc drag-data pointer.
//
// The option bytes behind the filled and closed pointers belong to the
// caller (in practice the drawing's pline_filled and pline_closed), so a
// toggle made during one command stays with the drawing.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "display/pipeline.h"

namespace krvn {

// ---- menu numbers -----------------------------------------------------------------------

inline constexpr int32_t kMenuCurves = 360;
inline constexpr int32_t kMenuArcCentre = 361;     // centre, start point, end direction
inline constexpr int32_t kMenuArcStore = 362;
inline constexpr int32_t kMenuArcTangent = 363;
inline constexpr int32_t kMenuArc3pt = 364;
inline constexpr int32_t kMenuArcCentAng = 365;
inline constexpr int32_t kMenuArcCentArc = 366;
inline constexpr int32_t kMenuArcCentChrd = 367;
inline constexpr int32_t kMenuEllipse = 368;
inline constexpr int32_t kMenuCircleRadius = 369;
inline constexpr int32_t kMenuCircleDiameter = 370;
inline constexpr int32_t kMenuCircle3pt = 371;
inline constexpr int32_t kMenuBezier = 372;
inline constexpr int32_t kMenuBSpline = 373;
inline constexpr int32_t kMenuBezbsp = 374;
inline constexpr int32_t kMenuArc2ptRadius = 375;
inline constexpr int32_t kMenuArc2ptAngle = 376;
inline constexpr int32_t kMenuArc2ptTangent = 377;
inline constexpr int32_t kMenuArcVertical = 378;
inline constexpr int32_t kMenuArcValues = 379;
inline constexpr int32_t kMenuGetpointMsg = 380;
inline constexpr int32_t kMenuShowpoint = 381;

// Drag mode of the arc by centre, start and end direction.
inline constexpr int32_t kDragArcCentre = 7;

// ---- messages and labels shared by the curve commands ----------------------------------

inline constexpr int32_t kMsgBadArc = 442;           // coincident points, zero or full sweep
inline constexpr int32_t kLabelDragArcs = 533;
inline constexpr int32_t kLabelClosed = 269;
inline constexpr int32_t kLabelFilled = 1088;
inline constexpr int32_t kMsgClosedOn = 1553;
inline constexpr int32_t kMsgClosedOff = 1554;
inline constexpr int32_t kMsgFilledOn = 3702;
inline constexpr int32_t kMsgFilledOff = 3703;
inline constexpr int32_t kMsgDragArcsOn = 1618;
inline constexpr int32_t kMsgDragArcsOff = 1619;
inline constexpr int32_t kMsgNoCentre = 739;         // the two ends allow no arc

// ---- records --------------------------------------------------------------------------------

// The three options of every arc and circle command. A nil pointer leaves
// the option off and unoffered.
struct CurveOptions {
  uint8_t mode;       // 0 arcs and circles, non-zero polylines
  uint8_t* filled;
  uint8_t* closed;
};

#pragma pack(push, 1)
// The request of the arc store (362): the entity stays in the calling
// command's state record, and the store changes it (an arc of equal angles
// becomes a circle; its radius is as it was when the store ends).
struct ArcStoreRec {
  EntRecord* entity;
  uint8_t newGroup;
  int32_t mode;       // the mode byte widened
  uint8_t* filled;
  uint8_t* closed;
};
static_assert(sizeof(ArcStoreRec) == 5 + 3 * sizeof(void*));

// Menu 380: a point with its own prompt and caption.
struct GetpointMsgRec {
  point* dest;        // the picked point goes here
  uint8_t* picked;    // 1 when a point was given, 0 for a key
  int32_t prompt;
  int32_t caption;
};

// Menu 381: a point to show.
struct ShowpointRec {
  point at;
};
#pragma pack(pop)

// What an arc command shares with its preview routine.
struct ArcDragRec {
  point first;        // for menu 361 the start point
  point second;       // for menu 361 the centre
  double angle;       // the tangent direction of the tangent arcs
  uint8_t direction;  // 1 counter-clockwise
  uint8_t flag;
  PipeCtx ctx;        // prepared with pipe_ctx_drag
};
static_assert(std::is_trivially_copyable_v<ArcDragRec>);

// The drag-data pointer of the arc previews (negative drag modes read it).
// The record lives in the command's state record, so the command clears
// the pointer when it stops dragging.
extern ArcDragRec* arc_drag_data;

// ---- shared routines ----------------------------------------------------------------------

// The pointer is set and the byte behind it is not zero.
bool flagptr_on(const uint8_t* flag);
// Options copied from a request record.
CurveOptions curve_options(const CurveReqRec& req);
// The pick mode of a request, which the pick state takes as the view mode
// to pick in (0 to 8): a macro's value outside that range is ignored (0).
int32_t curve_pick_mode(int32_t pickMode);
// Clears the labels; F1 the drag toggle (when dragKey), F5 the closed and
// F6 the filled toggle as the options allow; shows them when show.
void arc_labels(bool dragKey, const CurveOptions* options, bool show);
// F5 flips the closed flag, F6 the filled flag, as arc_labels offers them.
void arc_togglekeys(int32_t key, const CurveOptions* options);
// The keys of the arc prompts: F1 flips drag_arcs (dragKey); the option
// toggles; the exit key sets exitSub; with escape, any other key (F1, F5
// and F6 too) saves the sub-state and goes to escapeSub with the key.
void arc_keys(int32_t key, int32_t& subState, int32_t exitSub, bool dragKey, bool escape, int32_t escapeSub,
              const CurveOptions* options, int32_t& escapeArg, int32_t& savedSub);
// The keys of the circle prompts: as arc_keys, but F1 only flips drag_arcs
// (with the given messages) and goes nowhere else.
void circle_keys(int32_t key, int32_t& subState, int32_t exitSub, int32_t msgOn, int32_t msgOff,
                 int32_t& escapeArg, int32_t& savedSub, const CurveOptions* options, int32_t escapeSub,
                 bool escape);

// The point of a point request (its doubles sit unaligned in the record).
point RequestPoint(const PointRequest& req);
// The point of a request when it holds finite coordinates.
bool RequestPointFinite(const PointRequest& req, point& p);

// ---- request routines ------------------------------------------------------------------------

void menuArc2pt(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, uint8_t* closed, int32_t pickMode);
void menuArc3pt(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, uint8_t* closed, int32_t pickMode);
void menuArcCentAng(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, uint8_t* closed,
                    int32_t pickMode);
void menuArcCentArc(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, uint8_t* closed,
                    int32_t pickMode);
void menuArcCentChrd(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, uint8_t* closed,
                     int32_t pickMode);
// The tangent arcs take no pick mode; the record's stays 0.
void menuArcTan(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, uint8_t* closed);
// Circles are closed by nature: no closed flag.
void menuCrcRad(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, int32_t pickMode);
void menuCrcDia(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, int32_t pickMode);
void menuCrc3pt(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, int32_t pickMode);
void menuEllipse(int32_t* next);
// The Bezier and B-spline command with its mode byte as the record.
void callBezbsp(uint8_t mode, uint8_t* rec, int32_t* next);
// The states without a record.
void callMenu372(int32_t* next);
void callMenu373(int32_t* next);
void callMenu378(int32_t* next);
void callMenu379(int32_t* next);
// The two-point arcs by radius, included angle and tangent direction.
void callMenu375(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, uint8_t* closed, int32_t pickMode);
void callMenu376(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, uint8_t* closed, int32_t pickMode);
void callMenu377(int32_t* next, CurveReqRec* rec, uint8_t mode, uint8_t* filled, uint8_t* closed, int32_t pickMode);
void callGetpointMsg(point* dest, uint8_t* picked, int32_t prompt, int32_t caption, GetpointMsgRec* rec,
                     int32_t* next);
void callShowpoint(point at, ShowpointRec* rec, int32_t* next);
void callArcStore(EntRecord* entity, uint8_t newGroup, uint8_t mode, uint8_t* filled, uint8_t* closed,
                  ArcStoreRec* rec, int32_t* next);

// Registers the curve states, the arc preview and the exported request
// routines. Called once at start-up.
void RegisterCurveStates();

}  // namespace krvn
