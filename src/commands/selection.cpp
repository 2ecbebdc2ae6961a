#include "commands/selection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/input_delivery.h"
#include "commands/pick_state.h"
#include "commands/shared_ops.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/short_strings.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/selection_sets.h"
#include "display/entity_pick.h"
#include "display/line_output.h"
#include "commands/mask_editor.h"
#include "geometry/vectors.h"
#include "geometry/view_pixel.h"

namespace krvn {

namespace {

// Keys as the states meet them.
constexpr int32_t kKeyF2 = kKeyF1 + 1;
constexpr int32_t kKeyF3 = kKeyF1 + 2;
constexpr int32_t kKeyF4 = kKeyF1 + 3;
constexpr int32_t kKeyF5 = kKeyF1 + 4;
constexpr int32_t kKeyF6 = kKeyF1 + 5;
constexpr int32_t kKeyShiftF7 = kKeyShiftF1 + 6;
constexpr int32_t kKeyShiftF8 = kKeyShiftF1 + 7;
constexpr int32_t kKeySelectAll = 5000;
constexpr int32_t kKeySelectAll2 = 12000;

// Messages of the fence prompt.
constexpr int32_t kMsgFenceStyle = -46;
constexpr int32_t kMsgFenceOrdinalLead = -36;
constexpr int32_t kMsgFenceOrdinalTail = -344;
constexpr int32_t kMsgFenceLead = -47;
constexpr int32_t kMsgFenceMid = -58;
constexpr int32_t kMsgFenceEnd = -291;
constexpr int32_t kLabelFenceUndo = -159;
constexpr int32_t kLabelFenceClose = 231;
constexpr int32_t kLabelFenceDone = 257;
constexpr int32_t kLabelFenceBack = -55;

// Drag modes of the area and the fence.
constexpr int32_t kDragArea = 1000;
constexpr int32_t kDragRotatedArea = 114;
constexpr int32_t kDragCrossingLine = -117;

bool gAutoCrossing = false;
bool gAutoCrossingSet = false;  // false: not yet read from the preferences
bool gSelRunning = false;

// ---- the previous-selection list ----

struct AddrKey {
  size_t operator()(lgl_addr a) const noexcept {
    return std::hash<uint64_t>()(lgl_addr_key(a));
  }
};
struct AddrEq {
  bool operator()(lgl_addr a, lgl_addr b) const noexcept { return eq_lgl_addr(a, b); }
};

struct PrevSel {
  std::vector<lgl_addr> entries;  // nil: removed
  std::unordered_map<lgl_addr, size_t, AddrKey, AddrEq> index;
  size_t removed = 0;
};
PrevSel gPrev;

void Compact() {
  std::vector<lgl_addr> live;
  live.reserve(gPrev.index.size());
  gPrev.index.clear();
  for (lgl_addr a : gPrev.entries) {
    if (isnil(a)) continue;
    gPrev.index[a] = live.size();
    live.push_back(a);
  }
  gPrev.entries.swap(live);
  gPrev.removed = 0;
}

void ResetSelection() {
  gAutoCrossing = false;
  gAutoCrossingSet = false;
  gSelRunning = false;
  gPrev = PrevSel{};
}
KRVN_GLOBAL_RESET(ResetSelection);

template <typename R>
R& Own(void** record) {
  return *static_cast<R*>(*record);
}

// The options a caller's request hands on to the request of the state that
// does the selecting: the escape, mask, locked-layer and kind-filter fields
// and the kind flags that follow them.
template <typename Inner, typename Outer>
void HandOptions(Inner& inner, const Outer& outer) {
  inner.escapeAllowed = outer.escapeAllowed;
  inner.mask = outer.mask;
  inner.lockedAllowed = outer.lockedAllowed;
  inner.kindFilterOn = outer.kindFilterOn;
  std::memcpy(reinterpret_cast<uint8_t*>(&inner) + offsetof(Inner, kindFlags),
              reinterpret_cast<const uint8_t*>(&outer) + offsetof(Outer, kindFlags), 45);
}

// What that state answered goes back into the caller's request: result,
// key and point.
template <typename Outer, typename Inner>
void HandBack(Outer& outer, const Inner& inner) {
  outer.result = inner.result;
  outer.key = inner.key;
  std::memcpy(reinterpret_cast<uint8_t*>(&outer) + offsetof(Outer, point),
              reinterpret_cast<const uint8_t*>(&inner) + offsetof(Inner, point), 3 * sizeof(double));
}

point ReqPoint(const PointRequest& r) { return point{r.point[0], r.point[1], r.point[2]}; }

void SetReqPoint(SelEntsExRec* req, const point& p) {
  const double v[3] = {p.x, p.y, p.z};
  std::memcpy(reinterpret_cast<uint8_t*>(req) + offsetof(SelEntsExRec, point), v, sizeof v);
}

// The caller's cells that 604 fills, or the state's own when the caller
// passed none.
struct FullCells {
  ModeRecord* mode;
  point* points;
  int32_t* stepVar;
  LabelSet* labels;
  point* firstCorner;
  int32_t* count;
};

struct FullScratch {
  ModeRecord mode;
  point points[kFenceRoom];
  int32_t stepVar;
  point firstCorner;
  int32_t count;
};
FullScratch gScratch;

FullCells Cells(SelEntsExRec* req) {
  FullCells c{};
  c.mode = static_cast<ModeRecord*>(req->entity);
  c.points = static_cast<point*>(req->mode);
  c.stepVar = static_cast<int32_t*>(req->extra);
  c.labels = static_cast<LabelSet*>(req->p1);
  c.firstCorner = static_cast<point*>(req->p2);
  c.count = static_cast<int32_t*>(req->p3);
  if (!c.mode) c.mode = &gScratch.mode;
  if (!c.points) c.points = gScratch.points;
  if (!c.stepVar) c.stepVar = &gScratch.stepVar;
  if (!c.firstCorner) c.firstCorner = &gScratch.firstCorner;
  if (!c.count) c.count = &gScratch.count;
  // A count from outside never indexes past the caller's array.
  if (*c.count < 0 || *c.count > kFenceMax) *c.count = 0;
  return c;
}

bool CrosshairRotated() { return Cursor().snap_rotation.angle != 0.0; }

bool UseGlobalMask() { return FilterEnabled(); }

void AttachMask(SelEntsExState& s, ModeRecord& m, bool layerSearch) { mode_initfilter(m, layerSearch, s.mask); }

void ClearRunning() {
  gSelRunning = false;
  PickWindow().keep_5000 = 0;
}

std::string PromptText(SelEntsExRec* req) { return req->prompt.str(); }

int32_t AskPoint(SelEntsExState& s) {
  int32_t next = kResultDone;
  callGetpoint(5, &s.pick, 0, &next);
  s.pick.callFlag = 0;
  return next;
}

void RubberOff() {
  drag_mode = 0;
  Cursor().rubber_line = 0;
  Cursor().rubber_box = 0;
}

// ---- previous selection ----

void UpdatePrevious(ModeRecord& m) {
  if (m.walk == kWalkObjectList) return;
  if (ssLength(kSelSetHighlight) == 0) PrevSelClear();
  const bool shift = IsShiftDown();
  ModeRecord walk = m;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, walk); ent_get(e, a, false);) {
    ent_next(a, e, walk);
    if (ss_pickadd_shift(kSelSetHighlight, e, shift))
      PrevSelAdd(e.addr);
    else
      PrevSelRemove(e.addr);
  }
}

// ---- 604: the steps ----

void FenceOutline(const FullCells& c, int32_t mode, bool closed) {
  fence_draw_outline(c.points, *c.count, mode, closed);
}

int32_t ShowStep(SelEntsExState& s, SelEntsExRec* req, const FullCells& c);

int32_t Finish(SelEntsExState& s, SelEntsExRec* req, const FullCells& c) {
  if (SelMode() == kSelFence && *c.count > 0) FenceOutline(c, 0, false);
  RubberOff();
  if (req->result == 0) {
    *c.stepVar = 1;
    UpdatePrevious(*c.mode);
  }
  ClearRunning();
  s.fenceFromArea = 0;
  gAutoCrossing = s.savedAutoCrossing != 0;
  return kResultDone;
}

void SelUseActiveSet(SelEntsExState& s, SelEntsExRec* req, const FullCells& c) {
  if (UseGlobalMask() && s.mask) s.mask->active = 0;
  const int32_t bits = SavevarSelSetBits() & 0xFF;
  int32_t n = -1;
  for (int32_t i = 0; i < 8; ++i) {
    if (bits & (1 << i)) {
      n = i;
      break;
    }
  }
  if (n < 0) {
    wrterri(kMsgNoActiveSet, true);
    return;
  }
  mode_init(*c.mode);
  mode_ss(*c.mode, n);
  req->result = 0;
  s.step = 0;
}

void SelUsePrevious(SelEntsExState& s, SelEntsExRec* req, const FullCells& c) {
  if (UseGlobalMask() && s.mask) s.mask->active = 0;
  mode_objlist(*c.mode);
  req->result = 0;
  s.step = 0;
}

void FenceFinish(SelEntsExState& s, SelEntsExRec* req, const FullCells& c) {
  FenceOutline(c, 0, true);
  AttachMask(s, *c.mode, SavevarLayerSearch());
  mode_fence(*c.mode, c.points, *c.count);
  if (SavevarSelCrossing()) mode_boxoption(*c.mode);
  *c.count = 0;
  req->result = 0;
  s.step = 0;
}

// A key that no step takes for itself: the caller's, or the escape menu's.
// From the pick step the escape menu ends the selection (return step 0);
// from the corner and fence steps it goes back to them.
void OtherKey(SelEntsExState& s, SelEntsExRec* req, const FullCells& c, int32_t key, int32_t fromStep) {
  req->result = 2;
  req->key = key;
  if (req->escapeAllowed) {
    s.escapeKey = key;
    s.returnStep = fromStep == 1 ? 0 : fromStep;
    s.step = 2;
  } else {
    *c.stepVar = fromStep;
    s.step = 0;
  }
}

void PickPoint(SelEntsExState& s, SelEntsExRec* req, const FullCells& c, const point& p) {
  const int32_t mode = SelMode();
  if (mode == kSelGroup || mode == kSelEntity) {
    ModeRecord& m = *c.mode;
    AttachMask(s, m, SavevarLayerSearch());
    if (!req->lockedAllowed) mode_lyrlocked(m, false);
    if (req->kindFilterOn) {
      m.kindOn = 1;
      uint8_t flags[45];
      std::memcpy(flags, reinterpret_cast<const uint8_t*>(req) + offsetof(SelEntsExRec, kindFlags), sizeof flags);
      std::memcpy(m.kinds, flags, std::min(sizeof flags, sizeof m.kinds));
    }
    EntRecord e;
    if (ent_pick_near(e, p, m, 0, true)) {
      mode_initfilter(m, false, s.mask);
      if (mode == kSelEntity)
        mode_1ent(m, e);
      else
        mode_group(m, e);
      SetReqPoint(req, p);
      req->result = 0;
      s.step = 0;
      return;
    }
    if (Prefs.AutoFence && mode == kSelEntity) {
      if (!s.fenceFromArea) {
        *c.firstCorner = p;
        s.step = 3;
      } else {
        c.points[0] = p;
        *c.count = 1;
        s.step = 4;
      }
    }
    return;
  }
  if (mode == kSelArea) {
    *c.firstCorner = p;
    s.step = 3;
    return;
  }
  c.points[0] = p;
  *c.count = 1;
  s.step = 4;
}

void PickKey(SelEntsExState& s, SelEntsExRec* req, const FullCells& c, int32_t key) {
  // A new pick mode starts its own count of picks.
  const auto pickMode = [&](int32_t mode) {
    SetSavevarSelMode(mode);
    *c.count = 0;
    s.saveLabels = 1;
  };
  switch (key) {
    case kKeyF1:
      pickMode(kSelEntity);
      return;
    case kKeyF2:
      pickMode(kSelGroup);
      return;
    case kKeyF3:
      pickMode(kSelArea);
      return;
    case kKeyF4:
      SetSavevarSelMode(kSelFence);
      s.saveLabels = 1;
      return;
    case kKeyF5:
      if (UseGlobalMask() && s.mask) {
        s.mask->active = s.mask->active ? 0 : 1;
        if (s.mask->active) s.step = 5;
      } else {
        SelUseActiveSet(s, req, c);
      }
      return;
    case kKeyF6:
      SetSavevarLayerSearch(!SavevarLayerSearch());
      lbl_refresh_toggles();
      wrterri(SavevarLayerSearch() ? kMsgLayerSearchOn : kMsgLayerSearchOff, true);
      return;
    case kKeySelectAll:
    case kKeySelectAll2:
      AttachMask(s, *c.mode, SavevarLayerSearch());
      req->result = 0;
      s.step = 0;
      return;
    default:
      break;
  }
  const int32_t fn = FnKeyConv(key);
  if (fn >= 7 && fn <= 20) {
    req->result = 2;
    req->key = key;
    s.step = 0;
    return;
  }
  OtherKey(s, req, c, key, 1);
}

void CornerPoint(SelEntsExState& s, SelEntsExRec* req, const FullCells& c, const point& p) {
  s.secondCorner = p;
  SetReqPoint(req, p);
  ModeRecord& m = *c.mode;
  AttachMask(s, m, SavevarLayerSearch());
  const point first = *c.firstCorner;
  if (CrosshairRotated() && SavevarSelAreaRotated()) {
    const point arm = Cursor().cross_hair.arm1;
    const double len = std::hypot(arm.x, arm.y);
    const double ux = len > 0 ? arm.x / len : 1.0, uy = len > 0 ? arm.y / len : 0.0;
    const double dx = p.x - first.x, dy = p.y - first.y;
    const double along = dx * ux + dy * uy;
    const double across = -dx * uy + dy * ux;
    c.points[0] = first;
    c.points[1] = point{first.x + along * ux, first.y + along * uy, first.z};
    c.points[2] = p;
    c.points[3] = point{first.x - across * uy, first.y + across * ux, first.z};
    *c.count = 4;
    mode_fence(m, c.points, 4);
  } else {
    mode_box_pt(m, first, p);
  }
  if (SavevarSelCrossing() || (gAutoCrossing && sel_area_reversed(first, p))) mode_boxoption(m);
  req->result = 0;
  s.step = 0;
}

void CornerKey(SelEntsExState& s, SelEntsExRec* req, const FullCells& c, int32_t key) {
  const int32_t fn = FnKeyConv(key);
  if (key == kKeyExitCode) {
    s.step = 1;
    gAutoCrossing = s.savedAutoCrossing != 0;
    return;
  }
  if (key == kKeyF1) {
    if (gAutoCrossing && !SavevarSelCrossing() && lbl_key_on(1)) {
      gAutoCrossing = false;
      lblsetti(1, kLabelCrossing, false);
      lblson(false);
    } else {
      bool on = SavevarSelCrossing();
      msgtoggle(on, kMsgCrossingOn, kMsgCrossingOff);
      SetSavevarSelCrossing(on);
    }
    return;
  }
  if (key == kKeyF2) {
    if (CrosshairRotated()) SetSavevarSelAreaRotated(!SavevarSelAreaRotated());
    return;
  }
  if (key == kKeyF4 && Prefs.AutoFence) {
    s.fenceFromArea = 1;
    c.points[0] = *c.firstCorner;
    *c.count = 1;
    s.step = 4;
    return;
  }
  if (fn > 0) return;
  OtherKey(s, req, c, key, 3);
}

void FencePoint(SelEntsExState& s, SelEntsExRec* req, const FullCells& c, const point& p) {
  if (*c.count >= kFenceMax) {  // never past the caller's array
    FenceFinish(s, req, c);
    return;
  }
  FenceOutline(c, 0, false);
  c.points[*c.count] = p;
  ++*c.count;
  SetReqPoint(req, p);
  if (*c.count >= 3) {
    const double tol = SavevarPickBoxHalfSize() * pixsize();
    if (samepnt2(p, c.points[0], tol)) {
      --*c.count;
      FenceFinish(s, req, c);
      return;
    }
    if (*c.count >= kFenceMax) {
      FenceFinish(s, req, c);
      ShowErrorMsgNo(kMsgFenceFull);
      return;
    }
  }
}

void FenceKey(SelEntsExState& s, SelEntsExRec* req, const FullCells& c, int32_t key) {
  int32_t& n = *c.count;
  switch (key) {
    case kKeyF4:
      if (Prefs.AutoFence && n <= 1) {
        FenceOutline(c, 0, false);
        s.fenceFromArea = 0;
        if (n >= 1) *c.firstCorner = c.points[n - 1];
        n = 0;
        s.step = 3;
      }
      return;
    case kKeyShiftF7:
      if (n <= 1) {
        n = 0;
      } else {
        FenceOutline(c, 0, false);
        --n;
      }
      if (n == 0) s.step = 1;
      return;
    case kKeyShiftF8:
      if (n >= 3) {
        FenceOutline(c, 0, false);
        n = 0;
        s.step = 1;
      }
      return;
    case kKeyExitCode:
      if (n == 1 || n == 2) {
        FenceOutline(c, 0, false);
        n = 0;
        s.step = 1;
        gAutoCrossing = s.savedAutoCrossing != 0;
      } else {
        FenceFinish(s, req, c);
      }
      return;
    case kKeyF1:
      FenceOutline(c, 0, false);
      if (gAutoCrossing && SavevarSelCrossing() && lbl_key_on(1)) {
        gAutoCrossing = false;
        SetSavevarSelCrossing(false);
        lblsetti(1, kLabelCrossing, false);
        lblson(false);
      } else {
        bool on = SavevarSelCrossing();
        msgtoggle(on, kMsgCrossingOn, kMsgCrossingOff);
        SetSavevarSelCrossing(on);
      }
      return;
    default:
      break;
  }
  if (FnKeyConv(key) > 0) return;
  OtherKey(s, req, c, key, 4);
}

// ---- 604: the display of each step ----

void PickLabels(SelEntsExState& s, const FullCells& c) {
  if (c.labels) {
    if (s.saveLabels)
      lbl_save(*c.labels);
    else
      lbl_restore(*c.labels, false);
  }
  const int32_t mode = SelMode();
  lblsetti(1, kLabelSelEntity, mode == kSelEntity);
  lblsetti(2, kLabelSelGroup, mode == kSelGroup);
  lblsetti(3, kLabelSelArea, mode == kSelArea);
  lblsetti(4, kLabelSelFence, mode == kSelFence);
  if (UseGlobalMask() && s.mask) {
    FilterNormalize(*s.mask);
    lblsetti(5, kLabelMask, s.mask->active != 0);
  } else {
    Lblseti(5, kLabelActiveSet);
  }
  lblsetti(6, kLabelLayerSearch, SavevarLayerSearch());
  lblson1();
  s.saveLabels = 0;
}

void PickPrompt(SelEntsExRec* req) {
  const int32_t mode = SelMode();
  if (mode == kSelFence) {
    fence_prompt(1, PromptText(req));
    return;
  }
  std::string t;
  strcati(t, 255, kMsgSelPrefix);
  strcati(t, 255, mode == kSelGroup ? kMsgSelGroup : mode == kSelArea ? kMsgSelArea : kMsgSelEntity);
  strappend(t, 255, PromptText(req));
  strcati(t, 255, kMsgSelSuffix);
  wrtmsg(t, true);
}

int32_t ShowStep(SelEntsExState& s, SelEntsExRec* req, const FullCells& c) {
  switch (s.step) {
    case 1:
      RubberOff();
      PickLabels(s, c);
      PickPrompt(req);
      return AskPoint(s);
    case 2: {
      int32_t next = kResultDone;
      callGlobalesc(s.escapeKey, &s.escape, &next);
      return next;
    }
    case 3: {
      Lblsinit();
      lblsetti(1, kLabelCrossing, SavevarSelCrossing());
      if (CrosshairRotated()) lblsetti(2, kLabelRotatedArea, SavevarSelAreaRotated());
      if (Prefs.AutoFence) lblsetti(4, kLabelSelFence, s.fenceFromArea != 0);
      Lblseti(20, kLabelExit);
      lblson(false);
      std::string t;
      strcati(t, 255, kMsgSelSecondCorner);
      strappend(t, 255, PromptText(req));
      strcati(t, 255, kMsgSelSuffix);
      wrtmsg(t, true);
      drag_mode = CrosshairRotated() && SavevarSelAreaRotated() ? kDragRotatedArea : kDragArea;
      Cursor().ref_point = *c.firstCorner;
      Cursor().rubber_box = 1;
      return AskPoint(s);
    }
    case 4: {
      const int32_t n = *c.count;
      Lblsinit();
      if (n < 3) {
        Lblseti(18, kLabelFenceUndo);
        Lblseti(20, kLabelExit);
      } else {
        Lblseti(18, kLabelFenceClose);
        Lblseti(20, kLabelFenceDone);
      }
      lblsetti(1, kLabelCrossing, SavevarSelCrossing());
      if (Prefs.AutoFence && n <= 1) lblsetti(4, kLabelSelFence, s.fenceFromArea != 0);
      Lblseti(17, kLabelFenceBack);
      lblson(false);
      FenceOutline(c, 1, false);
      fence_prompt(n + 1, PromptText(req));
      Cursor().rubber_box = 0;
      if (n == 0) {
        RubberOff();
      } else {
        Cursor().ref_point = c.points[n == 1 ? 0 : n - 1];
        if (n == 1 && SavevarSelCrossing()) {
          drag_mode = kDragCrossingLine;
        } else {
          Cursor().rubber_line = 1;
        }
      }
      return AskPoint(s);
    }
    case 5: {
      int32_t next = kResultDone;
      callMask(s.mask, &s.maskRequest, &next);
      return next;
    }
    default:
      return Finish(s, req, c);
  }
}

}  // namespace

// ---- settings ------------------------------------------------------------------------------

int32_t SelMode() {
  const int32_t m = SavevarSelMode();
  return m >= kSelGroup && m <= kSelFence ? m : kSelEntity;
}

bool AutoCrossing() {
  if (!gAutoCrossingSet) {
    gAutoCrossing = Prefs.AutomaticCrossingSelection;
    gAutoCrossingSet = true;
  }
  return gAutoCrossing;
}

void SetAutoCrossing(bool on) {
  gAutoCrossing = on;
  gAutoCrossingSet = true;
}

bool SelectionRunning() { return gSelRunning; }

// ---- routines ------------------------------------------------------------------------------

bool sel_area_reversed(const point& first, const point& second) {
  const point arm = Cursor().cross_hair.arm1;
  const double len = std::hypot(arm.x, arm.y);
  if (!(len > 0)) return false;
  const double ux = arm.x / len, uy = arm.y / len;
  const double d = (second.x - first.x) * ux + (second.y - first.y) * uy;
  const point p{first.x + d * ux, first.y + d * uy, first.z};
  return std::fabs(angle(first, p)) > std::numbers::pi / 2;
}

void fence_prompt(int32_t n, const std::string& prompt) {
  std::string t;
  const std::string style = msg_get(kMsgFenceStyle);
  if (!style.empty() && style[0] == '*') {
    strcati(t, 255, kMsgFenceOrdinalLead);
    strappend(t, 255, std::to_string(n));
    const char* suffix = "th";
    if (n < 10 || n > 20) {
      switch (n % 10) {
        case 1:
          suffix = "st";
          break;
        case 2:
          suffix = "nd";
          break;
        case 3:
          suffix = "rd";
          break;
        default:
          break;
      }
    }
    strappend(t, 255, suffix);
    strcati(t, 255, kMsgFenceOrdinalTail);
  } else {
    strcati(t, 255, kMsgFenceLead);
    strappend(t, 255, std::to_string(n));
    strcati(t, 255, kMsgFenceMid);
  }
  strappend(t, 255, prompt);
  strcati(t, 255, kMsgFenceEnd);
  wrtmsg(t, true);
}

void fence_draw_outline(point* points, int32_t count, int32_t mode, bool closed) {
  if (!points || count <= 0 || count > kFenceRoom) return;
  const int32_t sides = closed ? count : count - 1;
  if (count == 3 && !SavevarSelCrossing() && AutoCrossing()) {
    bool convex = false;
    int32_t orientation = 0;
    poly_orient(points, 3, convex, orientation);
    if (orientation != -1 && mode != 0) {
      fence_draw_outline(points, count, 0, false);
      lblsetti(1, kLabelCrossing, true);
      lblson(false);
      SetSavevarSelCrossing(true);
    }
  }
  const bool crossing = SavevarSelCrossing();
  const point savedRef = Cursor().ref_point;
  for (int32_t i = 0; i < sides; ++i) {
    const point a = points[i], b = points[(i + 1) % count];
    if (crossing) {
      Cursor().ref_point = a;
      preview_line_ent(b, static_cast<uint8_t>(mode));
    } else {
      ent_draw_line(a, b, mode);
    }
  }
  Cursor().ref_point = savedRef;
}

// ---- previous selection ------------------------------------------------------------------

void PrevSelClear() { gPrev = PrevSel{}; }

void PrevSelAdd(lgl_addr addr) {
  if (isnil(addr) || gPrev.index.count(addr)) return;
  if (gPrev.removed > 64 && gPrev.removed * 2 > gPrev.entries.size()) Compact();
  gPrev.index[addr] = gPrev.entries.size();
  gPrev.entries.push_back(addr);
}

void PrevSelRemove(lgl_addr addr) {
  auto it = gPrev.index.find(addr);
  if (it == gPrev.index.end()) return;
  gPrev.entries[it->second] = NilAddr();
  gPrev.index.erase(it);
  ++gPrev.removed;
}

bool PrevSelContains(lgl_addr addr) { return gPrev.index.count(addr) != 0; }

bool PrevSelAt(int32_t index, lgl_addr& addr) {
  if (index < 0 || static_cast<size_t>(index) >= gPrev.entries.size()) return false;
  addr = gPrev.entries[static_cast<size_t>(index)];
  return true;
}

int32_t PrevSelCount() { return static_cast<int32_t>(gPrev.index.size()); }

std::vector<lgl_addr> PrevSelSnapshot() {
  std::vector<lgl_addr> out;
  out.reserve(gPrev.index.size());
  for (lgl_addr a : gPrev.entries)
    if (!isnil(a)) out.push_back(a);
  return out;
}

void PrevSelRestore(const std::vector<lgl_addr>& entries) {
  PrevSelClear();
  for (lgl_addr a : entries) PrevSelAdd(a);
}

// ---- states --------------------------------------------------------------------------------

namespace {

// The frame both plain selection states share: the caller's request comes
// as the argument; on entry enter requests the state that selects and the
// caller's options are handed on; on the continue its answer goes back.
template <typename State, typename Req, typename Enter>
int32_t RelaySelection(uint8_t action, void** record, void** args, Enter enter) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(State));
    return kResultDone;
  }
  auto& s = Own<State>(record);
  auto* req = args ? static_cast<Req*>(*args) : nullptr;
  if (action == kActionCancel || !req) {
    s.active = 0;
    return kResultDone;
  }
  if (action == kActionEnter) {
    s.active = 1;
    int32_t next = kResultDone;
    enter(s, *req, next);
    HandOptions(s.request, *req);
    return next;
  }
  if (s.active == 1) HandBack(*req, s.request);
  s.active = 0;
  return kResultDone;
}

}  // namespace

int32_t selents_msg_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  return RelaySelection<SelEntsMsgState, SelEntsMsgRec>(
      action, record, args, [](SelEntsMsgState& s, SelEntsMsgRec& req, int32_t& next) {
        std::string text;
        strcati(text, 255, req.prompt);
        callSelEnts(text, req.entity, req.mode, &s.request, &next);
      });
}

int32_t selents_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  return RelaySelection<SelEntsState, SelEntsRec>(
      action, record, args, [](SelEntsState& s, SelEntsRec& req, int32_t& next) {
        callSelEntsEx(req.prompt.str(), req.entity, req.mode, 1, &s.stepVar, &s.labels, &s.firstCorner,
                      &s.fenceCount, &s.request, &next);
      });
}

int32_t selents_full_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(SelEntsExState));
    return kResultDone;
  }
  auto& s = Own<SelEntsExState>(record);
  auto* req = args ? static_cast<SelEntsExRec*>(*args) : nullptr;
  if (!req) return kResultDone;
  const FullCells c = Cells(req);
  if (action == kActionCancel) {
    s.step = 0;
    RubberOff();
    ClearRunning();
    gAutoCrossing = s.savedAutoCrossing != 0;
    return kResultDone;
  }
  if (action == kActionEnter) {
    s.fenceFromArea = 0;
    s.step = req->option;
    s.mask = req->mask;
    if (s.step == 1) {
      s.saveLabels = 1;
      *c.count = 0;
      SetSavevarSelCrossing(false);
    } else {
      s.saveLabels = 0;
    }
    gSelRunning = true;
    PickWindow().keep_5000 = 1;
    if (s.step < 0 || s.step > 5) s.step = 1;
    s.savedAutoCrossing = AutoCrossing() ? 1 : 0;
    req->result = 1;
    return ShowStep(s, req, c);
  }
  // Continue.
  const bool isPoint = s.pick.kind == 0;
  const point p = ReqPoint(s.pick);
  const int32_t key = s.pick.key;
  switch (s.step) {
    case 1:
      if (isPoint)
        PickPoint(s, req, c, p);
      else
        PickKey(s, req, c, key);
      break;
    case 2:
      s.step = s.returnStep;
      if (s.step != 0) req->result = 1;
      break;
    case 3:
      if (isPoint)
        CornerPoint(s, req, c, p);
      else
        CornerKey(s, req, c, key);
      break;
    case 4:
      if (isPoint)
        FencePoint(s, req, c, p);
      else
        FenceKey(s, req, c, key);
      break;
    case 5:
      if (s.maskRequest.useSet)
        SelUseActiveSet(s, req, c);
      else if (s.maskRequest.useList)
        SelUsePrevious(s, req, c);
      else
        s.step = 1;
      break;
    default:
      s.step = 0;
      break;
  }
  return ShowStep(s, req, c);
}

void RegisterSelectionStates() {
  RegisterStateProc(kMenuSelEntsMsg, &selents_msg_state);
  RegisterStateProc(kMenuSelEnts, &selents_state);
  RegisterStateProc(kMenuSelEntsFull, &selents_full_state);
  RegisterMaskStates();
}

}  // namespace krvn
