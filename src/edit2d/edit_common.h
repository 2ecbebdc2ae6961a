// What the copy, the arrays, the move and the drag share: the scratch sets,
// the request record of their input states, the pass bracket that keeps the
// busy cursor, the active selection sets and the scratch sets right on every
// way out, the copy or move of one entity by a displacement, the readouts of
// a displacement, the exclude mode and the walks over a scratch set.
//
// Sources are always collected into a scratch set before the first copy is
// made, so a pass never meets its own copies.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "commands/entity_highlight.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/entity_transform.h"
#include "database/iteration_modes.h"
#include "commands/selection.h"

namespace krvn {

// Scratch selection sets of the editing commands (10 holds the highlighted
// entities).
inline constexpr int32_t kSetScratch9 = 9;
inline constexpr int32_t kSetHilite = 10;
inline constexpr int32_t kSetScratch14 = 14;
inline constexpr int32_t kSetScratch15 = 15;
// Bit 15 of act_selsets: new entities go into the lowest active set.
inline constexpr int32_t kActSelAddBit = 1 << 15;

// The request record of whichever input state a command runs.
union EditRequest {
  PointRequest pick;
  SelEntsMsgRec sel;
  SelEntsRec selText;
  IntRequest count;
  DisRequest dis;
  MovedragArgs drag;
  ValueRequest escape;
  RealRequest real;
};

// A pass over entities. While it lives the busy cursor shows; with collect
// and bit 15 of act_selsets set, act_selsets is remembered and 0, so that
// new entities are not added to the active set one by one. Leaving puts
// both back, also when a database error unwinds the pass; such an error
// also empties the scratch sets given, so none is saved with the drawing.
class EditPass {
 public:
  EditPass(bool collect, std::initializer_list<int32_t> scratch);
  ~EditPass();
  EditPass(const EditPass&) = delete;
  EditPass& operator=(const EditPass&) = delete;

  bool Collecting() const { return collecting_; }
  // Restores act_selsets; when its low byte names a set 0..7, message 1389
  // and every entity of set `from` joins that set (and, with moveOut, leaves
  // `from`).
  void copy_add_to_selset(int32_t from, bool moveOut);

 private:
  bool collecting_ = false;
  int32_t saved_ = 0;
  int32_t scratch_[6] = {-1, -1, -1, -1, -1, -1};
  int uncaught_ = 0;
};

// One time-stamp bracket of the shell's busy tracker.
class TimeTrack {
 public:
  TimeTrack();
  ~TimeTrack();
  TimeTrack(const TimeTrack&) = delete;
  TimeTrack& operator=(const TimeTrack&) = delete;
};

// Copies the source onto its own layer, turns the copy by rot when given,
// moves it by disp, stores and draws it and adds it to set addTo (when 0 to
// 15). With copy_keeps_groups the copy takes its source's group end. False
// when no copy could be made.
bool CopyMoved(const EntRecord& source, point disp, const RotRecord* rot, int32_t addTo);
// Moves a stored entity in place: erased, moved, stored, drawn.
bool MoveInPlace(EntRecord& e, point disp);

// "Copy Keeps Groups" of INI General: a text of two or more characters sets
// copy_keeps_groups (TRUE true, DEFAULT the default true, other texts
// false); a shorter text leaves the drawing's setting.
void ApplyCopyKeepsGroupsIni();
// false "AndCopyRemembersStatus" switches and_copy off.
void ApplyAndCopyIni();

// A quarter turn counter-clockwise in plan; length and z kept.
point vec_rot90(point v);
// A displacement of finite coordinates only.
bool OffsetFinite(point v);
// The error-line readout of a displacement: message first, its plan length,
// 846, its plan angle, 5079, its z, ".".
void offset_readout(int32_t first, point v);
void copy_offset_msg(point offset);
// The stored last displacement, when finite (else the zero vector).
point LastOffset();
void SetLastOffset(point v);

// Walks the mode (stopped at its end as the pass starts, unlocked layers
// only) into set `into`, leaving out the members of set 10 when excluding.
// Returns the number collected.
int32_t CollectSources(ModeRecord& mode, int32_t into, bool excluding);
// Every entity the mode walks, unlocked layers only, flips its highlight
// (members of set 10 off, others on).
void FlipHighlights(ModeRecord& mode);
// As a command ends or is cancelled: no highlight, and set `sources` and
// set 15 empty.
void EndEditing(int32_t sources);

// ---- steps the commands' states share ----------------------------------------------------------

// A state's own record.
template <typename R>
R& OwnRecord(void** record) {
  return *static_cast<R*>(*record);
}

// The point a point request brought back.
point PickedPoint(const PointRequest& p);
// A point kept in the drawing's system attribute of that name (a line a
// command offers again later): the attribute is updated, or made.
void StoreSystemPoint(const char* name, point p);
point Scaled(point v, double f);

// A finite displacement becomes the command's (into), is read out by
// readout and remembered as the drawing's last one; any other is ignored.
void TakeDisplacement(point& into, point v, void (*readout)(point));

// msgtoggle of copy_keeps_groups (messages 4853 and 4854).
void ToggleKeepGroups();

// The exclude key of a selection step: turning it on remembers the step in
// savedStep and goes to excludeStep; turning it off removes the highlight.
void ToggleExclude(uint8_t& exclude, int32_t& step, int32_t& savedStep, int32_t excludeStep);
// The keys the copy's and the arrays' selection steps share: F7 exclude,
// Shift+F8 group keeping, and the exit key, which removes the highlight and
// ends the command (step 0). False for any other key. The record has the
// fields exclude, step and savedStep.
template <typename R>
bool SharedSelectKey(R& r, int32_t key, int32_t excludeStep) {
  switch (key) {
    case kKeyF1 + 6: ToggleExclude(r.exclude, r.step, r.savedStep, excludeStep); return true;
    case kKeyShiftF1 + 7: ToggleKeepGroups(); return true;
    case kKeyExitCode:
      ClearHighlights();
      r.step = 0;
      return true;
    default: return false;
  }
}
// The exclude step: caption 1591 and a selection with prompt 6603.
int32_t ShowExclude(ModeRecord& mode, point* fence, SelEntsMsgRec* request);
// What a selection of the exclude step does: entities flip their highlight,
// the exit key goes back to the step remembered.
void ContinueExclude(const SelEntsMsgRec& sel, ModeRecord& mode, int32_t& step, int32_t savedStep);

// Every entity of a set, read as the walk meets it (the walk has moved on
// before fn may change it), inside one time-stamp bracket; fn returns false
// to stop the walk. False when it was stopped.
template <typename Fn>
bool ForEachInSet(int32_t set, Fn&& fn) {
  TimeTrack track;
  ModeRecord m;
  mode_init(m);
  mode_ss(m, set);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, m);
    if (!fn(e)) return false;
  }
  return true;
}

// After copies were made into set `from`: the open groups end unless
// copy_keeps_groups, and the copies join the active set when the pass
// collects them.
void FinishCopies(EditPass& pass, int32_t from);
// The end of a run over a selection: set 10 highlighted again and one undo
// step.
void EndRun();

}  // namespace krvn
