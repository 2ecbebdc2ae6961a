// The clip command (menu 602) for reference instances and symbol instances:
// the user picks an instance, switches its clip on and off, enters a new
// boundary by two rectangle corners or point by point, takes it from a
// polyline, circle, arc or ellipse, sets the Z range or switches it off.
// Every change goes straight to the drawing as one undo step and the
// instance is written back after it, so leaving the command never loses a
// stored change; a boundary being entered changes nothing stored until it
// passes the checks of xclipBoundaryStore.
#pragma once

#include <cstdint>

#include "commands/request_functions.h"
#include "core/lgl_addr.h"
#include "core/point.h"
#include "draw2d/polyline_edit.h"
#include "database/entity_record.h"
#include "geometry/polygon_set.h"

namespace krvn {

inline constexpr int32_t kMenuXClip = 602;

// Message and label numbers (negative: the second file).
inline constexpr int32_t kLevelXClipRefs = 1281;
inline constexpr int32_t kLevelXClipSymbols = 1293;
inline constexpr int32_t kLevelXClipPoints = -251;
inline constexpr int32_t kLevelXClipZ = -140;
inline constexpr int32_t kPromptXClipPickRef = 3794;
inline constexpr int32_t kPromptXClipRefKeys = 3795;
inline constexpr int32_t kPromptXClipPickSymbol = 4746;
inline constexpr int32_t kPromptXClipSymbolKeys = 4747;
inline constexpr int32_t kPromptXClipEntity = 4745;
inline constexpr int32_t kPromptXClipCorner1 = -161;
inline constexpr int32_t kPromptXClipCorner2 = -162;
inline constexpr int32_t kPromptXClipPoint1 = -1849;
inline constexpr int32_t kPromptXClipPointNext = -1850;
inline constexpr int32_t kPromptXClipLowZ = -165;
inline constexpr int32_t kPromptXClipHighZ = -166;
inline constexpr int32_t kMsgXClipDegenerate = -410;
inline constexpr int32_t kMsgXClipVoids = 4925;
inline constexpr int32_t kMsgXClipTilted = 5525;
// The drag kind of the two rubber lines from the cursor to the first and the
// last point entered.
inline constexpr int32_t kDragXClipTwoLines = 202;

// The argument record the menu entries fill (the dispatcher's ClipRequest).
#pragma pack(push, 1)
struct XClipArgs {
  uint8_t entityGiven;  // 0: the instance at addr is used at once
  lgl_addr addr;
  int32_t caption;      // 1281 references, 1293 symbols
  uint8_t symbolMode;   // 0 references (kind 12), 1 symbols (kind 11)
};
#pragma pack(pop)
static_assert(sizeof(XClipArgs) == 14);

struct XClipState {
  int32_t escapeStep;  // resumed after the global escape
  int32_t step;
  int32_t zStep;       // resumed after a Z input
  int32_t escapeKey;
  EntRecord inst;
  double lowZ;
  double highZ;
  uint8_t noZ;
  uint8_t reread;
  uint8_t editing;     // the instance is drawn unclipped for boundary work
  uint8_t loaded;
  uint8_t clipOn;
  uint8_t polygonMode;
  uint8_t symbolMode;
  int32_t caption;
  Tgpc_polygon* shown;  // the stored boundary, drawn as an outline
  Tgpc_polygon* input;  // what the user is entering
  point dragFirst;
  point dragLast;
  int32_t savedLock;   // of the instance's layer while the boundary is a polyline
  int32_t undoToken;   // the nested step around the polyline editor
  union {
    PointRequest pick;
    DisRequest dis;
    ValueRequest escape;
    PolyEditArgs edit;
  } request;
};

// Draws (1) or erases (0) one instance through a fresh context of the
// current view; honour says whether its clip applies.
void xclipInstanceRedraw(const EntRecord& inst, int32_t mode, bool honour, bool noLights);
// Reads the instance's clip into the state: the box (made from its extents
// and stored when it has none), the shown boundary, the Z range, the clip-on
// and no-Z flags. With highlight the instance is highlighted and drawn.
void xclipLoadInstance(XClipState& s, bool highlight);
// Stores the entered boundary after its checks; false (message on the error
// line, nothing stored changed) when it is refused.
bool xclipBoundaryStore(XClipState& s);
// The stored boundary (or the box) as a closed polyline on the instance's
// layer, unlocked meanwhile (its lock kept in the state), exempt from clips;
// it becomes the drawing's last polyline. False without a clip box.
bool xclipToPolyline(XClipState& s, EntRecord& pline);
// The edited polyline becomes the boundary and is deleted; the layer's lock
// is put back. Nothing happens when the polyline is gone.
void xclipPolylineReturn(XClipState& s);
// Replaces the input boundary by the entity's outline as the pipeline draws
// it (closed polylines, circles, arcs, ellipses).
void xclipOutlineFromEntity(XClipState& s, const EntRecord& e);

int32_t xclipCommand(int32_t menu, uint8_t action, void** record, void** args);
void RegisterXClipStates();

}  // namespace krvn
