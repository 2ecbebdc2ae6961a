#include "edit2d/arrays.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "commands/cursor_snap.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/short_strings.h"
#include "database/entity_store.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "display/drawing_surface.h"
#include "display/line_output.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"
#include "commands/point3d_entry.h"
#include "core/numbers.h"

namespace krvn {

namespace {

constexpr int32_t kMsgArrayWorking = 1270;
constexpr int32_t kCaptionExclude = 1591;
constexpr int32_t kDragCell = 9;
constexpr int32_t kDragArrow = 51;
// A copy's window bitmap is shown after this many copies.
constexpr int32_t kBlastEvery = 100;

// A count by its magnitude, bounded so that its magnitude exists.
int32_t Magnitude(int32_t n) { return n == INT32_MIN ? INT32_MAX : std::abs(n); }

double FiniteOr0(double v) { return std::isfinite(v) ? v : 0.0; }

// What both arrays do after a pass.
void FinishPass(EditPass& pass, int32_t counter) {
  FinishCopies(pass, kSetScratch15);
  ssClear(kSetScratch15);
  array_count_msg(counter);
  EndRun();
}

// ---- menu 513 ----------------------------------------------------------------------------------

enum : int32_t {
  kRectDone = 0,
  kRectFirst = 1,
  kRectSecond = 2,
  kRectCount1 = 4,
  kRectCount2 = 5,
  kRectSelect = 6,
  kRectRise1 = 7,
  kRectRise2 = 8,
  kRectBaseStart = 9,
  kRectBaseEnd = 10,
  kRectRotCorner = 11,
  kRectExclude = 12,
};

void RectCopy(ArrayRectState& r) {
  EditPass pass(true, {kSetScratch9, kSetScratch15});
  stopgroup_all();
  int32_t counter = 0;
  wrtmsgi(kMsgArrayWorking, true);
  ssClear(kSetScratch15);
  ssClear(kSetScratch9);
  CollectSources(r.mode, kSetScratch9, r.exclude != 0);
  const int32_t n1 = Magnitude(r.count1), n2 = Magnitude(r.count2);
  const RotRecord none = MakeRotRecord(point{0, 0, 0}, 0.0);
  bool going = true;
  for (int32_t h = 1; h <= n1 && going; ++h) {
    for (int32_t i = h == 1 ? 2 : 1; i <= n2 && going; ++i) {
      if (SavevarArrayProgress()) arrayrect_progress_msg(h, i, n1, n2);
      if (brkchk() != 0) {
        going = false;
        break;
      }
      const point disp = array_rect_offset(h, i, r.cell, r.rotated != 0, r.baseAngle);
      going = ForEachInSet(kSetScratch9, [&](const EntRecord& e) {
        return array_copy_one(e, false, none, pass.Collecting(), counter, r.rise1, r.rise2, i, h, disp) &&
               brkchk() == 0;
      });
    }
  }
  ssClear(kSetScratch9);
  FinishPass(pass, counter);
}

int32_t RectShow(ArrayRectState& r) {
  int32_t next = kResultDone;
  wrtlvli(169);
  switch (r.step) {
    case kRectFirst:
      r.rotated = 0;
      Lblsinit();
      Lblseti(1, 509);
      lblson1();
      wrtmsgi(344, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kRectSecond:
      Lblsinit();
      lblson1();
      wrtmsgi(358, true);
      Cursor().ref_point = r.first;
      drag_mode = kDragCell;
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kRectCount1:
      callGetint_r(342, &r.count1, 6, 0, &next, &r.request.count);
      return next;
    case kRectCount2:
      callGetint_r(343, &r.count2, 6, 0, &next, &r.request.count);
      return next;
    case kRectSelect:
      Lblsinit();
      lblsetti(7, kCaptionExclude, r.exclude != 0);
      Lblseti(8, 166);
      Lblseti(9, 411);
      Lblseti(10, 412);
      lblsetti(12, 686, SavevarArrayProgress());
      lblsetti(18, 1280, SavevarCopyKeepsGroups());
      callSelEntsMsg(349, &r.mode, r.fence, &r.request.sel, &next);
      return next;
    case kRectRise1:
      callGetDis_r(966, &r.rise1, 0, &next, &r.request.dis);
      return next;
    case kRectRise2:
      callGetDis_r(967, &r.rise2, 0, &next, &r.request.dis);
      return next;
    case kRectBaseStart:
      Lblsinit();
      lblson1();
      wrtmsgi(344, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kRectBaseEnd:
      Lblsinit();
      lblson1();
      Cursor().ref_point = r.first;
      drag_mode = -kDragArrow;
      wrtmsgi(531, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kRectRotCorner:
      Lblsinit();
      lblson1();
      Cursor().ref_point = r.first;
      drag_rotbox(r.first, r.baseAngle);
      wrtmsgi(532, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kRectExclude:
      return ShowExclude(r.mode, r.fence, &r.request.sel);
    default:
      drag_mode = 0;
      EndEditing(kSetScratch9);
      r.step = kRectDone;
      return kResultDone;
  }
}

void RectContinue(ArrayRectState& r) {
  const PointRequest& p = r.request.pick;
  switch (r.step) {
    case kRectFirst:
      if (p.kind == 0) {
        r.first = PickedPoint(p);
        r.step = kRectSecond;
      } else if (p.key == kKeyF1) {
        r.step = kRectBaseStart;
      } else if (p.key == kKeyExitCode) {
        r.step = r.firstPass ? kRectDone : kRectSelect;
      }
      return;
    case kRectSecond:
      drag_mode = 0;
      if (p.kind == 0) {
        const point q = PickedPoint(p);
        r.cell = point{q.x - r.first.x, q.y - r.first.y, 0.0};
        r.firstPass = 0;
        r.step = kRectCount1;
      } else if (p.key == kKeyExitCode) {
        r.step = kRectFirst;
      }
      return;
    case kRectCount1:
    case kRectCount2: {
      // A count of no cells is asked again: the source is always cell (1, 1).
      int32_t& c = r.step == kRectCount1 ? r.count1 : r.count2;
      if (c == 0) c = 1;
      else r.step = r.step == kRectCount1 ? kRectCount2 : kRectSelect;
      return;
    }
    case kRectRise1:
    case kRectRise2:
      r.rise1 = FiniteOr0(r.rise1);
      r.rise2 = FiniteOr0(r.rise2);
      r.step = kRectSelect;
      return;
    case kRectBaseStart:
      if (p.kind == 0) {
        r.first = PickedPoint(p);
        r.step = kRectBaseEnd;
      } else if (p.key == kKeyExitCode) {
        r.step = kRectFirst;
      }
      return;
    case kRectBaseEnd:
      drag_mode = 0;
      if (p.kind == 0) {
        r.baseAngle = angle(r.first, PickedPoint(p));
        setrefpnt(r.first);
        Cursor().ref_point = r.first;
        r.step = kRectRotCorner;
      } else if (p.key == kKeyExitCode) {
        r.step = kRectFirst;
      }
      return;
    case kRectRotCorner:
      drag_mode = 0;
      // Only a point is a corner: the exit key goes back to the start, any
      // other key asks again, so no cell is built from a stale point.
      if (p.kind == 0) {
        mat4 m;
        setrotate(m, -r.baseAngle, 2);
        point q = PickedPoint(p);
        const point d{q.x - r.first.x, q.y - r.first.y, 0.0};
        point t{0, 0, 0};
        pnt_xform_xy(d, t, m);
        r.cell = point{t.x, t.y, 0.0};
        r.rotated = 1;
        r.firstPass = 0;
        r.step = kRectCount1;
      } else if (p.key == kKeyExitCode) {
        r.step = kRectFirst;
      }
      return;
    case kRectSelect: {
      const SelEntsMsgRec& sel = r.request.sel;
      if (sel.result == 0) {
        RectCopy(r);
        return;
      }
      if (sel.result != 2) return;
      if (SharedSelectKey(r, sel.key, kRectExclude)) return;
      switch (sel.key) {
        case kKeyF1 + 7:
          r.step = kRectFirst;
          r.rotated = 0;
          break;
        case kKeyF1 + 8: r.step = kRectRise1; break;
        case kKeyF1 + 9: r.step = kRectRise2; break;
        case kKeyShiftF1 + 1: {
          bool on = SavevarArrayProgress();
          msgtoggle(on, 1826, 1827);
          SetSavevarArrayProgress(on);
          break;
        }
        default: break;
      }
      return;
    }
    case kRectExclude: ContinueExclude(r.request.sel, r.mode, r.step, r.savedStep); return;
    default: r.step = kRectDone; return;
  }
}

// ---- menu 514 ----------------------------------------------------------------------------------

enum : int32_t {
  kCircDone = 0,
  kCircCentre = 1,
  kCircRef = 2,
  kCircAngle = 3,
  kCircCount = 4,
  kCircSelect = 6,
  kCircRise = 7,
  kCircExclude = 8,
};

void CircCopy(ArrayCircState& r) {
  EditPass pass(true, {kSetScratch14, kSetScratch15});
  ssClear(kSetScratch14);
  CollectSources(r.mode, kSetScratch14, r.exclude != 0);
  wrtmsgi(kMsgArrayWorking, true);
  int32_t counter = 0;
  ssClear(kSetScratch15);
  stopgroup_all();
  const int32_t n = Magnitude(r.count);
  bool going = true;
  for (int32_t k = 2; k <= n && going; ++k) {
    point disp{0, 0, 0};
    RotRecord rot{};
    array_circ_place(k, r.angleStep, r.centre, r.ref, disp, rot);
    going = ForEachInSet(kSetScratch14, [&](const EntRecord& e) {
      return brkchk() == 0 &&
             array_copy_one(e, r.rotate != 0, rot, pass.Collecting(), counter, r.rise, r.rise2, 1, k, disp);
    });
  }
  ssClear(kSetScratch14);
  FinishPass(pass, counter);
}

int32_t CircShow(ArrayCircState& r) {
  int32_t next = kResultDone;
  wrtlvli(214);
  switch (r.step) {
    case kCircCentre:
      Lblsinit();
      lblson1();
      wrtmsgi(795, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kCircRef:
      Lblsinit();
      lblson1();
      Cursor().rubber_line = 1;
      Cursor().ref_point = r.centre;
      setrefpnt(r.centre);
      wrtmsgi(799, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kCircAngle:
      callGetang_r(796, &r.angleStep, 0, &next, &r.request.dis);
      return next;
    case kCircCount:
      callGetint_r(802, &r.count, 6, 0, &next, &r.request.count);
      return next;
    case kCircSelect:
      Lblsinit();
      lblsetti(7, kCaptionExclude, r.exclude != 0);
      Lblseti(8, 217);
      Lblseti(9, 342);
      Lblseti(10, 215);
      Lblseti(11, 344);
      Lblseti(12, 345);
      lblsetti(13, 216, r.rotate != 0);
      lblsetti(18, 1280, SavevarCopyKeepsGroups());
      callSelEntsMsg(348, &r.mode, r.fence, &r.request.sel, &next);
      return next;
    case kCircRise:
      callGetDis_r(803, &r.rise, 0, &next, &r.request.dis);
      return next;
    case kCircExclude:
      return ShowExclude(r.mode, r.fence, &r.request.sel);
    default:
      EndEditing(kSetScratch14);
      r.step = kCircDone;
      return kResultDone;
  }
}

void CircContinue(ArrayCircState& r) {
  const PointRequest& p = r.request.pick;
  switch (r.step) {
    case kCircCentre:
    case kCircRef:
      Cursor().rubber_line = 0;
      if (p.kind == 0) {
        if (r.step == kCircCentre) {
          r.centre = PickedPoint(p);
          r.step = r.firstPass ? kCircRef : kCircSelect;
        } else {
          r.ref = PickedPoint(p);
          r.step = r.firstPass ? kCircAngle : kCircSelect;
        }
      } else if (p.key == kKeyExitCode) {
        r.step = r.firstPass ? kCircDone : kCircSelect;
      }
      return;
    case kCircAngle:
      if (!std::isfinite(r.angleStep)) r.angleStep = M_PI / 2;
      r.step = r.firstPass ? kCircCount : kCircSelect;
      return;
    case kCircCount:
      r.step = kCircSelect;
      r.firstPass = 0;
      return;
    case kCircRise:
      r.rise = FiniteOr0(r.rise);
      r.step = kCircSelect;
      return;
    case kCircSelect: {
      const SelEntsMsgRec& sel = r.request.sel;
      if (sel.result == 0) {
        if (Magnitude(r.count) < 2) array_count_msg(0);
        else CircCopy(r);
        return;
      }
      if (sel.result != 2) return;
      if (SharedSelectKey(r, sel.key, kCircExclude)) return;
      switch (sel.key) {
        case kKeyF1 + 7: r.step = kCircCentre; break;
        case kKeyF1 + 8: r.step = kCircRef; break;
        case kKeyF1 + 9: r.step = kCircAngle; break;
        case kKeyShiftF1: r.step = kCircCount; break;
        case kKeyShiftF1 + 1: r.step = kCircRise; break;
        case kKeyShiftF1 + 2: {
          bool on = r.rotate != 0;
          msgtoggle(on, 800, 801);
          r.rotate = on ? 1 : 0;
          break;
        }
        default: break;
      }
      return;
    }
    case kCircExclude: ContinueExclude(r.request.sel, r.mode, r.step, r.savedStep); return;
    default: r.step = kCircDone; return;
  }
}

}  // namespace

void drag_rotbox(point anchor, double angle) {
  DragState& d = Drag();
  d.drag_pts[1] = anchor;
  d.drag_pts[2].x = angle;
  drag_mode = kDragRotCell;
}

void rotcell_drag(const point& pt, uint8_t /*draw*/) {
  const DragState& d = Drag();
  const point a = d.drag_pts[1];
  const double ux = std::cos(d.drag_pts[2].x), uy = std::sin(d.drag_pts[2].x);
  const double dx = pt.x - a.x, dy = pt.y - a.y;
  const double along = dx * ux + dy * uy, across = -dx * uy + dy * ux;
  const point b{a.x + along * ux, a.y + along * uy, a.z};
  const point c{pt.x, pt.y, a.z};
  const point e{a.x - across * uy, a.y + across * ux, a.z};
  drag_line2(a, b);
  drag_line2(b, c);
  drag_line2(c, e);
  drag_line2(e, a);
}

point array_rect_offset(int32_t h, int32_t i, point cell, bool rotated, double baseAngle) {
  point d{(h - 1) * cell.x, (i - 1) * cell.y, 0.0};
  if (!rotated) return d;
  mat4 m;
  setrotate(m, baseAngle, 2);
  point t{0, 0, 0};
  pnt_xform_xy(d, t, m);
  return point{t.x, t.y, 0.0};
}

void array_circ_place(int32_t k, double angleStep, point centre, point ref, point& disp, RotRecord& rot) {
  const double theta = (k - 1) * angleStep;
  const double c = std::cos(theta), s = std::sin(theta);
  const double px = ref.x - centre.x, py = ref.y - centre.y;
  const double x = centre.x + c * px - s * py;
  const double y = centre.y + s * px + c * py;
  disp = point{x - ref.x, y - ref.y, 0.0};
  rot = MakeRotRecord(ref, theta);
}

bool array_copy_one(const EntRecord& source, bool rotate, const RotRecord& rot, bool collect, int32_t& counter,
                    double rise1, double rise2, int32_t a, int32_t b, point disp) {
  disp.z = (b - 1) * rise1 + (a - 1) * rise2;
  if (!CopyMoved(source, disp, rotate ? &rot : nullptr, collect ? kSetScratch15 : -1)) return false;
  ++counter;
  if (counter % kBlastEvery == 0) MyBitBlast();
  return true;
}

void arrayrect_progress_msg(int32_t outer, int32_t inner, int32_t count1, int32_t count2) {
  std::string s;
  strcpyi(s, kShortMax, 946);
  strcat_int(s, kShortMax, outer);
  strcati(s, kShortMax, 948);
  strcat_int(s, kShortMax, count1);
  strcati(s, kShortMax, 947);
  strcat_int(s, kShortMax, inner);
  strcati(s, kShortMax, 948);
  strcat_int(s, kShortMax, count2);
  wrterr(s, true);
}

void array_count_msg(int32_t n) {
  std::string s;
  strcat_int(s, kShortMax, n);
  strappend(s, kShortMax, " ");
  strcati(s, kShortMax, n == 1 ? 132 : 133);
  strappend(s, kShortMax, " ");
  strcati(s, kShortMax, 1600);
  wrterr(s, true);
}

int32_t arrayrect_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(ArrayRectState));
    return kResultDone;
  }
  ArrayRectState& r = OwnRecord<ArrayRectState>(record);
  if (action == kActionCancel) {
    r.step = kRectDone;
    drag_mode = 0;
    EndEditing(kSetScratch9);
    return kResultDone;
  }
  if (action == kActionEnter) {
    r.step = kRectFirst;
    r.firstPass = 1;
    r.rise1 = r.rise2 = 0.0;
    r.count1 = r.count2 = 1;
    r.cell = point{0, 0, 0};
    r.rotated = 0;
    r.exclude = 0;
  } else {
    RectContinue(r);
  }
  return RectShow(r);
}

int32_t arraycirc_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(ArrayCircState));
    return kResultDone;
  }
  ArrayCircState& r = OwnRecord<ArrayCircState>(record);
  if (action == kActionCancel) {
    r.step = kCircDone;
    Cursor().rubber_line = 0;
    EndEditing(kSetScratch14);
    return kResultDone;
  }
  if (action == kActionEnter) {
    r.step = kCircCentre;
    r.rise = r.rise2 = 0.0;
    r.angleStep = M_PI / 2;
    r.count = 0;
    r.rotate = 1;
    r.firstPass = 1;
    r.exclude = 0;
    ssClear(kSetScratch14);
  } else {
    CircContinue(r);
  }
  return CircShow(r);
}

}  // namespace krvn
