// What every tessellator and every consumer of 3D polygons share: the
// polygon record's header words, the callback that receives each polygon,
// the pipeline context's fields under the names the tessellators use, the
// switches that choose the view-dependent variants, the hidden-line
// engine's bracket hooks, and the facing classification of a face.
//
// A polygon handed to a callback is a kind-14 entity record made for the
// source entity's address space with the source's properties; its first
// two header words say what it is (PolyRole) and, for an outline, whether
// it is an open chain (OpenChain). The polygon, its normals record and the
// transform belong to the tessellator and live for the call only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "database/entity_record.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"

namespace krvn {

// ---- the polygon record ------------------------------------------------------------

inline constexpr int32_t kPolyRoleOutline = 0;
inline constexpr int32_t kPolyRoleFace = 1;
// The outline of a void of the face handed over next.
inline constexpr int32_t kPolyRoleCutOut = 2;

inline int32_t PolyRole(const EntRecord& p) { return p.extra[0]; }
inline void SetPolyRole(EntRecord& p, int32_t role) { p.extra[0] = role; }
// For an outline: 1 an open chain of VertexCount edges (VertexCount + 1
// vertices), 0 a closed loop. Receivers ignore it for faces.
inline int32_t OpenChain(const EntRecord& p) { return p.extra[1]; }
inline void SetOpenChain(EntRecord& p, int32_t open) { p.extra[1] = open; }
inline int32_t VertexCount(const EntRecord& p) { return p.poly.nverts; }

// The receiver of every polygon: context, polygon, normals (one vector per
// vertex, valid only when normalsPresent is 1), solid (the tessellator
// vouches for the face's orientation), curved (a facet of a curved
// surface), normalsPresent, and the matrix that takes the vertices (and
// normals) to the caller's coordinates.
using TessCallback = void (*)(PipeCtx& ctx, const EntRecord& poly, const EntRecord& normals, uint8_t solid,
                              uint8_t curved, uint8_t normalsPresent, const mat4* transform);

// ---- the context's fields under their tessellation names ---------------------------
// (MinDivisions is ContextMinDivisions: the 3D commands' session global
// already has the plain name.)

inline int32_t& Divisions(PipeCtx& c) { return c.seg_count; }
inline int32_t Divisions(const PipeCtx& c) { return c.seg_count; }
inline int32_t& Divisions2(PipeCtx& c) { return c.seg_count2; }
inline int32_t Divisions2(const PipeCtx& c) { return c.seg_count2; }
inline int32_t& ContextMinDivisions(PipeCtx& c) { return c.seg_min; }
inline int32_t ContextMinDivisions(const PipeCtx& c) { return c.seg_min; }
inline uint8_t& UseDrawingDivisions(PipeCtx& c) { return c.seg_override; }
inline uint8_t UseDrawingDivisions(const PipeCtx& c) { return c.seg_override; }
inline double& CurveFactor(PipeCtx& c) { return c.curve_quality; }
inline double CurveFactor(const PipeCtx& c) { return c.curve_quality; }
inline int32_t& NestDepth(PipeCtx& c) { return c.nest_depth; }
inline int32_t NestDepth(const PipeCtx& c) { return c.nest_depth; }
inline int32_t& NestDepth2(PipeCtx& c) { return c.nest_depth2; }
inline int32_t NestDepth2(const PipeCtx& c) { return c.nest_depth2; }
inline int32_t& Interrupted(PipeCtx& c) { return c.break_code; }
inline int32_t Interrupted(const PipeCtx& c) { return c.break_code; }
inline uint8_t& PollBreak(PipeCtx& c) { return c.poll_break; }
inline uint8_t PollBreak(const PipeCtx& c) { return c.poll_break; }
inline uint8_t& PenOneLines(PipeCtx& c) { return c.show_hatch; }
inline uint8_t PenOneLines(const PipeCtx& c) { return c.show_hatch; }
inline uint8_t& HiddenCollect(PipeCtx& c) { return c.tess_switch; }
inline uint8_t HiddenCollect(const PipeCtx& c) { return c.tess_switch; }
inline uint8_t& SolidCircles(PipeCtx& c) { return c.spare_setting3; }
inline uint8_t SolidCircles(const PipeCtx& c) { return c.spare_setting3; }
inline uint8_t& SolidEllipses(PipeCtx& c) { return c.spare_setting4; }
inline uint8_t SolidEllipses(const PipeCtx& c) { return c.spare_setting4; }
inline uint8_t& AcceptQuads(PipeCtx& c) { return c.flag_c; }
inline uint8_t AcceptQuads(const PipeCtx& c) { return c.flag_c; }

// ---- switches ------------------------------------------------------------------------

// Raised by the hidden-line run, the hidden-line display of saved views and
// the quick shader while they tessellate; each drawing window keeps both
// bytes with its view state.
extern uint8_t ViewDependentTess;
extern uint8_t SilhouetteEdges;
// Set by a renderer that wants every member of a symbol or reference
// without a material of its own to take its layer's material.
extern uint8_t TessLayerMaterials;
// The drawing setting (Sv byte 965, default 1).
inline constexpr size_t kSvCullBackFaces = 965;
bool CullBackFaces();
void SetCullBackFaces(bool on);

// ---- hidden-line brackets ----------------------------------------------------------------

// The hidden-line engine's group hooks, called while the context's
// HiddenCollect is set. The defaults do nothing; the engine installs its
// own object for as long as it collects.
class TessHideHooks {
 public:
  virtual ~TessHideHooks() = default;
  virtual void hide_face_begin(const EntRecord& /*entity*/) {}
  virtual void hide_face_end() {}
  virtual void hide_edge_begin(const EntRecord& /*entity*/) {}
  virtual void hide_edge_end() {}
  virtual void hide_face_reset() {}
  // Offered each polyline with a height or a fill before its faces; the
  // engine marks the polyline's group when its own switches and the
  // polyline's group flag ask for it.
  virtual void hide_group_mark(const EntRecord& /*polyline*/) {}
};
TessHideHooks& HideHooks();
// Null puts the do-nothing hooks back.
void SetHideHooks(TessHideHooks* hooks);

// Calls the face (faces = true) or edge pair around one entity's output
// when the context collects for the hidden-line engine.
class HideBracket {
 public:
  HideBracket(const PipeCtx& c, const EntRecord& e, bool faces);
  ~HideBracket();
  HideBracket(const HideBracket&) = delete;
  HideBracket& operator=(const HideBracket&) = delete;

 private:
  bool on_;
  bool faces_;
};

// ---- shared steps ------------------------------------------------------------------------

inline constexpr double kTessTwoPi = 6.28318530717958647692;
// A walk that steps its angle by accumulation stops one whole step before
// the end angle; this margin keeps the rounding of the accumulated angle
// from adding a facet (or vertex) of no width at the end.
inline constexpr double kTessStepRounding = 1e-9;

// The polygon (and the normals record) for the source entity: kind 14 for
// its address space, its properties, a face of no voids, every edge visible.
void TessInitPoly(const EntRecord& source, EntRecord& poly);
// The normals record: made like the polygon when normals are asked for;
// otherwise only its kind and an empty count are set (receivers must not
// read it then).
void TessInitNormals(const EntRecord& source, EntRecord& normals, uint8_t wanted);
// Reverses the polygon's vertex order, each edge flag moving with its edge,
// as ent_reverse does, touching only the polygon's own vertices.
void TessReverse(EntRecord& poly);
// Sets the vertex count and the vertices, and each edge flag.
inline void TessSetFace(EntRecord& poly, const point* v, const uint8_t* flags, int32_t n) {
  poly.poly.nverts = n;
  for (int32_t i = 0; i < n; ++i) {
    poly.poly.verts[i] = v[i];
    poly.poly.edgeflags[i] = flags[i];
  }
}
// The same face turned round (as TessReverse after TessSetFace would
// leave it), written in one pass.
inline void TessSetFaceReversed(EntRecord& poly, const point* v, const uint8_t* flags, int32_t n) {
  poly.poly.nverts = n;
  for (int32_t i = 0; i < n; ++i) {
    poly.poly.verts[i] = v[n - 1 - i];
    poly.poly.edgeflags[i] = i < n - 1 ? flags[n - 2 - i] : flags[n - 1];
  }
}
// Writes a face of n vertices straight into a record, as given or turned
// round (where TessReverse would leave each vertex and edge flag): the
// solids hand their points over one by one instead of building the face
// on the stack and copying it.
class TessFaceWriter {
 public:
  TessFaceWriter(EntRecord& rec, int32_t n, bool turned) : rec_(rec), n_(n), turned_(turned) { rec.poly.nverts = n; }
  void Vertex(int32_t i, const point& p) const { rec_.poly.verts[turned_ ? n_ - 1 - i : i] = p; }
  // The flag of the edge from vertex i to vertex i + 1 (the last: to 0).
  void Edge(int32_t i, uint8_t flag) const {
    rec_.poly.edgeflags[!turned_ ? i : i < n_ - 1 ? n_ - 2 - i : n_ - 1] = flag;
  }

 private:
  EntRecord& rec_;
  int32_t n_;
  bool turned_;
};

// Every normal of the record the same vector.
void TessSetNormals(EntRecord& normals, const point& n, int32_t count);

// The division count of a curved entity: the context's count when it asks
// for the drawing's divisions, else the entity's own. A count of 0 or below
// (a damaged record, a macro) would divide by zero and takes 3.
int32_t TessDivisions(const PipeCtx& c, int32_t ownCount, bool second = false);
inline constexpr int32_t kTessMinDivisions = 3;
// Counts above this one are out of range: such an entity yields nothing.
inline constexpr int32_t kTessMaxDivisions = 65536;
// Whether a swept range can be walked: both angles finite, and no more than
// two full turns apart (a wilder range is a damaged record).
bool TessSweepUsable(double start, double end);
bool TessFinite(double v);
// By value: the points come straight from packed entity records, whose
// members a reference may not bind.
bool TessFinite(point p);
bool TessFinite(const mat4& m);

// Whether the entity's placement mirrors (the faces of plain solids are
// then reversed to stay outward).
bool TessMirrored(const EntRecord& e);
// The negate flag of the view-dependent variants: 1 when the placement
// mirrors. Their test triangles turn into the solid, so that under the view
// transforms of the hidden-line engine and the quick shader (right-handed,
// z towards the viewer) a face towards the viewer classes >= 0 as it is; a
// mirroring placement turns every triangle round, and the flag turns the
// class back. Negating an unmirrored solid would keep its back faces.
uint8_t TessNegate(const EntRecord& e);

// The entity's placement times the caller's matrix.
mat4 TessPlacement(const EntRecord& e, const mat4& caller);

// What every callback of one entity shares: the context, the callback, the
// placement, the normals flag and the polygon and normals records, made
// once per entity and rewritten for each face.
struct TessEntityOut {
  PipeCtx& c;
  TessCallback cb;
  mat4 T;
  uint8_t normals;
  EntRecord poly;
  EntRecord nrm;

  TessEntityOut(PipeCtx& ctx, const EntRecord& e, const mat4& m, TessCallback f, uint8_t nf)
      : c(ctx), cb(f), T(TessPlacement(e, m)), normals(nf) {
    TessInitPoly(e, poly);
    TessInitNormals(e, nrm, nf);
  }
};

// Polls the break key into Interrupted while the context asks for polling.
void TessPollBreak(PipeCtx& c);

// ---- facing ----------------------------------------------------------------------------------

// The facing class of the triangle p, q, r under M: 0 edge-on, +-1 nearly
// edge-on, +-2 clearly turned towards (+) or away from (-) the viewer;
// negate flips the sign. Projection kinds other than 0..3 and 5..8 give 0.
int32_t poly_facing(const point& p, const point& q, const point& r, const mat4& M, bool negate);
bool poly_notback(const point& p, const point& q, const point& r, const mat4& M, bool negate);

}  // namespace krvn
