// The polyline input state (menu 16): the standard way a command gets a
// polyline outline from the user. The caller fills a PlineRequest
// (callGetPlin) whose pointers name its own chain anchors and option bytes;
// the state builds a chain of real vertex records point by point, with arc
// segments (polyline_arcs.h), as a rectangle from two corners, or by tracing
// the boundary around a picked point, and returns when the user finishes,
// presses a key that belongs to the caller, or the chain is lost. The
// caller turns the chain into an entity, a void or a path afterwards, and
// deletes it when it does not want it.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/function_labels.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/iteration_modes.h"
#include "database/poly_vertices.h"
#include "display/pipeline.h"
#include "commands/selection.h"

namespace krvn {

inline constexpr int32_t kMenuPlineInput = 16;
inline constexpr int32_t kMenuPlineVoids = 5015;
inline constexpr int32_t kMenuPlineEditor = 18;

// Sub-states of the input.
enum PlineSub : int32_t {
  kPlinDone = 0,
  kPlinVertex = 1,
  kPlinEscape = 2,
  kPlin3ptEnd = 3,
  kPlin3ptOnArc = 4,
  kPlinCentre = 5,
  kPlinCentreEnd = 6,
  kPlinTangent = 7,
  kPlinRectFirst = 8,
  kPlinRectSecond = 9,
  kPlinVoids = 10,
  kPlinEditor = 11,
  kPlinBoundary = 12,
  kPlinCurves = 13,
  kPlinSegFlags = 14,
};

// Results written into the request.
inline constexpr uint8_t kPlinFinished = 0;
inline constexpr uint8_t kPlinLost = 1;
inline constexpr uint8_t kPlinKey = 2;

// What the previews of the input read (drag modes 60 to 63) through
// pline_drag_data; its use per mode is given with the routines.
struct PlineDragBlock {
  point p0;
  point p1;
  point p2;
  double normal;      // the tangent's normal angle (mode 62)
  uint8_t direction;  // the centre arc's direction (mode 60)
  uint8_t closed;
  PipeCtx ctx;        // prepared with pipe_ctx_drag before each preview
};
static_assert(std::is_trivially_copyable_v<PlineDragBlock>);
extern PlineDragBlock* pline_drag_data;

struct GetPlinState {
  int32_t count;        // vertices in the chain
  int32_t subState;
  int32_t escKey;       // the key handed to the global escape
  int32_t returnSub;    // the sub-state to resume afterwards
  point tanEnd;         // the chain's end as the tangent arc sees it
  point aux1;           // arc end point, centre, tangent reference, rectangle corner
  point aux2;           // the point on a three-point arc
  point firstPt;
  point lastPt;
  LabelSet labels;      // the caller's
  uint8_t arcDir;       // the centre arc's direction, 1 counter-clockwise
  PlineDragBlock drag;
  ModeRecord iterMode;
  int32_t undoToken;
  uint8_t segSelMode;   // 0 set, 1 clear, 2 toggle by pick
  EntRecord selResult;
  int32_t savedUndoDepth;
  uint8_t savedOrtho;
  uint8_t captionLen;
  char caption[80];
  int32_t captionNum;
  uint8_t refFlag;
  PointRequest pick;
  uint8_t segSelecting;  // the segment flags asked for a selection, not a point
  point fence[kFenceRoom];
  union {
    ValueRequest escape;
    CurveReqRec curves;
    SelEntsMsgRec select;
  } request;
};
static_assert(std::is_trivially_copyable_v<GetPlinState>);

int32_t getplin_state(int32_t menu, uint8_t action, void** record, void** args);

// Appends a straight vertex at p behind the chain's last vertex (the
// previous last segment becomes straight) and redraws the chain when draw
// is set. Error 41 of the second message file, and false, when it cannot.
bool polyvert_addpnt(point p, lgl_addr& first, lgl_addr& last, bool draw);
// Draws (mode 1) or erases (0) the chain as a temporary polyline with the
// current properties and the preview overrides, without listing it, and
// keeps its perimeter as the accumulated length.
void plin_draw(int32_t mode, lgl_addr first, lgl_addr last, bool closed, bool draw);
// Deletes the chain; both anchors nil, the count 0.
void plin_clear(lgl_addr& first, lgl_addr& last, GetPlinState& s);
// Erases the chain, deletes its last vertex and draws it again.
void plin_undolast(lgl_addr& first, lgl_addr& last, GetPlinState& s, bool draw, bool closed);

// The length readout shared with the previews: 0 none, 1 the running
// length, -1 with the closing segment. The accumulated length is the
// perimeter of the chain as last drawn.
// Recomputes the readout mode for the chain's vertex count.
int32_t plin_readout_mode(int32_t count);
int32_t plin_readout_mode_get();
double plin_accumulated_length();
// The readout text (a distance) into field 5 of the coordinate toolbar.
void plin_readout_show(double length);


// Stores a finished chain as a polyline of the current properties on the
// current layer (closed and filled by the drawing's options, Z base and
// height, the inverse view matrix, knock-out and article as new curves
// take them) and draws it, as one undo step. When it cannot be stored the
// chain is deleted. Either way both anchors end nil.
bool plin_store_pline(lgl_addr& first, lgl_addr& last);

void RegisterPolylineInputStates();

}  // namespace krvn
