// The hatch generator: boundary loops collected from closed entities, one
// pattern line family placed at a hatch's origin, scale and angle, and its
// lines swept across the loops' extent, each cut into the spans a fill rule
// keeps and the dashes its pattern draws. Entity drawing regenerates the
// hatch of an associatively hatched entity on every draw (GenEntHatch); the
// hatch command either attaches definitions or creates the pieces as line
// entities (HatchEntities).
//
// A line meets only the edges that reach it: edges are indexed by their
// span across the sweep, so a boundary of many vertices costs what its few
// crossings cost, not a scan of every edge per line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"
#include "display/hatch_records.h"

namespace krvn {

struct TKVAddrSpace;

// A family that would give more lines than this over its boundary's extent
// is refused: message 9471 and nothing drawn.
inline constexpr double kMaxHatchLines = 1000000.0;
inline constexpr int32_t kMsgTooManyHatchLines = 9471;

struct TEntEdge {
  double sx, sy, ex, ey;
  double slope, intercept;  // 0 for a vertical edge
  bool vertical;
};
using THatchEnt = std::vector<TEntEdge>;

// One generation's state.
struct HatchWork {
  TKVAddrSpace* space = nullptr;
  HatchLine line{};
  point extMin{};
  point extMax{};
  lgl_addr layer{-1, 0};
  EntProps props{};
  PipePen pen{};
  int32_t fillRule = 1;
  double elevation = 0.0;
  double topElevation = 0.0;
  bool createEntities = false;
  HatchRec def{};
  bool attachDefinition = false;
  uint8_t bndVisible = 1;
  bool redraw = false;
  double slope = 0.0;
  std::vector<THatchEnt> loops;
  bool is3D = false;
  int32_t abort = 0;
  bool poll = false;
};

// No edge when the points agree within 0.001 in plan.
void AddHatchEdge(THatchEnt& loop, point p1, point p2);
// The loops of every entity of the mode (one per boundary), or with
// rectangle one loop round the work's extent.
void BuildHatchLoops(ModeRecord& mode, const PipeCtx& like, HatchWork& work, bool rectangle);
void HatchLoopsExtent(HatchWork& work);
// The family at the hatch's origin, scale and angle.
HatchLine PlaceHatchLine(const HatchLine& line, point origin, double scale, double angle);
bool IsVerticalAngle(double theta);
// Sweeps the work's placed family over its loops; each piece goes to the
// line callback through the matrix, or becomes a line entity.
void GenerateHatchFamily(HatchWork& work, PipeCtx& c, int32_t mode, const mat4& m, PipeLineFn line);

// The hatch of one hatched entity through the callbacks.
void GenEntHatch(PipeCtx& c, const EntRecord& e, int32_t mode, bool flag, const mat4& m, PipeLineFn line,
                 PipePointFn pt);

// Hatches the entities of the mode with one family (callers loop over the
// families of a pattern while abort stays 0). hatchMode: units digit the
// fill rule, 4 or more associative.
void HatchEntities(bool is3D, HatchLine& line, int32_t hatchMode, ModeRecord& mode, const std::string& pattern,
                   point origin, point extMin, point extMax, double angle, double scale, double elevation,
                   double topElevation, uint8_t bndVisible, const mat4& m, const EntProps& props,
                   lgl_addr targetLayer, bool poll, int32_t& abort, bool preview, bool redraw);

}  // namespace krvn
