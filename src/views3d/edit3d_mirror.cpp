#include "views3d/edit3d_mirror.h"

#include <cstring>
#include <vector>

#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "commands/state_machine.h"
#include "core/bits_dates.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "database/entity_init.h"
#include "database/undo_buffer.h"
#include "display/redraw.h"
#include "views3d/preview_line.h"
#include "geometry/vectors.h"
#include "views3d/edit3d_common.h"

namespace krvn {

namespace {

enum : int32_t { kMirDone = 0, kMirFirst = 1, kMirSecond = 2, kMirSelect = 3, kMirView = 5, kMirExclude = 6 };
constexpr int32_t kMirPickMode = 4;
constexpr int32_t kMatrixBytes = 128;
// More attributes of one name than this are a damaged chain, not a mirror.
constexpr int kMaxStaleAttributes = 64;

void HidePreview(Mirror3DRecord& r) {
  if (r.previewShown) preview_line_draw(0, r.preview);
  r.previewShown = 0;
}

void ShowPreview(Mirror3DRecord& r) {
  preview_line_draw(-1, r.preview);
  r.previewShown = 1;
}

void SetPreviewPoints(Mirror3DRecord& r, point p1, point p2, const mat4& plane) {
  if (IsParallelViewMode(CurrentProjection())) {
    // The preview lies where the picked line is seen.
    mat4 inv;
    setident(inv);
    mat_invert(plane, inv);
    point a, b;
    pnt_xform(p1, a, inv);
    pnt_xform(p2, b, inv);
    p1 = a;
    p2 = b;
  }
  r.preview.line.p1 = p1;
  r.preview.line.p2 = p2;
  r.first = p1;
  r.second = p2;
}

bool MatrixOf(const AtrRecord& a, mat4& m) {
  if (a.atrtype != 8 || a.value.lstrVal[0] != kMatrixBytes) return false;
  const std::vector<uint8_t> data = AtrStructData(a);
  if (data.size() != static_cast<size_t>(kMatrixBytes)) return false;
  std::memcpy(&m, data.data(), sizeof m);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (!std::isfinite(m.m[i][j])) return false;
  return true;
}

bool AddPoint(const char* name, point p) {
  AtrRecord a;
  atr_init(a, 5);
  SetAtrName(a, name);
  a.value.pntVal = p;
  return atr_link2sys(a);
}

bool AddMatrix(const char* name, const mat4& m) {
  AtrRecord a;
  atr_init(a, 8);
  SetAtrName(a, name);
  SetAtrStructData(a, &m, kMatrixBytes);
  return atr_link2sys(a);
}

bool StoredValid() {
  StoredMirror3D s;
  return StoredMirrorLine3D(s);
}

bool NewLayout() { return New3DLayout(); }

void MirrorLabels(const Mirror3DRecord& r) {
  Lblsinit();
  if (r.state == kMirFirst && StoredValid()) Lblseti(NewLayout() ? 5 : 1, 1013);
  if (r.state == kMirSelect) {
    lblsetti(7, 1591, r.excluding != 0);
    Lblseti(NewLayout() ? 8 : 9, 157);
    lblsetti(NewLayout() ? 12 : 8, -116, SvMirror3DAndCopy());
    if (SvMirror3DAndCopy()) lblsetti(18, 1280, SavevarCopyKeepsGroups3D());
  }
  Lblseti(19, -49);
  Lblseti(20, 233);
}

void Leave(Mirror3DRecord& r) {
  HidePreview(r);
  Cursor().rubber_line = 0;
  LeaveEdit3D();
  r.excluding = 0;
  r.state = kMirDone;
}

int32_t ShowMirror(Mirror3DRecord& r) {
  int32_t next = kResultDone;
  if (r.state != kMirSecond) Cursor().rubber_line = 0;
  switch (r.state) {
    case kMirFirst:
    case kMirSecond:
      wrtlvli(28);
      MirrorLabels(r);
      lblson1();
      wrtmsgi(r.state == kMirFirst ? -439 : -440, true);
      if (r.state == kMirSecond) {
        Cursor().ref_point = r.first;
        Cursor().rubber_line = 1;
      }
      callGetpoint(kMirPickMode, &r.request.pick, 0, &next);
      return next;
    case kMirSelect:
      wrtlvli(28);
      MirrorLabels(r);
      callSelEntsMsg(-443, &r.mode, r.fence, &r.request.sel, &next);
      return next;
    case kMirView: SetNextMenu(kMenuViewer3D, &next); return next;
    case kMirExclude: return ShowExclude(r.mode, r.fence, &r.request.sel);
    default: Leave(r); return kResultDone;
  }
}

void BuildMirror(Mirror3DRecord& r, point p1, point p2) {
  r.plane = WorkingPlaneMatrix();
  r.projection = CurrentProjection();
  r.matrix = InWorkingPlane(MirrorMatrix3D(p1, p2), r.plane, r.projection, false);
  mirror_store3d(p1, p2, r.matrix, r.plane);
  SetPreviewPoints(r, p1, p2, r.plane);
  ShowPreview(r);
  r.state = kMirSelect;
}

void Recall(Mirror3DRecord& r) {
  StoredMirror3D s;
  if (!StoredMirror3DFull(s)) return;
  HidePreview(r);
  r.matrix = s.matrix;
  r.plane = s.plane;
  SetPreviewPoints(r, s.first, s.second, s.plane);
  r.projection = CurrentProjection();
  ShowPreview(r);
  r.state = kMirSelect;
}

void MirrorKey(Mirror3DRecord& r, int32_t key) {
  if (IsDisplayKey(key)) {
    // The display key drew the window anew, without the preview.
    if (r.previewShown) preview_line_draw(-1, r.preview);
    return;
  }
  const bool n = NewLayout();
  const int f = FnKeyConv(key);
  if (f == (n ? 5 : 1)) {
    if (r.state == kMirFirst) Recall(r);
  } else if (f == 7) {
    if (r.state != kMirFirst) ToggleExclude(r.excluding, r.state, r.excludeReturn, kMirExclude);
  } else if (f == (n ? 8 : 9)) {
    HidePreview(r);
    r.state = kMirFirst;
  } else if (f == (n ? 12 : 8)) {
    ToggleAndCopy3D(&SvMirror3DAndCopy, &SetSvMirror3DAndCopy, -441, -442);
  } else if (f == 18) {
    // Labelled only while and-copy is on, but it acts always.
    ToggleCopyKeepsGroups3D();
  } else if (f == 19) {
    r.returnState = r.state;
    r.state = kMirView;
  } else if (f == kExitKey) {
    if (r.state == kMirFirst) {
      r.state = kMirDone;
    } else {
      HidePreview(r);
      r.state = kMirFirst;
    }
  }
}

}  // namespace

mat4 MirrorMatrix3D(point p1, point p2) {
  const double a = atan2_snap(p2.x - p1.x, p2.y - p1.y);
  mat4 M;
  settran(M, -p1.x, -p1.y, -p1.z);
  catrotate(M, -a, 2);
  catscale(M, 1, -1, 1);
  catrotate(M, a, 2);
  cattran(M, p1.x, p1.y, p1.z);
  return M;
}

bool StoredMirrorLine3D(StoredMirror3D& out) {
  AtrRecord x, y;
  if (!atr_find(SavevarHeaderAtrFirst(), kMirrorAtrFirst3D, x) || x.atrtype != 5) return false;
  if (!atr_find(SavevarHeaderAtrFirst(), kMirrorAtrSecond3D, y) || y.atrtype != 5) return false;
  // Copied by value: the attribute records are packed.
  const point a = x.value.pntVal;
  const point b = y.value.pntVal;
  out.first = a;
  out.second = b;
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z) || !std::isfinite(b.x) ||
      !std::isfinite(b.y) || !std::isfinite(b.z))
    return false;
  return !samepnt2(a, b, 1e-12);
}

bool StoredMirror3DFull(StoredMirror3D& out) {
  if (!StoredMirrorLine3D(out)) return false;
  AtrRecord m1, m2;
  return atr_find(SavevarHeaderAtrFirst(), kMirrorAtrMatrix3D, m1) && MatrixOf(m1, out.matrix) &&
         atr_find(SavevarHeaderAtrFirst(), kMirrorAtrPlane3D, m2) && MatrixOf(m2, out.plane);
}

void mirror_store3d(point p1, point p2, const mat4& M, const mat4& W) {
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(buf, token);
  for (const char* name : {kMirrorAtrMatrix3D, kMirrorAtrPlane3D, kMirrorAtrFirst3D, kMirrorAtrSecond3D}) {
    AtrRecord a;
    for (int i = 0; i < kMaxStaleAttributes && atr_find(SavevarHeaderAtrFirst(), name, a); ++i) atr_unlinksys(a);
  }
  if (AddPoint(kMirrorAtrFirst3D, p1) && AddPoint(kMirrorAtrSecond3D, p2) && AddMatrix(kMirrorAtrMatrix3D, M))
    AddMatrix(kMirrorAtrPlane3D, W);
  UndoEndNested(buf, token);
}

int32_t Mirror3DOperation(ModeRecord& mode, const mat4& M, bool excluding, std::string& name) {
  const bool andCopy = SvMirror3DAndCopy();
  int32_t n = 0;
  stopgroup_all();
  WalkSelection3D(mode, true, excluding, true, [&](EntRecord& e) {
    if (!ent_transable(e.kind)) return true;
    if (andCopy) {
      EntRecord copy;
      if (!CopyOf3D(e, copy)) return false;
      Transform3D(copy, M);
      ent_draw_dl(copy, 1, true);
      KeepGroupStep3D(e, copy);
    } else {
      ent_draw_dl(e, 0, true);
      Transform3D(e, M);
      ent_draw_dl(e, 1, true);
    }
    ++n;
    name = ReportName(e);
    return true;
  });
  if (andCopy && !SavevarCopyKeepsGroups3D()) stopgroup_all();
  return n;
}

int32_t edit3d_mirror(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = sizeof(Mirror3DRecord);
    return kResultDone;
  }
  auto& r = OwnRecord<Mirror3DRecord>(record);
  if (action == kActionEnter) {
    std::memset(&r, 0, sizeof r);
    r.state = kMirFirst;
    EntInitDefault(r.preview, kEntLine3D, 0);
    setident(r.matrix);
    setident(r.plane);
    ResetAndCopyUnlessRemembered(&SetSvMirror3DAndCopy);
    return ShowMirror(r);
  }
  if (action == kActionCancel) {
    Leave(r);
    return kResultDone;
  }
  switch (r.state) {
    case kMirFirst:
    case kMirSecond:
      if (r.request.pick.kind != 0) {
        MirrorKey(r, r.request.pick.key);
      } else if (r.state == kMirFirst) {
        r.first = PickedPoint(r.request.pick);
        r.state = kMirSecond;
      } else {
        BuildMirror(r, r.first, PickedPoint(r.request.pick));
      }
      break;
    case kMirSelect:
      if (r.request.sel.result == 0) {
        std::string name;
        const int32_t n = Mirror3DOperation(r.mode, r.matrix, r.excluding != 0, name);
        Report3D(-28, n, name);
        AfterOperation3D(r.excluding != 0);
      } else {
        MirrorKey(r, r.request.sel.key);
      }
      break;
    case kMirView: r.state = r.returnState; break;
    case kMirExclude: ContinueExclude(r.request.sel, r.mode, r.state, r.excludeReturn); break;
    default: r.state = kMirDone; break;
  }
  return ShowMirror(r);
}

}  // namespace krvn
