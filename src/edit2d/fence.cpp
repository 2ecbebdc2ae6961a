#include "edit2d/fence.h"

#include <string>

#include "commands/cursor_snap.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/shared_ops.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/numbers.h"
#include "core/short_strings.h"
#include "display/line_output.h"
#include "geometry/intersections.h"

namespace krvn {

namespace {

// Messages of the second file.
constexpr int32_t kMsgCrossing = 39;
constexpr int32_t kMsgRepeated = 42;
constexpr int32_t kMsgClosedAtLimit = 43;
constexpr int32_t kMsgClosedOnFirst = 338;

enum : int32_t { kFenceStepDone = 0, kStepCollect = 1, kFenceStepEscape = 2 };

Fence1058Request& Request(void** args) { return *static_cast<Fence1058Request*>(*args); }

point Pt(const Fence1058Request& r, int32_t i) { return point{r.points[i - 1]}; }

bool CrossFence(const Fence1058Request& r, int32_t a, int32_t b, int32_t c, int32_t d) {
  point x{};
  return intr_segs(Pt(r, a), Pt(r, b), Pt(r, c), Pt(r, d), x, 0.0);
}

// Closing: the outline drawn and erased again, the polygon handed back.
void Close(Fence1058Request& r, FencePolyState& s, int32_t message) {
  fencepoly_outline(r, 1, true);
  fencepoly_outline(r, 0, true);
  r.result = 0;
  s.step = kFenceStepDone;
  ShowErrorMsgNo(message);
}

void EndByKey(Fence1058Request& r, FencePolyState& s, int32_t key) {
  r.result = 2;
  r.key = key;
  s.step = kFenceStepDone;
}

void AddPoint(Fence1058Request& r, FencePolyState& s, point p) {
  if (r.count >= kFenceMaxPoints) return;
  r.count += 1;
  r.points[r.count - 1] = point{p.x, p.y, p.z};
  const int32_t n = r.count;
  if (n == 1) return;
  if (n == 2) {
    if (fencepoly_fresh(r, 2)) fencepoly_side(r, 1, 2, 1);
    return;
  }
  if (n == 3) {
    if (fencepoly_fresh(r, 3)) {
      fencepoly_side(r, 2, 3, 1);
    } else if (fencepoly_closes(r)) {
      r.count = 2;
      Close(r, s, kMsgClosedOnFirst);
    } else {
      ShowErrorMsgNo(kMsgRepeated);
      r.count = 2;
    }
    return;
  }
  if (!fencepoly_fresh(r, n)) {
    ShowErrorMsgNo(kMsgRepeated);
    r.count -= 1;
    return;
  }
  if (!fencepoly_nocross(r, false)) {
    ShowErrorMsgNo(kMsgCrossing);
    r.count -= 1;
    return;
  }
  fencepoly_side(r, n - 1, n, 1);
  if (n < kFenceMaxPoints) return;
  if (fencepoly_nocross(r, true)) {
    Close(r, s, kMsgClosedAtLimit);
  } else {
    fencepoly_side(r, n - 1, n, 0);
    ShowErrorMsgNo(kMsgCrossing);
    r.count = kFenceMaxPoints - 1;
  }
}

}  // namespace

void fencepoly_key(Fence1058Request& r, FencePolyState& s, int32_t key) {
  switch (key) {
    case kKeyShiftF1 + 6:  // back up one point
      if (r.count == 0) {
        EndByKey(r, s, key);
      } else if (r.count == 1) {
        r.count = 0;
      } else {
        fencepoly_side(r, r.count - 1, r.count, 0);
        r.count -= 1;
      }
      return;
    case kKeyShiftF1 + 7:  // start again
      if (r.count >= 2) {
        fencepoly_outline(r, 0, true);
        r.count = 0;
        s.step = kStepCollect;
      }
      return;
    case kKeyExitCode:
      if (r.count >= 3) {
        if (r.count == 3 || fencepoly_nocross(r, true)) {
          fencepoly_outline(r, 1, true);
          fencepoly_outline(r, 0, true);
          r.result = 0;
          s.step = kFenceStepDone;
        } else {
          ShowErrorMsgNo(kMsgCrossing);
        }
      } else if (r.count >= 1) {
        fencepoly_outline(r, 0, true);
        r.count = 0;
        s.step = kStepCollect;
      } else {
        EndByKey(r, s, key);
      }
      return;
    default:
      if ((key >= kKeyF1 && key <= kKeyF10) || (key >= kKeyShiftF1 && key < kKeyExitCode)) {
        EndByKey(r, s, key);
      } else {
        s.savedStep = s.step;
        s.step = kFenceStepEscape;
      }
      return;
  }
}

void fencepoly_labels(const Fence1058Request& r) {
  Lblseti(17, r.count >= 1 ? -55 : -95);
  if (r.count >= 3) {
    Lblseti(18, 231);
    Lblseti(20, 257);
  } else {
    Lblseti(18, -95);
    Lblseti(20, 233);
  }
  lblson(false);
}

void fencepoly_prompt(int32_t n, int32_t prompt, const std::string& text) {
  std::string s;
  std::string lead;
  strcpyi(lead, kShortMax, -46);
  if (!lead.empty() && lead[0] == '*') {
    std::string endings;
    strcpyi(endings, kShortMax, -292);
    size_t at = 0;
    if (!(n >= 10 && n <= 20)) {
      const int32_t last = n % 10;
      at = last == 1 ? 3 : last == 2 ? 6 : last == 3 ? 9 : 0;
    }
    strcpyi(s, kShortMax, -36);
    strcat_int(s, kShortMax, n);
    if (at < endings.size()) strappend(s, kShortMax, endings.substr(at, 2));
    strcati(s, kShortMax, -37);
  } else {
    strcpyi(s, kShortMax, -47);
    strcat_int(s, kShortMax, n);
    strcati(s, kShortMax, -50);
  }
  if (prompt != 0) strcati(s, kShortMax, -prompt);
  else strappend(s, kShortMax, text);
  strcati(s, kShortMax, -291);
  wrtmsg(s, true);
}

namespace {

int32_t ShowFence(Fence1058Request& r, FencePolyState& s) {
  int32_t next = kResultDone;
  switch (s.step) {
    case kStepCollect: {
      fencepoly_outline(r, 1, false);
      fencepoly_labels(r);
      fencepoly_prompt(r.count + 1, r.prompt, r.text.str());
      Cursor().rubber_line = 0;
      drag_mode = 0;
      if (r.count == 1) {
        Cursor().ref_point = Pt(r, 1);
        Cursor().rubber_line = 1;
      } else if (r.count >= 2) {
        // The two-line rubber band closes the polygon as the cursor moves.
        drag2Pt(Pt(r, 1), Pt(r, r.count), 0, StateRec.props.color);
      }
      callGetpoint(0, &s.request, 0, &next);
      s.request.callFlag = 0;
      return next;
    }
    case kFenceStepEscape:
      callGlobalesc(s.request.key, &s.escape, &next);
      return next;
    default:
      Cursor().rubber_line = 0;
      drag_mode = 0;
      return kResultDone;
  }
}

}  // namespace

void fencepoly_side(const Fence1058Request& r, int32_t i, int32_t j, int32_t mode) {
  ent_draw_line(Pt(r, i), Pt(r, j), mode);
}

bool fencepoly_fresh(const Fence1058Request& r, int32_t n) {
  const point p = Pt(r, n);
  for (int32_t i = 1; i < n; ++i) {
    const point q = Pt(r, i);
    if (q.x == p.x && q.y == p.y) return false;
  }
  return true;
}

bool fencepoly_closes(const Fence1058Request& r) {
  const point p = Pt(r, r.count), q = Pt(r, 1);
  return p.x == q.x && p.y == q.y;
}

bool fencepoly_nocross(const Fence1058Request& r, bool closing) {
  const int32_t n = r.count;
  if (closing) {
    for (int32_t i = 2; i + 1 <= n - 1; ++i)
      if (CrossFence(r, n, 1, i, i + 1)) return false;
    return true;
  }
  for (int32_t i = 1; i + 1 <= n - 2; ++i)
    if (CrossFence(r, n - 1, n, i, i + 1)) return false;
  return true;
}

void fencepoly_outline(const Fence1058Request& r, int32_t mode, bool closed) {
  const int32_t n = r.count;
  const int32_t last = closed ? n : n - 1;
  for (int32_t i = 1; i <= last; ++i) fencepoly_side(r, i, i % n + 1, mode);
}

int32_t fence_poly_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(FencePolyState));
    return kResultDone;
  }
  FencePolyState& s = *static_cast<FencePolyState*>(*record);
  if (!args || !*args) return kResultDone;
  Fence1058Request& r = Request(args);
  if (action == kActionCancel) {
    if (r.count >= 0 && r.count <= kFenceMaxPoints) fencepoly_outline(r, 0, true);
    Cursor().rubber_line = 0;
    drag_mode = 0;
    s.step = kFenceStepDone;
    return kResultDone;
  }
  if (action == kActionEnter) {
    s.step = kStepCollect;
    // A count from a macro or a damaged caller outside the polygon's room
    // starts a new polygon.
    if (r.count < 0 || r.count > kFenceMaxPoints) r.count = 0;
    if (r.restart && *r.restart != 0) {
      *r.restart = 0;
      r.count = 0;
    }
    return ShowFence(r, s);
  }
  Cursor().rubber_line = 0;
  drag_mode = 0;
  if (r.count < 0 || r.count > kFenceMaxPoints) r.count = 0;
  switch (s.step) {
    case kStepCollect:
      if (s.request.kind == 0) {
        AddPoint(r, s, point{s.request.point[0], s.request.point[1], s.request.point[2]});
      } else if (s.request.kind == 2) {
        fencepoly_key(r, s, s.request.key);
      }
      break;
    case kFenceStepEscape: s.step = s.savedStep; break;
    default: s.step = kStepCollect; break;
  }
  return ShowFence(r, s);
}

void RegisterFenceStates() { RegisterStateProc(kMenuFence, &fence_poly_state); }

}  // namespace krvn
