#include "styles/fill_commands/fill_menus.h"

#include <cstring>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "database/undo_buffer.h"
#include "controls/fill_dialog.h"
#include "styles/fill_commands/fill_menus_image.h"
#include "display/fill_edits.h"
#include "display/redraw.h"
#include "style_tables/fills/fill_attributes.h"
#include "style_tables/fills/fill_header.h"
#include "styles/hatch/hatch_command.h"

namespace krvn {

namespace {

enum FillStep : int32_t {
  kFillEnd = 0,
  kFillSelect = 1,
  kFillSettings = 2,
  kFillDraw = 3,
  kFillOutline = 4,
};

constexpr int32_t kLevelImage = 1091;
constexpr int32_t kLevelFill = 1092;
constexpr int32_t kLabelBoundary = 494;
constexpr int32_t kLabelOutlineKey = 1073;
constexpr int32_t kLabelSettings = 1149;
constexpr int32_t kLabelRemove = 1074;
constexpr int32_t kLabelBoundaryInput = 1090;
constexpr int32_t kLabelOutlineOn = 809;
constexpr int32_t kLabelOutlineOff = 810;
constexpr int32_t kLabelExit = 233;
constexpr int32_t kMsgBoundaryInputOn = 3762;
constexpr int32_t kMsgBoundaryInputOff = 3763;
constexpr int32_t kFillableKinds[] = {kEntCircle, kEntArc, kEntEllipse, kEntPolygon, kEntSlab, kEntPolyline};

bool IsExit(int32_t key) { return key == kKeyExitCode || FnKeyConv(key) == 20; }

void Leave(FillCommandState& s) {
  SetSavevarFillsShown(s.savedSolidShown != 0);
  SetSavevarImageFillsShown(s.savedImageShown != 0);
  s.step = kFillEnd;
}

void Selected(FillCommandState& s) {
  AtrRecord atr;
  CurFillToAttr(atr);
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  const int32_t changed = ApplyFillToSelection(s.mode, s.remove == 0, atr);
  UndoEndNested(undo, token);
  if (changed > 0) UndoSetStopPoint(undo);
}

void SelectKey(FillCommandState& s, int32_t key) {
  if (IsExit(key)) {
    s.step = kFillEnd;
    return;
  }
  switch (FnKeyConv(key)) {
    case 8:
      if (s.remove) return;
      s.step = kFillDraw;
      s.startNew = 1;
      s.firstVertex = s.lastVertex = NilAddr();
      return;
    case 10:
      if (!s.remove) s.step = kFillOutline;
      return;
    case 11:
      if (!s.remove) s.step = kFillSettings;
      return;
    case 17:
      s.remove = s.remove ? 0 : 1;
      return;
    default:
      return;
  }
}

// The dialog edits a copy; the drawing keeps the settings only when they
// changed, as one undo step.
void EditSettings() {
  FillSettings copy = CurFillSettings();
  if (!EditFillSettings(copy)) return;
  const bool changed = std::memcmp(&copy, &CurFillSettings(), sizeof copy) != 0;
  CurFillSettings() = copy;
  if (!changed) return;
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  fill_attrs_save();
  UndoEndNested(undo, token);
  UndoSetStopPoint(undo);
}

// A finished polyline becomes a closed polyline entity of the current
// layer carrying the current fill; on a layer that refuses it its vertices
// are let go and nothing is filled.
void BoundaryDrawn(FillCommandState& s) {
  EntRecord pl = DrawnBoundaryPolyline(s.firstVertex, s.lastVertex, s.closed != 0);
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  if (SavevarHatchBndInput()) ent_draw_dl(pl, 0, true);
  const lgl_addr layer = SavevarCurrentLayer();
  const bool added = ent_add2lyr(pl, StateRec.props, layer);
  if (added) {
    AtrRecord atr;
    CurFillToAttr(atr);
    UpdateFillBmpEntityAttribute(pl, true, atr, false, true);
  } else {
    lgl_addr first = s.firstVertex, last = s.lastVertex;
    polyvert_delall(ActiveAddrSpace(), first, last);
  }
  lyr_endgroup(layer);
  UndoEndNested(undo, token);
  if (added) UndoSetStopPoint(undo);
  s.firstVertex = s.lastVertex = NilAddr();
  s.startNew = 1;
}

void DrawBack(FillCommandState& s) {
  const PlineRequest q = s.request.pline;
  if (q.result == 0) {
    BoundaryDrawn(s);
    return;
  }
  if (q.result != 2) {
    s.startNew = 1;
    s.firstVertex = s.lastVertex = NilAddr();
    return;
  }
  if (IsExit(q.key_code)) {
    s.step = kFillSelect;
  } else if (FnKeyConv(q.key_code) == 19) {
    SetSavevarHatchBndInput(!SavevarHatchBndInput());
    wrtmsgi(SavevarHatchBndInput() ? kMsgBoundaryInputOn : kMsgBoundaryInputOff, true);
  }
}

void OutlineKey(FillCommandState& s, int32_t key) {
  if (IsExit(key)) {
    s.step = kFillSelect;
    return;
  }
  const int32_t f = FnKeyConv(key);
  if (f == 5) SetSvFillOutline(true);
  if (f == 6) SetSvFillOutline(false);
}

int32_t Show(FillCommandState& s) {
  int32_t next = kResultDone;
  if (s.step >= kFillSelect && s.step <= kFillOutline)
    wrtlvli(CurFillSettings().bitmapFill ? kLevelImage : kLevelFill);
  switch (s.step) {
    case kFillSelect: {
      Lblsinit();
      if (!s.remove) {
        Lblseti(8, kLabelBoundary);
        Lblseti(10, kLabelOutlineKey);
        Lblseti(11, kLabelSettings);
      }
      lblsetti(17, kLabelRemove, s.remove != 0);
      Lblseti(20, kLabelExit);
      lblson1();
      // The pick walks the mode it is given: a fresh one, not the group the
      // last pick left in it.
      mode_init(s.mode);
      callSelEntsMsg(kMsgFillSelect, &s.mode, s.fence, &s.request.select, &next);
      SelEntsMsgRec& r = s.request.select;
      r.kindFilterOn = 1;
      std::memset(r.kindFlags, 0, sizeof r.kindFlags);
      for (int32_t k : kFillableKinds) r.kindFlags[k - 1] = 1;
      return next;
    }
    case kFillSettings:
      callNone(&next);
      return next;
    case kFillDraw: {
      Lblsinit();
      lblsetti(19, kLabelBoundaryInput, SavevarHatchBndInput());
      lblson1();
      s.closed = 1;
      uint8_t* bnd = Savevar.bytes + kSavevarHatchBndInput;
      callGetPlin(kMsgFillBoundary, 4, 1, 1, &s.startNew, &s.closed, &s.firstVertex, &s.lastVertex, &s.filled,
                  bnd, 0, &s.request.pline, &next);
      return next;
    }
    case kFillOutline: {
      Lblsinit();
      lblsetti(5, kLabelOutlineOn, SvFillOutline());
      lblsetti(6, kLabelOutlineOff, !SvFillOutline());
      Lblseti(20, kLabelExit);
      lblson1();
      wrtmsg(msg_get(kMsgFillOutlinePrompt) + msg_get(SvFillOutline() ? kMsgFillOutlineOn : kMsgFillOutlineOff),
             true);
      s.request.escape.StandardPrompts = 0;
      callGetesc(0, &s.request.escape, &next);
      return next;
    }
    default:
      Leave(s);
      return kResultDone;
  }
}

void Continue(FillCommandState& s) {
  switch (s.step) {
    case kFillSelect: {
      const SelEntsMsgRec r = s.request.select;
      if (r.result == 0)
        Selected(s);
      else if (r.result == 2)
        SelectKey(s, r.key);
      return;
    }
    case kFillSettings:
      EditSettings();
      s.step = kFillSelect;
      return;
    case kFillDraw:
      DrawBack(s);
      return;
    case kFillOutline:
      OutlineKey(s, s.request.escape.KeyCode);
      return;
    default:
      s.step = kFillEnd;
      return;
  }
}

}  // namespace

int32_t FillCommand(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(FillCommandState));
    return kResultDone;
  }
  auto& s = *static_cast<FillCommandState*>(*record);
  switch (action) {
    case kActionEnter:
      s.step = kFillSelect;
      s.remove = 0;
      s.savedSolidShown = SavevarFillsShown() ? 1 : 0;
      s.savedImageShown = SavevarImageFillsShown() ? 1 : 0;
      SetSavevarFillsShown(true);
      SetSavevarImageFillsShown(true);
      s.startNew = 1;
      s.closed = 1;
      s.firstVertex = s.lastVertex = NilAddr();
      break;
    case kActionCancel:
      Leave(s);
      return kResultDone;
    default:
      Continue(s);
      break;
  }
  return Show(s);
}

void RegisterFillStates() {
  RegisterStateProc(kMenuFill, &FillCommand);
  RegisterImageRectStates();
}

}  // namespace krvn
