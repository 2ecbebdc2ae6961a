// The edge network of a drawing's architectural objects: where the segments
// of two joinable objects cross or overlap both are split at the common
// points, and edges whose ends touch are linked, so that a wall can find its
// neighbours at each end and the openings that cut it.
//
// A plan-box index per drawing holds every edge, so that inserting a segment
// looks only at the edges near it: an edge whose box, widened by the 1.0 end
// tolerance, misses the segment's can neither cross it nor lie on it.
#pragma once

#include <cstdint>
#include <vector>

#include "architecture/arch_object.h"
#include "core/point.h"

namespace krvn {

// ---- plan geometry --------------------------------------------------------------------

bool NearlyEqual(double tol, double a, double b);
bool ZNearlyEqual(point p, point q, double tol);
bool InRangeTol(double low, double high, double v);
// 1 at A, 2 at B (plan box test with tol), 0 between (or within tol of the
// segment), -1 before A, -2 beyond B.
int32_t PntPosOnSeg(point a, point b, point p, double tol);
bool PointOnEdge(point a, point b, point p, double tol);
// The plan lines' intersection (z of A1); parallel lines meet only at a
// shared end.
bool IntersectEdges(point a1, point a2, point b1, point b2, point& out);

// ---- the network ------------------------------------------------------------------------

// The architectural objects of a drawing's registry, in registry order.
std::vector<TKVArch*> ArchObjectsOf(TKVAddrSpace* space);
bool CanJoin(TKVArch* a, TKVArch* b, bool force);
TArchEdge* NewEdge(TKVArch* owner, point p1, point p2, bool append, uint8_t startFlags, uint8_t endFlags,
                   int16_t segment);
void AddEdge(TKVArch* owner, point p1, point p2, uint8_t x, uint8_t y, int16_t z);
// Splits E at I; E becomes the first piece, the second is answered. E
// unchanged (and answered) when I is one of its ends.
TArchEdge* SplitEdge(TKVArch* obj, TArchEdge*& e, point i, bool mark);
void UpdateEdges(TKVArch* owner, bool merge);
// Starts a new insertion pass: edges made before it lose their new mark.
void ClearNewMarks();
bool NewMarked(const TArchEdge& e);
// keep: the edges go without telling the neighbours; otherwise the
// neighbours are marked changed and walls among them merge their pieces.
void ReleaseEdges(TKVArch* owner, bool keep);
void MergeEdges(TKVArch* wall);

// ---- the plan-box index -------------------------------------------------------------------

void EdgeIndexInsert(TArchEdge* e);
void EdgeIndexRemove(TArchEdge* e);
// The indexed edges of the drawing whose boxes meet the box, by creation.
std::vector<TArchEdge*> EdgeIndexQuery(TKVAddrSpace* space, point lo, point hi);
// Edges the drawing's index holds (tests).
int64_t EdgeIndexCount(TKVAddrSpace* space);

// ---- neighbours ----------------------------------------------------------------------------

class TKVNeighbour {
 public:
  TKVNeighbour(TArchEdge* e, bool all);

  TArchEdge* Edge;
  TArchEdge* Edge1 = nullptr;
  TArchEdge* Edge2 = nullptr;
  TArchEdge* Edge3 = nullptr;
  TArchEdge* Edge4 = nullptr;
  double Angle1 = 0, Angle2 = 0, Angle3 = 0, Angle4 = 0;
  std::vector<TArchEdge*> StartLinks;
  std::vector<TArchEdge*> EndLinks;
};

}  // namespace krvn
