// The quick-shade run: the 3D entities of a mode record tessellated,
// projected to device pixels, clipped to the active drawing rectangle,
// shaded with one directional light and an ambient level into a ramp of the
// palette, and sent to the rasteriser. A first pass measures the depth range
// of everything visible, the second draws with depths scaled to it; the
// voids of a face are marked in the depth buffer before the face is drawn.
// Besides the run: one entity drawn unshaded over everything.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"
#include "processing3d/hidden_line/hide_store.h"
#include "shading/quick/qs_driver.h"

namespace krvn {

// Pass codes.
inline constexpr uint8_t kQsMeasure = 0;
inline constexpr uint8_t kQsDraw = 1;
inline constexpr uint8_t kQsMarkVoids = 2;
inline constexpr uint8_t kQsUnmarkVoids = 3;

struct QsState {
  HideItem seg;
  HideItem cut;
  HideItem face;
  point normals[kHideMaxVerts];  // of the item being projected, when present
  int32_t f[10];
  mat4 matrix;
  bool matrixSingular;
  double depthScale;
  double depthOffset;
  int32_t left, right, top, bottom;
  double zmin, zmax;
  bool rangeKnown;
  uint8_t passCode;
  point voidMin, voidMax;
  bool voidBoxEmpty;
  point light;
  int32_t lightSelector;
  int32_t currentColour;
  int32_t renderStyle;
  bool depthOn;
  PipeCtx ctx;
};

// A pixel polygon with what travels with each vertex through the clip.
struct QsPixels {
  int32_t n = 0;
  double x[kQsPacketVerts], y[kQsPacketVerts], z[kQsPacketVerts];
  point normal[kQsPacketVerts];
  uint8_t edge[kQsPacketVerts];
};

// Set while a run or a single-entity draw is active, else null.
extern QsState* QsCurrentState;

void QuickShadeRun(ModeRecord& mode, int32_t lightSelector, int32_t renderStyle, uint8_t smooth, uint8_t cull);
void QuickShadeEntity(const EntRecord& e, int32_t fillColour, int32_t edgeColour);

void QsTessCallback(PipeCtx& c, const EntRecord& poly, const EntRecord& normals, uint8_t solid, uint8_t curved,
                    uint8_t normalsPresent, const mat4* transform);
bool QsProjectPolygon(QsState& st, HideItem& item, const EntRecord& poly, const mat4& transform,
                      bool normalsPresent, const EntRecord& normals);
// The loop cut at the context's near plane and brought through its
// perspective; false when fewer than 3 points remain or more than 256 would.
bool QsNearClipPolygon(QsState& st, HideItem& item, const EntRecord& poly, const mat4& transform,
                       bool normalsPresent, const EntRecord& normals);
void QsToPixels(QsState& st, const HideItem& item, bool normalsPresent, QsPixels& out);
void QsEmitPolygon(QsState& st, QsPixels& px, int32_t flag, int32_t convex, const int32_t* perVertex,
                   int32_t edgeColour, int32_t shadeColour, bool shadeIndex = false);
point QsFaceNormal(const HideItem& item);
// The shade of colour c for the unit normal: a palette step of the ramp of
// c (or of the nearest of colours 1 to 16 when c is none of them).
int32_t QsShadeIndex(const QsState& st, point n, int32_t colour);
void QsViewSetup(QsState& st);
// The unit light direction of a selector 0 .. 2.
point QsLightDirection(int32_t selector);

}  // namespace krvn
