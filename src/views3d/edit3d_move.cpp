#include "views3d/edit3d_move.h"

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "commands/state_machine.h"
#include "commands/cursor_snap.h"
#include "core/message_lines.h"
#include "database/layers.h"
#include "display/line_output.h"
#include "display/pipeline.h"
#include "display/redraw.h"

namespace krvn {

namespace {

constexpr int32_t kPickMode3D = 4;
constexpr int32_t kRubberArrow = -51;

// What a key of the point and selection states does.
enum class Act : uint8_t {
  ToLayer,
  Remembered,
  RememberedHalf,
  RememberedDouble,
  AndCopy,
  ZOnly,
  Z,
  Point3D,
  Halve,
  Double,
  KeepGroups,
  View,
  Exit,
  NewDisp,
  Reverse,
  Exclude,
  ArrayOn,
};

// When a key acts (and shows its label).
enum : uint8_t {
  kIfFlat = 1,       // 3D point entry off
  kInFirst = 2,      // state 1 only
  kInSecond = 4,     // state 2 only
  kIfAndCopy = 8,    // the and-copy flag on
  kNoLabel = 16,     // acts without a label
  kIfArrayOff = 32,  // array copy not yet on
};

struct Key3D {
  int f;
  Act act;
  int32_t label;
  uint8_t when;
};

constexpr int kS1 = 11, kS2 = 12, kS3 = 13, kS4 = 14, kS6 = 16, kS7 = 17, kS8 = 18, kS9 = 19;

// 3D Move, states 1 and 2.
constexpr Key3D kMovePointNew[] = {
    {4, Act::ToLayer, 176, 0},        {5, Act::Remembered, 623, 0},      {8, Act::RememberedHalf, 1428, 0},
    {9, Act::RememberedDouble, 1429, 0}, {kS2, Act::AndCopy, -116, kNoLabel}, {kS3, Act::ZOnly, -253, kIfFlat},
    {kS4, Act::Z, -85, kIfFlat},      {kS6, Act::Point3D, -171, kInFirst}, {kS7, Act::Halve, 1418, kNoLabel},
    {kS8, Act::KeepGroups, 1280, kIfAndCopy}, {kS9, Act::View, -49, 0}, {kExitKey, Act::Exit, 233, 0},
};
constexpr Key3D kMovePointClassic[] = {
    {8, Act::AndCopy, -116, 0},      {9, Act::Z, -85, kIfFlat},           {10, Act::NewDisp, 165, kInSecond},
    {kS2, Act::ZOnly, -253, kIfFlat}, {kS3, Act::Remembered, 623, 0},      {kS4, Act::ToLayer, 176, 0},
    {kS6, Act::Point3D, -171, kInFirst}, {kS7, Act::Halve, 1418, 0},     {kS8, Act::KeepGroups, 1280, kIfAndCopy},
    {kS9, Act::View, -49, 0},         {kExitKey, Act::Exit, 233, 0},
};
// 3D Move, state 3.
constexpr Key3D kMoveSelectNew[] = {
    {7, Act::Exclude, 1591, 0},   {8, Act::NewDisp, 165, 0},        {9, Act::Reverse, 164, 0},
    {kS1, Act::ToLayer, 176, 0},  {kS2, Act::AndCopy, -116, 0},      {kS4, Act::Z, -85, kIfFlat},
    {kS6, Act::Halve, 1428, 0},   {kS7, Act::Double, 1429, 0},       {kS8, Act::KeepGroups, 1280, kIfAndCopy},
    {kS9, Act::View, -49, 0},     {kExitKey, Act::Exit, 233, 0},
};
// The classic layout labels Shift+F6 and Shift+F7 with halving and
// doubling: they do what their labels say.
constexpr Key3D kMoveSelectClassic[] = {
    {7, Act::Exclude, 1591, 0},  {8, Act::AndCopy, -116, 0},   {9, Act::Z, -85, kIfFlat},
    {10, Act::NewDisp, 165, 0},  {kS1, Act::Reverse, 164, 0},  {kS4, Act::ToLayer, 176, 0},
    {kS6, Act::Halve, 1428, 0},  {kS7, Act::Double, 1429, 0},  {kS8, Act::KeepGroups, 1280, kIfAndCopy},
    {kS9, Act::View, -49, 0},    {kExitKey, Act::Exit, 233, 0},
};
// 3D Copy, states 1 and 2.
constexpr Key3D kCopyPointNew[] = {
    {1, Act::ArrayOn, 169, kIfArrayOff}, {4, Act::ToLayer, 176, 0},     {5, Act::Remembered, 623, 0},
    {8, Act::RememberedHalf, 1428, 0},   {9, Act::RememberedDouble, 1429, 0}, {kS3, Act::ZOnly, -253, kIfFlat},
    {kS4, Act::Z, -85, kIfFlat},         {kS6, Act::Point3D, -171, kInFirst}, {kS7, Act::Halve, 1418, kNoLabel},
    {kS8, Act::KeepGroups, 1280, 0},     {kS9, Act::View, -49, 0},     {kExitKey, Act::Exit, 233, 0},
};
constexpr Key3D kCopyPointClassic[] = {
    {8, Act::Z, -85, kIfFlat},          {9, Act::NewDisp, 165, kInSecond},  {kS1, Act::ZOnly, -253, kIfFlat},
    {kS2, Act::Remembered, 623, 0},     {kS3, Act::ArrayOn, 169, kInFirst | kIfArrayOff},
    {kS4, Act::ToLayer, 176, 0},        {kS6, Act::Point3D, -171, kInFirst}, {kS7, Act::Halve, 1418, 0},
    {kS8, Act::KeepGroups, 1280, 0},    {kS9, Act::View, -49, 0},            {kExitKey, Act::Exit, 233, 0},
};
// 3D Copy, state 3.
constexpr Key3D kCopySelectNew[] = {
    {7, Act::Exclude, 1591, 0},  {8, Act::NewDisp, 165, 0},  {9, Act::Reverse, 164, 0},
    {kS1, Act::ToLayer, 176, 0}, {kS4, Act::Z, -85, kIfFlat}, {kS6, Act::Halve, 1428, 0},
    {kS7, Act::Double, 1429, 0}, {kS8, Act::KeepGroups, 1280, 0}, {kS9, Act::View, -49, 0},
    {kExitKey, Act::Exit, 233, 0},
};
constexpr Key3D kCopySelectClassic[] = {
    {7, Act::Exclude, 1591, 0},  {8, Act::Z, -85, kIfFlat},   {9, Act::NewDisp, 165, 0},
    {10, Act::Reverse, 164, 0},  {kS4, Act::ToLayer, 176, 0},  {kS6, Act::Halve, 1428, 0},
    {kS7, Act::Double, 1429, 0}, {kS8, Act::KeepGroups, 1280, 0}, {kS9, Act::View, -49, 0},
    {kExitKey, Act::Exit, 233, 0},
};

// The states; 3D Copy has the three count states before its hand-over.
enum : int32_t { kDone = 0, kFirst = 1, kSecond = 2, kSelect = 3, kZ = 4, kView = 5 };
constexpr int32_t kMoveToLayer = 6, kMoveExclude = 7;
constexpr int32_t kCountX = 6, kCountY = 7, kCountZ = 8, kCopyToLayer = 9, kCopyExclude = 10;

struct Flavour {
  bool copy;
  int32_t promptFirst, promptSecond, promptSelect;
  int32_t lengthMsg, zOnlyMsg, reportMsg;
  int32_t toLayerState, excludeState;
};
constexpr Flavour kMoveFlavour{false, -84, -85, -346, -693, -574, -96, kMoveToLayer, kMoveExclude};
constexpr Flavour kCopyFlavour{true, -153, -154, -88, -694, -575, -97, kCopyToLayer, kCopyExclude};

bool AndCopyOn(const Flavour& f) { return !f.copy && SvMove3DAndCopy(); }

std::span<const Key3D> KeysOf(const Flavour& f, int32_t state) {
  const bool n = New3DLayout();
  if (state == kSelect) {
    if (f.copy) return n ? std::span<const Key3D>(kCopySelectNew) : std::span<const Key3D>(kCopySelectClassic);
    return n ? std::span<const Key3D>(kMoveSelectNew) : std::span<const Key3D>(kMoveSelectClassic);
  }
  if (f.copy) return n ? std::span<const Key3D>(kCopyPointNew) : std::span<const Key3D>(kCopyPointClassic);
  return n ? std::span<const Key3D>(kMovePointNew) : std::span<const Key3D>(kMovePointClassic);
}

bool Applies(const Key3D& k, const Flavour& f, const Move3DRecord& r) {
  if ((k.when & kIfFlat) && r.d.point3d) return false;
  if ((k.when & kInFirst) && r.state != kFirst) return false;
  if ((k.when & kInSecond) && r.state != kSecond) return false;
  if ((k.when & kIfAndCopy) && !AndCopyOn(f)) return false;
  if ((k.when & kIfArrayOff) && r.array) return false;
  return true;
}

void ShowKeys(const Flavour& f, const Move3DRecord& r) {
  Lblsinit();
  for (const Key3D& k : KeysOf(f, r.state)) {
    if ((k.when & kNoLabel) || !Applies(k, f, r)) continue;
    switch (k.act) {
      case Act::ToLayer: Lblseti(k.f, numlayer() < 2 ? 1515 : 176); break;
      case Act::AndCopy: lblsetti(k.f, k.label, SvMove3DAndCopy()); break;
      case Act::Point3D: lblsetti(k.f, k.label, r.d.point3d != 0); break;
      case Act::KeepGroups: lblsetti(k.f, k.label, SavevarCopyKeepsGroups3D()); break;
      case Act::Exclude: lblsetti(k.f, k.label, r.excluding != 0); break;
      default: Lblseti(k.f, k.label); break;
    }
  }
}

int32_t LevelLabel(const Flavour& f, const Move3DRecord& r) {
  if (!f.copy) return 22;
  if (r.state >= kCountX && r.state <= kCountZ) return 169;
  if (!r.array) return 24;
  return r.state == kSecond && r.d.point3d ? 24 : 169;
}

void Leave(Move3DRecord& r) {
  drag_mode = 0;
  Cursor().rubber_line = 0;
  LeaveEdit3D();
  r.excluding = 0;
  r.state = kDone;
}

void ExcludeOff(Move3DRecord& r) {
  if (r.excluding) ClearHighlights();
  r.excluding = 0;
}

// On to the selection step: 3D Copy asks the counts again in array mode.
void ToSelection(const Flavour& f, Move3DRecord& r) { r.state = f.copy && r.array ? kCountX : kSelect; }

int32_t Show(const Flavour& f, Move3DRecord& r) {
  int32_t next = kResultDone;
  if (r.state != kSecond) drag_mode = 0;
  switch (r.state) {
    case kFirst:
    case kSecond: {
      wrtlvli(LevelLabel(f, r));
      ShowKeys(f, r);
      lblson1();
      wrtmsgi(r.state == kFirst ? f.promptFirst : f.promptSecond, true);
      if (r.d.point3d) {
        if (r.state == kSecond) {
          // The 3D entry's anchor is the first point as the plane shows it.
          point anchor;
          pnt_xform(r.d.first, anchor, WorkingPlaneMatrix());
          anchor.z = 0;
          std::memcpy(r.request.pick.point, &anchor, sizeof anchor);
          Cursor().ref_point = anchor;
        }
        menu3dPoint(&r.request.pick, &next);
        return next;
      }
      if (r.state == kSecond) {
        Cursor().ref_point = r.d.first;
        drag_mode = kRubberArrow;
      }
      callGetpoint(kPickMode3D, &r.request.pick, 0, &next);
      return next;
    }
    case kSelect:
      wrtlvli(LevelLabel(f, r));
      ShowKeys(f, r);
      callSelEntsMsg(f.promptSelect, &r.mode, r.fence, &r.request.sel, &next);
      return next;
    case kZ:
      wrtlvli(LevelLabel(f, r));
      r.zValue = r.d.disp.z;
      callGetDis(-86, &r.zValue, 0, &r.request.dis, &next);
      return next;
    case kView:
      SetNextMenu(kMenuViewer3D, &next);
      return next;
    default: break;
  }
  if (r.state == f.toLayerState) {
    int32_t words[6];
    DisplacementWords(r.returnState == kSelect ? r.d.world : r.d.disp, words);
    if (f.copy)
      callMenu577(words, &r.request, &next);
    else
      callMenu576(words, &r.request, &next);
    return next;
  }
  if (r.state == f.excludeState) return ShowExclude(r.mode, r.fence, &r.request.sel);
  if (f.copy && r.state >= kCountX && r.state <= kCountZ) {
    wrtlvli(169);
    const int i = r.state - kCountX;
    callGetint(-568 - i, &r.counts[i], 8, 1, &r.request.count, &next);
    return next;
  }
  Leave(r);
  return kResultDone;
}

// ---- the operations ------------------------------------------------------------------------------

int32_t DoMove(Move3DRecord& r) {
  r.matrix = DisplacementMatrix3D(r.d, r.d.disp);
  std::string name;
  const int32_t n = Move3DOperation(r.mode, r.matrix, r.excluding != 0, name);
  Report3D(kMoveFlavour.reportMsg, n, name);
  AfterOperation3D(r.excluding != 0);
  return n;
}

void DoCopy(Move3DRecord& r) {
  std::string name;
  bool failed = false;
  const int32_t n = Copy3DOperation(r.mode, r.d, r.counts, r.array != 0, r.excluding != 0, name, failed);
  if (failed && r.array)
    ShowErrMsg41();
  else
    Report3D(kCopyFlavour.reportMsg, n, name);
}

// ---- keys --------------------------------------------------------------------------------------

// A key of the point or selection states; false when it has no action there.
bool TakeKey(const Flavour& f, Move3DRecord& r, int32_t key) {
  const int fk = FnKeyConv(key);
  const Key3D* hit = nullptr;
  for (const Key3D& k : KeysOf(f, r.state))
    if (k.f == fk && Applies(k, f, r)) hit = &k;
  if (!hit) return false;
  const bool selecting = r.state == kSelect;
  switch (hit->act) {
    case Act::ToLayer:
      if (selecting) {
        r.d.world = WorldDisplacement3D(r.d);
        ExcludeOff(r);
      }
      r.returnState = r.state;
      r.state = f.toLayerState;
      break;
    case Act::Remembered: UseRemembered3D(r.d, 1.0, f.lengthMsg); ToSelection(f, r); break;
    case Act::RememberedHalf: UseRemembered3D(r.d, 0.5, f.lengthMsg); ToSelection(f, r); break;
    case Act::RememberedDouble: UseRemembered3D(r.d, 2.0, f.lengthMsg); ToSelection(f, r); break;
    case Act::AndCopy: ToggleAndCopy3D(&SvMove3DAndCopy, &SetSvMove3DAndCopy, -603, -604); break;
    case Act::ZOnly: ZOnly3D(r.d, f.zOnlyMsg); ToSelection(f, r); break;
    case Act::Z:
      r.returnState = r.state;
      r.state = kZ;
      break;
    case Act::Point3D: r.d.point3d = r.d.point3d ? 0 : 1; break;
    case Act::Halve: ScaleDisplacement3D(r.d, 0.5, f.lengthMsg); break;
    case Act::Double: ScaleDisplacement3D(r.d, 2.0, f.lengthMsg); break;
    case Act::KeepGroups: ToggleCopyKeepsGroups3D(); break;
    case Act::View:
      r.returnState = r.state;
      r.state = kView;
      break;
    case Act::Exit:
      if (r.state == kFirst) {
        Leave(r);
      } else {
        if (selecting) ExcludeOff(r);
        r.state = kFirst;
      }
      break;
    case Act::NewDisp: r.state = kFirst; break;
    case Act::Reverse:
      r.d.disp = point{-r.d.disp.x, -r.d.disp.y, -r.d.disp.z};
      SetSavevarDisplacement3D(r.d.disp);
      if (f.copy)
        ShowLength3D(r.d.disp, f.lengthMsg);
      else
        ShowErrorMsgNo(152);
      break;
    case Act::Exclude: ToggleExclude(r.excluding, r.state, r.excludeReturn, f.excludeState); break;
    case Act::ArrayOn: r.array = 1; break;
  }
  return true;
}

int32_t Enter(const Flavour& f, Move3DRecord& r) {
  std::memset(&r, 0, sizeof r);
  r.state = kFirst;
  ResetDisplacement3D(r.d);
  setident(r.matrix);
  ReadCopyKeepsGroups3D();
  if (f.copy) {
    r.counts[0] = r.counts[1] = r.counts[2] = 1;
  } else {
    ResetAndCopyUnlessRemembered(&SetSvMove3DAndCopy);
  }
  return Show(f, r);
}

int32_t Continue(const Flavour& f, Move3DRecord& r) {
  switch (r.state) {
    case kFirst:
    case kSecond: {
      if (r.request.pick.kind != 0) {
        TakeKey(f, r, r.request.pick.key);
        return Show(f, r);
      }
      const point p = PickedPoint(r.request.pick);
      if (r.state == kFirst) {
        r.d.first = p;
        r.state = kSecond;
      } else {
        TakeSecondPoint3D(r.d, p, f.lengthMsg);
        ToSelection(f, r);
      }
      return Show(f, r);
    }
    case kSelect:
      if (r.request.sel.result == 0) {
        if (f.copy)
          DoCopy(r);
        else
          DoMove(r);
      } else {
        TakeKey(f, r, r.request.sel.key);
      }
      return Show(f, r);
    case kZ:
      if (std::isfinite(r.zValue)) r.d.disp.z = r.zValue;
      r.state = r.returnState;
      return Show(f, r);
    case kView: r.state = r.returnState; return Show(f, r);
    default: break;
  }
  if (r.state == f.toLayerState) {
    r.state = kFirst;
  } else if (r.state == f.excludeState) {
    ContinueExclude(r.request.sel, r.mode, r.state, r.excludeReturn);
  } else if (f.copy && r.state >= kCountX && r.state <= kCountZ) {
    const int i = r.state - kCountX;
    if (r.counts[i] < 0) r.counts[i] = 0;
    r.state = r.state == kCountZ ? kSelect : r.state + 1;
  } else {
    r.state = kDone;
  }
  return Show(f, r);
}

int32_t Run(const Flavour& f, uint8_t action, void** record) {
  if (action == kActionSize) {
    MState().local_size = sizeof(Move3DRecord);
    return kResultDone;
  }
  auto& r = OwnRecord<Move3DRecord>(record);
  if (action == kActionEnter) return Enter(f, r);
  if (action == kActionCancel) {
    Leave(r);
    return kResultDone;
  }
  return Continue(f, r);
}

// The copy is drawn through the operation's pipeline context; the
// copies-keep-groups step ends its group where the source's ended.
bool CopyTransformed(PipeCtx& pipe, const EntRecord& source, const mat4& M, EntRecord& copy) {
  if (!CopyOf3D(source, copy)) return false;
  if (ent_transable(copy.kind))
    Transform3D(copy, M);
  else
    MoveByMatrix3D(copy, M);
  draw_ent_pipe(pipe, copy, 1, true);
  KeepGroupStep3D(source, copy);
  return true;
}

}  // namespace

int32_t Move3DOperation(ModeRecord& mode, const mat4& M, bool excluding, std::string& name) {
  const bool andCopy = SvMove3DAndCopy();
  int32_t n = 0;
  PipeCtx pipe;
  pipe_draw(pipe);
  stopgroup_all();
  WalkSelection3D(mode, true, excluding, true, [&](EntRecord& e) {
    if (andCopy) {
      EntRecord copy;
      if (!CopyTransformed(pipe, e, M, copy)) return false;
    } else {
      draw_ent_pipe(pipe, e, 0, true);
      if (ent_transable(e.kind))
        Transform3D(e, M);
      else
        MoveByMatrix3D(e, M);
      draw_ent_pipe(pipe, e, 1, true);
    }
    ++n;
    name = ReportName(e);
    return true;
  });
  if (andCopy && !SavevarCopyKeepsGroups3D()) stopgroup_all();
  return n;
}

int32_t Copy3DOperation(ModeRecord& mode, const Displacement3D& d, const int32_t counts[3], bool array,
                        bool excluding, std::string& name, bool& failed) {
  failed = false;
  int32_t n = 0;
  lgl_addr lastSource = NilAddr();
  PipeCtx pipe;
  pipe_draw(pipe);
  stopgroup_all();
  mode_ignore(mode);
  SetSavevarDisplacement3D(d.disp);
  auto copyOne = [&](const EntRecord& e, const mat4& M) {
    EntRecord copy;
    if (!CopyTransformed(pipe, e, M, copy)) {
      failed = true;
      return false;
    }
    ++n;
    lastSource = e.addr;
    return true;
  };
  if (!array) {
    const mat4 M = DisplacementMatrix3D(d, d.disp);
    WalkSelection3D(mode, true, excluding, false, [&](EntRecord& e) { return copyOne(e, M); });
  } else {
    // The selection is walked once, before the first copy: every position
    // copies the same sources, so no copy is ever copied again and the
    // copies need no not-in-use mark for later walks to pass them over.
    std::vector<lgl_addr> sources;
    WalkSelection3D(mode, true, excluding, false, [&](EntRecord& e) {
      sources.push_back(e.addr);
      return true;
    });
    EntRecord e;
    for (int32_t i = 0; i < counts[0] && !failed; ++i)
      for (int32_t j = 0; j < counts[1] && !failed; ++j)
        for (int32_t k = 0; k < counts[2] && !failed; ++k) {
          if (i == 0 && j == 0 && k == 0) continue;
          const mat4 M = DisplacementMatrix3D(d, point{i * d.disp.x, j * d.disp.y, k * d.disp.z});
          TimeTrack track;
          for (const lgl_addr a : sources)
            if (ent_get(e, a, false) && !copyOne(e, M)) break;
        }
  }
  EntRecord last;
  if (!isnil(lastSource) && ent_get(last, lastSource, false)) name = ReportName(last);
  AfterOperation3D(excluding);
  ss_clearunused();
  if (!SavevarCopyKeepsGroups3D()) stopgroup_all();
  return n;
}

int32_t edit3d_move(int32_t, uint8_t action, void** record, void**) { return Run(kMoveFlavour, action, record); }
int32_t edit3d_copy(int32_t, uint8_t action, void** record, void**) { return Run(kCopyFlavour, action, record); }

}  // namespace krvn
