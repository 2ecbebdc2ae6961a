#include "attributes/identify/identify_command.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "architecture/arch_object.h"
#include "attributes/identify/identify_match.h"
#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "core/global_state.h"
#include "core/key_queue.h"
#include "core/messages.h"
#include "core/message_lines.h"
#include "core/palette.h"
#include "core/short_strings.h"
#include "core/text_composers.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_store.h"
#include "database/drawing_texts.h"
#include "database/entity_voids.h"
#include "database/iteration_modes.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "core/numbers.h"
#include "display/entity_pick.h"
#include "geometry/vectors.h"
#include "database/symbol_table.h"
#include "display/hatch_records.h"
#include "style_tables/fills/fill_attributes.h"
#include "style_tables/linetypes/line_type_table.h"

namespace krvn {

namespace {

constexpr int kMax = 255;

// Keys as the pick and the escape-key state deliver them.
constexpr int32_t F(int n) { return kKeyF1 + n - 1; }
constexpr int32_t SF(int n) { return kKeyShiftF1 + n - 1; }

constexpr int32_t kLabelExitMenu = -49;
constexpr int32_t kLabelSpacing = 98;
constexpr int32_t kLabelWeight = 96;
constexpr int32_t kLabelFactor = 410;
constexpr int32_t kLabelElev1 = 227;
constexpr int32_t kLabelElev1Low = 470;
constexpr int32_t kLabelElev2 = 228;
constexpr int32_t kLabelElev2High = 471;
constexpr int32_t kLabelTextJustify = 1423;
constexpr int32_t kLabelObjectStyle = 1358;
constexpr int32_t kLabelWallLine = 851;
constexpr int32_t kLabelWallProps = 868;
constexpr int32_t kLabelWallWidth = 869;
constexpr int32_t kLabelWallWidthKey = 65;
constexpr int32_t kLabelWallSidesDiffer = 602;
constexpr int32_t kLabelSide0 = 603;
constexpr int32_t kLabelSide1 = 604;
constexpr int32_t kMsgOtherColour = 907;
constexpr int32_t kMsgOtherWeight = 910;
constexpr int32_t kLabelHatch = 7;
constexpr int32_t kLabelArticles = 828;
constexpr int32_t kLabelFillRuleFirst = 117;  // 117..119 the fill rules 1..3
constexpr int32_t kLabelHatchAssociative = 803;
constexpr int32_t kLabelHatchScale = 123;
constexpr int32_t kLabelHatchAngle = 124;
constexpr int32_t kLabelHatchOrigin = 338;
constexpr int32_t kLabelBoundaryShown = 809;
constexpr int32_t kLabelBoundaryHidden = 810;
constexpr int32_t kLabelFollowFirst = 1268;  // 1268..1270 the follow bits 1..3

bool gActive = false;
const IdentifyState* gRunning = nullptr;

void ResetIdentify() {
  gActive = false;
  gRunning = nullptr;
  SetMatchQuiet(false);
}
KRVN_GLOBAL_RESET(ResetIdentify);

bool IsTextKind(const IdentifyState& s) { return s.isText || s.isAtrText; }

void ClearCoordBar() { wrtcoordbar(""); }

// A short string kept in a record: its length byte, cut to its width.
std::string Short(const uint8_t* s, int width) {
  return std::string(reinterpret_cast<const char*>(s + 1), std::min<int>(s[0], width));
}

void RemoveHighlights(IdentifyState& s) {
  if (!s.first && s.highlighted) unhilite_all(true, true, false);
  s.highlighted = 0;
}

// ---- labels ------------------------------------------------------------------------------

void LabelProperties(const IdentifyState& s, const EntRecord& e) {
  std::string colour;
  GetPaletteColorName(colour, e.color);
  Lblset(3, colour, colour);
  if (IsTextKind(s)) {
    Lblsett(10, lbl_caption(kLabelTextJustify), false, JustifyText(e));
    Lblset(4, e.text.font.str(), e.text.font.str());
    Lblseti(5, 88);
    Lblseti(6, 89);
    Lblseti(7, 90);
    Lblseti(8, 283);
    Lblseti(9, 284);
    return;
  }
  line_desc desc;
  if (GetLineTypeDesc(e.ltype, desc)) Lblset(4, desc.name, desc.name);
  if (s.map.hasSpacing) Lblseti(5, kLabelSpacing);
  if (s.map.hasWeight) Lblseti(6, kLabelWeight);
  if (s.map.hasFactor) Lblseti(7, kLabelFactor);
  if (s.map.elevCount > 0) Lblseti(8, s.map.elevCount == kElevLowHigh ? kLabelElev1Low : kLabelElev1);
  if (s.map.elevCount == kElevBaseHeight) Lblseti(9, kLabelElev2);
  if (s.map.elevCount == kElevLowHigh) Lblseti(9, kLabelElev2High);
  // A wall, door or window offers its style, named in the key's hint.
  if (TKVArch* arch = ArchObjectOf(e)) {
    const int32_t hint = e.kind == kEntWall ? -1720 : e.kind == kEntDoor ? -1721 : -1722;
    Lblsett(10, lbl_caption(kLabelObjectStyle), false, msg_get(hint) + " " + arch->GetStyleName());
  }
}

void LabelPick(const IdentifyState& s) {
  Lblsinit();
  if (!s.identified) {
    lblsetti(6, kLabelLayersSearched, s.layersSearched != 0);
    Lblseti(19, kLabelExitMenu);
  } else {
    const EntRecord& e = s.ent;
    LyrRecord layer;
    if (lyr_get(e.layer, layer)) {
      const std::string name = GetFullLayerName(layer);
      Lblset(2, name, name);
    }
    if (IsWallSideLine(e)) {
      Lblseti(4, kLabelWallProps);
      if (EntWallSide(e) != 0) Lblseti(6, kLabelWallWidth);
      Lblseti(1, kLabelWallLine);
    } else {
      LabelProperties(s, e);
    }
    if (s.hasHatch) Lblseti(10, kLabelHatch);
    if (s.hasArticles) {
      Lblseti(11, kLabelArticles);
    } else {
      std::string material;
      strcat_material(material, kMax, e);
      Lblset(11, material, material);
    }
    lblsetti(15, kLabelLayersSearched, s.layersSearched != 0);
    if (s.matched) Lblseti(17, kLabelDrawAnother);
    Lblseti(18, kLabelMatchAll);
    if (!IsWallSideLine(e)) Lblset(1, IdentifyKindLabel(e), "");
    Lblseti(19, kLabelExitMenu);
  }
  lblson1();
  wrtlvli(kLabelIdentify);
}

// ---- the wall-line sub-menus ---------------------------------------------------------------

void WallLineLine(IdentifyState& s) {
  std::string p;
  const EntPropMapRec& m = s.map;
  if (m.hasSpacing) {
    strcati(p, kMax, 902);
    strcat_dis(p, kMax, s.ent.spacing);
  }
  if (m.hasWeight) {
    strcati(p, kMax, 903);
    strcat_int(p, kMax, s.ent.weight);
  }
  if (m.hasFactor) {
    strcati(p, kMax, 963);
    strcat_real(p, kMax, s.ent.factor);
  }
  if (m.elevCount > 0) strcat_elevation(p, 1, m.elev1, m.elevCount);
  if (m.elevCount > 1) strcat_elevation(p, 2, m.elev2, m.elevCount);
  wrterr(p, false);
  IdentifyLines lines;
  EntRecord plain = s.ent;
  plain.extra[0] = 0;  // reported as the line or arc it is
  lines = BuildIdentifyReport(plain, s.map);
  wrtcoordbar(lines.geometry);
}

void OtherSideLine(const IdentifyState& s) {
  std::string p;
  strcati(p, kMax, kMsgOtherColour);
  std::string colour;
  ClrNameTrim(s.otherColour, true, colour);
  strcat(p, kMax, colour);
  strcati(p, kMax, kMsgOtherWeight);
  strcat_int(p, kMax, s.otherWeight);
  wrterr(p, false);
}

void WallWidthLine(const IdentifyState& s) {
  std::string p;
  strcati(p, kMax, kMsgWallWidth);
  strcat_dis(p, kMax, s.wallWidth);
  if (s.wallSidesDiffer) {
    std::string colour;
    ClrNameTrim(s.otherColour, true, colour);
    strcati(p, kMax, kMsgOtherColour);
    strcat(p, kMax, colour);
    strcati(p, kMax, kMsgOtherWeight);
    strcat_int(p, kMax, s.otherWeight);
  }
  wrterr(p, false);
}

void LabelWallLine(const IdentifyState& s) {
  Lblsinit();
  const EntRecord& e = s.ent;
  Lblset(1, IdentifyKindLabel(e), "");
  Lblset(2, PaletteColorNameStr(e.color), "");
  line_desc desc;
  if (GetLineTypeDesc(e.ltype, desc)) Lblset(3, desc.name, desc.name);
  if (s.map.hasSpacing) Lblseti(4, kLabelSpacing);
  if (s.map.hasWeight) Lblseti(5, kLabelWeight);
  if (s.map.hasFactor) Lblseti(6, kLabelFactor);
  if (s.map.elevCount > 0) Lblseti(7, s.map.elevCount == kElevLowHigh ? kLabelElev1Low : kLabelElev1);
  if (s.map.elevCount == kElevBaseHeight) Lblseti(8, kLabelElev2);
  if (s.map.elevCount == kElevLowHigh) Lblseti(8, kLabelElev2High);
  Lblseti(18, kLabelMatchAll);
  lblson1();
  wrtlvli(kLabelIdentify);
}

void LabelWallWidth(const IdentifyState& s) {
  Lblsinit();
  if (IsWallSideLine(s.ent)) {
    Lblseti(1, kLabelWallWidthKey);
    if (s.wallSidesDiffer) Lblseti(2, kLabelWallSidesDiffer);
    Lblseti(18, kLabelMatchAll);
  }
  lblson1();
  wrtlvli(kLabelIdentify);
}

void LabelWallSide(int32_t side) {
  Lblsinit();
  lblsetti(1, kLabelSide0, side == 0);
  lblsetti(2, kLabelSide1, side == 1);
  Lblseti(4, 97);
  Lblseti(5, 183);
  Lblseti(18, kLabelMatchAll);
  lblson1();
  wrtlvli(kLabelIdentify);
}

// ---- the hatch sub-menu ------------------------------------------------------------------

void LabelHatch(const IdentifyState& s) {
  Lblsinit();
  if (s.identified && s.hasHatch) {
    const HatchRec& h = s.hatch;
    const int32_t kind = h.defKind;
    if (kind >= 1 && kind <= 3) Lblseti(1, kLabelFillRuleFirst + kind - 1);
    else if (kind == kHatchAssociative || (kind >= 11 && kind <= 13)) Lblseti(1, kLabelHatchAssociative);
    const std::string name = HatchRecName(h);
    Lblset(2, name, name);
    Lblseti(3, kLabelHatchScale);
    Lblseti(4, kLabelHatchAngle);
    Lblseti(5, kLabelHatchOrigin);
    Lblseti(7, h.bndVisible ? kLabelBoundaryShown : kLabelBoundaryHidden);
    for (int bit = 1; bit <= 3; ++bit)
      lblsetti(7 + bit, kLabelFollowFirst + bit - 1, (s.ent.hatchopts & (1u << bit)) != 0);
    Lblseti(18, kLabelMatchAll);
  }
  lblson1();
  wrtlvli(kLabelIdentify);
}

void HatchLine(const IdentifyState& s) {
  if (!s.hasHatch) {
    wrterri(kMsgNoHatch, false);
    return;
  }
  std::string p;
  strcati(p, kMax, kMsgHatchScaleShown);
  strcat_real(p, kMax, s.hatch.scale);
  strcati(p, kMax, kMsgHatchAngleShown);
  strcat_ang(p, kMax, false, s.hatch.angle);
  wrterr(p, false);
}

void HatchKey(IdentifyState& s, int32_t key) {
  if (key == SF(10)) {
    IdentifyReport(s.ent, s.map);
    s.sub = kIdPick;
    return;
  }
  if (!s.hasHatch) return;
  const HatchRec& h = s.hatch;
  switch (key) {
    case F(1): MatchHatchKind(h); break;
    case F(2): MatchHatchPattern(h); break;
    case F(3): MatchHatchScale(s.ent, h); break;
    case F(4): MatchHatchAngle(h); break;
    case F(5): MatchHatchOrigin(h); break;
    case F(7): ShowHatchBoundary(h); break;
    case F(8): MatchHatchOption(s.ent, 1); break;
    case F(9): MatchHatchOption(s.ent, 2); break;
    case F(10): MatchHatchOption(s.ent, 3); break;
    case SF(8): MatchHatchAll(s.ent, h); break;
    default: break;
  }
}

// ---- the articles sub-menu ---------------------------------------------------------------

// The entity's article attributes in chain order, at most one a key.
void FindArticles(IdentifyState& s) {
  s.articleCount = 0;
  const std::string prefix = msg_get(kMsgArticleAtrPrefix);
  TKVAddrSpace* space = AddrSpaceFromId(s.ent.space);
  lgl_addr at = s.ent.atrfirst;
  AtrRecord a;
  // A damaged chain ends the walk: no more steps than blocks.
  for (int64_t budget = space ? static_cast<int64_t>(space->usedTotal) + 1 : 0;
       budget-- > 0 && !isnil(at) && s.articleCount < kIdentifyArticles;) {
    if (!ReadAttribRecord(a, space, at)) break;
    const std::string name = AtrName(a);
    if (!prefix.empty() && name.compare(0, prefix.size(), prefix) == 0) s.articles[s.articleCount++] = a.addr;
    at = a.next;
  }
  s.hasArticles = s.articleCount > 0 ? 1 : 0;
}

void LabelArticles(const IdentifyState& s) {
  Lblsinit();
  const std::string prefix = msg_get(kMsgArticleAtrPrefix);
  TKVAddrSpace* space = AddrSpaceFromId(s.ent.space);
  for (int32_t i = 0; i < s.articleCount; ++i) {
    AtrRecord a;
    if (!ReadAttribRecord(a, space, s.articles[i])) continue;
    const std::string code = AtrName(a).substr(std::min(prefix.size(), AtrName(a).size()));
    std::string text;
    if (!ArticleLookup(code, text, kArticleNameWidth)) text = code.substr(0, 8);
    Lblset(i + 1, text, text);
  }
  lblson1();
  wrtlvli(kLabelIdentify);
}

void ChooseArticle(IdentifyState& s, int32_t n) {
  AtrRecord a;
  if (!ReadAttribRecord(a, AddrSpaceFromId(s.ent.space), s.articles[n - 1])) return;
  const std::string prefix = msg_get(kMsgArticleAtrPrefix);
  const std::string name = AtrName(a);
  const std::string code = name.substr(std::min(prefix.size(), name.size()));
  const AtrArticle art = a.value.art;
  const std::string first = Short(art.artName, kArticleNameWidth);
  const std::string second = Short(art.artExt, kArticleNameWidth);
  const std::string text = Short(art.artText, kArticleTextWidth);
  SetActArticle(code, first, second, text, art.artNum, true);
  s.article = n;
  std::string p;
  strcati(p, kMax, kMsgArticleChosen);
  strcat(p, kMax, text);
  strcati(p, kMax, kMsgArticleNumber);
  strcat(p, kMax, first);
  strcat(p, kMax, ".");
  strcat(p, kMax, second);
  wrterr(p, false);
}

void ArticleInput(IdentifyState& s) {
  if (s.pick.kind == 0) return;  // a point chooses nothing
  const int32_t key = s.pick.key;
  if (key == SF(10)) {
    s.sub = kIdPick;
    return;
  }
  const int32_t n = FnKeyConv(key);
  if (n >= 1 && n <= kIdentifyArticles) {
    if (n <= s.articleCount) ChooseArticle(s, n);
    return;
  }
  // Any other key opens the settings menus, then the articles come back.
  s.escapeKey = key;
  s.escapeReturn = kIdArticles;
  s.sub = kIdEscapeMenus;
}

// ---- picking ---------------------------------------------------------------------------------

void Picked(IdentifyState& s, const point& p) {
  RemoveHighlights(s);
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, s.layersSearched ? kWalkLayersOn : kWalkLayer);
  mode_ignore(m);
  EntRecord e;
  // Once every entity under the cursor has had its turn the step wraps
  // round to the top one: only a place with nothing under it is a miss.
  const bool stepped = ssLength(kSelSetUnused) > 0;
  bool found = ent_pick_near(e, p, m, 0, !stepped);
  if (!found && stepped) {
    ss_clearunused();
    found = ent_pick_near(e, p, m, 0, true);
  }
  if (!found) {
    ss_clearunused();
    s.identified = 0;
    return;
  }
  s.matched = 0;
  ClearCoordBar();
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  UndoBeginNested(buf, s.undoToken);
  if (ssAdd(kSelSetUnused, e)) ent_setunused(e, true);
  UndoEndNested(buf, s.undoToken);
  s.ent = e;
  s.map = EntPropMap(e);
  s.identified = 1;
  s.isText = e.kind == kEntText || e.kind == kEntPlainText;
  s.isDimension = e.kind == kEntDimension;
  s.isAtrText = e.kind == kEntAtrText;
  s.wallSidesDiffer = WallSidesDiffer(s) ? 1 : 0;
  s.hasHatch = PickedHatchDef(e, s.hatch) ? 1 : 0;
  AtrRecord fill;
  s.hasFill = FindFillAttribute(e, fill) ? 1 : 0;
  FindArticles(s);
  s.hasVoids = 0;
  if (e.kind == kEntPolygon || e.kind == kEntSlab) {
    EntRecord v;
    s.hasVoids = !isnil(e.poly.voidfirst) && void_read(v, e.poly.voidfirst, AddrSpaceFromId(e.space)) ? 1 : 0;
  }
  hi_lite(true, s.ent, true, false);
  s.highlighted = 1;
  s.first = 0;
  IdentifyReport(s.ent, s.map);
}

void ToggleLayers(IdentifyState& s) {
  bool on = s.layersSearched != 0;
  msgtoggle(on, kMsgLayersSearchedOn, kMsgLayersSearchedOff);
  s.layersSearched = on ? 1 : 0;
}

void PickKey(IdentifyState& s, int32_t key) {
  const EntRecord& e = s.ent;
  const bool id = s.identified != 0;
  const bool text = IsTextKind(s);
  const bool wall = id && IsWallSideLine(e);
  switch (key) {
    case SF(10):
      RemoveHighlights(s);
      s.sub = kIdEnd;
      return;
    case SF(9):
      s.sub = kIdViewer;
      return;
    case SF(5):
      if (id) {
        ToggleLayers(s);
        lbl_refresh_toggles();
      }
      return;
    case SF(8):
      if (id) {
        MatchAll(e, s.map);
        s.matched = 1;
      }
      return;
    case SF(7):
      if (s.matched) {
        RemoveHighlights(s);
        s.sub = kIdEnd;
        // Another instance of the same symbol is placed at once; any other
        // entity is drawn again once Identify has ended.
        if (e.kind == kEntSymbol) {
          if (FindSymbolByName(ActiveAddrSpace(), e.sym.symname.str(), s.sym)) s.sub = kIdPlaceSymbol;
        } else {
          s.editAfterwards = 1;
        }
      }
      return;
    case SF(1):
      if (id && s.hasArticles) s.sub = kIdArticles;
      return;
    case SF(2):
      if (id && s.map.hasWinStyle) MatchWinLineStyle(e);
      return;
    case SF(3):
      if (id && s.map.hasWinStyle) MatchWinLineDistance(e);
      return;
    default:
      break;
  }
  if (key == F(6) && !id) {
    ToggleLayers(s);
    return;
  }
  if (!id) return;
  switch (key) {
    case F(1):
      IdentifyReport(e, s.map);
      break;
    case F(2):
      MatchLayer(e);
      break;
    case F(3):
      MatchColour(e);
      break;
    case F(4):
      if (wall)
        s.sub = kIdWallLine;
      else if (text)
        MatchFont(e);
      else
        MatchLineType(e);
      break;
    case F(5):
      if (text)
        MatchTextHeight(e);
      else if (s.map.hasSpacing)
        MatchSpacing(e);
      break;
    case F(6):
      if (wall)
        s.sub = kIdWallWidth;
      else if (text)
        MatchTextAngle(e);
      else if (s.map.hasWeight)
        MatchWeight(e);
      break;
    case F(7):
      if (text)
        MatchTextWeight(e);
      else if (s.map.hasFactor)
        MatchFactor(e);
      break;
    case F(8):
      if (text)
        MatchSlant(e);
      else if (s.map.elevCount > 0)
        MatchElevation1(s.map);
      break;
    case F(9):
      if (text)
        MatchAspect(e);
      else if (s.map.elevCount > 1)
        MatchElevation2(s.map);
      break;
    case F(10):
      if (s.hasHatch) {
        s.sub = kIdHatch;
        break;
      }
      if (text)
        MatchJustification(e);
      else if (IsArchObject(e))
        MatchObjectStyle(e, false);
      break;
    default:
      break;
  }
}

// ---- the wall-line keys ----------------------------------------------------------------------

void WallLineKey(IdentifyState& s, int32_t key) {
  const EntRecord& e = s.ent;
  const EntPropMapRec& m = s.map;
  switch (key) {
    case F(1):
      WallLineLine(s);
      break;
    case F(2):
      MatchColour(e);
      break;
    case F(3):
      MatchLineType(e);
      break;
    case F(4):
      if (m.hasSpacing) MatchSpacing(e);
      break;
    case F(5):
      if (m.hasWeight) MatchWeight(e);
      break;
    case F(6):
      if (m.hasFactor) MatchFactor(e);
      break;
    case F(7):
      if (m.elevCount > 0) MatchElevation1(m);
      break;
    case F(8):
      if (m.elevCount > 1) MatchElevation2(m);
      break;
    case SF(8): {
      const bool was = MatchQuiet();
      SetMatchQuiet(true);
      MatchColour(e);
      MatchLineType(e);
      if (m.hasSpacing) MatchSpacing(e);
      if (m.hasWeight) MatchWeight(e);
      if (m.hasFactor) MatchFactor(e);
      if (m.elevCount > 0) MatchElevation1(m);
      if (m.elevCount > 1) MatchElevation2(m);
      SetMatchQuiet(was);
      wrterri(kMsgWallLinesMatched, false);
      break;
    }
    case SF(10):
      IdentifyReport(e, m);
      s.sub = kIdPick;
      break;
    default:
      break;
  }
}

void WallWidthKey(IdentifyState& s, int32_t key) {
  switch (key) {
    case F(2):
      s.sub = kIdWallSide;
      break;
    case SF(8):
      wrterri(kMsgWallWidthMatched, false);
      break;
    case SF(10):
      IdentifyReport(s.ent, s.map);
      s.sub = kIdPick;
      break;
    default:
      break;
  }
}

void WallSideKey(IdentifyState& s, int32_t key) {
  switch (key) {
    case F(1):
    case F(2):
      SetSavevarWallSide(key == F(1) ? 0 : 1);
      LabelWallSide(SavevarWallSide());
      OtherSideLine(s);
      break;
    case SF(8):
      wrterri(kMsgWallSideMatched, false);
      break;
    case SF(10):
      IdentifyReport(s.ent, s.map);
      s.sub = kIdWallWidth;
      break;
    default:
      break;
  }
}

// ---- the end ---------------------------------------------------------------------------------

int32_t End(IdentifyState& s) {
  ClearCoordBar();
  ssClear(kSelSetHighlight);
  gActive = false;
  gRunning = nullptr;
  ss_clearunused();
  if (s.editAfterwards) {
    IdentifyEditKeys(s.ent);
    clrerr();
  }
  return kResultDone;
}

int32_t Show(IdentifyState& s) {
  int32_t next = kResultDone;
  switch (s.sub) {
    case kIdPick:
      LabelPick(s);
      wrtmsgi(s.identified ? kMsgIdentifyPickNext : kMsgIdentifyPick, false);
      callGetpoint(5, &s.pick, 0, &next);
      return next;
    case kIdViewer:
      s.sub = kIdPick;
      menuViewer(&next);
      return next;
    case kIdHatch:
      LabelHatch(s);
      HatchLine(s);
      s.sub = kIdHatchKeys;
      callGetesc(0, &s.esc, &next);
      return next;
    case kIdHatchKeys:
      LabelHatch(s);
      callGetesc(0, &s.esc, &next);
      return next;
    case kIdArticles:
      LabelArticles(s);
      callGetpoint(5, &s.pick, 0, &next);
      return next;
    case kIdPlaceSymbol:
      s.sub = kIdEnd;
      menuSymPlace(&s.sym, point{0, 0, 0}, &s.place, &next);
      return next;
    case kIdEscapeMenus:
      s.sub = s.escapeReturn;
      callGlobalesc(s.escapeKey, &s.value, &next);
      return next;
    case kIdWallLine:
      LabelWallLine(s);
      WallLineLine(s);
      s.sub = kIdWallLineKeys;
      callGetesc(0, &s.esc, &next);
      return next;
    case kIdWallLineKeys:
      LabelWallLine(s);
      callGetesc(0, &s.esc, &next);
      return next;
    case kIdWallWidth:
      LabelWallWidth(s);
      WallWidthLine(s);
      s.sub = kIdWallWidthKeys;
      callGetesc(0, &s.esc, &next);
      return next;
    case kIdWallWidthKeys:
      LabelWallWidth(s);
      callGetesc(0, &s.esc, &next);
      return next;
    case kIdWallSide:
      LabelWallSide(SavevarWallSide());
      OtherSideLine(s);
      s.sub = kIdWallSideKeys;
      callGetesc(0, &s.esc, &next);
      return next;
    case kIdWallSideKeys:
      LabelWallSide(SavevarWallSide());
      callGetesc(0, &s.esc, &next);
      return next;
    default:
      return End(s);
  }
}

void Continue(IdentifyState& s) {
  switch (s.sub) {
    case kIdPick:
      if (s.pick.kind == 0)
        Picked(s, point{s.pick.point[0], s.pick.point[1], s.pick.point[2]});
      else
        PickKey(s, s.pick.key);
      break;
    case kIdHatchKeys:
      HatchKey(s, s.esc.KeyCode);
      break;
    case kIdArticles:
      ArticleInput(s);
      break;
    case kIdWallLineKeys:
      WallLineKey(s, s.esc.KeyCode);
      break;
    case kIdWallWidthKeys:
      WallWidthKey(s, s.esc.KeyCode);
      break;
    case kIdWallSideKeys:
      WallSideKey(s, s.esc.KeyCode);
      break;
    default:
      break;
  }
}

// Keys pushed to the front of the queue, so that they are read in the
// order given.
void QueueInOrder(const std::vector<int32_t>& keys) {
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) keyqueue_push(*it);
}

}  // namespace

bool IdentifyActive() { return gActive; }
const IdentifyState* RunningIdentify() { return gRunning; }

bool WallSidesDiffer(IdentifyState& s) {
  const EntRecord& picked = s.ent;
  if (!IsWallSideLine(picked)) return false;
  const int32_t side = EntWallSide(picked);
  EntRecord member = picked;
  if (!ent_group(member)) return false;
  TKVAddrSpace* space = AddrSpaceFromId(picked.space);
  // A damaged chain ends the walk: no more members than blocks.
  for (int64_t budget = space ? static_cast<int64_t>(space->usedTotal) + 1 : 0; budget-- > 0;) {
    const int32_t other = EntWallSide(member);
    if ((side < 0 && other > 0) || (side > 0 && other < 0) || (side == 0 && other != 0)) {
      if (picked.kind == kEntLine)
        s.wallWidth = std::sqrt(std::fabs(dis_from_line(picked.line.p1, picked.line.p2, member.line.p1)));
      else
        s.wallWidth = std::fabs(member.circle.radius - picked.circle.radius);
      if (member.color != picked.color || member.weight != picked.weight) {
        s.otherColour = member.color;
        s.otherWeight = member.weight;
        return true;
      }
      return false;
    }
    if (member.grpend || isnil(member.next)) return false;
    const lgl_addr next = member.next;
    if (!ent_get(member, next, false)) return false;
  }
  return false;
}

void IdentifyEditKeys(const EntRecord& e) {
  std::vector<int32_t> keys;
  AtrRecord fill;
  if (FindFillAttribute(e, fill)) {
    keys = {3, 349, 319, 345};
  } else if (e.hatched) {
    keys = {3, 349, 319};
  } else {
    switch (e.kind) {
      case 1: keys = {3}; break;
      case 2: case 4: keys = {3, 344}; break;
      case 3: keys = {3, 344, 346}; break;
      case 5: keys = {3, 347, 349, 346}; break;
      case 6: keys = {3, 344, 344}; break;
      case 7: keys = {3, 345}; break;
      case 8: keys = {3, 347, 349, 315}; break;
      case 9: keys = {3, 344, 347}; break;
      case 10: keys = {3, 349, 322, 315}; break;
      case 13: keys = {3, 347, 349, 320}; break;
      case 14: keys = {3, 347, 349, 316}; break;
      case 15: keys = {3, 345, 348}; break;
      case 16: keys = {3, 347, 349, 321}; break;
      case 17: keys = {3, 347, 349, 323}; break;
      case 18: keys = {3, 347, 349, 343}; break;
      case 19: keys = {3, 347, 349, 341}; break;
      case 20: keys = {3, 347, 349, 340}; break;
      case 21: keys = {3, 347, 349, 344}; break;
      case 22: keys = {3, 347, 349, 317}; break;
      case 23: keys = {3, 347, 349, 318}; break;
      case 24: keys = {3, 347, 349, 324}; break;
      case 25:
        if (ent_hasarrow(e)) {
          CurrentArrow().on = 1;
          keys = {3, 345, 341};
        } else {
          keys = {3, 344, 345};
        }
        break;
      case 26: keys = {3, 347, 349, 345}; break;
      case 27: keys = {3, 349, 343}; break;
      case 31: keys = {3, 345, 346}; break;
      case 32: keys = {3, 345, 347}; break;
      case 34: keys = {3, 342}; break;
      case 35: keys = {3, 342, 346}; break;
      case 36: keys = {3, 342, 347}; break;
      case 37: keys = {3, 342, 348}; break;
      default: break;
    }
  }
  QueueInOrder(keys);
}

int32_t IdentifyMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(IdentifyState));
    return kResultDone;
  }
  auto& s = *static_cast<IdentifyState*>(*record);
  switch (action) {
    case kActionEnter:
      s.editAfterwards = 0;
      s.matched = 0;
      gActive = true;
      gRunning = &s;
      s.sub = kIdPick;
      s.highlighted = s.hasVoids = s.identified = 0;
      s.map = EntPropMapRec{};
      s.first = 1;
      s.layersSearched = 1;
      ClearCoordBar();
      break;
    case kActionCancel:
      gActive = false;
      gRunning = nullptr;
      RemoveHighlights(s);
      ssClear(kSelSetHighlight);
      ss_clearunused();
      s.sub = kIdEnd;
      break;
    default:
      Continue(s);
      break;
  }
  return Show(s);
}

void RegisterIdentifyStates() { RegisterStateProc(kMenuIdentify, &IdentifyMenu); }

}  // namespace krvn
