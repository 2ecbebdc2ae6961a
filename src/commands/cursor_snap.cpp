#include "commands/cursor_snap.h"

#include <array>

#include "commands/input_delivery.h"

namespace krvn {

namespace {

// Modes 0..1111 by absolute value; larger values have no preview.
constexpr int32_t kDragModes = 1112;
std::array<DragRoutine, kDragModes> g_routines{};

int64_t Magnitude(int32_t mode) { return mode < 0 ? -static_cast<int64_t>(mode) : mode; }

}  // namespace

void cursor_snap() { cursor_point = cursor_point_raw; }

void cursor_settings() {}

void drag_entry(const point&, uint8_t) {}

void ref_marker_draw(uint8_t) {}

void set_drag_routine(int32_t mode, DragRoutine routine) {
  const int64_t m = Magnitude(mode);
  if (m < kDragModes) g_routines[static_cast<size_t>(m)] = routine;
}

DragRoutine drag_routine(int32_t mode) {
  const int64_t m = Magnitude(mode);
  return m < kDragModes ? g_routines[static_cast<size_t>(m)] : nullptr;
}

void drag_call(DragRoutine routine, const point& pt, uint8_t draw) {
  if (routine != nullptr) routine(pt, draw);
}

}  // namespace krvn
