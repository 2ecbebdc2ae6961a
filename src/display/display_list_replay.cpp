// Replaying a display list: the slots the view meets, found through the
// spatial index, drawn through the sink in slot order.

#include "display/display_list.h"

#include <cmath>
#include <vector>

#include "core/drawing_state.h"
#include "display/cached_drawing.h"
#include "display/drawing_surface.h"

namespace krvn {

namespace {

// The most slots whose room a replay keeps for the next (16 MiB).
constexpr size_t kKeptReplaySlots = size_t{1} << 20;

// The slots of the last replay; kept, so that a replay of a view does not
// allocate.
std::vector<DLSpatialHit>& ReplaySlots() {
  static std::vector<DLSpatialHit> slots;
  return slots;
}

// The box of the view, when the index is to name what the view meets:
// not when the view covers every listed box.
bool IndexedView(const KVDispList& l, const TDrawData& sink, Point2D& lo, Point2D& hi) {
  // Every listed slot has its box in the index; a count that disagrees
  // means the index cannot be trusted to name them all.
  if (l.spatial.Count() > l.slot_list.Count()) return false;
  dl_view_box(sink, lo, hi);
  return lo.x <= hi.x && lo.y <= hi.y && !l.spatial.Covers(lo, hi);
}

}  // namespace

void dl_view_box(const TDrawData& sink, Point2D& min, Point2D& max) {
  // The list keeps view coordinates, which a pan or a zoom leaves as they
  // are: the sink's clip box is already in them.
  min = Point2D{sink.clip_min.x, sink.clip_min.y};
  max = Point2D{sink.clip_max.x, sink.clip_max.y};
}

bool dl_view_slots(const KVDispList& l, const TDrawData& sink, std::vector<int32_t>& slots) {
  slots.clear();
  Point2D lo;
  Point2D hi;
  if (!IndexedView(l, sink, lo, hi)) return false;
  l.spatial.Query(lo, hi, slots);
  const int32_t n = l.slot_list.Count();
  for (const int32_t s : slots)
    if (s < 0 || s >= n) return false;
  return true;
}

namespace {

// What the view did since the list was drawn last, as the drawing of its
// records takes it: their screen vectors serve a view moved, not scaled.
void TakeViewChange(KVDispList& l) {
  if (!l.view_kept) {
    l.replaying = 0;
    return;
  }
  const ViewTransform& a = l.view_now;
  const ViewTransform& b = l.view_at_build;
  l.view_change = 1;
  if (std::fabs(a.offset_x - b.offset_x) > 0.001 || std::fabs(a.offset_y - b.offset_y) > 0.001)
    l.view_change += 2;
  const bool scaled = std::fabs(a.scale_x - b.scale_x) > 0.001 || std::fabs(a.scale_y - b.scale_y) > 0.001;
  if (scaled) l.view_change += 4;
  l.replaying = scaled ? 0 : 1;
}

// Draws the slots the view meets through the sink, in slot order, and
// counts those that drew nothing (empty); the sink's break code comes back
// in breakCode.
void DrawSlots(KVDispList& l, int32_t& breakCode, int32_t& empty) {
  const int32_t n = l.slot_list.Count();
  TDrawData& sink = draw_data;
  dd_begin(sink, &l);
  dd_setup(sink, nullptr);
  sink.break_code = breakCode;
  sink.poll_on = 1;
  empty = 0;
  // A slot the index leaves out lies outside the view: drawing it would
  // draw nothing. The slots found come in the order of the slots, so the
  // picture is the one the walk over every slot makes; each comes with its
  // entity, so the slots themselves are not read.
  std::vector<DLSpatialHit>& shown = ReplaySlots();
  shown.clear();
  Point2D lo;
  Point2D hi;
  if (IndexedView(l, sink, lo, hi)) {
    l.spatial.Query(lo, hi, shown);
    dl_replay_pass(l, shown.data(), shown.size(), empty);
    empty = n - l.spatial.Count();
    // Kept for the next replay, which mostly shows a few thousand slots;
    // a view of most of a big drawing would keep its 16 bytes a slot for
    // as long as the program runs (128 MiB at ten million lines), where
    // taking them again costs the next such replay a few per cent.
    if (shown.capacity() > kKeptReplaySlots) std::vector<DLSpatialHit>().swap(shown);
  } else {
    dl_replay_pass(l, l.slot_list.Data(), n, empty);
  }
  dd_flush(sink);
  breakCode = sink.break_code;
}

// What the list keeps of the view it was drawn for, the next replay's
// measure of what changed.
void ViewDrawn(KVDispList& l) {
  l.view_at_build = l.view_now;
  l.view_kept = 1;
  l.replaying = 0;
}

}  // namespace

bool dl_replay(KVDispList& l, int32_t& breakCode) {
  const int32_t n = l.slot_list.Count();
  if (!dl_rect_listed(l) || l.state != kDLActive) return false;
  if (n == 0 && !l.incomplete) return false;
  if (l.built_proj != SvViewMode() || l.too_sparse || l.incomplete) {
    dl_clear(l);
    return false;
  }
  TakeViewChange(l);
  const LongDrawing whole;
  int32_t empty = 0;
  DrawSlots(l, breakCode, empty);
  MyBitBlast();
  ViewDrawn(l);
  if (breakCode == -1) return true;
  if (empty == n && breakCode == 0) {
    dl_clear(l);
    return false;
  }
  if (n > 100000 && empty > n / 2) l.too_sparse = 1;
  return empty < n;
}

void dl_drawn_as_replayed(KVDispList& l) {
  TakeViewChange(l);
  ViewDrawn(l);
}

void dl_draw_listed(KVDispList& l, int32_t& breakCode) {
  if (l.slot_list.Count() == 0 || !dl_rect_listed(l) || l.state != kDLActive || l.built_proj != SvViewMode())
    return;
  const uint8_t replaying = l.replaying;
  const uint8_t change = l.view_change;
  KVDispList* const sinkList = draw_data.list;
  TakeViewChange(l);
  int32_t empty = 0;
  DrawSlots(l, breakCode, empty);
  l.replaying = replaying;
  l.view_change = change;
  draw_data.list = sinkList;
}

}  // namespace krvn
