// The chooser of the snap search, and the two texts the search under the
// cursor leaves for the hover hint: the snap label, naming the kind of the
// point found, and the entity hint, listing the hint attributes of the
// candidate examined last.
#include "shell/snap_choice.h"

#include <string>

#include "core/drawing_state.h"
#include "core/snap_settings.h"
#include "core/distances.h"
#include "core/global_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "display/view_window.h"
#include "geometry/number_checks.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr size_t kTextWidth = 255;
constexpr size_t kOffsetPrefixWidth = 81;

std::string g_label;
std::string g_hint;

void ResetDynamicSnapLabels() {
  g_label.clear();
  g_hint.clear();
}
KRVN_GLOBAL_RESET(&ResetDynamicSnapLabels);

std::string Cut(std::string s, size_t width) {
  if (s.size() > width) s.resize(width);
  return s;
}

std::string OffsetPrefix() {
  return Cut(msg_get(kMsgOffsetPrefix) + cvdisst(SavevarSnapOffset()) + msg_get(kMsgOffsetSuffix),
             kOffsetPrefixWidth);
}

}  // namespace

const std::string& SnapLabel() { return g_label; }
const std::string& EntityHint() { return g_hint; }
void SetEntityHint(const std::string& hint) { g_hint = Cut(hint, kTextWidth); }
void ClearEntityHint() { g_hint.clear(); }

void SetSnapLabel(int32_t code) {
  std::string label;
  switch (code) {
    case kSnapCodeNearest: label = msg_get(kMsgLabelNearest); break;
    case kSnapCodeEnd: label = msg_get(kMsgLabelEnd); break;
    case kSnapCodeMid: label = msg_get(kMsgLabelMid); break;
    case kSnapCodeCentre: label = msg_get(kMsgLabelCentre); break;
    case kSnapCodeQuadrant: label = msg_get(kMsgLabelQuadrant); break;
    case kSnapCodeIntersection: label = msg_get(kMsgLabelIntersection); break;
    case kSnapCodePerpendicular: label = msg_get(kMsgLabelPerpendicular); break;
    case kSnapCodeTangent: label = msg_get(kMsgLabelTangent); break;
    case kSnapCodeAbsoluteZero: label = msg_get(kMsgLabelAbsoluteZero); break;
    case kSnapCodeOffsetEnd: label = OffsetPrefix() + msg_get(kMsgLabelEnd); break;
    case kSnapCodeOffsetMid: label = OffsetPrefix() + msg_get(kMsgLabelMid); break;
    case kSnapCodeOffsetIntersection: label = OffsetPrefix() + msg_get(kMsgLabelIntersection); break;
    default:
      if (code >= kSnapCodeDivision)
        label = std::to_string(code - kSnapCodeDivision) + "/" + std::to_string(SavevarSnapCount());
      break;
  }
  g_label = Cut(label, kTextWidth);
}

bool EntityHintLines(const EntRecord& e, std::string& hint) {
  static constexpr struct {
    const char* name;
    int32_t message;
  } kHintAttributes[] = {{"KV-LVIEW", kMsgHintLinkedView}, {"KV_URL", kMsgHintUrl}, {"KV_FILE", kMsgHintFile}};
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) space = ActiveAddrSpace();
  const lgl_addr first = e.atrfirst;
  if (!space || isnil(first)) return false;
  bool found = false;
  for (const auto& h : kHintAttributes) {
    AtrRecord a;
    if (!atr_findin(space, first, h.name, a)) continue;
    hint += '\r';
    hint += msg_get(h.message);
    hint += AtrString(a);
    found = true;
  }
  return found;
}

bool SnapSymbolsAsPoints() { return SnapSwitches.fast_symbol != 0; }

point SymInsertionPoint(const EntRecord& inst) {
  const mat4 m = inst.matrix;
  point r;
  pnt_xform(point{0.0, 0.0, 0.0}, r, m);
  return r;
}

SnapCandidate::SnapCandidate(const EntRecord& e, const std::string& givenHint, bool hintGiven, int32_t clipIndex,
                             bool clipped) {
  Assign(e, givenHint, hintGiven, clipIndex, clipped);
}

void SnapCandidate::Assign(const EntRecord& e, const std::string& givenHint, bool hintGiven, int32_t clipIndex,
                           bool clipped) {
  entity = e;
  Describe(givenHint, hintGiven, clipIndex, clipped);
}

void SnapCandidate::Describe(const std::string& givenHint, bool hintGiven, int32_t clipIndex, bool clipped) {
  use_clip = clipped && SvViewMode() == 0 ? 1 : 0;
  clip_index = clipIndex;
  if (hintGiven) {
    hint_present = 1;
    hint = givenHint;
  } else {
    hint = givenHint;
    hint_present = EntityHintLines(entity, hint) ? 1 : 0;
  }
}

void OfferSnapPoint(point p, bool useAlternate, point cursor, SnapChoice& choice, SnapSearchRecord& rec,
                    const PipeCtx& c, int32_t code) {
  // Every test below only turns a point away: the cheapest, whether it
  // comes nearer at all, goes first (a point whose x or y is not a number
  // passes it, to be turned away by the next).
  const double dx = p.x - cursor.x, dy = p.y - cursor.y;
  const double d = dx * dx + dy * dy;
  if (choice.found && d >= choice.best_dist) return;
  if (!pnt_valid(p)) return;
  const bool clipActive = c.clip_cube != 0 || c.xclip_on != 0;
  if (!(clipActive && SnapClipping)) {
    const bool inside = view_window.min.x <= p.x && p.x <= view_window.max.x && view_window.min.y <= p.y &&
                        p.y <= view_window.max.y;
    if (!inside && SavevarSnapOnScreen() && !rec.keep_outside) return;
  }
  if (clipActive && c.view_mode == 0 && c.clip_is_box) {
    const point lo = c.cube_min, hi = c.cube_max;
    if (p.x < lo.x || p.x > hi.x || p.y < lo.y || p.y > hi.y) return;
  }
  choice.found = true;
  choice.best_dist = d;
  choice.best = p;
  if (rec.pick3d) {
    if (useAlternate) choice.best = rec.alternate;
    else choice.best.z = SavevarZBase();
  }
  choice.code = code;
  if (choice.hold_label)
    choice.label_due = true;
  else
    SetSnapLabel(code);
}

}  // namespace krvn
