// The geometry of a door, generated from its style in the door's local
// frame: x along the opening from its first point, y across the wall from
// the inner face (y = 0) to the outer face (y = t), z up from the door's
// bottom. Every entity goes through the opening emitters to the sink of the
// target; the target's matrix places the frame in the drawing.
#pragma once

#include <cstdint>

#include "architecture/arch_emit.h"
#include "styles/arch/style_records.h"

namespace krvn {

// What one generation of a door needs beside its style.
struct DoorInstance {
  uint8_t hingeAtEnd = 0;   // hinge at x = w
  uint8_t otherFace = 0;    // leaves, swings and stop on the other side of the band
  uint8_t marker = 0;       // visible centre marker
  double bandDepth = 0;
  int32_t planOpening = 90;
  int32_t modelOpening = 0;
  double elevation = 0;     // where plan lines and swings lie
};

// A copy of the door style with the instance fields of one generation.
struct DoorGen {
  DoorStyleRecord s;
  DoorInstance inst;

  bool Has2DSymbol() const { return s.doorUserDefined2D != 0; }
  bool Has3DSymbol() const { return s.doorUserDefined != 0; }
  // The plan leaf shows unless a 2D symbol stands for it.
  bool PlanLeafDrawn() const { return !Has2DSymbol() || s.doDoor2D; }
  // Jambs inside the opening reach in from its ends; jambs in the wall
  // stand beside it (negative).
  double JambReach() const { return s.doJambIn ? s.jambThickness : -s.jambThickness; }
  double Offset() const { return s.doDoorFlush ? 0.0 : s.doorOffset; }
};

// The jamb band: bottom points b[0..3], top points t[0..3] (0 and 1 on the
// inner edge at x = 0 and x = w, 2 and 3 on the outer edge).
struct DoorBand {
  point b[4];
  point t[4];
};

// Emits the whole door: a and b are the opening's bottom and top
// rectangles; the style copy is the generation's own.
void GenerateDoor(DoorStyleRecord style, DoorInstance inst, const point (&a)[4], const point (&b)[4],
                  const EmitTarget& t);

// ---- the frame ----
DoorBand JambBand(const DoorGen& g, const point (&a)[4], const point (&b)[4]);
void HeaderBand(const DoorGen& g, const point (&b)[4], point (&band)[4]);
void DoorMarker(const DoorGen& g, const point (&a)[4], const EmitTarget& t);
void DoorCasing(const DoorGen& g, const point (&a)[4], const point (&b)[4], const EmitTarget& t);
void DoorTrim(const DoorGen& g, const point (&a)[4], const point (&b)[4], const EmitTarget& t);
void DoorHeader(const DoorGen& g, const point (&b)[4], const EmitTarget& t);
void DoorSill(const DoorGen& g, const point (&a)[4], const EmitTarget& t);
void DoorJambs(const DoorGen& g, const point (&a)[4], const DoorBand& band, const EmitTarget& t);
void DoorStop(const DoorGen& g, const DoorBand& band, const EmitTarget& t);
// One knob at k (already at its height) under m, mirrored in x first when
// asked: the knob symbol when the style has one, else a cylinder.
void DoorKnob(const DoorGen& g, point k, const mat4& m, bool mirror, const EmitTarget& t);

// ---- plan outlines: 2D lines at the generation's elevation ----
void PlanOutline(const point* pts, int32_t count, double elevation, const EntProps& props, const EmitTarget& t);
void PlanOutline4(point a, point b, point c, point d, double elevation, const EntProps& props,
                  const EmitTarget& t);
// Points by 1-based index into the table; edge i (from point i to the next)
// drawn only when its byte is 1.
void PlanOutline4Edged(const point* table, const int (&idx)[4], const uint8_t (&edges)[4], double elevation,
                       const EntProps& props, const EmitTarget& t);
void PlanOutline8Edged(const point* table, const int (&idx)[8], const uint8_t (&edges)[8], double elevation,
                       const EntProps& props, const EmitTarget& t);
// The closed outline p, q, q + (0, d), p + (0, d).
void PlanLeafOutline(point p, point q, double depth, double elevation, const EntProps& props, const EmitTarget& t);
// A flat polygon at z = 0 whose edges are all invisible.
void FaceEdged4(point a, point b, point c, point d, const EntProps& props, const EmitTarget& t);

// ---- the leaves (the target's matrix already mirrored for the face flag) ----
void DoorLeaves(const DoorGen& g, bool otherFace, const DoorBand& band, const EmitTarget& t);
void SingleSwingLeaf(const DoorGen& g, const DoorBand& band, const EmitTarget& t);
void DoubleSwingLeaves(const DoorGen& g, const DoorBand& band, const EmitTarget& t);
void BifoldDoor(const DoorGen& g, const DoorBand& band, const EmitTarget& t);
void DoubleBifoldDoor(const DoorGen& g, const DoorBand& band, const EmitTarget& t);
void BypassLeaves(const DoorGen& g, const DoorBand& band, const EmitTarget& t);
void PocketLeaf(const DoorGen& g, const DoorBand& band, const EmitTarget& t);
void OverheadPanels(const DoorGen& g, const DoorBand& band, const EmitTarget& t);
// One bifold leaf over the face a (bottom, hinge end), b (bottom, free end),
// c (top over b), d (top over a).
void BifoldLeaf(const DoorGen& g, point a, point b, bool hingeAtA, point d, point c, const EmitTarget& t);

// The closed leaf face of door types 0 to 5 on the band.
void DoorLeafRect(const DoorGen& g, const DoorBand& band, point (&l)[4]);
// An open fraction from a stored opening value: 1 above 90, else value / 90
// to two places.
double DoorOpenFraction(int32_t value);

}  // namespace krvn
