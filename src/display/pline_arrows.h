// Arrow polylines: a polyline carrying the "*KV-ARROW" attribute draws a
// head (open or closed arrowhead, half circle, circle or stroke) at one of
// its end vertices, and its tip segment is shortened to meet the head
// instead of running through it.
//
// The head and the segments are built as temporary entities and sent to one
// output chosen by the pipeline context: drawn (screen, printing), added to
// a layer of the active drawing (exploding an arrow), written into the space
// and layer of an ArrowTarget (a symbol definition being written), or handed
// to the installed entity writer (export). The program has no installed
// entity writer yet, so the export output emits nothing.
//
// The arrow settings come from drawing data: an attribute without placement
// data, or whose head size is not a finite positive number, draws the body
// without a head. Symbol heads (style 5) wait until symbol instances can be
// drawn as heads: the body then runs to the tip and no head is drawn.
#pragma once

#include <cstdint>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/attributes.h"
#include "database/entity_record.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"

namespace krvn {

struct TKVAddrSpace;

// The arrow settings as stored in the attribute's 56-byte placement area.
struct ArrowSettings {
  int32_t style;     // 0 open, 1 closed, 2 half circle, 3 circle, 4 stroke, 5 symbol
  double size;       // S, drawing units (paper units with bit 0 of the annotation byte)
  int32_t weight;    // -1: the polyline's
  int32_t colour;    // -1: the polyline's
  double width;      // W
  double length;     // L
  uint8_t filled;
  double symScale;
  uint8_t atStart;
};
inline constexpr size_t kArrowStyle = 0;
inline constexpr size_t kArrowSize = 4;
inline constexpr size_t kArrowWeight = 12;
inline constexpr size_t kArrowColour = 16;
inline constexpr size_t kArrowWidth = 20;
inline constexpr size_t kArrowLength = 28;
inline constexpr size_t kArrowFilled = 36;
inline constexpr size_t kArrowSymScale = 37;
inline constexpr size_t kArrowAtStart = 45;
inline constexpr size_t kArrowAreaSize = 56;

// Reads the settings; false when the attribute holds no placement data or
// its size is not finite and positive (the body is then drawn headless).
bool arrow_settings_read(const AtrRecord& a, ArrowSettings& s);
// Writes the settings into the attribute's placement area and marks it as
// carrying one.
void arrow_settings_write(AtrRecord& a, const ArrowSettings& s);

// The record behind the context's owner in the target output.
struct ArrowTarget {
  TKVAddrSpace* space;
  lgl_addr layer;
  lgl_addr first;   // the layer's entity chain, kept by the caller
  lgl_addr last;
  int32_t count;
};

void pline_draw_arrows(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line,
                       PipePointFn pt);

// ---- emitters -------------------------------------------------------------------------
// A line A-B at the polyline's base height.
void arrow_emit_line(PipeCtx& c, point a, point b, const mat4& m, const mat4& own, const EntProps& props,
                     AddrSpaceId space, int32_t mode, PipeLineFn line, PipePointFn pt, bool plan);
// A filled triangle (a three-vertex kind-14 polygon).
void arrow_emit_tri(PipeCtx& c, point a, point b, point d, const mat4& m, const mat4& own, const EntProps& props,
                    AddrSpaceId space, int32_t mode, PipeLineFn line, PipePointFn pt);
// A filled circle.
void arrow_emit_disc(PipeCtx& c, const EntRecord& circle, const mat4& m, const mat4& own, const EntProps& props,
                     AddrSpaceId space, int32_t mode, PipeLineFn line, PipePointFn pt);

// Removes from the arc the angular piece between P and Q; mid tells which
// of the two pieces between them is meant.
void arc_cut_between(point p, point q, point mid, EntRecord& arc);

double ang_norm2pi(double a);
double ang_raise(double a, double limit);
void arc_angs_norm(double& start, double& end);

}  // namespace krvn
