#include "styles/hatch/hatch_command.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/angles.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/external_style_lists.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/layer_erase.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "styles/hatch/hatch_pattern_manager.h"
#include "display/hatch_draw.h"
#include "display/redraw.h"
#include "geometry/matrix.h"
#include "display/hatch_generator.h"
#include "styles/hatch/hatch_macro_export.h"
#include "display/hatch_patterns.h"
#include "styles/line_type_commands/style_preview.h"
#include "core/drawing_state.h"

namespace krvn {

namespace {

enum HatchStep : int32_t {
  kHatchEnd = 0,
  kHatchSelect = 1,
  kHatchSettings = 3,
  kHatchScale = 4,
  kHatchAngle = 5,
  kHatchOrigin = 6,
  kHatchPick = 7,
  kHatchBoundary = 9,
  kHatchFill = 25,
  kHatchGlobal = 27,
  kHatchPreviewSize = 29,
};

// Labels of the command's keys.
constexpr int32_t kCaptionHatch = 7;
constexpr int32_t kLabelBoundary = 494;
constexpr int32_t kLabelAssociative = 803;
constexpr int32_t kLabelSettings = 121;
constexpr int32_t kLabelPattern = 122;
constexpr int32_t kLabelScale = 123;
constexpr int32_t kLabelAngle = 124;
constexpr int32_t kLabelOrigin = 338;
constexpr int32_t kLabelRemove = 807;
constexpr int32_t kLabelHatchNow = 125;
constexpr int32_t kLabelClearSet = 1141;
constexpr int32_t kLabelExit = 233;
constexpr int32_t kLabelRule1 = 117;
constexpr int32_t kLabelShown = 809;
constexpr int32_t kLabelHidden = 810;
constexpr int32_t kLabelFollowOrigin = 1268;
constexpr int32_t kLabelPlotRelative = 1505;
constexpr int32_t kLabelNextPage = 52;
constexpr int32_t kLabelPrevPage = 53;
constexpr int32_t kLabelCancel = 54;
constexpr int32_t kMsgDisplayScalePrompt = 3821;
constexpr int32_t kLabelDisplayScales = 1101;
constexpr int32_t kLabelScaleToView = 1100;
constexpr int32_t kLabelManager = 1219;
constexpr int32_t kLabelPreviewSize = 1102;
constexpr int32_t kLabelFillCommand = 1072;
constexpr int32_t kMsgBoundaryInputOn = 3762;
constexpr int32_t kMsgBoundaryInputOff = 3763;
constexpr int32_t kMsgPlotRelativeOn = 5583;
constexpr int32_t kMsgPlotRelativeOff = 5584;
constexpr int32_t kMsgFollowCleared = 4652;  // 4652, 4654, 4656 cleared; one less set

constexpr uint8_t kFollowBits[3] = {kHatchFollowOrigin, kHatchFollowAngle, kHatchFollowScale};
constexpr int32_t kAssociativeKinds[] = {kEntPolygon, kEntSlab, kEntPolyline, kEntCircle,
                                         kEntArc,     kEntEllipse, kEntBSpline, kEntBezier};
constexpr int32_t kHatchableKinds[] = {kEntLine,  kEntCircle, kEntBezier, kEntArc,  kEntEllipse, kEntText,
                                       kEntLine3D, kEntBSpline, kEntPolygon, kEntSlab, kEntPolyline};

constexpr int32_t kDefaultPreviewSize = 100;

mat4 Ident() {
  mat4 m;
  setident(m);
  return m;
}

bool Associative() { return SavevarHatchMode() > 10; }
int32_t FillRule() {
  const int32_t rule = SavevarHatchMode() % 10;
  return rule < 1 || rule > 4 ? 1 : rule;
}

void StatusReport() {
  std::string text = msg_get(kMsgHatchStatus) + AnsiUpperCase(SvHatchPattern()) + msg_get(kMsgHatchStatus + 1) +
                     FormatGeneral15(SavevarHatchScale()) + msg_get(kMsgHatchStatus + 2) +
                     cvangstx(false, true, SavevarHatchAngle()) + msg_get(kMsgHatchStatus + 3) +
                     msg_get(kMsgFillRuleName + std::min(FillRule(), 3));
  wrterr(text, true);
}

// The hatch set's entities are shown picked while they wait for the hatch
// run; the set going (hatched, cleared or left) takes the highlight along.
void Unhighlight(HatchCommandState& s) {
  if (!s.highlight) return;
  unhilite_all(true, true, false);
  s.highlight = 0;
}

void ResetSet(HatchCommandState& s, bool withTempLayer = false) {
  Unhighlight(s);
  ssClear(kSelSetHatch);
  ssClear(kSelSetHatchBounds);
  s.count = 0;
  s.resetPending = 0;
  if (withTempLayer && s.tempLayerExists) lyr_clearin(s.tempLayer, ActiveAddrSpace(), false);
}

// The origin marker is up while the command prompts.
void ShowOriginMarker() { hatch_origin_marker(true, SavevarHatchOrigin()); }
void HideOriginMarker() { hatch_origin_marker(false, SavevarHatchOrigin()); }

// F8: the working layer for the boundaries to be drawn; false when it
// cannot be made. The layer is no part of the drawing: its making and its
// erasure are not recorded, so that Undo after the command takes back the
// hatch and not the unseen layer.
bool MakeTempLayer(HatchCommandState& s) {
  if (s.tempLayerExists) return true;
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoSuspend(undo, token);
  const bool made = lyr_initin(s.tempLayer);
  UndoResume(undo, token);
  if (!made) return false;
  UndoSetStepFlag(undo, 15);
  UndoSetStepFlag(undo, 10);
  s.undoMarked = 1;
  s.tempLayerExists = 1;
  return true;
}

void DropTempLayer(HatchCommandState& s) {
  if (!s.tempLayerExists) return;
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoSuspend(undo, token);
  lyr_erase(s.tempLayer);
  UndoResume(undo, token);
  s.tempLayerExists = 0;
}

bool Hatchable(int32_t kind) {
  return std::find(std::begin(kHatchableKinds), std::end(kHatchableKinds), kind) != std::end(kHatchableKinds);
}

// Offers an entity to the hatch set; false when the set is full.
bool Offer(HatchCommandState& s, EntRecord& e) {
  if (e.kind == kEntPolyline && ent_hasarrow(e)) return true;
  if (s.remove) {
    HatchRec h;
    if (!e.hatched || !GetEntHatchDef(e, h)) return true;
  } else if (e.pen == 1) {
    return true;
  }
  if (!Hatchable(e.kind)) return true;
  if (!ssAdd(kSelSetHatch, e)) {
    wrterri(kMsgHatchSetFull, true);
    return false;
  }
  if (!s.singleClick) {
    hi_lite(true, e, true, false);
    s.highlight = 1;
  }
  ++s.count;
  point lo = s.extMin;
  point hi = s.extMax;
  ent_extentacc(e, lo, hi, s.count == 1);
  s.extMin = lo;
  s.extMax = hi;
  return true;
}

// Deletes the boundaries the command drew, once a plain hatch has them.
void DropDrawnBoundaries() {
  ModeRecord m;
  mode_init(m);
  mode_ss(m, kSelSetHatchBounds);
  std::vector<EntRecord> drawn;
  EntRecord e;
  lgl_addr a;
  for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
    drawn.push_back(e);
    const EntRecord current = e;
    ent_next(a, current, m);
  }
  ssClear(kSelSetHatchBounds);
  for (EntRecord& x : drawn) {
    ent_draw_dl(x, 0, true);
    ent_del(x);
  }
}

// The hatch run over the hatch set: one undo step.
void RunHatch(HatchCommandState& s) {
  const std::string name = SvHatchPattern();
  THatchHeader header;
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!LoadHatchPattern(space, "", name) || !FindHatchHeader(space, name, header)) {
    wrterri(kMsgPatternNotLoaded, true);
    ResetSet(s);
    return;
  }
  ShowBusyCursor(true);
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  EntProps props = StateRec.props;
  props.pen = 1;
  int32_t abort = 0;
  ModeRecord m;
  mode_init(m);
  mode_ss(m, kSelSetHatch);
  const mat4 ident = Ident();
  const lgl_addr layer = SavevarCurrentLayer();
  std::vector<HatchLine> families = StoredHatchLines(header);
  if (!families.empty()) families[0].first = 1;
  for (HatchLine& family : families) {
    if (abort != 0) break;
    HatchEntities(false, family, SavevarHatchMode(), m, name, SavevarHatchOrigin(), s.extMin, s.extMax,
                  SavevarHatchAngle(), SavevarHatchScale(), SavevarZBase(), SavevarZHeight(),
                  SvHatchBndVisible() ? 1 : 0, ident, props, layer, true, abort, false, true);
  }
  lyr_endgroup(layer);
  if (!Associative()) DropDrawnBoundaries();
  UndoEndNested(undo, token);
  UndoSetStopPoint(undo);
  ShowBusyCursor(false);
  ResetSet(s, true);
}

void RemoveSetHatches(HatchCommandState& s) {
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  ModeRecord m;
  mode_init(m);
  mode_ss(m, kSelSetHatch);
  RemoveHatches(m);
  UndoEndNested(undo, token);
  UndoSetStopPoint(undo);
  ResetSet(s);
}

void Selected(HatchCommandState& s) {
  if (s.resetPending || s.singleClick) ResetSet(s);
  EntRecord e;
  lgl_addr a;
  for (ent_first(a, s.mode); !isnil(a) && ent_get(e, a, false);) {
    const EntRecord current = e;
    ent_next(a, current, s.mode);
    if (!Offer(s, e)) break;
  }
  if (!s.singleClick || s.count == 0) return;
  if (s.remove)
    RemoveSetHatches(s);
  else
    RunHatch(s);
}

// A finished boundary becomes a polyline of the current layer and joins
// the hatch set.
void BoundaryDrawn(HatchCommandState& s) {
  EntRecord pl = DrawnBoundaryPolyline(s.firstVertex, s.lastVertex, s.closed != 0);
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  if (ent_add2lyr(pl, StateRec.props, SavevarCurrentLayer())) {
    ent_draw_dl(pl, 1, true);
    ssAdd(kSelSetHatchBounds, pl);
    if (s.resetPending && !s.singleClick) ResetSet(s);
    const uint8_t remove = s.remove;
    s.remove = 0;
    Offer(s, pl);
    s.remove = remove;
  } else {
    polyvert_delall(ActiveAddrSpace(), s.firstVertex, s.lastVertex);
  }
  UndoEndNested(undo, token);
  s.startNew = 1;
  s.firstVertex = NilAddr();
  s.lastVertex = NilAddr();
  if (Associative() && s.singleClick) RunHatch(s);
}

void SelectKey(HatchCommandState& s, int32_t key) {
  const int32_t f = FnKeyConv(key);
  if (s.remove && f >= 7 && f <= 15) return;
  switch (f) {
    case 8:
      if (!MakeTempLayer(s)) return;
      s.step = kHatchBoundary;
      s.startNew = 1;
      s.firstVertex = s.lastVertex = NilAddr();
      return;
    case 9: {
      const int32_t mode = SavevarHatchMode();
      if (mode >= 1 && mode <= 3) {
        SetSavevarHatchMode(mode + 10);
        wrtmsgi(kMsgHatchAssociative, true);
      } else if (mode >= 11 && mode <= 13) {
        SetSavevarHatchMode(mode - 10);
        s.resetPending = 0;
      } else {
        SetSavevarHatchMode(1);
      }
      StatusReport();
      return;
    }
    case 7:
      RunHatchPatternManager();
      StatusReport();
      return;
    case 10: s.step = kHatchSettings; return;
    case 11: s.step = kHatchPick; return;
    case 12: s.step = kHatchScale; return;
    case 13: s.step = kHatchAngle; return;
    case 14: s.step = kHatchOrigin; return;
    case 15: s.step = kHatchPreviewSize; return;
    case 16: s.step = kHatchFill; return;
    case 17:
      if (s.singleClick)
        s.remove = s.remove ? 0 : 1;
      else
        RemoveSetHatches(s);
      return;
    case 18:
      if (!s.singleClick && s.count > 0) RunHatch(s);
      return;
    case 19:
      if (!s.singleClick) ResetSet(s, true);
      return;
    case 20: s.step = kHatchEnd; return;
    default:
      if (f >= 1) return;
      s.pendingKey = key;
      s.returnStep = kHatchSelect;
      s.step = kHatchGlobal;
      return;
  }
}

void SettingsKey(HatchCommandState& s, int32_t key) {
  const int32_t f = FnKeyConv(key);
  const bool assoc = Associative();
  if (f >= 1 && f <= 3) {
    SetSavevarHatchMode(f + (assoc ? 10 : 0));
  } else if (f == 5 || f == 6) {
    SetSvHatchBndVisible(f == 5);
  } else if (f >= 8 && f <= 10) {
    if (f == 10 && SavevarHatchPlotRelative()) return;
    const uint8_t bit = kFollowBits[f - 8];
    const uint8_t now = static_cast<uint8_t>(SavevarHatchFollow() ^ bit);
    SetSavevarHatchFollow(now);
    wrtmsgi(kMsgFollowCleared + 2 * (f - 8) - ((now & bit) ? 1 : 0), true);
  } else if (f == 12 && assoc) {
    SetSavevarHatchPlotRelative(!SavevarHatchPlotRelative());
    wrtmsgi(SavevarHatchPlotRelative() ? kMsgPlotRelativeOn : kMsgPlotRelativeOff, true);
  } else if (f == 20) {
    s.step = kHatchSelect;
  }
}

void BoundaryBack(HatchCommandState& s) {
  const PlineRequest q = s.request.pline;
  if (q.result == 0) {
    BoundaryDrawn(s);
    return;
  }
  if (q.result != 2) return;
  const int32_t f = FnKeyConv(q.key_code);
  if (f == 19) {
    SetSavevarHatchBndInput(!SavevarHatchBndInput());
    wrtmsgi(SavevarHatchBndInput() ? kMsgBoundaryInputOn : kMsgBoundaryInputOff, true);
  } else if (f == 20) {
    if (s.singleClick && !Associative() && s.count > 0) RunHatch(s);
    s.step = kHatchSelect;
  } else if (f < 1) {
    s.pendingKey = q.key_code;
    s.returnStep = kHatchBoundary;
    s.step = kHatchGlobal;
  }
}

void Leave(HatchCommandState& s) {
  HideOriginMarker();
  ResetSet(s, true);
  if (s.undoMarked) {
    if (TKVUndoBuf* undo = GetCurrentUndoBuf()) undo->ResetFlags();
    s.undoMarked = 0;
  }
  DropTempLayer(s);
  SetSavevarHatchShown(s.savedShowHatch != 0);
  SetMsgSuppressed(s.savedSuppression != 0);
}

void SelectLabels(const HatchCommandState& s) {
  Lblsinit();
  if (!s.remove) {
    Lblseti(7, kLabelManager);
    Lblseti(8, kLabelBoundary);
    lblsetti(9, kLabelAssociative, Associative());
    Lblseti(10, kLabelSettings);
    Lblseti(11, kLabelPattern);
    Lblseti(12, kLabelScale);
    Lblseti(13, kLabelAngle);
    Lblseti(14, kLabelOrigin);
    Lblseti(15, kLabelPreviewSize);
  }
  Lblseti(16, kLabelFillCommand);
  if (s.singleClick) {
    lblsetti(17, kLabelRemove, s.remove != 0);
  } else if (s.count > 0) {
    Lblseti(17, kLabelRemove);
    Lblseti(18, kLabelHatchNow);
    Lblseti(19, kLabelClearSet);
  }
  Lblseti(20, kLabelExit);
  lblson1();
}

int32_t Show(HatchCommandState& s) {
  int32_t next = kResultDone;
  if (s.step == kHatchGlobal || s.step == kHatchFill)
    HideOriginMarker();
  else if (s.step != kHatchEnd)
    ShowOriginMarker();
  switch (s.step) {
    case kHatchSelect: {
      SelectLabels(s);
      wrtlvli(kCaptionHatch);
      // The pick walks the mode it is given: a fresh one, not the group the
      // last pick left in it.
      mode_init(s.mode);
      callSelEntsMsg(kMsgHatchSelect, &s.mode, s.fence, &s.request.select, &next);
      SelEntsMsgRec& r = s.request.select;
      if (Associative() || s.remove) {
        r.kindFilterOn = 1;
        std::memset(r.kindFlags, 0, sizeof r.kindFlags);
        for (int32_t k : kAssociativeKinds) r.kindFlags[k - 1] = 1;
      }
      return next;
    }
    case kHatchSettings: {
      Lblsinit();
      const int32_t rule = FillRule();
      for (int32_t k = 1; k <= 3; ++k) lblsetti(k, kLabelRule1 + k - 1, rule == k);
      if (Associative()) {
        lblsetti(5, kLabelShown, SvHatchBndVisible());
        lblsetti(6, kLabelHidden, !SvHatchBndVisible());
        lblsetti(12, kLabelPlotRelative, SavevarHatchPlotRelative());
      }
      for (int32_t k = 0; k < 3; ++k)
        if (k < 2 || !SavevarHatchPlotRelative())
          lblsetti(8 + k, kLabelFollowOrigin + k, (SavevarHatchFollow() & kFollowBits[k]) != 0);
      Lblseti(20, kLabelExit);
      lblson1();
      callGetesc(0, &s.request.escape, &next);
      return next;
    }
    case kHatchScale:
      s.scaleInput = SavevarHatchScale();
      wrtlvli(kLabelScale);
      callGetReal_r(kMsgHatchScalePrompt, 20, &s.scaleInput, 0, &next, &s.request.real);
      return next;
    case kHatchAngle:
      s.angleInput = SavevarHatchAngle();
      wrtlvli(kLabelAngle);
      callGetang_r(kMsgHatchAnglePrompt, &s.angleInput, 0, &next, &s.request.dis);
      return next;
    case kHatchOrigin:
      wrtlvli(kLabelOrigin);
      wrtmsgi(kMsgHatchOriginPrompt, true);
      callGetpoint(0, &s.request.point, 0, &next);
      return next;
    case kHatchPick:
      callGetHatch(&s.pick, &next);
      return next;
    case kHatchBoundary: {
      wrtlvli(kLabelBoundary);
      uint8_t* bnd = Savevar.bytes + kSavevarHatchBndInput;
      callGetPlin(kMsgHatchBoundaryPrompt, 4, 1, 1, &s.startNew, &s.closed, &s.firstVertex, &s.lastVertex,
                  &s.filled, bnd, 0, &s.request.pline, &next);
      s.request.pline.redraw_layer = s.tempLayer.addr;
      return next;
    }
    case kHatchGlobal:
      callGlobalesc(s.pendingKey, &s.request.value, &next);
      return next;
    case kHatchFill:
      // The hatch set is let go before the fill command takes over.
      ResetSet(s);
      callMenu5012(&next);
      return next;
    case kHatchPreviewSize:
      s.previewSize = Read_Ini_Integer("Hatch/Linetype Preview", "Size", kDefaultPreviewSize);
      wrtlvli(kLabelPreviewSize);
      callGetint_r(kMsgPreviewSizePrompt, &s.previewSize, 5, 1, &next, &s.request.integer);
      return next;
    default:
      Leave(s);
      return kResultDone;
  }
}

void Continue(HatchCommandState& s) {
  switch (s.step) {
    case kHatchSelect: {
      const SelEntsMsgRec r = s.request.select;
      if (r.result == 0)
        Selected(s);
      else if (r.result == 2)
        SelectKey(s, r.key);
      return;
    }
    case kHatchSettings:
      SettingsKey(s, s.request.escape.KeyCode);
      return;
    case kHatchScale: {
      const double v = std::abs(s.scaleInput) < 1e-12 ? 1.0 : s.scaleInput;
      SetSavevarHatchScale(v);
      THatchHeader h;
      if (FindHatchHeader(ActiveAddrSpace(), SvHatchPattern(), h)) {
        h.scale = v;
        WriteHatchHeader(h, false);
      }
      StatusReport();
      s.step = kHatchSelect;
      return;
    }
    case kHatchAngle: {
      SetSavevarHatchAngle(s.angleInput);
      THatchHeader h;
      if (FindHatchHeader(ActiveAddrSpace(), SvHatchPattern(), h)) {
        h.angle = s.angleInput;
        WriteHatchHeader(h, false);
      }
      StatusReport();
      s.step = kHatchSelect;
      return;
    }
    case kHatchOrigin: {
      const PointRequest r = s.request.point;
      if (r.kind == 0) {
        HideOriginMarker();
        SetSavevarHatchOrigin(point{r.point[0], r.point[1], r.point[2]});
      }
      StatusReport();
      s.step = kHatchSelect;
      return;
    }
    case kHatchPick:
      StatusReport();
      s.step = kHatchSelect;
      return;
    case kHatchBoundary:
      BoundaryBack(s);
      return;
    case kHatchGlobal:
      s.step = s.returnStep;
      return;
    case kHatchFill:
      s.step = kHatchSelect;
      return;
    case kHatchPreviewSize:
      // An empty preview is no size.
      if (s.previewSize > 0) preview_size_set(s.previewSize);
      StatusReport();
      s.step = kHatchSelect;
      return;
    default:
      return;
  }
}

// ---- the pattern pick ---------------------------------------------------------------------------

int32_t PageSize() { return Read_Ini_Bool("General", "No Scroll Keys", false) ? 17 : 15; }

std::vector<std::string> PatternNames() {
  std::vector<std::string> names;
  ListHatchPatterns(names, true, ShowExternalHatchPatterns());
  return names;
}

// Loads and makes current the chosen pattern; false (message 440) when it
// cannot be loaded.
bool Choose(const std::string& name) {
  TKVAddrSpace* space = ActiveAddrSpace();
  THatchHeader h;
  if (name.empty() || !LoadHatchPattern(space, "", name) || !FindHatchHeader(space, name, h)) {
    wrterri(kMsgPatternNotLoaded, true);
    return false;
  }
  SetSvHatchPattern(h.name);
  SetSavevarHatchScale(h.scale);
  SetSavevarHatchAngle(h.angle);
  StatusReport();
  return true;
}

// A drawing that names no pattern yet (every new drawing) takes the first
// pattern the pick offers, with that pattern's own scale and angle, so that
// the first selection hatches. Nothing is loaded into the drawing here: the
// hatch run loads what it draws with.
void TakeFirstPatternWhenNone() {
  if (!TrimBlanks(SvHatchPattern()).empty()) return;
  for (const std::string& name : PatternNames()) {
    THatchHeader h;
    if (FindHatchHeader(ActiveAddrSpace(), name, h)) {
      SetSvHatchPattern(h.name);
      SetSavevarHatchScale(h.scale);
      SetSavevarHatchAngle(h.angle);
      return;
    }
    const std::string file = HatchPatternFile("", name);
    if (ReadHatchPatternFile(file).empty()) continue;
    const THatchPatternData d = THatchPatternData::FromFile(file, true);
    SetSvHatchPattern(name);
    SetSavevarHatchScale(d.scale);
    SetSavevarHatchAngle(d.angle);
    return;
  }
}

// Sub-state 2: the drawing's scale names on the keys choose the stored
// pattern's display scale, its preview drawn at each choice.
int32_t ShowDisplayScales(HatchPickState& s) {
  SetMsgSuppressed(true);
  Lblsinit();
  const int32_t n = std::clamp(SavevarScaleCount(), 0, std::min(kScaleEntries, 19));
  for (int32_t k = 1; k <= n; ++k) {
    const std::string name = TrimBlanks(std::string(ScaleTable.names[k - 1], kScaleNameWidth));
    Lblset(k, name, name);
  }
  Lblseti(20, kLabelCancel);
  lblson1();
  wrtmsg(msg_get(kMsgDisplayScalePrompt) + AnsiUpperCase(SvHatchPattern()), true);
  preview_show_style(SvHatchPattern(), false);
  int32_t next = kResultWait;
  callGetesc(0, &s.escape, &next);
  return next;
}

// True when the display scales are left.
bool DisplayScaleBack(HatchPickState& s) {
  const int32_t f = FnKeyConv(s.escape.KeyCode);
  const int32_t n = std::clamp(SavevarScaleCount(), 0, std::min(kScaleEntries, 19));
  if (f >= 1 && f <= n) {
    THatchHeader h;
    if (FindHatchHeader(ActiveAddrSpace(), SvHatchPattern(), h)) {
      h.displayIndex = static_cast<uint8_t>(f);
      WriteHatchHeader(h, false);
    }
    return false;
  }
  if (f != 20 && s.escape.KeyCode != kKeyExitCode) return false;
  preview_mode_set(kPreviewHatch);  // emptied
  SetMsgSuppressed(s.savedSuppression != 0);
  return true;
}

int32_t ShowPick(HatchPickState& s, HatchPickRequest* caller) {
  if (s.step == 2) return ShowDisplayScales(s);
  preview_mode_set(kPreviewHatch);
  // Until the mouse names another, the window shows the current pattern.
  preview_show_style(SvHatchPattern(), false);
  const std::vector<std::string> names = PatternNames();
  const int32_t n = PageSize();
  const bool noScroll = n == 17;
  int32_t offset = caller ? caller->pageOffset : 0;
  if (offset >= static_cast<int32_t>(names.size())) offset = 0;
  offset = std::max(0, offset);
  if (caller) caller->pageOffset = offset;
  s.prevPage = offset > 0;
  s.nextPage = offset + n < static_cast<int32_t>(names.size());
  Lblsinit();
  for (int32_t k = 1; k <= n && offset + k - 1 < static_cast<int32_t>(names.size()); ++k) {
    const std::string& name = names[size_t(offset + k - 1)];
    Lblset(k, name, name);
  }
  if (!noScroll) {
    if (s.nextPage) Lblseti(17, kLabelNextPage);
    if (s.prevPage) Lblseti(16, kLabelPrevPage);
  }
  lblsetti(18, kLabelScaleToView, s.scaleToView != 0);
  if (!s.scaleToView) Lblseti(19, kLabelDisplayScales);
  Lblseti(20, kLabelCancel);
  lblson1();
  wrtlvli(kLabelPattern);
  wrtmsgi(kMsgHatchPickPrompt, true);
  PutShortString(s.name, sizeof s.name, SvHatchPattern(), kHatchNameWidth);
  int32_t next = kResultWait;
  callDGetstr255(s.name, kHatchNameWidth, &s.field, &next);
  return next;
}

// True when the pick ends.
bool PickBack(HatchPickState& s, HatchPickRequest* caller) {
  if (s.step == 2) {
    if (DisplayScaleBack(s)) s.step = 1;
    return false;
  }
  const FieldRequest r = s.field;
  if (r.answerKind == 0) return Choose(std::string(reinterpret_cast<const char*>(s.name + 1), s.name[0]));
  const int32_t n = PageSize();
  const bool noScroll = n == 17;
  const int32_t f = FnKeyConv(r.key);
  int32_t offset = caller ? caller->pageOffset : 0;
  if (f >= 1 && f <= n) {
    const std::vector<std::string> names = PatternNames();
    const int32_t at = offset + f - 1;
    if (at < static_cast<int32_t>(names.size())) return Choose(names[size_t(at)]);
    return false;
  }
  if (((f == 16 && !noScroll) || r.key == kKeyPageUp) && s.prevPage) offset -= n;
  if (((f == 17 && !noScroll) || r.key == kKeyPageDown) && s.nextPage) offset += n;
  if (caller) caller->pageOffset = std::max(0, offset);
  if (f == 18) {
    s.scaleToView = s.scaleToView ? 0 : 1;
    Write_Ini_Bool("HatchPatterns", "Scale to View", s.scaleToView != 0);
    wrtmsgi(s.scaleToView ? kMsgScaleToViewOn : kMsgScaleToViewOff, true);
  }
  if (f == 19 && !s.scaleToView) {
    s.savedSuppression = MsgSuppressed() ? 1 : 0;
    s.step = 2;
  }
  return f == 20 || r.key == kKeyExitCode;
}

}  // namespace

EntRecord DrawnBoundaryPolyline(lgl_addr firstVertex, lgl_addr lastVertex, bool closed) {
  EntRecord pl;
  EntInitDefault(pl, kEntPolyline, 0);
  EntPolyline p = pl.pline;
  p.vfirst = firstVertex;
  p.vlast = lastVertex;
  p.closed = closed ? 1 : 0;
  p.z1 = SavevarZBase();
  p.z2 = SavevarZHeight();
  pl.pline = p;
  return pl;
}

int32_t hatch_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(HatchCommandState));
    return kResultDone;
  }
  auto& s = *static_cast<HatchCommandState*>(*record);
  switch (action) {
    case kActionEnter:
      s.tempLayerExists = 0;
      s.undoMarked = 0;
      s.singleClick = Read_Ini_Bool("HatchPatterns", "SingleClick", true) ? 1 : 0;
      s.remove = 0;
      s.savedShowHatch = SavevarHatchShown() ? 1 : 0;
      s.savedSuppression = MsgSuppressed() ? 1 : 0;
      SetSavevarHatchShown(true);
      s.closed = 1;
      s.startNew = 1;
      s.firstVertex = s.lastVertex = NilAddr();
      ResetSet(s);
      s.step = kHatchSelect;
      TakeFirstPatternWhenNone();
      StatusReport();
      break;
    case kActionCancel:
      ShowBusyCursor(false);
      Leave(s);
      s.step = kHatchEnd;
      return kResultDone;
    default:
      Continue(s);
      break;
  }
  return Show(s);
}

int32_t hatch_pick_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(HatchPickState));
    return kResultDone;
  }
  auto& s = *static_cast<HatchPickState*>(*record);
  auto* caller = args ? static_cast<HatchPickRequest*>(*args) : nullptr;
  switch (action) {
    case kActionEnter:
      s.scaleToView = Read_Ini_Bool("HatchPatterns", "Scale to View", true) ? 1 : 0;
      s.nextPage = s.prevPage = 0;
      s.step = 1;
      break;
    case kActionCancel:
      if (s.step == 2) SetMsgSuppressed(s.savedSuppression != 0);
      s.step = 0;
      preview_mode_set(kPreviewOff);
      return kResultDone;
    default:
      if (PickBack(s, caller)) {
        s.step = 0;
        preview_mode_set(kPreviewOff);
        return kResultDone;
      }
      break;
  }
  return ShowPick(s, caller);
}

void RegisterHatchStates() {
  RegisterHatchExports();
  RegisterStateProc(kMenuHatch, &hatch_state);
  RegisterStateProc(kMenuHatchPick, &hatch_pick_state);
}

}  // namespace krvn
