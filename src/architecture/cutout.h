// Wall cut-outs: menu 4032 takes a stretch out of a smart wall between two
// points on one of its segments. The run is split there into at most two
// walls whose new free ends take the drawing's wall end flag. While the user
// places the points a cut-out object (kind 37) snaps them to the wall and
// draws the outline of the stretch as the rubber-band preview.
//
// The cut is one undo step, and it writes the new pieces before it takes
// the wall away: a piece that cannot be stored (a locked layer, a full
// drawing) leaves the wall as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "architecture/opening.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/drawing_state.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kMenuCutOut = 4032;

inline constexpr int32_t kMsgCutOutNoWall = 1448;
inline constexpr int32_t kMsgCutOutSamePoint = 4668;
inline constexpr int32_t kMsgCutOutTwoSegments = 4669;
inline constexpr int32_t kMsgCutOutNoSegment = 4670;
inline constexpr int32_t kMsgCutOutWallUnreadable = 4671;

// Cut-outs work on a layer of their own while CutoutOwnLayer is set. The
// defaults table's rows at Savevar 1213 (byte, 0; cleared whenever the
// drawing's anchors are restored) and 1214 (a layer address, nil; one of the
// header's anchors) are these two.
KRVN_RECORD_FLAG(Savevar, CutoutOwnLayer, 1213)
KRVN_RECORD_VALUE(Savevar, CutoutLayer, lgl_addr, 1214)

// The wall settings' end flag (the "B" byte of new wall points), which the
// cut-out gives the new free ends: byte 1 of the object settings' flags.
inline bool WallEndFlag() { return ObjEntDefaults.flags[1] != 0; }
inline void SetWallEndFlag(bool on) { ObjEntDefaults.flags[1] = on ? 1 : 0; }

class TKVCutOut : public TKVArchOpening {
 public:
  TKVCutOut(const EntRecord* e, int32_t kind);
  static std::unique_ptr<TKVEntityObj> NewObject(const EntRecord* e, int32_t kind);

  void GenerateEntities() override;
  double OpeningHeight() override { return Height; }
  bool HasFixedWidth() override { return false; }
  double FixedWidth() override { return 0.0; }

  double Height = 0.0;
};

// Sub-states of menu 4032.
enum : int32_t {
  kCutOutEnd = 0,
  kCutOutPoints = 1,
  kCutOutLayerChoice = 2,
  kCutOutQuestion = 3,
};

struct CutOutState {
  int32_t subState;
  int32_t layerResult;
  int32_t pointIndex;     // 1 first point, 2 second point
  point first;
  point second;
  EntRecord ent;          // kind 37, bound to the object, for the preview
  ObjectId object;        // the cut-out, owned by the command
  uint8_t programmatic;   // entered by menu 391 with its two points
  int32_t layerPosition;
  PointRequest request;
  // Beside the record's named fields: the caller's record of menu 391, the
  // wall the first point found, and the requests of sub-states 2 and 3.
  WallCutRequest* caller;
  lgl_addr wall;
  uint8_t dragging;
  uint8_t cutDone;
  LayerRequest layer;
  AnswerRequest answer;
};
static_assert(std::is_trivially_copyable_v<CutOutState>);

int32_t cutout_state(int32_t menu, uint8_t action, void** record, void** args);

// The outcome of one cut: the wall's points before the cut and the segment
// cut, for the placement written back to menu 391.
struct CutOutPlacement {
  point first;
  point second;
  int32_t segment;
};

// Cuts the stored wall at address `wall` between the two points, which lie
// on segment `segment` of its control line: one undo step. The message of a
// refusal goes to the error line and nothing changes; true when cut.
bool CutWall(lgl_addr wall, point a, point b, int32_t segment);

// Stores points from..to (0-based, inclusive) of the wall copy as a new wall
// on `layer` with `props`, the first (end_first) or last point taking the end
// flag. False when the wall cannot be stored; `stored` takes its record.
bool wall_piece_store(const TKVWalls& copy, int32_t from, int32_t to, bool end_first, lgl_addr layer,
                      const EntProps& props, EntRecord& stored);

// Writes the cut-out's placement on the wall into the record of menu 391:
// start and end on the wall's first line through its first two point
// pointers, the end on the last line through the fifth, the corner built
// from them through the fourth; the flag of the second flag pointer := 1 and
// the six addresses after it nil.
void cutout_result(TKVCutOut& cut, TKVWalls& wall, WallCutRequest& caller);

void RegisterCutOutStates();
void InstallCutOuts();

}  // namespace krvn
