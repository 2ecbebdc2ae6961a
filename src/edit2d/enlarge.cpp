#include "edit2d/enlarge.h"

#include <cmath>
#include <string>

#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/entity_copy.h"
#include "database/entity_store.h"
#include "database/entity_transform.h"
#include "database/extents.h"
#include "database/selection_sets.h"
#include "display/redraw.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

// Messages and labels.
constexpr int32_t kCaptionEnlarge = 10;
constexpr int32_t kCaptionFactors = 14;
constexpr int32_t kCaptionUniform = 340;
constexpr int32_t kEnlargeCaptionExclude = 1591;
constexpr int32_t kEnlargePromptBase = 331;
constexpr int32_t kEnlargePromptSelect = 334;
constexpr int32_t kPromptFx = 415;
constexpr int32_t kPromptFy = 416;
constexpr int32_t kPromptBaseZ = 1261;
constexpr int32_t kPromptFz = 1260;
constexpr int32_t kPromptFspacing = 1538;
constexpr int32_t kPromptFactorMenu = 1792;
constexpr int32_t kPromptUniform = 1791;
constexpr int32_t kPromptRefStart = 511;
constexpr int32_t kPromptRefEnd = 512;
constexpr int32_t kPromptNewX = 3456;
constexpr int32_t kPromptNewY = 3457;
constexpr int32_t kPromptNewLength = 3481;
constexpr int32_t kPromptNewStart = 5276;
constexpr int32_t kEnlargePromptNewEnd = 5277;
constexpr int32_t kMsgFx = 332;
constexpr int32_t kMsgFy = 333;
constexpr int32_t kMsgFspacing = 1778;
constexpr int32_t kMsgAndCopyOn = 1463;
constexpr int32_t kMsgAndCopyOff = 1464;
constexpr int32_t kMsgRefPointsOn = 1459;
constexpr int32_t kEnlargeLabelOwnCentre = 1391;

constexpr double kLengthTol = 1e-12;

enum : int32_t {
  kEnlargeStepDone = 0,
  kEnlargeStepBase = 1,
  kEnlargeStepSelect = 2,
  kStepFx = 3,
  kStepFy = 4,
  kStepBaseZ = 5,
  kStepFz = 6,
  kStepFspacing = 7,
  kStepFactors = 8,
  kStepUniform = 9,
  kStepRefStart = 10,
  kStepRefEnd = 11,
  kStepNewX = 12,
  kStepNewY = 13,
  kStepNewLength = 14,
  kStepApplyRef = 15,
  kStepNewStart = 16,
  kEnlargeStepNewEnd = 17,
  kEnlargeStepExclude = 18,
};

double AsUsed(double f) { return std::isfinite(f) && f != 0.0 ? f : 1.0; }

void SetFactors(double fx, double fy, double fz, double fs) {
  SetSavevarEnlargeFx(fx);
  SetSavevarEnlargeFy(fy);
  SetSavevarEnlargeFz(fz);
  SetSavevarEnlargeFspacing(fs);
}

// All four factors times f.
void ScaleFactors(double f) {
  SetFactors(SavevarEnlargeFx() * f, SavevarEnlargeFy() * f, SavevarEnlargeFz() * f, SavevarEnlargeFspacing() * f);
}

void InvertFactors() {
  SetFactors(enlarge_factor_inv(SavevarEnlargeFx()), enlarge_factor_inv(SavevarEnlargeFy()),
             enlarge_factor_inv(SavevarEnlargeFz()), enlarge_factor_inv(SavevarEnlargeFspacing()));
}

void ToggleEnlarge(bool (*get)(), void (*set)(bool), int32_t on, int32_t off) {
  bool v = get();
  msgtoggle(v, on, off);
  set(v);
}

// The centre an entity grows about: the middle of its plan footprint at its
// lowest z, or the base point.
point CentreOf(const EntRecord& e, point base) {
  if (!SavevarEnlargeOwnCentre()) return base;
  point lo, hi;
  if (!ent_extent_record(e, lo, hi, true)) return base;
  return point{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, lo.z};
}

bool ScaleOne(EntRecord& e, point base, point f, double fs) {
  if (!ent_scale(e, CentreOf(e, base), f, true)) return false;
  e.spacing *= fs;
  return true;
}

int32_t AskRealEnlarge(EnlargeState& r, int32_t prompt, double current) {
  int32_t next = kResultDone;
  r.entry = current;
  callGetReal_r(prompt, 20, &r.entry, 0, &next, &r.request.real);
  return next;
}

int32_t AskDistanceEnlarge(EnlargeState& r, int32_t prompt, double current) {
  int32_t next = kResultDone;
  r.entry = current;
  callGetDis_r(prompt, &r.entry, 0, &next, &r.request.dis);
  return next;
}

int32_t AskPointEnlarge(EnlargeState& r, int32_t prompt) {
  int32_t next = kResultDone;
  wrtmsgi(prompt, true);
  callGetpoint(0, &r.request.pick, 0, &next);
  return next;
}

// ---- display -----------------------------------------------------------------------------------

int32_t EnlargeShow(EnlargeState& r) {
  int32_t next = kResultDone;
  wrtlvli(kCaptionEnlarge);
  switch (r.step) {
    case kEnlargeStepBase:
      Lblsinit();
      Lblseti(1, 665);
      lblsetti(11, kEnlargeLabelOwnCentre, SavevarEnlargeOwnCentre());
      lblson1();
      return AskPointEnlarge(r, kEnlargePromptBase);
    case kEnlargeStepSelect:
      Lblsinit();
      lblsetti(7, kEnlargeCaptionExclude, r.exclude != 0);
      Lblseti(8, 162);
      Lblseti(9, 164);
      Lblseti(10, 163);
      lblsetti(11, kEnlargeLabelOwnCentre, SavevarEnlargeOwnCentre());
      lblsetti(12, 581, SvEnlargeAndCopy());
      lblsetti(13, 596, r.is3D != 0);
      if (r.showFactors) {
        enlarge_factors_msg(r.is3D != 0);
        r.showFactors = 0;
      }
      Lblseti(15, 1589);
      Lblseti(16, 1590);
      callSelEntsMsg(kEnlargePromptSelect, &r.mode, r.fence, &r.request.sel, &next);
      return next;
    case kStepFx: return AskRealEnlarge(r, kPromptFx, SavevarEnlargeFx());
    case kStepFy: return AskRealEnlarge(r, kPromptFy, SavevarEnlargeFy());
    case kStepBaseZ:
      r.base.z = 0.0;
      return AskDistanceEnlarge(r, kPromptBaseZ, 0.0);
    case kStepFz: return AskRealEnlarge(r, kPromptFz, SavevarEnlargeFz());
    case kStepFspacing: return AskRealEnlarge(r, kPromptFspacing, SavevarEnlargeFspacing());
    case kStepFactors:
      enlarge_factors_msg(r.is3D != 0);
      Lblsinit();
      Lblseti(1, -96);
      Lblseti(2, -97);
      Lblseti(3, -98);
      Lblseti(4, 661);
      Lblseti(6, 340);
      Lblseti(8, 1054);
      Lblseti(9, 1055);
      Lblseti(10, 1056);
      Lblseti(11, 1057);
      Lblseti(15, 1589);
      Lblseti(16, 1590);
      lblson1();
      wrtlvli(kCaptionFactors);
      wrtmsgi(kPromptFactorMenu, true);
      callGetchar(&r.key, &next);
      return next;
    case kStepUniform:
      wrtlvli(kCaptionUniform);
      return AskRealEnlarge(r, kPromptUniform, SavevarEnlargeFx());
    case kStepRefStart:
      Lblsinit();
      if (r.refKind == kEnlRefLength) lblsetti(1, kMsgRefPointsOn, SavevarEnlargeRefPoints());
      lblson1();
      return AskPointEnlarge(r, kPromptRefStart);
    case kStepRefEnd:
      Cursor().ref_point = r.refFirst;
      Cursor().rubber_line = 1;
      return AskPointEnlarge(r, kPromptRefEnd);
    case kStepNewX: return AskDistanceEnlarge(r, kPromptNewX, r.newX);
    case kStepNewY: return AskDistanceEnlarge(r, kPromptNewY, r.newY);
    case kStepNewLength: return AskDistanceEnlarge(r, kPromptNewLength, r.newX);
    case kStepApplyRef: callNone(&next); return next;
    case kStepNewStart: return AskPointEnlarge(r, kPromptNewStart);
    case kEnlargeStepNewEnd:
      Cursor().ref_point = r.newFirst;
      Cursor().rubber_line = 1;
      return AskPointEnlarge(r, kEnlargePromptNewEnd);
    case kEnlargeStepExclude: return ShowExclude(r.mode, r.fence, &r.request.sel);
    default:
      Cursor().rubber_line = 0;
      EndEditing(kSetScratch14);
      r.step = kEnlargeStepDone;
      return kResultDone;
  }
}

// ---- continue ----------------------------------------------------------------------------------

void OnBaseEnlarge(EnlargeState& r) {
  const PointRequest& p = r.request.pick;
  if (p.kind == 0) {
    const point q = PickedPoint(p);
    if (!OffsetFinite(q)) return;
    r.base.x = q.x;
    r.base.y = q.y;
    if (!r.is3D) r.base.z = q.z;
    SetSavevarEnlargeBase(r.base);
    r.step = kEnlargeStepSelect;
    return;
  }
  switch (p.key) {
    case kKeyF1: {
      const point b = SavevarEnlargeBase();
      r.base = OffsetFinite(b) ? b : point{0, 0, 0};
      r.step = kEnlargeStepSelect;
      break;
    }
    case kKeyShiftF1:
      SetSavevarEnlargeOwnCentre(!SavevarEnlargeOwnCentre());
      if (SavevarEnlargeOwnCentre()) r.step = kEnlargeStepSelect;
      break;
    case kKeyExitCode: r.step = r.showFactors ? kEnlargeStepDone : kEnlargeStepSelect; break;
    default: break;
  }
}

void OnSelectKeyEnlarge(EnlargeState& r, int32_t key) {
  switch (key) {
    case kKeyF1 + 6: ToggleExclude(r.exclude, r.step, r.savedStep, kEnlargeStepExclude); break;
    case kKeyF1 + 7: r.step = kStepFactors; break;
    case kKeyF1 + 8:
      InvertFactors();
      r.showFactors = 1;
      break;
    case kKeyF1 + 9:
      SetSavevarEnlargeOwnCentre(false);
      r.step = kEnlargeStepBase;
      break;
    case kKeyShiftF1:
      SetSavevarEnlargeOwnCentre(!SavevarEnlargeOwnCentre());
      if (!SavevarEnlargeOwnCentre()) r.step = kEnlargeStepBase;
      break;
    case kKeyShiftF1 + 1: ToggleEnlarge(SvEnlargeAndCopy, SetSvEnlargeAndCopy, kMsgAndCopyOn, kMsgAndCopyOff); break;
    case kKeyShiftF1 + 2:
      r.is3D = r.is3D ? 0 : 1;
      if (r.is3D) {
        r.returnStep = kEnlargeStepSelect;
        r.step = kStepBaseZ;
      }
      r.showFactors = 1;
      break;
    case kKeyShiftF1 + 4:
      ScaleFactors(0.5);
      r.showFactors = 1;
      break;
    case kKeyShiftF1 + 5:
      ScaleFactors(2.0);
      r.showFactors = 1;
      break;
    case kKeyExitCode:
      ClearHighlights();
      r.step = kEnlargeStepDone;
      break;
    default: break;
  }
}

void OnFactorKey(EnlargeState& r) {
  auto reference = [&](uint8_t kind) {
    r.refKind = kind;
    r.step = kStepRefStart;
  };
  switch (r.key) {
    case kKeyF1: r.step = kStepFx; break;
    case kKeyF1 + 1: r.step = kStepFy; break;
    case kKeyF1 + 2:
      r.returnStep = kStepFactors;
      r.step = kStepBaseZ;
      break;
    case kKeyF1 + 3: r.step = kStepFspacing; break;
    case kKeyF1 + 5: r.step = kStepUniform; break;
    case kKeyF1 + 7: reference(kEnlRefLength); break;
    case kKeyF1 + 8: reference(kEnlRefXY); break;
    case kKeyF1 + 9: reference(kEnlRefX); break;
    case kKeyShiftF1: reference(kEnlRefY); break;
    case kKeyShiftF1 + 4:
      ScaleFactors(0.5);
      r.showFactors = 1;
      break;
    case kKeyShiftF1 + 5:
      ScaleFactors(2.0);
      r.showFactors = 1;
      break;
    case kKeyExitCode: r.step = kEnlargeStepSelect; break;
    default: break;
  }
}

void OnRefEnd(EnlargeState& r) {
  const PointRequest& p = r.request.pick;
  Cursor().rubber_line = 0;
  if (p.kind != 0) {
    r.step = kStepFactors;
    return;
  }
  r.refSecond = PickedPoint(p);
  if (r.refKind == kEnlRefLength) {
    r.oldX = pnt_dist(r.refFirst, r.refSecond);
    r.newX = r.oldX;
    r.step = SavevarEnlargeRefPoints() ? kStepNewStart : kStepNewLength;
    return;
  }
  r.oldX = std::fabs(r.refSecond.x - r.refFirst.x);
  r.oldY = std::fabs(r.refSecond.y - r.refFirst.y);
  r.newX = r.oldX;
  r.newY = r.oldY;
  const bool hasX = r.oldX > kLengthTol, hasY = r.oldY > kLengthTol;
  r.step = kStepFactors;
  if (r.refKind == kEnlRefXY) r.step = hasX ? kStepNewX : hasY ? kStepNewY : kStepFactors;
  else if (r.refKind == kEnlRefX && hasX) r.step = kStepNewX;
  else if (r.refKind == kEnlRefY && hasY) r.step = kStepNewY;
}

void ApplyReference(EnlargeState& r) {
  switch (r.refKind) {
    case kEnlRefLength:
      if (r.oldX > 0.0) {
        SetSavevarEnlargeFx(r.newX / r.oldX);
        SetSavevarEnlargeFy(r.newX / r.oldX);
      }
      break;
    case kEnlRefXY:
      if (r.oldX > kLengthTol) SetSavevarEnlargeFx(r.newX / r.oldX);
      if (r.oldY > kLengthTol) SetSavevarEnlargeFy(r.newY / r.oldY);
      break;
    case kEnlRefX:
      if (r.oldX > kLengthTol) SetSavevarEnlargeFx(r.newX / r.oldX);
      break;
    default:
      if (r.oldY > kLengthTol) SetSavevarEnlargeFy(r.newY / r.oldY);
      break;
  }
  r.step = kStepFactors;
}

// A typed length is taken when finite and above the tolerance.
bool LengthGiven(const EnlargeState& r) { return std::isfinite(r.entry) && r.entry > kLengthTol; }

void ContinueEnlarge(EnlargeState& r) {
  switch (r.step) {
    case kEnlargeStepBase: OnBaseEnlarge(r); break;
    case kEnlargeStepSelect: {
      const SelEntsMsgRec& sel = r.request.sel;
      if (sel.result == 0) enlarge_sel(r.mode, r.base, r.exclude != 0);
      else if (sel.result == 2) OnSelectKeyEnlarge(r, sel.key);
      break;
    }
    case kStepFx:
    case kStepFy:
      // A factor that is not a number is asked again; 0 counts as 1.
      if (!std::isfinite(r.entry)) break;
      if (r.step == kStepFx) SetSavevarEnlargeFx(AsUsed(r.entry));
      else SetSavevarEnlargeFy(AsUsed(r.entry));
      r.step = kStepFactors;
      break;
    case kStepBaseZ:
      if (!std::isfinite(r.entry)) break;
      r.base.z = r.entry;
      r.step = kStepFz;
      break;
    case kStepFz:
      if (!std::isfinite(r.entry)) break;
      SetSavevarEnlargeFz(AsUsed(r.entry));
      r.showFactors = 1;
      r.step = r.returnStep;
      break;
    case kStepFspacing:
      if (!std::isfinite(r.entry)) break;
      SetSavevarEnlargeFspacing(r.entry);
      r.showFactors = 1;
      r.step = kStepFactors;
      break;
    case kStepFactors: OnFactorKey(r); break;
    case kStepUniform:
      if (!std::isfinite(r.entry)) break;
      if (r.entry != 0.0) SetFactors(r.entry, r.entry, r.entry, r.entry);
      r.step = kStepFactors;
      break;
    case kStepRefStart: {
      const PointRequest& p = r.request.pick;
      if (p.kind == 0) {
        r.refFirst = PickedPoint(p);
        r.step = kStepRefEnd;
      } else if (p.key == kKeyF1) {
        SetSavevarEnlargeRefPoints(!SavevarEnlargeRefPoints());
      } else if (p.key == kKeyExitCode) {
        r.step = kStepFactors;
      }
      break;
    }
    case kStepRefEnd: OnRefEnd(r); break;
    case kStepNewX:
      if (!LengthGiven(r)) break;
      r.newX = r.entry;
      r.step = r.refKind == kEnlRefXY && r.oldY > kLengthTol ? kStepNewY : kStepApplyRef;
      break;
    case kStepNewY:
      if (!LengthGiven(r)) break;
      r.newY = r.entry;
      r.step = kStepApplyRef;
      break;
    case kStepNewLength:
      if (!LengthGiven(r)) break;
      r.newX = r.entry;
      r.step = kStepApplyRef;
      break;
    case kStepApplyRef: ApplyReference(r); break;
    case kStepNewStart: {
      const PointRequest& p = r.request.pick;
      if (p.kind == 0) {
        r.newFirst = PickedPoint(p);
        r.step = kEnlargeStepNewEnd;
      } else {
        r.step = kStepRefEnd;
      }
      break;
    }
    case kEnlargeStepNewEnd: {
      const PointRequest& p = r.request.pick;
      Cursor().rubber_line = 0;
      if (p.kind != 0) {
        r.step = kStepRefEnd;
        break;
      }
      r.newSecond = PickedPoint(p);
      r.newX = pnt_dist(r.newFirst, r.newSecond);
      if (r.newX > kLengthTol) r.step = kStepApplyRef;
      break;
    }
    case kEnlargeStepExclude: ContinueExclude(r.request.sel, r.mode, r.step, r.savedStep); break;
    default: r.step = kEnlargeStepDone; break;
  }
}

}  // namespace

point EnlargeFactors() {
  return point{AsUsed(SavevarEnlargeFx()), AsUsed(SavevarEnlargeFy()), AsUsed(SavevarEnlargeFz())};
}

double enlarge_factor_inv(double factor) { return factor == 0.0 || !std::isfinite(factor) ? 1.0 : 1.0 / factor; }

void enlarge_factors_msg(bool is3D) {
  std::string s;
  strcpyi(s, kShortMax, kMsgFx);
  strcat_real(s, kShortMax, SavevarEnlargeFx());
  strcati(s, kShortMax, kMsgFy);
  strcat_real(s, kShortMax, SavevarEnlargeFy());
  if (is3D) {
    strcati(s, kShortMax, kMsgFy);
    strcat_real(s, kShortMax, SavevarEnlargeFz());
  }
  strcati(s, kShortMax, kMsgFspacing);
  strcat_real(s, kShortMax, SavevarEnlargeFspacing());
  wrterr(s, true);
}

int32_t enlarge_sel(ModeRecord& mode, point base, bool excluding) {
  const bool copying = SvEnlargeAndCopy();
  const point f = EnlargeFactors();
  if (SavevarEnlargeFspacing() == 0.0 || !std::isfinite(SavevarEnlargeFspacing())) SetSavevarEnlargeFspacing(1.0);
  const double fs = SavevarEnlargeFspacing();
  EditPass pass(copying, {kSetScratch14, kSetScratch15});
  ssClear(kSetScratch14);
  ssClear(kSetScratch15);
  if (copying) stopgroup_all();
  CollectSources(mode, kSetScratch15, excluding);
  int32_t count = 0;
  ForEachInSet(kSetScratch15, [&](EntRecord& e) {
    if (brkchk() != 0) return false;
    ++count;
    if (copying) return true;
    ent_draw_dl(e, 0, true);
    if (ScaleOne(e, base, f, fs)) ent_update(e);
    ent_draw_dl(e, 1, true);
    return true;
  });
  if (copying) {
    int32_t lastSource = 0;
    int32_t copied = 0;
    ForEachInSet(kSetScratch15, [&](EntRecord& e) {
      if (copied++ >= count) return false;  // a break above ended the sources here
      EntRecord c;
      if (!ent_copy(e, c, false, true)) return true;
      if (ScaleOne(c, base, f, fs)) ent_update(c);
      ent_copygroupno(e, c, lastSource);
      ssAdd(kSetScratch14, c);
      ent_draw_dl(c, 1, true);
      return true;
    });
    pass.copy_add_to_selset(kSetScratch14, false);
    stopgroup_all();
  }
  ssClear(kSetScratch14);
  ssClear(kSetScratch15);
  wrtcountmsg(count);
  EndRun();
  return count;
}

// ---- menu 517 ----------------------------------------------------------------------------------

int32_t enlarge_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(EnlargeState));
    return kResultDone;
  }
  EnlargeState& r = OwnRecord<EnlargeState>(record);
  if (action == kActionCancel) {
    Cursor().rubber_line = 0;
    EndEditing(kSetScratch14);
    r.step = kEnlargeStepDone;
    return kResultDone;
  }
  if (action == kActionEnter) {
    ssClear(kSetScratch14);
    ssClear(kSetScratch15);
    r.step = SavevarEnlargeOwnCentre() ? kEnlargeStepSelect : kEnlargeStepBase;
    r.is3D = 0;
    r.showFactors = 1;
    SetSavevarEnlargeFx(AsUsed(SavevarEnlargeFx()));
    SetSavevarEnlargeFy(AsUsed(SavevarEnlargeFy()));
    SetSavevarEnlargeFz(AsUsed(SavevarEnlargeFz()));
    if (!Read_Ini_Bool("General", "AndCopyRemembersStatus", true)) SetSvEnlargeAndCopy(false);
    r.exclude = 0;
    return EnlargeShow(r);
  }
  ContinueEnlarge(r);
  return EnlargeShow(r);
}

void RegisterEnlargeStates() { RegisterStateProc(kMenuEnlarge, &enlarge_state); }

}  // namespace krvn
