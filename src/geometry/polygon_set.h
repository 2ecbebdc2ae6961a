// The plan polygon set: any number of contours of Point2D vertices, each with
// a hole flag. Fills, hatching, clipping of external references and symbols,
// glyph outlines, dynamic snap and the drawing pipeline build sets vertex by
// vertex, clip them, test points against them and cut segments by them.
//
// Contours are implicitly closed (the last vertex connects to the first) and
// hold plan coordinates in drawing units unless a caller fills device
// coordinates. Interiors follow the even-odd rule; hole flags are only
// written by the clipper and never consulted by the tests here.
//
// The set owns every vertex block. Blocks grow in steps of 25 vertices and
// are trimmed by CloseContour, so sets built point by point reallocate
// rarely and keep no slack. A failed allocation throws std::bad_alloc.
// Contour and vertex indices are the caller's responsibility.
//
// The clipper behind gpc_polygon_clip works on scaled 64-bit integers; see
// polygon_set.cpp for the scale and what it guarantees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/point.h"

namespace krvn {

// One contour: vertex count, allocated slots and the owned block (null when
// the capacity is 0).
struct Tgpc_vertex_list {
  int32_t num_vertices = 0;
  int32_t capacity = 0;
  Point2D* vertex = nullptr;
};
using Tgpc_vertex_list_array = std::vector<Tgpc_vertex_list>;

// Operation codes of the polygon clipper.
enum gpc_op : int32_t {
  GPC_DIFF = 0,   // subject minus clip
  GPC_INT = 1,    // intersection
  GPC_XOR = 2,    // exclusive or
  GPC_UNION = 3,  // union
};

class Tgpc_polygon {
 public:
  // Create: a set with n empty contours (a negative n counts as 0).
  explicit Tgpc_polygon(int32_t n = 0);
  // Destroy: frees every vertex block.
  ~Tgpc_polygon();

  // Copies go through Assign, which deliberately drops the hole flags; a
  // copy constructor could not honour that without surprising its callers.
  Tgpc_polygon(const Tgpc_polygon&) = delete;
  Tgpc_polygon& operator=(const Tgpc_polygon&) = delete;
  Tgpc_polygon(Tgpc_polygon&& other) noexcept;
  Tgpc_polygon& operator=(Tgpc_polygon&& other) noexcept;

  // Allocates a vertex block that AdoptContour may take over (capacity for
  // n vertices, uninitialised; null for n <= 0).
  static Point2D* AllocVertices(int32_t n);
  // Frees a block from AllocVertices that was never adopted.
  static void FreeVertices(Point2D* block);

  // ---- construction and editing -------------------------------------------

  // Contours n and up are freed; new contours are empty with hole flag 0.
  void SetNumContours(int32_t n);
  void NewContour();
  // Appends to the last contour, creating contour 0 when there is none.
  void AddVertex(double x, double y);
  void AddPoint(const point& p);
  // Appends v unless it equals the last contour's last vertex exactly.
  void AddVertexNoDup(const Point2D& v);
  // Finishes the last contour: with dropdup, a last vertex equal to the
  // first is dropped (repeatedly, down to one vertex); a contour left with
  // fewer than mincount vertices is removed; otherwise more than 3 slots of
  // slack are trimmed.
  void CloseContour(bool dropdup, int32_t mincount);
  // Contour i gets count and capacity n (a negative n counts as 0); vertices
  // beyond the old count start at (0, 0).
  void SetContourLength(int32_t i, int32_t n);
  // Appends a contour that takes over block (from AllocVertices, holding n
  // vertices), then CloseContour(false, 3). The block belongs to the set
  // from then on, even when that contour is removed again.
  void AdoptContour(int32_t n, Point2D* block);
  void DropLastVertex();
  void SetPoint(int32_t i, int32_t j, const point& p);
  // Clear, then copies of src's contours (none when src is null). Hole
  // flags are not copied: every contour gets 0.
  void Assign(const Tgpc_polygon* src);
  void Clear();

  // ---- queries -------------------------------------------------------------

  int32_t ContourCount() const { return static_cast<int32_t>(contour_.size()); }
  int32_t HoleFlag(int32_t i) const { return hole_[static_cast<std::size_t>(i)]; }
  const Tgpc_vertex_list& Contour(int32_t i) const { return contour_[static_cast<std::size_t>(i)]; }
  int32_t VertexCount(int32_t i) const { return contour_[static_cast<std::size_t>(i)].num_vertices; }
  int32_t TotalVertices() const;
  // p := vertex j of contour i with p.z := z.
  void GetPoint(int32_t i, int32_t j, point& p, double z) const;
  void GetVertex(int32_t i, int32_t j, Point2D& v) const;
  // Folds every vertex into lo-hi; with init the box starts empty (lo at
  // +bigreal, hi at -bigreal). True when the set has a vertex. NaN
  // coordinates are not folded.
  bool GetExtents(Point2D& lo, Point2D& hi, bool init) const;
  // Even-odd crossing count over all contours, whatever the hole flags say.
  // With edges, a point within tol of an edge is inside.
  bool PointInside(double x, double y, double tol, bool edges) const;
  // One contour of 4 vertices, first edge axis-parallel, right angles at the
  // second and third vertices (within 1e-6).
  bool IsRectangle() const;
  // For a boundary being entered in contour 0: true when the newest edge
  // crosses an earlier one or folds straight back onto the edge before it.
  bool LastEdgeCrosses() const;

  // ---- clipping --------------------------------------------------------------

  // Replaces the set by its intersection with the polygon pts[0..n-1]; n <= 0
  // clears it, and so does any failure of the clipper.
  void ClipToPolygon(int32_t n, const point* pts);

 private:
  friend bool gpc_polygon_clip(gpc_op op, const Tgpc_polygon& subject, const Tgpc_polygon& clip,
                               Tgpc_polygon& result);

  void FreeAll() noexcept;
  // Gives contour c room for at least n vertices (exactly n slots).
  static void Reallocate(Tgpc_vertex_list& c, int32_t n);

  std::vector<int32_t> hole_;
  Tgpc_vertex_list_array contour_;
};

// The polygon clipper: result := subject op clip, even-odd interior on both
// sides, result contours carrying hole flags (1 for a hole). result may be
// subject or clip. Contours of fewer than three distinct vertices and
// zero-area contours contribute nothing. A NaN or infinite coordinate in
// either set, an unknown op or a failure inside the clipper clears result
// and answers false.
bool gpc_polygon_clip(gpc_op op, const Tgpc_polygon& subject, const Tgpc_polygon& clip,
                      Tgpc_polygon& result);

// The parts of the segment p1-p2 inside the set: consecutive vertex pairs of
// the result's single contour are the inside pieces.
Tgpc_polygon gpc_clipsegment(const Tgpc_polygon& set, const point& p1, const point& p2);

// True when the plan distance from p to the segment a-b is at most tol; a
// segment shorter than tol counts as the point a.
bool pnt_nearseg2d(const Point2D& p, const Point2D& a, const Point2D& b, double tol);

// Orders pts[0..n-1] by x (axis 0) or y (axis 1) with an exchange sort.
void sort_pts2d(Point2D* pts, int32_t n, int32_t axis, bool ascending);

}  // namespace krvn
