#include "plotting/layout_view_frames.h"

#include <map>
#include <vector>

#include "commands/input_delivery.h"
#include "commands/pick_state.h"
#include "core/global_state.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "display/view_routines.h"
#include "display/view_window.h"

namespace krvn {

namespace {

constexpr int32_t kMsgFrameScale = 4855;
constexpr int32_t kMsgFrameLinked = 5515;

using FrameList = std::vector<detailrectype>;

// The frames of each open drawing, by its address space's handle: a
// handle is never given twice, so a closed drawing's frames are never
// another drawing's.
std::map<AddrSpaceId, FrameList>& AllFrames() {
  static std::map<AddrSpaceId, FrameList> frames;
  return frames;
}

void ResetLayoutViewFrames() {
  AllFrames().clear();
  LayoutHoverMode() = false;
}
KRVN_GLOBAL_RESET(&ResetLayoutViewFrames);

// The active drawing's frames; null without an active drawing.
FrameList* ActiveFrames(bool create) {
  const AddrSpaceId id = ActiveAddrSpaceId();
  if (id == 0) return nullptr;
  auto& all = AllFrames();
  auto it = all.find(id);
  if (it != all.end()) return &it->second;
  if (!create) return nullptr;
  // Drawings closed since the last registration leave their frames here.
  for (auto stale = all.begin(); stale != all.end();)
    stale = AddrSpaceFromId(stale->first) ? std::next(stale) : all.erase(stale);
  return &all[id];
}

std::string Cut(std::string s) {
  if (s.size() > static_cast<size_t>(kLayoutFrameNameWidth)) s.resize(kLayoutFrameNameWidth);
  return s;
}

bool StrictlyInside(const detailrectype& f, const point& w) {
  const double x1 = std::min(f.corner1.x, f.corner2.x), x2 = std::max(f.corner1.x, f.corner2.x);
  const double y1 = std::min(f.corner1.y, f.corner2.y), y2 = std::max(f.corner1.y, f.corner2.y);
  return w.x > x1 && w.x < x2 && w.y > y1 && w.y < y2;
}

// A window point of the frames back in drawing units.
point DrawingPointOf(const point& w) {
  point p{0, 0, 0};
  pix_to_dwg(p.x, p.y, w.x, w.y * screen_aspect());
  return p;
}

double PlanDistanceSquared(const point& a, const point& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

}  // namespace

point LayoutFrameWindowPoint(const point& drawing) {
  point w{0, 0, 0};
  view_dwg_to_pix(w.x, w.y, drawing.x, drawing.y);
  w.y /= screen_aspect();
  return w;
}

void RegisterLayoutFrame(bool add, const point& corner1, const point& corner2, int32_t scaleIndex,
                         const std::string& name, lgl_addr view) {
  FrameList* frames = ActiveFrames(add);
  if (!frames) return;
  if (!add) {
    for (auto it = frames->begin(); it != frames->end(); ++it)
      if (eq_lgl_addr(it->view, view)) {
        frames->erase(it);
        return;
      }
    return;
  }
  detailrectype f;
  f.corner1 = corner1;
  f.corner2 = corner2;
  f.view = view;
  f.name = Cut(name);
  f.scaleIndex = scaleIndex;
  ViewRecord v;
  AtrRecord a;
  if (view_get(v, view) && atr_viewfind(v, kLayoutLinkedAtr, a)) {
    f.linked = true;
    f.linkedName = Cut(TrimBlanks(AtrString(a)));
  }
  frames->push_back(std::move(f));
}

void ClearLayoutFrames() {
  if (FrameList* frames = ActiveFrames(false)) frames->clear();
}

int32_t LayoutFrameCount() {
  const FrameList* frames = ActiveFrames(false);
  return frames ? static_cast<int32_t>(frames->size()) : 0;
}

std::vector<detailrectype> LayoutFrames() {
  const FrameList* frames = ActiveFrames(false);
  return frames ? *frames : std::vector<detailrectype>();
}

bool LayoutFrameAt(const point& drawing, detailrectype& frame) {
  const FrameList* frames = ActiveFrames(false);
  if (!frames) return false;
  const point w = LayoutFrameWindowPoint(drawing);
  const detailrectype* best = nullptr;
  double bestDistance = 0.0;
  for (const detailrectype& f : *frames) {
    if (!StrictlyInside(f, w)) continue;
    const point mid{(f.corner1.x + f.corner2.x) / 2, (f.corner1.y + f.corner2.y) / 2, 0.0};
    const double d = PlanDistanceSquared(DrawingPointOf(mid), drawing);
    if (!best || d < bestDistance) {
      best = &f;
      bestDistance = d;
    }
  }
  if (!best) return false;
  frame = *best;
  return true;
}

void RenameLayoutFrame(lgl_addr view, const std::string& name) {
  FrameList* frames = ActiveFrames(false);
  if (!frames) return;
  for (detailrectype& f : *frames)
    if (eq_lgl_addr(f.view, view)) {
      f.name = Cut(name);
      return;
    }
}

bool LayoutFrameHoverAt(const point& drawing, std::string& hint, lgl_addr& view, point corners[4]) {
  detailrectype f;
  if (!LayoutFrameAt(drawing, f)) return false;
  std::string text = f.name + msg_get(kMsgFrameScale) + TrimBlanks(ScaleEntryName(f.scaleIndex));
  if (f.linked) text += msg_get(kMsgFrameLinked) + "\"" + f.linkedName + "\"";
  hint = Cut(text);
  view = f.view;
  if (corners) {
    constexpr double kGrow = 3.0;
    const double x1 = std::min(f.corner1.x, f.corner2.x) - kGrow, x2 = std::max(f.corner1.x, f.corner2.x) + kGrow;
    const double y1 = std::min(f.corner1.y, f.corner2.y) - kGrow, y2 = std::max(f.corner1.y, f.corner2.y) + kGrow;
    corners[0] = DrawingPointOf(point{x1, y1, 0});
    corners[1] = DrawingPointOf(point{x2, y1, 0});
    corners[2] = DrawingPointOf(point{x2, y2, 0});
    corners[3] = DrawingPointOf(point{x1, y2, 0});
  }
  return true;
}

bool LayoutFrameHoverAtCursor(std::string& hint, lgl_addr& view) {
  return LayoutFrameHoverAt(cursor_point_raw, hint, view, nullptr);
}

bool IsLayoutViewUnderPoint(const point& drawing, lgl_addr view) {
  detailrectype f;
  return LayoutFrameAt(drawing, f) && eq_lgl_addr(f.view, view);
}

bool PlotLayoutAtCursor(std::string& name, lgl_addr& view) {
  detailrectype f;
  if (!LayoutFrameAt(cursor_point_raw, f)) return false;
  name = f.name;
  view = f.view;
  return true;
}

bool& LayoutHoverMode() {
  // One flag with the drawing window's plot-layout mode: whatever shows the
  // sheet's hover also makes the pick state open the plot-layout popup.
  return PickWindow().plot_layout_mode;
}

void LayoutHoverOff() {
  // Taken off while the mode still says what the window shows.
  if (LayoutHoverMode())
    Shell().DrawingMouseLeft();
  LayoutHoverMode() = false;
}

bool LayoutDetailAt(const point& at, point corners[4], int64_t& address, std::string& hint) {
  lgl_addr view = NilAddr();
  if (!LayoutFrameHoverAt(at, hint, view, corners)) return false;
  address = static_cast<int64_t>(lgl_addr_key(view)) + 1;
  return true;
}

}  // namespace krvn
