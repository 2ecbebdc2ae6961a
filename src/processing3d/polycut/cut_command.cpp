// The polygon cut command, menu 1121.
#include "processing3d/polycut/cut_command.h"

#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "commands/entity_highlight.h"
#include "display/entity_pick.h"
#include "processing3d/polycut/cut_dialog.h"
#include "processing3d/polycut/cut_run.h"
#include "processing3d/polycut/poly3_area.h"

namespace krvn {

namespace {

constexpr int32_t kKeyF8 = 322;
constexpr int32_t kKeyExit = 349;
constexpr int32_t kMsgNoPath = -975;

PlyCutDialogRunner g_dialog = &PlyCutDialogExecute;

PlyCutStateRecord& Own(void** record) { return *static_cast<PlyCutStateRecord*>(*record); }

void RunDialog(PlyCutStateRecord& s) {
  PlyCutSettings copy = s.settings;
  if (g_dialog && g_dialog(copy)) s.settings = copy;
  PlyCutStoreSettings(s.settings);
}

// The chain the polyline input built is the command's own: it goes once
// the run has used it. A picked path is the drawing's and stays.
void ReleaseEnteredPath(PlyCutStateRecord& s) {
  if (!isnil(s.first)) polyvert_delall(ActiveAddrSpace(), s.first, s.last);
  s.first = NilAddr();
  s.last = NilAddr();
}

void Execute(PlyCutStateRecord& s, point side) {
  PlyCutInput in;
  in.settings = s.settings;
  in.selection = s.selection;
  in.path = &s.path;
  in.sidePoint = side;
  PlyCutExecute(in);
}

void Selected(PlyCutStateRecord& s) {
  const SelEntsMsgRec r = s.request.select;
  if (r.result == 2) {
    if (r.key == kKeyF8)
      RunDialog(s);
    else if (r.key == kKeyExit)
      s.state = kCutDone;
    return;
  }
  if (PlyCutHiliteSelection(s)) s.state = kCutPathPoint;
}

void PathPoint(PlyCutStateRecord& s) {
  const PointRequest q = s.request.point;
  if (q.kind != 0) {
    if (q.key == kKeyF8)
      RunDialog(s);
    else if (q.key == kKeyExit)
      s.state = kCutSelect;
    PlyCutStoreSettings(s.settings);
    return;
  }
  const point p{q.point[0], q.point[1], q.point[2]};
  if (!s.settings.CutFromEntity) {
    // The entered polyline starts at the point just picked.
    EntInitDefault(s.path, kEntPolyline, 0);
    s.path.pline.closed = s.settings.PathType == kPathPerimeter ? 1 : 0;
    PvertRecord v;
    polyvert_init(v);
    v.pnt = p;
    ReleaseEnteredPath(s);
    s.closed = s.path.pline.closed;
    if (!polyvert_add(v, s.first, s.last)) return;
    s.optionA = 0;
    s.state = kCutPathLine;
    return;
  }
  mode_init1(s.pick);
  mode_enttype(s.pick, kEntPolygon);
  mode_enttype(s.pick, kEntSlab);
  mode_enttype(s.pick, kEntPolyline);
  if (!ent_pick_near(s.path, p, s.pick, 0, false)) {
    wrterri(kMsgNoPath, false);
    return;
  }
  Execute(s, point{});
  s.state = kCutSelect;
}

void PathEntered(PlyCutStateRecord& s) {
  const lgl_addr first = s.first, last = s.last;
  s.path.pline.vfirst = first;
  s.path.pline.vlast = last;
  s.path.pline.closed = s.closed;
  s.state = kCutSelect;
  if (isnil(first) || (first.page == last.page && first.offset == last.offset)) {
    ReleaseEnteredPath(s);
    return;
  }
  if (s.settings.PathType == kPathSide) {
    s.state = kCutSidePoint;
    return;
  }
  Execute(s, point{});
  ReleaseEnteredPath(s);
}

void SidePoint(PlyCutStateRecord& s) {
  const PointRequest q = s.request.point;
  if (q.kind != 0) {
    if (q.key == kKeyExit) {
      ReleaseEnteredPath(s);
      s.state = kCutSelect;
    }
    return;
  }
  Execute(s, point{q.point[0], q.point[1], q.point[2]});
  ReleaseEnteredPath(s);
  s.state = kCutSelect;
}

int32_t Show(PlyCutStateRecord& s) {
  int32_t next = kResultDone;
  switch (s.state) {
    case kCutSelect:
      unhilite_all(true, true, false);
      wrtlvli(-364);
      Lblsinit();
      Lblseti(8, -392);
      lblson1();
      mode_init(s.selection);
      callSelEntsMsg(-969, &s.selection, s.fence, &s.request.select, &next);
      return next;
    case kCutPathPoint: {
      Lblsinit();
      Lblseti(8, -392);
      lblson1();
      std::string text;
      strclr(text, 80);
      if (s.settings.CutFromEntity) {
        strcati(text, 80, -970);
      } else {
        strcati(text, 80, -976);
        const int32_t type = s.settings.PathType >= 1 && s.settings.PathType <= 3 ? s.settings.PathType : 1;
        strcati(text, 80, -(970 + type));
      }
      wrtmsg(text, true);
      callGetpoint(0, &s.request.point, 0, &next);
      return next;
    }
    case kCutPathLine: {
      Lblsinit();
      Lblseti(20, 233);
      const int32_t type = s.settings.PathType >= 1 && s.settings.PathType <= 3 ? s.settings.PathType : 1;
      uint8_t* shared = Savevar.bytes + kSavevarPlineFilled;
      callGetPlin(-(970 + type), 0, 1, 1, &s.optionA, &s.closed, &s.first, &s.last, shared, &s.optionB, 0,
                  &s.request.pline, &next);
      return next;
    }
    case kCutSidePoint:
      wrtmsgi(-983, true);
      callGetpoint(0, &s.request.point, 0, &next);
      return next;
    default:
      ReleaseEnteredPath(s);
      return kResultDone;
  }
}

}  // namespace

bool PlyCutHiliteSelection(PlyCutStateRecord& s) {
  bool any = false;
  ModeRecord m = s.selection;
  lgl_addr at;
  EntRecord e;
  for (ent_first(at, m); ent_get(e, at, false);) {
    ent_next(at, e, m);
    int32_t n = 0;
    std::memcpy(&n, reinterpret_cast<const uint8_t*>(&e) + offsetof(EntRecord, poly) + offsetof(EntPolygon, nverts),
                sizeof n);
    const lgl_addr layer = e.layer;
    if (e.kind != kEntPolygon || n < 3 || !lyr_writable(layer, ActiveAddrSpace())) continue;
    hiliteEnt(true, e, true, true, true, true);
    any = true;
  }
  return any;
}

void SetPlyCutDialogRunner(PlyCutDialogRunner runner) { g_dialog = runner ? runner : &PlyCutDialogExecute; }

int32_t PlyCutState(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(PlyCutStateRecord));
    return kResultDone;
  }
  PlyCutStateRecord& s = Own(record);
  switch (action) {
    case kActionEnter:
      s.state = kCutSelect;
      s.first = s.last = NilAddr();
      s.optionB = 0;
      PlyCutLoadSettings(s.settings);
      break;
    case kActionCancel:
      s.state = kCutDone;
      break;
    default:
      switch (s.state) {
        case kCutSelect:
          Selected(s);
          break;
        case kCutPathPoint:
          PathPoint(s);
          break;
        case kCutPathLine:
          PathEntered(s);
          break;
        case kCutSidePoint:
          SidePoint(s);
          break;
        default:
          break;
      }
  }
  return Show(s);
}

void RegisterPolyCutStates() {
  RegisterStateProc(kMenuPolyCut, &PlyCutState);
  RegisterStateProc(kMenuPoly3Area, &Poly3AreaState);
}

}  // namespace krvn
