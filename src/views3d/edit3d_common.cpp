#include "views3d/edit3d_common.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "commands/state_machine.h"
#include "core/bits_dates.h"
#include "core/distances.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "database/entity_copy.h"
#include "database/entity_names.h"
#include "database/entity_transform.h"
#include "database/undo_buffer.h"
#include "database/views.h"
#include "commands/entity_highlight.h"
#include "views3d/edit3d_enlarge.h"
#include "views3d/edit3d_erase.h"
#include "views3d/edit3d_mirror.h"
#include "views3d/edit3d_move.h"
#include "views3d/edit3d_change.h"
#include "views3d/edit3d_rotate.h"
#include "views3d/edit3d_stretch.h"

namespace krvn {

namespace {

constexpr int32_t kMsgKeepGroupsOn3D = 4853;
constexpr int32_t kMsgKeepGroupsOff3D = 4854;

bool FiniteDisp(point v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void Remember(point v) {
  if (FiniteDisp(v)) SetSavevarDisplacement3D(v);
}

}  // namespace

bool New3DLayout() { return Prefs.New3DMenus; }

void ResetAndCopyUnlessRemembered(void (*set)(bool)) {
  if (!Read_Ini_Bool("General", "AndCopyRemembersStatus", true)) set(false);
}

void ReadCopyKeepsGroups3D() {
  // "1" and "0" leave the drawing's flag alone: only words decide.
  if (Read_Ini_String("General", "Copy Keeps Groups").size() < 2) return;
  SetSavevarCopyKeepsGroups3D(Read_Ini_Bool("General", "Copy Keeps Groups", true));
}

void ToggleCopyKeepsGroups3D() {
  bool on = SavevarCopyKeepsGroups3D();
  msgtoggle(on, kMsgKeepGroupsOn3D, kMsgKeepGroupsOff3D);
  SetSavevarCopyKeepsGroups3D(on);
}

void ToggleAndCopy3D(bool (*get)(), void (*set)(bool), int32_t msgOn, int32_t msgOff) {
  const bool on = !get();
  set(on);
  ShowErrorMsgNo(std::abs(on ? msgOn : msgOff));
}

mat4 WorkingPlaneMatrix() { return CurViewMat; }

int32_t CurrentProjection() { return SvViewMode(); }

mat4 InWorkingPlane(const mat4& T, const mat4& W, int32_t projection, bool point3d) {
  if (projection != 1 || point3d) return T;
  mat4 inv;
  setident(inv);
  mat_invert(W, inv);
  mat4 a;
  matmmat(W, T, a);
  mat4 r;
  matmmat(a, inv, r);
  return r;
}

bool BreakPolled3D() { return brkchk() != 0; }

std::string ReportName(const EntRecord& e) {
  std::string s;
  entname(s, 80, e, false, 0);
  return s;
}

void Report3D(int32_t msg, int32_t count, const std::string& name) {
  if (count == 1)
    ShowErrorMsgNoStr(std::abs(msg), name);
  else
    ShowErrorMsgNoNum(count);
}

void AfterOperation3D(bool excluding) {
  ssHilite(kSetHilite, true, true, true, true);
  if (excluding && ssLength(kSetHilite) > 0) UndoSetStopPoint(GetCurrentUndoBuf());
}

void LeaveEdit3D() { ClearHighlights(); }

bool CopyOf3D(const EntRecord& source, EntRecord& copy) { return ent_copy(source, copy, false, true); }

void KeepGroupStep3D(const EntRecord& source, const EntRecord& copy) {
  if (!SavevarCopyKeepsGroups3D()) return;
  const bool end = ent_isgrpend(AddrSpaceFromId(source.space), source.addr);
  ent_setgrpendin(AddrSpaceFromId(copy.space), copy.addr, end);
  if (end) lyr_endgroup(copy.layer);
}

bool Transform3D(EntRecord& e, const mat4& M) { return ent_tranmat(e, M, true, true, true, true, true, true); }

bool MoveByMatrix3D(EntRecord& e, const mat4& M) {
  point o;
  pnt_xform(point{0, 0, 0}, o, M);
  return ent_movein(e, o, true) && ent_update(e);
}

// ---- displacement ------------------------------------------------------------------------------

void ResetDisplacement3D(Displacement3D& d) {
  std::memset(&d, 0, sizeof d);
  setident(d.plane);
  d.projection = CurrentProjection();
}

void ShowLength3D(point v, int32_t lengthMsg) {
  ShowErrorMsgNoStr(std::abs(lengthMsg), cvdisst(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z)));
}

void TakeSecondPoint3D(Displacement3D& d, point p, int32_t lengthMsg) {
  d.second = p;
  point v;
  if (d.point3d) {
    v = point{p.x - d.first.x, p.y - d.first.y, p.z - d.first.z};
  } else {
    // Two picks give x and y; z stays what the Z key made it.
    v = point{p.x - d.first.x, p.y - d.first.y, d.disp.z};
  }
  if (!FiniteDisp(v)) return;
  d.disp = v;
  d.plane = WorkingPlaneMatrix();
  d.projection = CurrentProjection();
  Remember(v);
  ShowLength3D(v, lengthMsg);
}

void UseRemembered3D(Displacement3D& d, double factor, int32_t lengthMsg) {
  point v = SavevarDisplacement3D();
  if (!FiniteDisp(v)) v = point{0, 0, 0};
  v = point{v.x * factor, v.y * factor, v.z * factor};
  d.disp = v;
  d.plane = WorkingPlaneMatrix();
  d.projection = CurrentProjection();
  Remember(v);
  ShowLength3D(v, lengthMsg);
}

void ZOnly3D(Displacement3D& d, int32_t msg) {
  d.disp.x = 0;
  d.disp.y = 0;
  Remember(d.disp);
  d.plane = WorkingPlaneMatrix();
  d.projection = CurrentProjection();
  ShowErrorMsgNo(std::abs(msg));
}

void ScaleDisplacement3D(Displacement3D& d, double f, int32_t lengthMsg) {
  d.disp = point{d.disp.x * f, d.disp.y * f, d.disp.z * f};
  Remember(d.disp);
  ShowLength3D(d.disp, lengthMsg);
}

mat4 DisplacementMatrix3D(const Displacement3D& d, point v) {
  mat4 T;
  if (d.point3d || !IsParallelViewMode(d.projection)) {
    settran(T, v.x, v.y, v.z);
    return T;
  }
  // The picks lie in the screen plane of every parallel view, elevations
  // included; the typed Z is a height in the model, not a depth along the
  // line of sight, or a storey copied up in an isometric view would land
  // behind the original.
  settran(T, v.x, v.y, 0);
  mat4 inPlane = InWorkingPlane(T, d.plane, kViewParallel, false);
  mat4 up;
  settran(up, 0, 0, v.z);
  mat4 M;
  matmmat(inPlane, up, M);
  return M;
}

point WorldDisplacement3D(const Displacement3D& d) {
  point o;
  pnt_xform(point{0, 0, 0}, o, DisplacementMatrix3D(d, d.disp));
  return o;
}

void DisplacementWords(point v, int32_t words[6]) { std::memcpy(words, &v, sizeof(int32_t) * 6); }

void RegisterEdit3DStates() {
  RegisterStateProc(kMenuErase3D, &edit3d_erase);
  RegisterStateProc(kMenuMove3D, &edit3d_move);
  RegisterStateProc(kMenuCopy3D, &edit3d_copy);
  RegisterStateProc(kMenuEnlarge3D, &edit3d_enlarge);
  RegisterStateProc(kMenuMirror3D, &edit3d_mirror);
  RegisterStateProc(kMenuRotate3D, &edit3d_rotate);
  RegisterStateProc(kMenuChange3D, &edit3d_change);
  RegisterStateProc(kMenuStretch3D, &edit3d_stretch);
}

}  // namespace krvn
