// The drop mesh: a regular grid draped over surveyed points or break lines
// and stored as 3D triangles. Every node's height is an inverse-distance
// average of the nearest points in each of eight directions around it;
// break lines may first be densified along profiles (smoothing), and a
// skirt may be dropped from the mesh's boundary to a base below it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/point.h"
#include "geometry/matrix.h"
#include "processing3d/site/points_file.h"

namespace krvn {

struct DropMeshParams {
  uint8_t source;        // 1 the entities of a selection set, 2 a points file, 3 the saved points
  uint8_t selectionSet;  // 10
  uint8_t fileName[256];  // length byte and text
  PointsFileParams fileParams;
  int32_t errorCode;  // 0 when the run succeeded
};

// One saved point.
struct MeshPoint {
  double x, y, z;
  bool connected;
};

// A growable point list; it grows by its step.
struct VariantPoints {
  int32_t count = 0;
  int16_t step = 500;
  std::vector<MeshPoint> pts;
  void Add(point p, bool connected);
  void Clear() {
    count = 0;
    pts.clear();
  }
};

struct MeshSlot {
  point p;
  double distSq;  // the square of the plan distance (at least 0.1); its weight is the distance raised to p
  bool phase;
};

struct NearPointsRec {
  int32_t seen = 0;
  point lo{1e20, 1e20, 1e20}, hi{-1e20, -1e20, -1e20};
  point node{};
  double radius = 0;
  double p = 2;  // the averaging exponent
  int32_t firstCount = 0;
  bool anyConnected = false;
  bool phase = false;
  int32_t used[8] = {};
  MeshSlot slots[8][3] = {};
  bool saving = false;
  VariantPoints saved;
  bool lineStart = false;  // the next drawn point starts a line
};

// The exponent of a stiffness 1 to 10.
double MeshExponent(int32_t stiffness);

// Builds and stores the mesh; on failure sets the error code, a break sets
// aborted.
void DropMesh(DropMeshParams& params, bool& aborted);

// False when the points file cannot be opened (error code -862).
bool GatherMeshPoints(NearPointsRec& r, DropMeshParams& params);
void AddNearPoint(point p, bool connected, const mat4& m, NearPointsRec& r);
// 1 to 8.
int32_t OctantOf(point node, point q);
double NodeHeight(const NearPointsRec& r);
void ProfileAlongLine(point a, point b, NearPointsRec& r, double step);
void SplitProfileRuns(const std::vector<point>& crossings, NearPointsRec& r, double largestGap, double step);
void DensifyProfileRun(const point* pts, int32_t n, NearPointsRec& r, double largestGap, double step);
void DropEdgeSkirt(const std::vector<point>& edge, bool reversed, bool diag, double base);
void MeshTriangle(point a, point b, point c, const uint8_t flags[3]);

// Resets a record for a pass.
void ResetNearPoints(NearPointsRec& r, bool saving);

}  // namespace krvn
