// The polygon cut engine: cuts 3D polygons (kind 14) along the plan outline
// of a path and computes, per edit type, the pieces that remain, the
// surface inside the outline (dropped, recoloured, lowered, raised or set
// to a level) and vertical side faces along the outline. It changes no
// drawing data: it previews every new or changed polygon and writes the
// changes as records into the run's scratch files, which the run applies
// after the user confirms.
#pragma once

#include <cstdint>
#include <vector>

#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "processing3d/polycut/cut_records.h"
#include "processing3d/polycut/path_offset.h"
#include "processing3d/polycut/plan_polygon.h"
#include "processing3d/polycut/polycut_settings.h"

namespace krvn {

// The outline's segments in horizontal bands, so that a polygon asks only
// the segments of the bands its box spans whether any comes near it, and a
// point far from the outline asks only its own band whether it lies inside.
class OutlineBands {
 public:
  void Build(const PlanPoints& outline);
  bool Built() const { return !bands_.empty(); }
  // Whether a segment's box comes within the plan tolerance of the box.
  bool Near(point lo, point hi) const;
  // Inside by the crossings of a ray to the right; for points farther than
  // the plan tolerance from every segment only.
  bool Inside(point p) const;
  // EdgeOnOutline over the segments of the bands a and b span.
  bool EdgeOn(point a, point b) const;

 private:
  int32_t BandOf(double y) const;
  const PlanPoints* outline_ = nullptr;
  double y0_ = 0, step_ = 1;
  std::vector<std::vector<int32_t>> bands_;
};

// What a run works with, for one call of PlyCutMakeChanges.
struct PlyCutRun {
  PlanPoints outline;
  CutPieceList sideFaces;  // 4 vertices each: bottom edge 1-2, top edge 3-4
  double level = 0;
  CutChangeFiles* files = nullptr;
  // The outline's plan box: a polygon whose box it misses is neither cut
  // nor inside, and costs no more than that test.
  point outlineMin{1, 1, 0};
  point outlineMax{0, 0, 0};
  OutlineBands bands;
};

// What the command hands the engine.
struct PlyCutInput {
  PlyCutSettings settings{};
  ModeRecord selection{};
  EntRecord* path = nullptr;  // a picked polygon, slab or polyline, or the entered polyline
  point sidePoint{};          // Side path: the side picked
};

// The outline of the path as the settings ask (perimeter, strip about a
// centre path, strip to one side); no vertices when the path has none.
PathLine PlyCutOutlinePath(const PlyCutInput& in);
// The outline's points, arcs sampled on the angular grid of the settings.
PlanPoints OutlinePoints(const PathLine& outline, const PlyCutSettings& s);

// Builds the outline, cuts every selected polygon, sets the level height
// and writes the side faces.
void PlyCutMakeChanges(const PlyCutInput& in, PlyCutRun& run);
void PlyCutOnePolygon(const EntRecord& polygon, const PlyCutSettings& s, PlyCutRun& run);

// Divides the polygon by the outline; true when it was divided, with the
// pieces appended to pieces and the side faces (when makeSides) to
// sideFaces. When the outline lies wholly inside the polygon and inside is
// given, the outline's region (on the polygon's plane, triangulated) goes to
// inside, and its side faces run along the whole outline.
bool CutPolygonByOutline(const point* verts, int32_t count, const PlanPoints& outline, CutPieceList& sideFaces,
                         double sideHeight, bool makeSides, CutPieceList& pieces, CutPieceList* inside = nullptr);

struct OutlineEntry {
  point p;
  uint8_t mark;
};
// The outline with z on the plane of the (normalised) polygon, unmarked.
std::vector<OutlineEntry> OutlineToWorkList(const PlanPoints& outline, const point* poly, int32_t count);

}  // namespace krvn
