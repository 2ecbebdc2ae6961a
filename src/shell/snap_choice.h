// The chooser the snap search offers its points to: the records of one
// search and of its candidates, the offer that keeps the point nearest the
// cursor, and the two texts the search leaves for the hover hint (the snap
// label, naming the kind of the point found, and the entity hint, listing
// the hint attributes of the candidate examined last). The snap points of a
// candidate (snap_points.h) are offered here, and the search
// (dynamic_snap.h) reads the choice.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/point.h"
#include "database/entity_record.h"
#include "display/pipeline.h"

namespace krvn {

// Snap-mode bits of the drawing's object-snap set.
inline constexpr int32_t kSnapBitNearest = 0;
inline constexpr int32_t kSnapBitEnd = 1;
inline constexpr int32_t kSnapBitMid = 2;
inline constexpr int32_t kSnapBitCentre = 3;
inline constexpr int32_t kSnapBitQuadrant = 5;
inline constexpr int32_t kSnapBitIntersection = 6;
inline constexpr int32_t kSnapBitPerpendicular = 8;
inline constexpr int32_t kSnapBitTangent = 9;
inline constexpr int32_t kSnapBitQuick = 10;
inline constexpr int32_t kSnapBitDivision = 11;
inline constexpr int32_t kSnapBitExtension = 12;
inline constexpr int32_t kSnapBitSelSet = 15;

// Snap codes: the kind of an offered point, which selects its label.
inline constexpr int32_t kSnapCodeNearest = 0;
inline constexpr int32_t kSnapCodeEnd = 1;
inline constexpr int32_t kSnapCodeMid = 2;
inline constexpr int32_t kSnapCodeCentre = 3;
inline constexpr int32_t kSnapCodeQuadrant = 5;
inline constexpr int32_t kSnapCodeIntersection = 6;
inline constexpr int32_t kSnapCodePerpendicular = 8;
inline constexpr int32_t kSnapCodeTangent = 9;
inline constexpr int32_t kSnapCodeAbsoluteZero = 10;
inline constexpr int32_t kSnapCodeDivision = 11;  // + the label number k
inline constexpr int32_t kSnapCodeOffsetEnd = -1;
inline constexpr int32_t kSnapCodeOffsetMid = -2;
inline constexpr int32_t kSnapCodeOffsetIntersection = -6;

// One search, and one nearest-segment query; reached by the drawing
// callbacks through the pipeline context's owner pointer.
struct SnapSearchRecord {
  uint8_t no_segment = 1;
  uint8_t object_part = 0;
  point projected{};
  point cursor{};
  point best{};
  point alternate{};
  double best_dist = 2147483647.0;
  uint8_t found = 0;
  int32_t pick3d = 0;
  point search_point{};
  double aperture = 0.0;
  int32_t candidate_count = 0;
  uint8_t keep_outside = 0;
  uint8_t owner_hint_present = 0;
  std::string owner_hint;
  point probe{};
  double segment_dist = 0.0;
  point segment_start{};
  point segment_end{};
};

// An entity near the point, in drawing coordinates.
class SnapCandidate {
 public:
  // An empty one, whose entity a search reads its record into.
  SnapCandidate() = default;
  // hintGiven: the hint is the candidate's; otherwise the entity's own hint
  // lines are appended to it.
  SnapCandidate(const EntRecord& e, const std::string& hint, bool hintGiven, int32_t clipIndex, bool clipped);
  // Makes a kept candidate over into a new one, as the constructor would.
  void Assign(const EntRecord& e, const std::string& hint, bool hintGiven, int32_t clipIndex, bool clipped);
  // The same for the entity already in place.
  void Describe(const std::string& hint, bool hintGiven, int32_t clipIndex, bool clipped);

  EntRecord entity;
  uint8_t use_clip = 0;
  int32_t clip_index = -1;
  uint8_t hint_present = 0;
  std::string hint;
};
using SnapCandidateList = std::vector<std::unique_ptr<SnapCandidate>>;

// The chooser's state: the best point so far. While the label is held, a
// better point only notes its code, and whoever held it sets the label of
// the last one (the best) once: a search offers many better points in turn.
struct SnapChoice {
  bool found = false;
  double best_dist = 2147483647.0;
  point best{};
  int32_t code = 0;
  bool hold_label = false;
  bool label_due = false;
};

// Offers one point to the chooser.
void OfferSnapPoint(point p, bool useAlternate, point cursor, SnapChoice& choice, SnapSearchRecord& rec,
                    const PipeCtx& c, int32_t code);

// The insertion point of a symbol instance: its origin through its matrix.
point SymInsertionPoint(const EntRecord& inst);

// ---- labels and hints ----------------------------------------------------------------

// The label of the best point so far and the entity hint of the last
// candidate examined; both cut at 255 characters.
const std::string& SnapLabel();
const std::string& EntityHint();
void SetEntityHint(const std::string& hint);
void ClearEntityHint();
// Sets the snap label from a snap code.
void SetSnapLabel(int32_t code);
// Appends "\r", the label message and the value of each hint attribute the
// entity carries ("KV-LVIEW", "KV_URL", "KV_FILE", in that order); true
// when it carries one.
bool EntityHintLines(const EntRecord& e, std::string& hint);

inline constexpr int32_t kMsgLabelNearest = 4893;
inline constexpr int32_t kMsgLabelEnd = 4894;
inline constexpr int32_t kMsgLabelMid = 4895;
inline constexpr int32_t kMsgLabelCentre = 4896;
inline constexpr int32_t kMsgLabelQuadrant = 4897;
inline constexpr int32_t kMsgLabelIntersection = 4898;
inline constexpr int32_t kMsgLabelPerpendicular = 4899;
inline constexpr int32_t kMsgLabelTangent = 4900;
inline constexpr int32_t kMsgHintLinkedView = 4902;
inline constexpr int32_t kMsgHintUrl = 4903;
inline constexpr int32_t kMsgHintFile = 4904;
inline constexpr int32_t kMsgOffsetPrefix = 4991;
inline constexpr int32_t kMsgOffsetSuffix = 4995;
inline constexpr int32_t kMsgLabelAbsoluteZero = 6491;

// ---- settings the search reads ------------------------------------------------------

// Symbol instances are searched and snapped at their insertion points only
// (the first switch of the object-snap menu's second page).
bool SnapSymbolsAsPoints();

}  // namespace krvn
