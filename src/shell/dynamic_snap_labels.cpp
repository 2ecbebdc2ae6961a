// The two texts the search under the cursor leaves for the hover hint: the
// snap label, naming the kind of the point found, and the entity hint,
// listing the hint attributes of the candidate examined last.
#include <string>

#include "core/drawing_state.h"
#include "core/snap_settings.h"
#include "core/distances.h"
#include "core/global_state.h"
#include "core/messages.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "shell/dynamic_snap.h"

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

}  // namespace krvn
