#include "views3d/flatten_view.h"

#include <algorithm>
#include <cstring>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/entity_record.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_valid.h"
#include "database/entity_transform.h"
#include "database/extents.h"
#include "database/iteration_modes.h"
#include "database/layer_erase.h"
#include "database/layer_names.h"
#include "database/selection_sets.h"
#include "database/views.h"
#include "display/entity_draw.h"
#include "display/entity_visibility.h"
#include "display/layer_move.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "display/single_entity_draw.h"
#include "display/view_window.h"
#include "layers_symbols/layer_select.h"
#include "platform/paths.h"
#include "processing3d/hidden_line/hide_run.h"
#include "views3d/view_projection.h"

namespace krvn {

namespace {

constexpr int32_t kFlatPickMode = 5;
constexpr int32_t kMenuClipboardCopy = 598;
constexpr int32_t kFlatNameMax = 88;
constexpr int32_t kDefaultNameWidth = 8;
constexpr const char* kLyrAtrLongName = "*KVLYRNAMEX";

enum FlattenState : int32_t {
  kFlatDone = 0,
  kFlatMain = 1,
  kFlatName = 2,
  kFlatShowQuestion = 3,
  kFlatBase = 4,
  kFlatSecond = 5,
  kFlatFile = 6,
  kFlatOverwrite = 7,
  kFlatWrite = 8,
  kFlatClipboard = 9,
  kFlatNameAlone = 10,
  kFlatZoom = 11,
};

// ---- the flattening -----------------------------------------------------

struct FlatTarget {
  lgl_addr layer;
  point offset;
  bool move;
  EntProps props;  // of the entity being drawn
  bool stop;
  // Shows each stored line: set up once for the whole run, since a set-up
  // for every line cost half of showing it.
  PipeCtx* shown;
};
FlatTarget* g_flat = nullptr;

void flat_point_cb(PipeCtx&, point, int32_t, const mat4&, const PipePen&, int32_t) {}

std::string FlatShortText(const uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }
void FlatSetShortText(uint8_t* s, size_t width, const std::string& text) {
  const size_t n = std::min(text.size(), width);
  s[0] = static_cast<uint8_t>(n);
  std::memcpy(s + 1, text.data(), n);
}

std::string FlatTrim(std::string s) {
  size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\0')) ++b;
  s.erase(0, b);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

}  // namespace

// The pipeline's segments of one entity, already in the view: stored as
// lines at z 0.
void flat_line_cb(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen& /*pen*/, int32_t /*mode*/,
                  TKVAddrSpace* /*space*/) {
  FlatTarget* t = g_flat;
  if (!t || t->stop) return;
  if (!pipe_seg_clip(c, p1, p2, false, m)) return;
  EntRecord line;
  ent_init(line, kEntLine);
  p1.z = 0;
  p2.z = 0;
  if (t->move) {
    p1.x += t->offset.x;
    p1.y += t->offset.y;
    p2.x += t->offset.x;
    p2.y += t->offset.y;
  }
  line.line.p1 = p1;
  line.line.p2 = p2;
  // A segment seen end on (shorter than the drawing's point tolerance)
  // draws nothing and is no line to store: skipping it is no failure.
  if (!ent_valid(line, true, true)) return;
  if (!ent_add2lyr(line, t->props, t->layer)) {
    t->stop = true;
    return;
  }
  draw_ent_pipe(*t->shown, line, 1, false);
}

// Polylines reach the callback above segment by segment.
void flat_poly_cb(PipeCtx&, point, int32_t, const mat4&, const PipePen&, int32_t) {}

bool view_flatten(lgl_addr resultLayer, point offset, bool move, int32_t& count) {
  count = 0;
  PipeCtx shown;
  pipe_draw(shown);
  FlatTarget target{resultLayer, offset, move, EntProps{}, false, &shown};
  FlatTarget* outer = g_flat;
  g_flat = &target;
  PipeCtx c;
  pipe_ctx_reset(c);
  const int32_t viewMode = SvViewMode();
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkLayersOn);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); !target.stop && !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, m);
    // The result layer may be one of the layers walked (mode 0 hands over
    // a chained layer): its own lines are not drawn again.
    if (eq_lgl_addr(e.layer, resultLayer)) continue;
    if (!ent_vis_check(e, viewMode, 0, false, false)) continue;
    ++count;
    ent_getprops(target.props, e);
    draw_ent(c, e, -2, false, view_matrix, flat_line_cb, flat_point_cb, false);
    if (brkchk()) target.stop = true;
  }
  g_flat = outer;
  return !target.stop;
}

std::string layer_fullname(lgl_addr layer, bool withLongName, int maxLen) {
  LyrRecord r;
  if (!lyr_get(layer, r)) return std::string();
  std::string name = LyrName(r);
  if (withLongName) {
    AtrRecord a;
    if (atr_find(r.atrfirst, kLyrAtrLongName, a)) name += AtrString(a);
  }
  name = FlatTrim(name);
  if (maxLen > 0 && name.size() > static_cast<size_t>(maxLen)) name.resize(static_cast<size_t>(maxLen));
  return name;
}

int32_t lyr_moveents(lgl_addr source, lgl_addr target, int32_t& count, bool byAttribute, bool draw) {
  return lyr_move_ents(source, target, count, byAttribute, draw);
}

namespace {

bool FlatLayerChained(lgl_addr addr) {
  int32_t guard = 0;
  for (lgl_addr a = lyr_first(); !isnil(a) && guard < 1000000; a = lyr_next(a), ++guard)
    if (eq_lgl_addr(a, addr)) return true;
  return false;
}

void FlatEraseLayer(LyrRecord& r) {
  if (isnil(r.addr)) return;
  if (FlatLayerChained(r.addr))
    lyr_unlinkerase(r.addr, true);
  else
    lyr_erase(r);
  r.addr = NilAddr();
}

void FlatClearViewBits(LyrRecord& r) { r.sword &= ~0x3FF; }

std::string FlatDefaultLayerName() {
  std::string name = msg_get(kMsgFlatNewLayerName) + std::to_string(numlayer() + 1);
  if (name.size() < static_cast<size_t>(kDefaultNameWidth)) name.append(kDefaultNameWidth - name.size(), ' ');
  return name;
}

// Mode 1: the result layer made from the view. False (nothing left behind)
// when it could not be made or the flattening stopped.
bool FlatMakeResult(FlattenRecord& r) {
  if (!r.makeFromView) return true;
  LyrRecord out;
  if (!lyr_initin(out)) return false;
  hide_layer_setup(out);
  out.sflag2 = 0;
  out.sflag3 = 0;
  out.mark = 0;
  FlatClearViewBits(out);
  lyr_put(out);
  r.result = out;
  r.resultExists = 1;
  Lblsinit();
  lblson1();
  wrterri(kMsgFlattening, true);
  int32_t count = 0;
  if (!view_flatten(out.addr, r.offset, r.moveOn != 0, count)) {
    lyr_get(out.addr, r.result);
    FlatEraseLayer(r.result);
    r.resultExists = 0;
    return false;
  }
  lyr_get(out.addr, r.result);
  return true;
}

// Mode 0 with move on: the handed-over lines are moved by the offset.
void FlatMoveResult(FlattenRecord& r) {
  if (r.makeFromView || !r.moveOn) return;
  ModeRecord m;
  mode_init(m);
  mode_1lyr(m, r.result.addr);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, m);
    ent_draw_dl(e, 0, false);
    ent_movein(e, r.offset, true);
    ent_update(e);
    ent_draw_dl(e, 1, false);
  }
}

bool FlatMakeOrMove(FlattenRecord& r) {
  if (r.makeFromView) return FlatMakeResult(r);
  FlatMoveResult(r);
  return true;
}

// Moves the result into the target layer. The result layer goes only when
// every entity moved; otherwise it stays, linked into the drawing, with
// what could not be moved (left). The answer is the count moved.
int32_t FlatMoveInto(FlattenRecord& r, lgl_addr target, int32_t& left) {
  int32_t count = 0;
  left = lyr_moveents(r.result.addr, target, count, false, true);
  if (left == 0) {
    FlatEraseLayer(r.result);
  } else {
    LyrRecord kept;
    if (lyr_get(r.result.addr, kept) && !FlatLayerChained(kept.addr)) {
      TKVAddrSpace* space = ActiveAddrSpace();
      lgl_addr first = space->firstLayer, last = space->lastLayer;
      lyr_append(kept, space, first, last);
      space->firstLayer = first;
      space->lastLayer = last;
    }
  }
  r.resultExists = 0;
  return count - left;
}

// Lines that stayed behind: their count, on the error line last.
void FlatReportLeft(int32_t left) {
  if (left == 0) return;
  wrterr(std::to_string(left) + msg_get(kMsgFlattenLeftOnLayer), true);
}

int32_t FlatEnd(FlattenRecord& r) {
  r.state = kFlatDone;
  return kResultDone;
}

int32_t FlatCancel(FlattenRecord& r) {
  if (r.resultExists) {
    wrterri(kMsgFlatCancelling, true);
    LyrRecord lr;
    if (lyr_get(r.result.addr, lr)) {
      lyr_clear(lr);
      FlatEraseLayer(lr);
    }
    r.resultExists = 0;
    wrterri(kMsgFlatCancelled, true);
  }
  return FlatEnd(r);
}

// Where the command goes after an action: on in mode 1, done in mode 0.
int32_t FlatAfterAction(FlattenRecord& r);
int32_t FlatWriteLayerFile(FlattenRecord& r);
int32_t FlatShowMainOrEnd(FlattenRecord& r);

int32_t FlatShowMain(FlattenRecord& r) {
  r.state = kFlatMain;
  wrtlvli(kLabelFlattenLevel);
  Lblsinit();
  Lblseti(1, kLabelFlatToCurrentLayer);
  Lblseti(2, kLabelFlatToNewLayer);
  Lblseti(3, kLabelFlatToLayerFile);
  Lblseti(4, kLabelFlatToClipboard);
  lblsetti(5, kLabelFlatMoveFirst, r.moveOn != 0);
  Lblseti(7, kLabelFlatNewLayerAlone);
  Lblseti(20, r.makeFromView ? 233 : 231);
  lblson1();
  wrtmsgi(kMsgFlattenPrompt, true);
  int32_t next = kResultDone;
  callGetpoint(kFlatPickMode, &r.request.pick, 0, &next);
  return next;
}

int32_t FlatAfterAction(FlattenRecord& r) { return r.makeFromView ? FlatShowMain(r) : FlatEnd(r); }

int32_t FlatAskName(FlattenRecord& r, int32_t state) {
  r.state = state;
  wrtlvli(kLabelFlattenLevel);
  Lblsinit();
  lblson1();
  wrtmsgi(kMsgFlatLayerNamePrompt, true);
  FlatSetShortText(r.enteredName, kFlatNameMax, FlatTrim(FlatShortText(r.defaultName)));
  int32_t next = kResultDone;
  callDGetstr_fill(r.enteredName, kFlatNameMax, &r.request.field, &next);
  return next;
}

int32_t FlatAskPoint(FlattenRecord& r, int32_t state, int32_t prompt) {
  r.state = state;
  wrtlvli(kLabelFlattenLevel);
  Lblsinit();
  Lblseti(20, 233);
  lblson1();
  wrtmsgi(prompt, true);
  int32_t next = kResultDone;
  callGetpoint(kFlatPickMode, &r.request.pick, 0, &next);
  return next;
}

int32_t FlatAskFile(FlattenRecord& r) {
  r.state = kFlatFile;
  Lblsinit();
  lblson1();
  r.chosenPath[0] = 0;
  r.baseName[0] = 0;
  int32_t next = kResultDone;
  callGetflname255(r.baseName, kLayerFileFolder, kMsgFlatLayerFileFilter, kMsgFlatLayerFileTitle, r.chosenPath, 0, 0, 0,
                   &r.request.file, &next);
  return next;
}

// F2 and F7: the lines go to a new layer with the default name.
int32_t FlatToNewLayer(FlattenRecord& r, int32_t nameState) {
  wrterri(kMsgFlatNewLayerMade, true);
  if (!FlatMakeOrMove(r)) return FlatAfterAction(r);
  const std::string name = FlatDefaultLayerName();
  LyrRecord n;
  if (lyr_new(n) != 0) return FlatShowMain(r);
  lyr_setdefaults(n);
  SetLyrName(n, name);
  n.on = 1;
  FlatClearViewBits(n);
  n.ordinal = numlayer() - 1;
  lyr_put(n);
  int32_t left = 0;
  FlatMoveInto(r, n.addr, left);
  FlatReportLeft(left);
  lyr_get(n.addr, r.result);
  r.resultExists = 0;
  FlatSetShortText(r.defaultName, 255, name);
  return FlatAskName(r, nameState);
}

int32_t FlatClipboardDone(FlattenRecord& r) {
  FlatEraseLayer(r.result);
  r.resultExists = 0;
  return FlatEnd(r);
}

int32_t FlatOnMainKey(FlattenRecord& r, int32_t key) {
  switch (key) {
    case kKeyF1: {
      wrterri(kLabelFlatToCurrentLayer, true);
      if (!FlatMakeOrMove(r)) return FlatAfterAction(r);
      int32_t left = 0;
      const int32_t moved = FlatMoveInto(r, SavevarCurrentLayer(), left);
      wrterr(std::to_string(moved) + msg_get(kMsgFlatEntitiesMoved), true);
      FlatReportLeft(left);
      return FlatAfterAction(r);
    }
    case kKeyF1 + 1: return FlatToNewLayer(r, kFlatName);
    case kKeyF1 + 6: return FlatToNewLayer(r, kFlatNameAlone);
    case kKeyF1 + 2:
      if (r.makeFromView) {
        if (!FlatMakeResult(r)) return FlatShowMain(r);
        wrterr(std::to_string(r.result.entcount) + msg_get(kMsgFlatLinesCounted) + msg_get(kMsgFlatLinesCountedEnd), true);
      } else {
        FlatMoveResult(r);
      }
      return FlatAskFile(r);
    case kKeyF1 + 3: {
      const bool made = FlatMakeOrMove(r);
      if (made) {
        ModeRecord m;
        mode_init(m);
        mode_1lyr(m, r.result.addr);
        lgl_addr a;
        EntRecord e;
        for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
          ent_next(a, e, m);
          ssAdd(kFlattenClipboardSet, e);
        }
      }
      r.state = kFlatClipboard;
      if (!RegisteredStateProc(kMenuClipboardCopy)) return FlatClipboardDone(r);
      int32_t next = kResultDone;
      callMenu598(0, r.request.clip, &next);
      return next;
    }
    case kKeyF1 + 4:
      if (r.moveOn) {
        r.moveOn = 0;
        return FlatShowMain(r);
      }
      r.returnState = kFlatMain;
      return FlatAskPoint(r, kFlatBase, kMsgFlatBasePoint);
    case kKeyExitCode: return FlatCancel(r);
    default: return FlatShowMain(r);
  }
}


// Another layer's full name, ignoring case; the layer's own name is its to
// keep.
bool FlatNameTaken(FlattenRecord& r, const std::string& name) {
  if (SameTextIgnoringCase(name, layer_fullname(r.result.addr, true, 255))) return false;
  lgl_addr other;
  return LayerNameCheckAddr(name, other) == kLayerNameInUse && !eq_lgl_addr(other, r.result.addr);
}

int32_t FlatOnName(FlattenRecord& r) {
  const FieldRequest answer = r.request.field;
  if (answer.answerKind == 0) {
    const std::string name = FlatTrim(FlatShortText(r.enteredName));
    if (!name.empty() && FlatNameTaken(r, name)) {
      wrterri(kMsgFlatLayerNameUsed, true);
      return FlatAskName(r, r.state);
    }
    if (!name.empty()) SetFullLayerNameAt(r.result.addr, true, name, true);
  }
  if (r.state == kFlatName) {
    r.state = kFlatShowQuestion;
    wrtmsgi(kMsgFlatShowLayerQuestion, true);
    int32_t next = kResultDone;
    callAnswer(2, &r.request.answer, &next);
    return next;
  }
  // Shown alone, current, in plan.
  for (lgl_addr a = lyr_first(); !isnil(a); a = lyr_next(a))
    if (!eq_lgl_addr(a, r.result.addr) && lyr_ison(a)) lyr_seton(a, false, false);
  lyr_seton(r.result.addr, true, false);
  lyr_setcurr(r.result.addr, true, true);
  if (SvViewMode() != kViewPlan) {
    SetSvLastFlatViewMode(kViewPlan);
    view_setmodein(kViewPlan, false);
  }
  r.state = kFlatZoom;
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkLayersOn);
  point lo, hi;
  mode_extents(m, lo, hi, 0);
  r.request.zoom.first = lo;
  r.request.zoom.second = hi;
  r.request.zoom.box = 1;
  if (!RegisteredStateProc(kMenuZoomRect) || !ext_finite(lo, hi)) {
    dwg_redraw(0, false, true);
    wrtall();
    return FlatShowMainOrEnd(r);
  }
  MState().next_args = &r.request.zoom;
  return kMenuZoomRect;
}

int32_t FlatOnShowAnswer(FlattenRecord& r) {
  LyrRecord lr;
  if (lyr_get(r.result.addr, lr)) {
    lr.on = r.request.answer.answer ? 1 : 0;
    lyr_put(lr);
  }
  wrterri(kMsgFlatNewLayerShown, true);
  return FlatAfterAction(r);
}

int32_t FlatOnFile(FlattenRecord& r) {
  const FileNameRequest f = r.request.file;
  if (f.ResultKind != 0) return FlatCancel(r);
  std::string ext = msg_get(kMsgFlatLayerFileFilter);
  const size_t dot = ext.rfind('.');
  ext = dot == std::string::npos ? std::string() : ext.substr(dot);
  std::string path = FlatShortText(r.chosenPath);
  const size_t cut = path.rfind('.');
  const size_t slash = path.find_last_of("\\/");
  if (cut != std::string::npos && (slash == std::string::npos || cut > slash)) path.resize(cut);
  for (char& ch : ext) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  FlatSetShortText(r.fullPath, 255, path + ext);
  if (platform::FileExists(FlatShortText(r.fullPath))) {
    r.state = kFlatOverwrite;
    wrterr(msg_get(kMsgFlatFileExists) + FlatShortText(r.fullPath) + msg_get(kMsgFlatFileExistsEnd), true);
    wrtmsgi(kMsgFlatOverwritePrompt, true);
    int32_t next = kResultDone;
    callAnswer(0, &r.request.answer, &next);
    return next;
  }
  return FlatWriteLayerFile(r);
}

int32_t FlatWriteLayerFile(FlattenRecord& r) {
  r.state = kFlatWrite;
  Lblsinit();
  lblson1();
  clrerr();
  wrtmsg(msg_get(kMsgFlatWritingLayer) + FlatShortText(r.fullPath) + msg_get(kMsgFlatWritingLayerEnd), true);
  std::string base = FlatTrim(FlatShortText(r.baseName));
  const size_t slash = base.find_last_of("\\/");
  if (slash != std::string::npos) base = base.substr(slash + 1);
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.resize(dot);
  if (!base.empty()) SetFullLayerNameAt(r.result.addr, true, base, false);
  int32_t next = kResultDone;
  callLayerFileWrite(r.result.addr, FlatShortText(r.fullPath), &r.request.layerFile, &next);
  return next;
}

int32_t FlatOnWritten(FlattenRecord& r) {
  // A file that could not be written leaves its message from the writer;
  // the result layer stays for another destination.
  if (r.request.layerFile.result != 0) return FlatShowMain(r);
  if (r.resultExists) {
    LyrRecord lr;
    if (lyr_get(r.result.addr, lr)) {
      lyr_clear(lr);
      FlatEraseLayer(lr);
    }
    r.resultExists = 0;
  }
  wrterr(msg_get(kMsgFlatLayerFileWritten) + FlatShortText(r.fullPath) + msg_get(kMsgFlatLayerFileWrittenEnd), true);
  return FlatAfterAction(r);
}

int32_t FlatShowMainOrEnd(FlattenRecord& r) { return FlatShowMain(r); }

}  // namespace

int32_t FlattenViewCommand(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(FlattenRecord));
    return kResultDone;
  }
  auto& r = *static_cast<FlattenRecord*>(*record);
  if (action == kActionCancel) return FlatCancel(r);
  if (action == kActionEnter) {
    View3dRequest a{};
    if (args && *args) std::memcpy(&a, *args, sizeof a);
    if (a.flag == 1) {
      r.makeFromView = 1;
      r.resultExists = 0;
    } else {
      r.makeFromView = 0;
      r.resultExists = 1;
      if (!lyr_get(a.addr, r.result)) return FlatEnd(r);
    }
    r.moveOn = 0;
    return FlatShowMain(r);
  }
  switch (r.state) {
    case kFlatMain: {
      const PointRequest pick = r.request.pick;
      return pick.kind != 0 ? FlatOnMainKey(r, pick.key) : FlatShowMain(r);
    }
    case kFlatName:
    case kFlatNameAlone: return FlatOnName(r);
    case kFlatShowQuestion: return FlatOnShowAnswer(r);
    case kFlatBase: {
      const PointRequest pick = r.request.pick;
      if (pick.kind != 0) return pick.key == kKeyExitCode ? FlatShowMain(r) : FlatAskPoint(r, kFlatBase, kMsgFlatBasePoint);
      r.basePoint = point{pick.point[0], pick.point[1], pick.point[2]};
      return FlatAskPoint(r, kFlatSecond, kMsgFlatSecondPoint);
    }
    case kFlatSecond: {
      const PointRequest pick = r.request.pick;
      if (pick.kind != 0)
        return pick.key == kKeyExitCode ? FlatAskPoint(r, kFlatBase, kMsgFlatBasePoint) : FlatAskPoint(r, kFlatSecond, kMsgFlatSecondPoint);
      r.secondPoint = point{pick.point[0], pick.point[1], pick.point[2]};
      r.moveOn = 1;
      r.offset = point{r.secondPoint.x - r.basePoint.x, r.secondPoint.y - r.basePoint.y, 0};
      return FlatShowMain(r);
    }
    case kFlatFile: return FlatOnFile(r);
    case kFlatOverwrite: return r.request.answer.answer ? FlatWriteLayerFile(r) : FlatShowMain(r);
    case kFlatWrite: return FlatOnWritten(r);
    case kFlatClipboard: return FlatClipboardDone(r);
    case kFlatZoom:
      wrtall();
      return FlatShowMain(r);
    default: return FlatEnd(r);
  }
}

void RegisterFlattenView() { RegisterStateProc(kMenuFlattenView, &FlattenViewCommand); }

}  // namespace krvn
