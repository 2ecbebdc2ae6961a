#include "attributes/identify/identify_match.h"

#include <cmath>
#include <string>

#include "commands/status_readouts.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/palette.h"
#include "core/short_strings.h"
#include "core/text_composers.h"
#include "database/entity_names.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "styles/fills/fill_attributes.h"
#include "styles/linetypes/line_type_table.h"

namespace krvn {

namespace {

constexpr int kMax = 255;

constexpr int32_t kMsgLayer = 906;
constexpr int32_t kMsgColour = 907;
constexpr int32_t kMsgLineType = 908;
constexpr int32_t kMsgSpacing = 909;
constexpr int32_t kMsgWeight = 910;
constexpr int32_t kMsgElevation1 = 911;
constexpr int32_t kMsgElevation2 = 912;
constexpr int32_t kMsgFactor = 964;
constexpr int32_t kMsgWinLineStyle = 5021;
constexpr int32_t kMsgWinLineDistance = 5022;
constexpr int32_t kMsgIsCurrent = 924;
constexpr int32_t kMsgMatchedAll = 1651;

bool gQuiet = false;

EntProps& Props() { return StateRec.props; }

// "<open> text <924>" on the error line, unless quiet.
void Confirm(int32_t open, const std::string& text) {
  if (gQuiet) return;
  std::string s;
  strcati(s, kMax, open);
  strcat(s, kMax, text);
  strcati(s, kMax, kMsgIsCurrent);
  wrterr(s, false);
}

std::string Distance(double v, bool withSign) {
  std::string s(withSign && v < 0.0 ? 1 : 0, '-');
  strcat_dis(s, kMax, std::fabs(v));
  return s;
}

}  // namespace

bool MatchQuiet() { return gQuiet; }
void SetMatchQuiet(bool on) { gQuiet = on; }

bool IsArchObject(const EntRecord& e) {
  return e.kind == kEntWall || e.kind == kEntDoor || e.kind == kEntWindow;
}

void MatchLayer(const EntRecord& e) {
  LyrRecord layer;
  if (!lyr_get(e.layer, layer)) return;
  lyr_setcurr(e.layer, !gQuiet, true);
  Confirm(kMsgLayer, TrimBlanks(GetFullLayerName(layer)));
}

void MatchColour(const EntRecord& e) {
  // A construction line's colour belongs to the construction-line settings.
  if (e.kind == kEntConstLine) return;
  Props().color = e.color;
  lgl_addr current;
  getlyrcurr(current);
  LyrRecord layer;
  if (lyr_get(current, layer)) {
    layer.color = e.color;
    lyr_put(layer);
    wrtlyr();
  }
  std::string name;
  ClrNameTrim(e.color, true, name);
  Confirm(kMsgColour, name);
}

void MatchLineType(const EntRecord& e) {
  Props().ltype = e.ltype;
  lyr_reapplyltype();
  wrtltype();
  line_desc desc;
  std::string name;
  if (GetLineTypeDesc(e.ltype, desc)) name = desc.name;
  Confirm(kMsgLineType, name);
}

void MatchSpacing(const EntRecord& e) {
  Props().spacing = e.spacing;
  Confirm(kMsgSpacing, Distance(e.spacing, false));
}

void MatchWeight(const EntRecord& e) {
  Props().weight = e.weight;
  std::string s;
  strcat_int(s, kMax, e.weight);
  Confirm(kMsgWeight, s);
}

void MatchFactor(const EntRecord& e) {
  Props().factor = e.factor;
  Confirm(kMsgFactor, Distance(Props().factor, false));
}

void MatchElevation1(const EntPropMapRec& map) {
  SetSavevarZBase(map.elev1);
  lyr_reapplyz();
  Confirm(kMsgElevation1, Distance(map.elev1, true));
}

void MatchElevation2(const EntPropMapRec& map) {
  SetSavevarZHeight(map.elev2);
  lyr_reapplyz();
  Confirm(kMsgElevation2, Distance(map.elev2, true));
}

void MatchWinLineStyle(const EntRecord& e) {
  Props().winltype = e.winltype;
  if (gQuiet) return;
  std::string s;
  strcati(s, kMax, kMsgWinLineStyle);
  strcat_int(s, kMax, e.winltype);
  wrterr(s, false);
}

void MatchWinLineDistance(const EntRecord& e) {
  // The window line style's distance travels in the overshoot field.
  Props().overshoot = e.overshoot;
  Confirm(kMsgWinLineDistance, Distance(e.overshoot, false));
}

void MatchFill(const EntRecord& e) {
  AtrRecord atr;
  if (FindFillAttribute(e, atr)) AttrToFillSettings(atr, CurFillSettings());
}

void MatchAll(const EntRecord& e, const EntPropMapRec& map) {
  const bool wasQuiet = gQuiet;
  gQuiet = true;
  MatchLayer(e);
  MatchColour(e);
  const bool text = e.kind == kEntText || e.kind == kEntAtrText || e.kind == kEntPlainText;
  if (!text && e.kind != kEntConstLine) {
    MatchLineType(e);
    if (map.hasSpacing) MatchSpacing(e);
    if (map.hasWinStyle) {
      MatchWinLineStyle(e);
      MatchWinLineDistance(e);
    }
    if (map.hasWeight) MatchWeight(e);
    if (map.hasFactor) MatchFactor(e);
    if (map.elevCount > 0) MatchElevation1(map);
    if (map.elevCount > 1) MatchElevation2(map);
  }
  MatchFill(e);
  gQuiet = wasQuiet;
  std::string s;
  strcati(s, kMax, kMsgMatchedAll);
  strcat(s, kMax, " ");
  strcat_entname(s, kMax, e, true, 2);
  strcati(s, kMax, kMsgIsCurrent);
  wrterr(s, false);
}

}  // namespace krvn
