#include "edit2d/edit_common.h"

#include <cmath>
#include <exception>
#include <string>

#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "core/text_composers.h"
#include "database/attributes.h"
#include "database/entity_copy.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "display/redraw.h"
#include "geometry/vectors.h"
#include "commands/active_drawing.h"

namespace krvn {

namespace {

constexpr int32_t kMsgOn1389 = 1389;  // the copies go into the active set
constexpr int32_t kMsgCopyOffset = 1477;
constexpr int32_t kMsgAngleWord = 846;
constexpr int32_t kMsgZWord = 5079;
constexpr int32_t kMsgKeepGroupsOn = 4853;
constexpr int32_t kMsgKeepGroupsOff = 4854;
constexpr int32_t kCaptionExclude = 1591;
constexpr int32_t kPromptExclude = 6603;

}  // namespace

EditPass::EditPass(bool collect, std::initializer_list<int32_t> scratch) : uncaught_(std::uncaught_exceptions()) {
  int i = 0;
  for (int32_t n : scratch)
    if (i < 6) scratch_[i++] = n;
  ShowBusyCursor(true);
  saved_ = SavevarSelSetBits();
  if (collect && (saved_ & kActSelAddBit)) {
    collecting_ = true;
    SetSavevarSelSetBits(0);
  }
}

EditPass::~EditPass() {
  if (collecting_) SetSavevarSelSetBits(saved_);
  if (std::uncaught_exceptions() > uncaught_) {
    for (int32_t n : scratch_)
      if (n >= 0) ssClear(n);
  }
  ShowBusyCursor(false);
}

void EditPass::copy_add_to_selset(int32_t from, bool moveOut) {
  if (!collecting_) return;
  collecting_ = false;
  SetSavevarSelSetBits(saved_);
  const int32_t low = saved_ & 0xFF;
  if (low == 0) return;
  int32_t set = 0;
  while (!((low >> set) & 1)) ++set;
  if (set > 7) return;
  wrtmsgi(kMsgOn1389, true);
  SelSetCursor at{};
  lgl_addr addr;
  EntRecord e;
  ss_first(from, at, addr);
  while (!isnil(addr)) {
    const lgl_addr current = addr;
    ss_next(at, addr);
    if (!ent_get(e, current, false)) continue;
    ssAdd(set, e);
    if (moveOut) ssDel(from, e);
  }
}

TimeTrack::TimeTrack() { TimeTrackStart(); }
TimeTrack::~TimeTrack() { TimeTrackStop(); }

bool CopyMoved(const EntRecord& source, point disp, const RotRecord* rot, int32_t addTo) {
  EntRecord c;
  if (!ent_copy(source, c, false, true)) return false;
  if (rot) {
    RotRecord turn = *rot;
    ent_rotatein(c, turn, true);
  }
  ent_movein(c, disp, true);
  ent_update(c);
  if (addTo >= 0 && addTo <= 15) ssAdd(addTo, c);
  if (SavevarCopyKeepsGroups()) {
    TKVAddrSpace* space = AddrSpaceFromId(c.space);
    const bool end = ent_isgrpend(AddrSpaceFromId(source.space), source.addr);
    ent_setgrpendin(space, c.addr, end);
    if (end) lyr_endgroup(c.layer);
  }
  ent_draw_dl(c, 1, true);
  return true;
}

bool MoveInPlace(EntRecord& e, point disp) {
  ent_draw_dl(e, 0, true);
  const bool ok = ent_movein(e, disp, true) && ent_update(e);
  ent_draw_dl(e, 1, true);
  return ok;
}

void ApplyCopyKeepsGroupsIni() {
  std::string text = Read_Ini_String("General", "Copy Keeps Groups");
  if (text.size() < 2) return;
  SetSavevarCopyKeepsGroups(Read_Ini_Bool("General", "Copy Keeps Groups", true));
}

void ApplyAndCopyIni() {
  if (!Read_Ini_Bool("General", "AndCopyRemembersStatus", true)) SetSvAndCopy(false);
}

point vec_rot90(point v) { return point{-v.y, v.x, v.z}; }

bool OffsetFinite(point v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void offset_readout(int32_t first, point v) {
  std::string s;
  strcpyi(s, kShortMax, first);
  strcat_dis(s, kShortMax, std::sqrt(v.x * v.x + v.y * v.y));
  strcati(s, kShortMax, kMsgAngleWord);
  strcat_ang(s, kShortMax, false, atan2_snap(v.x, v.y));
  strcati(s, kShortMax, kMsgZWord);
  strcat_dis(s, kShortMax, v.z);
  strappend(s, kShortMax, ".");
  wrterr(s, true);
}

void copy_offset_msg(point offset) { offset_readout(kMsgCopyOffset, offset); }

point LastOffset() {
  const point v = SavevarLastOffset();
  return OffsetFinite(v) ? v : point{0.0, 0.0, 0.0};
}

void SetLastOffset(point v) {
  if (OffsetFinite(v)) SetSavevarLastOffset(v);
}

int32_t CollectSources(ModeRecord& mode, int32_t into, bool excluding) {
  mode_stp(mode);
  mode_lyrlocked(mode, false);
  int32_t n = 0;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, mode); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, mode);
    if (excluding && ssMember(kSetHilite, e)) continue;
    if (ssAdd(into, e)) ++n;
  }
  return n;
}

void FlipHighlights(ModeRecord& mode) {
  mode_lyrlocked(mode, false);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, mode); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, mode);
    hi_lite(!ssMember(kSetHilite, e), e, true, true);
  }
}

void EndEditing(int32_t sources) {
  ClearHighlights();
  ssClear(sources);
  ssClear(kSetScratch15);
}

point PickedPoint(const PointRequest& p) { return point{p.point[0], p.point[1], p.point[2]}; }

point Scaled(point v, double f) { return point{v.x * f, v.y * f, v.z * f}; }

void TakeDisplacement(point& into, point v, void (*readout)(point)) {
  if (!OffsetFinite(v)) return;
  into = v;
  readout(v);
  SetLastOffset(v);
}

void ToggleKeepGroups() {
  bool on = SavevarCopyKeepsGroups();
  msgtoggle(on, kMsgKeepGroupsOn, kMsgKeepGroupsOff);
  SetSavevarCopyKeepsGroups(on);
}

void ToggleExclude(uint8_t& exclude, int32_t& step, int32_t& savedStep, int32_t excludeStep) {
  if (exclude) {
    ClearHighlights();
    exclude = 0;
  } else {
    exclude = 1;
    savedStep = step;
    step = excludeStep;
  }
}

int32_t ShowExclude(ModeRecord& mode, point* fence, SelEntsMsgRec* request) {
  int32_t next = kResultDone;
  wrtlvli(kCaptionExclude);
  Lblsinit();
  callSelEntsMsg(kPromptExclude, &mode, fence, request, &next);
  return next;
}

void ContinueExclude(const SelEntsMsgRec& sel, ModeRecord& mode, int32_t& step, int32_t savedStep) {
  if (sel.result == 0) FlipHighlights(mode);
  else if (sel.key == kKeyExitCode) step = savedStep;
}

void FinishCopies(EditPass& pass, int32_t from) {
  if (!SavevarCopyKeepsGroups()) stopgroup_all();
  if (pass.Collecting()) pass.copy_add_to_selset(from, false);
}

void EndRun() {
  ssHilite(kSetHilite, true, true, true, true);
  // Each run over a selection is one undo step.
  UndoSetStopPoint(GetCurrentUndoBuf());
}

void StoreSystemPoint(const char* name, point p) {
  AtrRecord r;
  if (atr_find(SavevarHeaderAtrFirst(), name, r)) {
    r.value.pntVal = p;
    atr_update(r);
    return;
  }
  atr_init(r, 5);
  SetAtrName(r, name);
  r.value.pntVal = p;
  atr_link2sys(r);
}

}  // namespace krvn
