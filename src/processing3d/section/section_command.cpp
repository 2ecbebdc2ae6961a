// The section command, menu 1127.
#include "processing3d/section/section_command.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/state_machine.h"
#include "core/angles.h"
#include "core/drawing_state.h"
#include "core/math_constants.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layer_erase.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "database/views.h"
#include "commands/entity_highlight.h"
#include "display/redraw.h"
#include "display/entity_pick.h"
#include "platform/dialogs.h"
#include "processing3d/section/section_bg_place.h"
#include "processing3d/section/section_dialog.h"
#include "processing3d/section/section_files.h"
#include "processing3d/section/section_numbers.h"
#include "processing3d/section/section_pieces.h"
#include "processing3d/section/section_place.h"
#include "processing3d/section/section_run.h"
#include "processing3d/section/section_update.h"

namespace krvn {

namespace {

constexpr int32_t kKeyF1 = 315, kKeyF2 = 316, kKeyF3 = 317, kKeyF4 = 318, kKeyF6 = 320, kKeyF8 = 322,
                  kKeyF9 = 323, kKeyF10 = 324, kKeyShiftF9 = 348, kKeyExit = 349;
constexpr int32_t kCutLineSet = 14;
constexpr double kSame = 1e-12;

// Messages and labels.
constexpr int32_t kLevelSection = -423;
constexpr int32_t kMsgDirection = -1031;
constexpr int32_t kMsgNoCutLine = -1039;
constexpr int32_t kMsgSamePoint = -1043;
constexpr int32_t kMsgMenu = -1045;
constexpr int32_t kMsgEmptyRun = -1056;
constexpr int32_t kMsgPlace = -1036;
constexpr int32_t kMsgTargetLayer = -1033;
constexpr int32_t kMsgPick3D = -1078;
constexpr int32_t kMsgPickPlan = -1038;
constexpr int32_t kMsgNoLine3D = -1076;
constexpr int32_t kMsgNoLinePlan = -1077;
constexpr int32_t kMsgSide = -1048;
constexpr int32_t kMsgFirstPoint = -1041;
constexpr int32_t kMsgSecondPoint = -1042;
constexpr int32_t kMsgTypeDirection = -1030;
constexpr int32_t kMsgDrawFirst = -1079;
constexpr int32_t kMsgDrawSecond = -1080;
constexpr int32_t kMsgPolylineIn3D = -1075;
constexpr int32_t kMsgPlanOnly = -1081;
constexpr int32_t kMsgDrawPolyline = -1028;
constexpr int32_t kMsgLayerLocked = 4695;
constexpr int32_t kMsgNewLayer = 2819;
constexpr int32_t kMsgLayerSearchOn = 542, kMsgLayerSearchOff = 543;
constexpr int32_t kLevelUpdate = -446;
constexpr int32_t kMsgSelectRemove = -1095, kMsgSelectModel = -1061;
constexpr int32_t kLayerNamePrefix = 4591, kLayerNamePart = 4589, kLayerNameLimit = 4590;

SectionStateRecord& Own(void** record) { return *static_cast<SectionStateRecord*>(*record); }

bool PlanView() { return SvViewMode() == 0; }

bool HaveCutLine(const SectionStateRecord& s) {
  return !isnil(s.Settings.parms.CutLineAddr) && ssLength(kCutLineSet) > 0;
}

void ReadCutLine(SectionStateRecord& s) {
  SelSetCursor c{};
  lgl_addr at;
  ss_first(kCutLineSet, c, at);
  EntRecord e;
  if (!isnil(at) && ent_get(e, at, false)) s.CutLine = e;
  s.Settings.parms.CutLineAddr = s.CutLine.addr;
}

void CloseNested(SectionStateRecord& s) {
  if (!s.NestedUndo) return;
  UndoEndNested(GetCurrentUndoBuf(), s.UndoToken);
  s.NestedUndo = 0;
}

void Store(SectionStateRecord& s) { SectionSettingsStore(s.Settings); }

// F8: the settings dialog; OK stores the records in the drawing.
void SettingsDialog(SectionStateRecord& s) {
  SectnParms p = s.Settings.parms;
  SecHtchPrm h = s.Settings.hatch;
  if (!SectionSettingsDialog(p, h)) return;
  s.Settings.parms = p;
  s.Settings.hatch = h;
  Store(s);
}

// The cut line becomes the current one: set 14, the view it was chosen in.
void TakeCutLine(SectionStateRecord& s, EntRecord& e) {
  s.CutLine = e;
  s.Settings.parms.CutLineAddr = e.addr;
  ssClear(kCutLineSet);
  ssAdd(kCutLineSet, e);
  s.CutLineNumbered = 0;
  s.CutSegmentArc = 0;
  s.ViewToWorld = CurInvMat;
  s.WorldToView = CurMat;
  if (e.kind != kEntPolyline) s.Settings.parms.Unfold = 0;
}

// The segment of the polyline nearest p, or the tangent at p of an arc.
void NearestSegment(SectionStateRecord& s, point p) {
  const std::vector<SectionSegment> segs = SectionPolylineSegments(s.CutLine);
  double best = -1;
  for (const SectionSegment& g : segs) {
    std::vector<SectionPiece> pieces;
    SectionSegmentPieces(g.a, g.b, g.bulge, 72, pieces);
    for (const auto& [a, b] : pieces) {
      const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
      double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      const double d = std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
      if (best >= 0 && d >= best) continue;
      best = d;
      if (std::fabs(g.bulge) >= kSame) {
        point c;
        double r = 0, st = 0, en = 0;
        bool ccw = true;
        bulgearc_calc(g.a, g.b, g.bulge, c, r, st, en, ccw);
        s.LineEnd = p;
        // P + (P - C) turned by -90 degrees: along the tangent at P.
        s.LineStart = point{p.x + (p.y - c.y), p.y - (p.x - c.x), p.z};
        s.CutSegmentArc = ccw ? 1 : 2;
      } else {
        s.LineStart = g.a;
        s.LineEnd = g.b;
        s.CutSegmentArc = 0;
      }
    }
  }
}

void ChooseCutLine(SectionStateRecord& s, point p) {
  ModeRecord m;
  mode_init1(m);
  mode_enttype(m, kEntLine3D);
  if (PlanView()) {
    mode_enttype(m, kEntLine);
    mode_enttype(m, kEntPolyline);
  }
  EntRecord e;
  if (!ent_pick_near(e, p, m, 0, false)) {
    s.ErrorMsg = PlanView() ? kMsgNoLinePlan : kMsgNoLine3D;
    platform::Beep(0);
    return;
  }
  unhilite_all(true, true, false);
  TakeCutLine(s, e);
  s.CutSegmentArc = 0;
  if (e.kind == kEntPolyline) {
    NearestSegment(s, p);
  } else {
    const point start = e.line.p1, end = e.line.p2;  // copied out of the packed record
    s.LineStart = start;
    s.LineEnd = end;
  }
  s.PickPoint = p;
  s.Substate = kSecViewingSide;
}

double DefaultDirection(const SectionStateRecord& s) {
  point a, b;
  pnt_xform(s.LineStart, a, s.WorldToView);
  pnt_xform(s.LineEnd, b, s.WorldToView);
  return std::atan2(b.y - a.y, b.x - a.x) + kHalfPi;
}

double Normal2Pi(double a) {
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

void ViewingSide(SectionStateRecord& s, point q) {
  SectnParms& p = s.Settings.parms;
  const point pick = s.PickPoint;
  if (std::fabs(q.x - pick.x) <= kSame && std::fabs(q.y - pick.y) <= kSame && std::fabs(q.z - pick.z) <= kSame) {
    s.ErrorMsg = kMsgSamePoint;
    platform::Beep(0);
    return;
  }
  const bool polyline = s.CutLine.kind == kEntPolyline;
  if (polyline && p.Unfold) {
    if (s.CutSegmentArc != 0) {
      double d = std::fabs(Normal2Pi(std::atan2(q.y - pick.y, q.x - pick.x)) - Normal2Pi(DefaultDirection(s)));
      d = std::min(d, kTwoPi - d);
      p.UnfoldFlip = ((d < kHalfPi) != (s.CutSegmentArc == 1)) ? 1 : 0;
    } else {
      const point a = s.LineStart, b = s.LineEnd;
      const double cross = (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
      p.UnfoldFlip = cross < 0 ? 1 : 0;
    }
  } else {
    p.Direction = std::atan2(q.y - pick.y, q.x - pick.x);
    if (!polyline) p.Unfold = 0;
  }
  SectionRenumber(s);
  s.Substate = kSecMenu;
}

// The end of a drawn polyline gives the direction: its last segment, or
// the tangent at its end when that is an arc.
void PolylineEnd(SectionStateRecord& s, const EntRecord& e) {
  const std::vector<SectionSegment> segs = SectionPolylineSegments(e);
  if (segs.empty()) return;
  const SectionSegment g = segs.back();
  if (std::fabs(g.bulge) >= kSame) {
    point c;
    double r = 0, st = 0, en = 0;
    bool ccw = true;
    bulgearc_calc(g.a, g.b, g.bulge, c, r, st, en, ccw);
    s.LineEnd = g.b;
    s.LineStart = point{g.b.x + (g.b.y - c.y), g.b.y - (g.b.x - c.x), g.b.z};
    s.CutSegmentArc = ccw ? 1 : 2;
  } else {
    s.LineStart = g.a;
    s.LineEnd = g.b;
    s.CutSegmentArc = 0;
  }
}

void AddDrawnCutLine(SectionStateRecord& s, EntRecord& e) {
  const SectnParms p = s.Settings.parms;
  EntProps props = StateRec.props;
  props.ltype = p.CutLineType;
  props.spacing = p.CutLineSpacing;
  if (p.CutLineColour != 0) props.color = p.CutLineColour;
  if (!ent_add2lyr(e, props, SavevarCurrentLayer())) return;
  unhilite_all(true, true, false);
  ent_draw_dl(e, 1, true);
  TakeCutLine(s, e);
  if (e.kind == kEntPolyline) {
    PolylineEnd(s, e);
    s.PickPoint = s.LineEnd;
  } else {
    const point start = e.line.p1, end = e.line.p2;  // copied out of the packed record
    s.LineStart = start;
    s.LineEnd = end;
  }
  SectionRenumber(s);
  s.Substate = kSecViewingSide;
}

void Run(SectionStateRecord& s, bool background) {
  if (s.SuspendDuringSection && !s.NestedUndo) {
    UndoBeginNested(GetCurrentUndoBuf(), s.UndoToken);
    s.NestedUndo = 1;
  }
  if (!HaveCutLine(s)) {
    s.ErrorMsg = kMsgNoCutLine;
    SectionArrowsErase(s);
    s.Substate = kSecChooseLine;
    return;
  }
  ReadCutLine(s);
  // The cut line's own stamp is the run stamp itself.
  SectionEntityStamp(s.CutLine, SectionNewRunStamp());
  s.BackgroundOnly = background ? 1 : 0;
  SectionRun(s, false, nullptr);
  const point mn = s.ExtMin, mx = s.ExtMax;
  s.ExtCentre = point{(mn.x + mx.x) / 2, (mn.y + mx.y) / 2, 0};
  s.Substate = s.HasOutput ? kSecPlace : kSecMenuEmpty;
}

void Place(SectionStateRecord& s, point q) {
  const lgl_addr target = SectionTargetLayer(s);
  if (!lyr_writable(target, ActiveAddrSpace())) {
    s.ErrorMsg = kMsgLayerLocked;
    return;
  }
  SectnParms& p = s.Settings.parms;
  SectionNumberUpdate(s, s.CutLine, p.SectionNumber);
  q.z = 0;
  const point c = s.ExtCentre;
  const point offset{q.x - c.x, q.y - c.y, 0};
  if (!s.BackgroundOnly) SectionPlace(s, offset);
  p.SectionNumber = static_cast<int16_t>(p.SectionNumber + 1);
  s.CutLineNumbered = 1;
  Store(s);
  s.Substate = kSecMenu;
  if (s.BackgroundOnly)
    SectionBgPlaceOnly(offset, s);
  else if (p.Background && SectionBgToLayer(offset, s))
    s.Substate = kSecBackground;
}

void NewLayer(SectionStateRecord& s) {
  const std::string name(reinterpret_cast<const char*>(s.NewLayerName + 1), s.NewLayerName[0]);
  lgl_addr existing;
  if (name.empty() || lyr_find(name, existing)) return;
  LyrRecord l;
  if (!lyr_initin(l) || lyr_new(l) != 0) return;
  lyr_setdefaults(l);
  l.on = 1;
  lyr_put(l);
  SetFullLayerName(l, true, name, true);
  s.TargetLayer = l.addr;
}

void ReleaseDrawnChain(SectionStateRecord& s) {
  if (!isnil(s.PlFirst)) polyvert_delall(ActiveAddrSpace(), s.PlFirst, s.PlLast);
  s.PlFirst = s.PlLast = NilAddr();
  s.TempFolder[0] = 0;
}

void Exit(SectionStateRecord& s) {
  ReleaseDrawnChain(s);
  // Left in the middle of the background step: its layer goes.
  if (!isnil(s.BgLayer)) lyr_unlinkerase(s.BgLayer, true);
  s.BgLayer = NilAddr();
  SectionStateForget();
  unhilite_all(true, true, false);
  for (int8_t n : {-14, -10}) UndoSetStepFlag(GetCurrentUndoBuf(), n);
  ssClear(kCutLineSet);
  SectionArrowsErase(s);
  SetSavevarHatchScale(s.SavedHatchScale);
  SetSavevarHatchAngle(s.SavedHatchAngle);
  wrterr("", false);
  CloseNested(s);
  SectionTempDelete(kSectLnsFile);
  SectionTempDelete(kSectPlnsFile);
  SectionTempDelete(kSectLFile);
  if (s.Settings.parms.Unfold && s.CutLine.kind == kEntPolyline) SectionTempDelete(kFoldsFile);
}

void Enter(SectionStateRecord& s) {
  s.NestedUndo = 0;
  s.SuspendDuringSection = Read_Ini_Bool("Undo", "Suspend During Section", true) ? 1 : 0;
  wrtlvli(kLevelSection);
  s.Substate = kSecChooseLine;
  ssClear(kCutLineSet);
  UndoSetStepFlag(GetCurrentUndoBuf(), 14);
  UndoSetStepFlag(GetCurrentUndoBuf(), 10);
  s.ReturnState = 0;
  s.ExitState = 0;
  s.ErrorMsg = 0;
  std::memset(s.NewLayerName, 0, sizeof s.NewLayerName);
  s.TargetLayer = NilAddr();
  unhilite_all(true, true, false);
  SectionSettingsLoad(s.Settings);
  s.ArrowsShown = 0;
  s.CutLineNumbered = 0;
  s.SavedHatchScale = SavevarHatchScale();
  s.SavedHatchAngle = SavevarHatchAngle();
  setident(s.ViewToWorld);
  setident(s.WorldToView);
  s.Settings.parms.CutLineAddr = NilAddr();
  s.PlFirst = s.PlLast = NilAddr();
  s.BgLayer = NilAddr();
  s.UpdateMode = 2;
  SectionStateForget();
}

// ---- input ---------------------------------------------------------------------------------

void OnMenu(SectionStateRecord& s) {
  const PointRequest q = s.Request.point;
  if (q.kind != 2) return;
  SectnParms& p = s.Settings.parms;
  switch (q.key) {
    case kKeyF1:
    case kKeyF2:
      if (q.key == kKeyF2 && p.Unfold) break;
      Run(s, q.key == kKeyF2);
      break;
    case kKeyF8:
      SettingsDialog(s);
      break;
    case kKeyShiftF9:
      s.UpdateMode = 2;
      s.Substate = kSecUpdateFirst;
      break;
    case kKeyF3:
      s.ExitState = kSecMenu;
      s.Substate = kSecChooseLine;
      break;
    case kKeyF4:
      if (p.Unfold && s.CutLine.kind == kEntPolyline) {
        p.UnfoldFlip = p.UnfoldFlip ? 0 : 1;
        SectionRenumber(s);
      } else {
        s.Substate = kSecSideFirst;
      }
      break;
    case kKeyF6: {
      bool on = SavevarLayerSearch();
      msgtoggle(on, kMsgLayerSearchOn, kMsgLayerSearchOff);
      SetSavevarLayerSearch(on);
      break;
    }
    case kKeyExit:
      s.Substate = kSecDone;
      break;
    default:
      break;
  }
}

void OnPlace(SectionStateRecord& s) {
  const PointRequest q = s.Request.point;
  if (q.kind == 2) {
    switch (q.key) {
      case kKeyF1:
        s.TargetLayer = NilAddr();
        break;
      case kKeyF2:
        s.Substate = kSecTargetLayer;
        break;
      case kKeyF9:
        s.Substate = kSecNewLayer;
        break;
      case kKeyExit:
        SectionTempDelete(kSectLnsFile);
        if (s.Settings.parms.Unfold && s.CutLine.kind == kEntPolyline) SectionTempDelete(kFoldsFile);
        s.Substate = kSecMenu;
        break;
      default:
        break;
    }
    return;
  }
  Place(s, point{q.point[0], q.point[1], q.point[2]});
}

void OnChooseLine(SectionStateRecord& s) {
  const PointRequest q = s.Request.point;
  if (q.kind == 2) {
    if (q.key == kKeyF1) s.Substate = kSecDraw3DFirst;
    if (q.key == kKeyF8) SettingsDialog(s);
    if (q.key == kKeyShiftF9) {
      s.UpdateMode = 2;
      s.Substate = kSecUpdateFromLine;
    }
    if (q.key == kKeyExit) s.Substate = s.ExitState;
    return;
  }
  ChooseCutLine(s, point{q.point[0], q.point[1], q.point[2]});
}

void OnSideFirst(SectionStateRecord& s) {
  const PointRequest q = s.Request.point;
  SectnParms& p = s.Settings.parms;
  if (q.kind == 2) {
    if (q.key == kKeyF1) s.Substate = kSecTypeDirection;
    if (q.key == kKeyF3) {
      p.Direction = p.Direction > kPi ? p.Direction - kPi : p.Direction + kPi;
      SectionRenumber(s);
      s.Substate = kSecMenu;
    }
    if (q.key == kKeyExit) s.Substate = kSecMenu;
    return;
  }
  if (s.CutLine.kind != kEntLine3D && !PlanView()) {
    s.ErrorMsg = kMsgPlanOnly;
    return;
  }
  s.PickPoint = point{q.point[0], q.point[1], q.point[2]};
  s.Substate = kSecSideSecond;
}

void OnSideSecond(SectionStateRecord& s) {
  const PointRequest q = s.Request.point;
  if (q.kind == 2) {
    if (q.key == kKeyF1) s.Substate = kSecTypeDirection;
    if (q.key == kKeyExit) s.Substate = kSecSideFirst;
    return;
  }
  const point a = s.PickPoint, b{q.point[0], q.point[1], q.point[2]};
  if (std::fabs(a.x - b.x) <= kSame && std::fabs(a.y - b.y) <= kSame && std::fabs(a.z - b.z) <= kSame) {
    s.ErrorMsg = kMsgSamePoint;
    platform::Beep(0);
    return;
  }
  s.Settings.parms.Direction = std::atan2(b.y - a.y, b.x - a.x);
  SectionRenumber(s);
  Store(s);
  s.Substate = kSecMenu;
}

void OnDraw3D(SectionStateRecord& s, bool second) {
  const PointRequest q = s.Request.point;
  if (q.kind == 2) {
    if (q.key == kKeyF1) {
      if (!PlanView()) {
        s.ErrorMsg = kMsgPolylineIn3D;
        platform::Beep(0);
      } else {
        s.Substate = kSecDrawPolyline;
      }
    } else if (q.key == kKeyF8) {
      SettingsDialog(s);
    } else if (q.key == kKeyExit) {
      s.Substate = second ? kSecDraw3DFirst : kSecChooseLine;
    }
    return;
  }
  const point p{q.point[0], q.point[1], q.point[2]};
  if (!second) {
    s.PickPoint = p;
    s.Substate = kSecDraw3DSecond;
    return;
  }
  s.ViewToWorld = CurInvMat;
  s.WorldToView = CurMat;
  EntRecord e;
  EntInitDefault(e, kEntLine3D, 0);
  point a, b;
  pnt_xform(s.PickPoint, a, s.ViewToWorld);
  pnt_xform(p, b, s.ViewToWorld);
  e.line.p1 = a;
  e.line.p2 = b;
  s.Substate = kSecDraw3DFirst;
  AddDrawnCutLine(s, e);
}

void OnDrawPolyline(SectionStateRecord& s) {
  const PlineRequest r = s.Request.pline;
  if (r.result == 2) {
    if (r.key_code == kKeyF8) SettingsDialog(s);
    if (r.key_code == kKeyExit) {
      ReleaseDrawnChain(s);
      s.Substate = kSecDraw3DFirst;
    }
    return;
  }
  const lgl_addr first = s.PlFirst, last = s.PlLast;
  if (r.result != 0 || isnil(first) || eq_lgl_addr(first, last)) {
    ReleaseDrawnChain(s);
    return;
  }
  EntRecord e = s.WorkEntity;
  e.pline.vfirst = first;
  e.pline.vlast = last;
  e.pline.closed = s.PlClosed ? 1 : 0;
  s.PlFirst = s.PlLast = NilAddr();
  s.Substate = kSecDraw3DFirst;
  AddDrawnCutLine(s, e);
  if (s.Substate != kSecViewingSide) polyvert_delall(ActiveAddrSpace(), e.pline.vfirst, e.pline.vlast);
}

void OnViewingSide(SectionStateRecord& s) {
  const PointRequest q = s.Request.point;
  if (q.kind == 2) {
    if (q.key == kKeyF1) s.Substate = kSecTypeDirection2;
    if (q.key == kKeyExit) {
      SectnParms& p = s.Settings.parms;
      SectionNumData d;
      p.Direction = SectionReadNum(s.CutLine, d) ? SectionStoredDirection(s, s.CutLine) : DefaultDirection(s);
      SectionRenumber(s);
      s.Substate = kSecMenu;
    }
    return;
  }
  ViewingSide(s, point{q.point[0], q.point[1], q.point[2]});
}

bool FromCutLine(const SectionStateRecord& s) {
  return s.Substate == kSecUpdateFromLine || s.Substate == kSecUpdateSelectFromLine;
}

void OnUpdateMenu(SectionStateRecord& s) {
  const PointRequest q = s.Request.point;
  const bool fromLine = FromCutLine(s);
  if (q.kind == 2) {
    if (q.key >= kKeyF1 && q.key <= kKeyF4) s.UpdateMode = static_cast<uint8_t>(q.key - kKeyF1 + 1);
    if (q.key == kKeyF10) s.UpdateMode = 5;
    if (q.key == kKeyExit) s.Substate = fromLine ? kSecChooseLine : kSecMenu;
    return;
  }
  ModeRecord m;
  mode_init1(m);
  mode_allkinds(m);
  EntRecord e;
  if (!ent_pick_near(e, point{q.point[0], q.point[1], q.point[2]}, m, 0, false)) {
    platform::Beep(0);
    return;
  }
  s.WorkEntity = e;
  if (s.UpdateMode == 1) {
    SectionRegenerate(s.WorkEntity, s);
    return;
  }
  auto copy = std::make_unique<SectionStateRecord>(s);
  std::string name;
  point placement;
  if (!SectionFind(s.WorkEntity, *copy, name, placement)) {
    s.ErrorMsg = copy->ErrorMsg;
    return;
  }
  SectionFound f;
  std::memset(&f, 0, sizeof f);
  f.name[0] = static_cast<uint8_t>(std::min<size_t>(name.size(), sizeof f.name - 1));
  std::memcpy(f.name + 1, name.data(), f.name[0]);
  f.placement = placement;
  f.settings = copy->Settings;
  f.target = copy->TargetLayer;
  f.cutLine = copy->CutLine;
  f.viewToWorld = copy->ViewToWorld;
  f.worldToView = copy->WorldToView;
  f.number = copy->UpdateNumber;
  s.Found = f;
  s.Substate = fromLine ? kSecUpdateSelectFromLine : kSecUpdateSelect;
}

void OnUpdateSelect(SectionStateRecord& s) {
  const SelEntsMsgRec r = s.Request.select;
  if (r.result == 0) {
    SectionUpdateEntities(s, s.UpdMode);
    return;
  }
  if (r.result == 2 && r.key == kKeyExit)
    s.Substate = s.Substate == kSecUpdateSelectFromLine ? kSecUpdateFromLine : kSecUpdateFirst;
}

// After hidden-line removal: the background finished; an update puts its
// state back as it was before the regeneration.
void OnBackgroundDone(SectionStateRecord& s) {
  SectionBgFinish(s);
  if (s.Substate == kSecBackground) {
    s.Substate = kSecMenu;
    return;
  }
  const int32_t from = s.Substate;
  if (!SectionStateRestore(s)) s.Substate = from == kSecBackgroundUpdateFromLine ? kSecUpdateFromLine : kSecUpdateFirst;
}

// ---- labels and requests -------------------------------------------------------------------

void ShowMessages(SectionStateRecord& s) {
  if (s.ErrorMsg != 0) {
    wrterri(s.ErrorMsg, true);
    platform::Beep(0);
    s.ErrorMsg = 0;
  } else if (s.Substate < 70 && !s.Settings.parms.Unfold) {
    std::string angle;
    cvangst(s.Settings.parms.Direction, angle, 40);
    wrterr(msg_get(kMsgDirection) + angle, false);
  }
  if (ssLength(kCutLineSet) > 0) {
    EntRecord e;
    SelSetCursor c{};
    lgl_addr at;
    ss_first(kCutLineSet, c, at);
    if (!isnil(at) && ent_get(e, at, false)) hiliteEnt(true, e, true, true, true, false);
    UndoSetStopPoint(GetCurrentUndoBuf());
    lyr_endgroup(SavevarCurrentLayer());
  }
}

int32_t Pick(SectionStateRecord& s) {
  int32_t next = kResultDone;
  callGetpoint(4, &s.Request.point, 0, &next);
  return next;
}

int32_t WaitKey(SectionStateRecord& s) {
  int32_t next = kResultDone;
  callGetpoint(4, &s.Request.point, 0, &next);
  return next;
}

// The update menu: the five modes on F1..F4 and F10, each shown on when
// chosen, and a pick of a section's entity.
int32_t ShowUpdateMenu(SectionStateRecord& s) {
  unhilite_all(true, true, false);
  Lblsinit();
  const int32_t labels[4] = {-447, -448, -459, -460};
  for (int32_t k = 0; k < 4; ++k) {
    lblsetti(k + 1, labels[k], s.UpdateMode == k + 1);
    lbl_hint_msg(k + 1, -1089 - k);
  }
  lblsetti(10, -461, s.UpdateMode == 5);
  Lblseti(20, 233);
  lblson1();
  wrtlvli(kLevelUpdate);
  const int32_t prompts[5] = {-1058, -1060, -1087, -1088, -1094};
  wrtmsgi(prompts[std::clamp<int32_t>(s.UpdateMode, 1, 5) - 1], true);
  return Pick(s);
}

// The model entities an update of the found section works on.
int32_t ShowUpdateSelect(SectionStateRecord& s) {
  int32_t next = kResultDone;
  wrterri(-(1088 + s.UpdateMode), false);
  s.Request.select = SelEntsMsgRec{};
  callSelEntsMsg(s.UpdateMode == 5 ? kMsgSelectRemove : kMsgSelectModel, &s.UpdMode, s.Fence, &s.Request.select,
                 &next);
  return next;
}

int32_t Show(SectionStateRecord& s) {
  const SectnParms p = s.Settings.parms;
  const bool polyline = s.CutLine.kind == kEntPolyline;
  int32_t next = kResultDone;
  switch (s.Substate) {
    case kSecMenu:
    case kSecMenuEmpty:
      CloseNested(s);
      wrtlvli(kLevelSection);
      if (!p.AddArrows && HaveCutLine(s)) SectionArrows(s);
      Lblsinit();
      Lblseti(1, -325);
      if (!p.Unfold) Lblseti(2, -458);
      Lblseti(3, -426);
      Lblseti(4, p.Unfold && polyline ? -440 : -427);
      lblsetti(6, 15, SavevarLayerSearch());
      Lblseti(8, -392);
      Lblseti(19, -446);
      Lblseti(20, 233);
      lblson1();
      if (s.Substate == kSecMenuEmpty) {
        wrtmsgi(kMsgEmptyRun, true);
        platform::Beep(0);
      } else {
        wrtmsgi(kMsgMenu, true);
      }
      return WaitKey(s);
    case kSecPlace:
      Lblsinit();
      lblsetti(1, -434, isnil(s.TargetLayer));
      lblsetti(2, -433, !isnil(s.TargetLayer));
      Lblseti(9, 133);
      Lblseti(20, 233);
      lblson1();
      wrtmsgi(kMsgPlace, true);
      return Pick(s);
    case kSecTargetLayer:
      s.Request.layer = LayerRequest{};
      s.LayerPosition = 0;
      callGetLyr(kMsgTargetLayer, &s.LayerPosition, &s.LayerModeCell, &s.Request.layer, &next);
      return next;
    case kSecNewLayer: {
      Lblsinit();
      lblson1();
      wrtmsgi(kMsgNewLayer, true);
      const std::string name = SectionProposedLayerName();
      s.NewLayerName[0] = static_cast<uint8_t>(std::min<size_t>(name.size(), 128));
      std::memcpy(s.NewLayerName + 1, name.data(), s.NewLayerName[0]);
      callDgetstr132(s.NewLayerName, 128, &s.Request.field, &next);
      return next;
    }
    case kSecChooseLine:
      Lblsinit();
      Lblseti(1, -428);
      Lblseti(8, -392);
      Lblseti(19, -446);
      Lblseti(20, 233);
      lblson1();
      wrtmsgi(PlanView() ? kMsgPickPlan : kMsgPick3D, true);
      return Pick(s);
    case kSecSideFirst:
      if (s.CutLine.kind != kEntLine3D && !PlanView()) {
        SetSvViewMode(0);
        wrterri(kMsgPlanOnly, true);
        platform::Beep(0);
      }
      Lblsinit();
      Lblseti(1, -429);
      Lblseti(3, -440);
      Lblseti(20, 233);
      lblson1();
      wrtmsgi(kMsgFirstPoint, true);
      return Pick(s);
    case kSecSideSecond:
      Lblsinit();
      Lblseti(1, -429);
      Lblseti(20, 233);
      lblson1();
      wrtmsgi(kMsgSecondPoint, true);
      return Pick(s);
    case kSecTypeDirection:
    case kSecTypeDirection2:
      s.Angle = p.Direction;
      callGetang_r(kMsgTypeDirection, &s.Angle, 1, &next, &s.Request.angle);
      return next;
    case kSecDraw3DFirst:
    case kSecDraw3DSecond:
      Lblsinit();
      lblsetti(1, 504, PlanView());
      Lblseti(8, -392);
      Lblseti(20, 233);
      lblson1();
      wrtmsgi(s.Substate == kSecDraw3DFirst ? kMsgDrawFirst : kMsgDrawSecond, true);
      return Pick(s);
    case kSecDrawPolyline: {
      EntInitDefault(s.WorkEntity, kEntPolyline, 0);
      ReleaseDrawnChain(s);
      s.PlStart = 1;
      s.PlClosed = 0;
      s.PlFilled = 0;
      s.PlMode = 0;
      Lblsinit();
      Lblseti(8, -392);
      lblson1();
      callGetPlin(kMsgDrawPolyline, 4, 1, 1, &s.PlStart, &s.PlClosed, &s.PlFirst, &s.PlLast, &s.PlFilled, &s.PlMode, 0,
                  &s.Request.pline, &next);
      return next;
    }
    case kSecUpdateFirst:
    case kSecUpdateFromLine:
      return ShowUpdateMenu(s);
    case kSecUpdateSelect:
    case kSecUpdateSelectFromLine:
      return ShowUpdateSelect(s);
    case kSecBackground:
    case kSecBackgroundUpdate:
    case kSecBackgroundUpdateFromLine:
      return SectionBgHide(s);
    case kSecViewingSide:
      Lblsinit();
      Lblseti(1, -429);
      Lblseti(20, 233);
      lblson1();
      wrtmsgi(kMsgSide, true);
      return Pick(s);
    default:
      s.Substate = kSecDone;
      Exit(s);
      return kResultDone;
  }
}

void Continue(SectionStateRecord& s) {
  switch (s.Substate) {
    case kSecMenu:
    case kSecMenuEmpty:
      OnMenu(s);
      break;
    case kSecPlace:
      OnPlace(s);
      break;
    case kSecTargetLayer: {
      const LayerRequest r = s.Request.layer;
      if (r.result == 0) s.TargetLayer = r.layer;
      s.Substate = kSecPlace;
      break;
    }
    case kSecNewLayer: {
      const FieldRequest r = s.Request.field;
      if (r.answerKind == 0) NewLayer(s);
      s.Substate = kSecPlace;
      break;
    }
    case kSecChooseLine:
      OnChooseLine(s);
      break;
    case kSecSideFirst:
      OnSideFirst(s);
      break;
    case kSecSideSecond:
      OnSideSecond(s);
      break;
    case kSecTypeDirection:
    case kSecTypeDirection2:
      s.Settings.parms.Direction = s.Angle;
      SectionRenumber(s);
      s.Substate = kSecMenu;
      break;
    case kSecDrawPolyline:
      OnDrawPolyline(s);
      break;
    case kSecDraw3DFirst:
      OnDraw3D(s, false);
      break;
    case kSecDraw3DSecond:
      OnDraw3D(s, true);
      break;
    case kSecViewingSide:
      OnViewingSide(s);
      break;
    case kSecUpdateFirst:
    case kSecUpdateFromLine:
      OnUpdateMenu(s);
      break;
    case kSecUpdateSelect:
    case kSecUpdateSelectFromLine:
      OnUpdateSelect(s);
      break;
    case kSecBackground:
    case kSecBackgroundUpdate:
    case kSecBackgroundUpdateFromLine:
      OnBackgroundDone(s);
      break;
    default:
      s.Substate = kSecDone;
      break;
  }
}

}  // namespace

std::string SectionProposedLayerName() {
  const std::string prefix = msg_get(kLayerNamePrefix), part = msg_get(kLayerNamePart);
  const std::string limit = msg_get(kLayerNameLimit);
  std::string name = prefix + part + "-" + part;
  if (name.size() > 132) name.resize(132);
  if (name.empty()) return name;
  // The last character counts up until the name is free; a name that stays
  // taken is not proposed.
  lgl_addr at;
  for (int tries = 0; tries < 255 && lyr_find(name, at); ++tries) {
    if (!(std::string(1, name.back()) < limit)) return std::string();
    name.back() = static_cast<char>(name.back() + 1);
  }
  return lyr_find(name, at) ? std::string() : name;
}

int32_t SectionState(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(SectionStateRecord));
    return kResultDone;
  }
  SectionStateRecord& s = Own(record);
  if (action == kActionEnter) {
    Enter(s);
  } else if (action == kActionCancel) {
    s.Substate = kSecDone;
    Exit(s);
    return kResultDone;
  } else {
    Continue(s);
  }
  if (s.Substate == kSecDone) {
    Exit(s);
    return kResultDone;
  }
  // Everything from a run to the return to the menu is one undo step.
  if (s.Substate == kSecMenu || s.Substate == kSecMenuEmpty) CloseNested(s);
  ShowMessages(s);
  return Show(s);
}

void RegisterSectionStates() { RegisterStateProc(kMenuSection, &SectionState); }

}  // namespace krvn
