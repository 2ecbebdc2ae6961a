// The freehand command (menu 550): every cursor move while a stroke is
// drawn appends a vertex to a chain of the drawing; a click or the exit key
// stores the stroke as lines, 3D lines or one polyline that takes the
// chain over. A stroke that is not stored leaves no vertex behind.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/request_functions.h"
#include "core/lgl_addr.h"
#include "core/point.h"

namespace krvn {

inline constexpr int32_t kMenuFreehand = 550;
inline constexpr int32_t kDragFreehand = 52;
inline constexpr int32_t kMsgFreehandLines = 1821;
inline constexpr int32_t kMsgFreehand3DLines = 1822;

struct FreehandState {
  int32_t state;
  uint8_t closed;
  int32_t escapeKey;
  int32_t escapeArg;
  PointRequest request;
  ValueRequest escape;
};
static_assert(std::is_trivially_copyable_v<FreehandState>);

// The chain of the stroke under way (nil while none is).
lgl_addr freehand_first();
lgl_addr freehand_last();

bool freehand_start(point first);
void freehand_drag(const point& pt, uint8_t draw);
void freehand_draw(int32_t drawMode, lgl_addr first, lgl_addr last, bool closed);
bool freehand_close_seg(lgl_addr first, lgl_addr last, int32_t kind);
// The stored count.
int32_t freehand_store_lines(lgl_addr& first, lgl_addr& last, bool closed);
int32_t freehand_store_3dlines(lgl_addr& first, lgl_addr& last, bool closed);
bool freehand_store_pline(lgl_addr& first, lgl_addr& last, bool closed);
// Erases and deletes the stroke under way, if any.
void freehand_discard();

int32_t freehand_state(int32_t menu, uint8_t action, void** record, void** args);

void RegisterFreehandState();

}  // namespace krvn
