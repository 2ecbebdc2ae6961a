// Dynamic snap: for a point in drawing coordinates (normally the resting
// cursor), the nearest snap point of the entities drawn near it, as the
// drawing's object-snap modes ask. The snap timer of the drawing window and
// the pick state call it; symbol placement calls SnapSearch directly.
//
// A search collects candidates first (every entity whose drawn geometry
// passes within the aperture; instances, polylines, polygons, slabs, object
// and 3D entities expanded into simple ones through their matrices), then
// offers the snap points of each candidate (snap_points.h) to one chooser
// (snap_choice.h) that keeps the point nearest the point searched.
// Everything a search builds lives for that one call and is released on
// every way out, and selection set 11, its scratch set, is left empty.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"
#include "shell/snap_choice.h"

namespace krvn {

inline constexpr int32_t kMsgSnapNothingNear = 1057;
inline constexpr int32_t kMsgSnapNoPoint = 1220;
inline constexpr int32_t kMsgSnapNoMode = 1221;

// A quiet search near more candidates than this gives up.
inline constexpr int32_t kSnapQuietCandidateLimit = 100;
// The scratch selection set of a search.
inline constexpr int32_t kSnapScratchSet = 11;

// What a search is asked: the globals of one search.
struct SnapSearchFlags {
  bool with_xrefs = false;
  bool verbose = false;
  bool running = false;  // entity reading and the display list may consult it
};
const SnapSearchFlags& SnapSearchState();

// True when a snap point was found; the point is replaced by it. Unless 3D
// pick is on, its z becomes the base height whether or not one was found.
bool DynSnapAtPoint(point& p, bool withXrefs, bool verbose);
// The search proper over the entities of the mode; aperture in drawing units.
bool SnapSearch(const ModeRecord& mode, PipeCtx& c, point& p, double aperture, bool keepOutside);
// Collects the candidates near the search point; their number. A quiet
// search stops collecting once it has more than the quiet limit.
// The construction lines of the active drawing that the search walks (the
// layers of the layer-search switch), in walk order; kept until the drawing
// is written to.
const std::vector<lgl_addr>& SnapConstructionLines();
int32_t CollectSnapCandidates(SnapCandidateList& list, PipeCtx& c, point searchPoint, bool quiet, bool keepOutside,
                              double aperture, const ModeRecord& mode);
// The entity lies within the aperture of the point (squared plan distance).
bool EntNearPoint(const EntRecord& e, PipeCtx& c, point p, double aperture);
// The context of a search: draws into nothing, reports to the callbacks.
void SnapPipeInit(PipeCtx& c);

}  // namespace krvn
