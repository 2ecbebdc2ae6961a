// Quick 2D views: ten window positions with a list scale, a name and the
// layers that were on, kept in the drawing's settings. The views menu (menu
// 600) recalls, stores and renames them and converts chosen ones into saved
// views; menu 537 recalls one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "commands/request_functions.h"
#include "core/drawing_state.h"
#include "core/record_fields.h"
#include "database/layers.h"

namespace krvn {

inline constexpr int32_t kMenuQuickViews = 600;
inline constexpr int32_t kMenuQuickViewRecall = 537;

inline constexpr int32_t kMsgQuickViewEmpty = 2094;
inline constexpr int32_t kMsgQuickViewFreeZoom = 2069;
inline constexpr int32_t kQuickViewEmptyScale = 10;
// The position of the current layer when none was recorded.
inline constexpr int32_t kNoLayerPosition = -1;

// The ten view bits of a layer: bits 0 to 9 of its stored word, which has no
// other role.
inline bool LyrViewBit(const LyrRecord& r, int32_t view) { return ((r.sword >> (view - 1)) & 1) != 0; }
inline void SetLyrViewBit(LyrRecord& r, int32_t view, bool on) {
  const int32_t bit = 1 << (view - 1);
  r.sword = on ? (r.sword | bit) : (r.sword & ~bit);
}

struct QuickViewsRecord {
  int32_t state;
  int32_t slot;        // being named
  uint8_t name[12];    // short string of 11
  uint8_t convertInOrder;
  uint8_t chosen[kViewSlotCount];
  int32_t key;
  union {
    FieldRequest field;
    ValueRequest value;
  } request;
};
static_assert(std::is_trivially_copyable_v<QuickViewsRecord>);

void quickview_recall(int32_t view);
// False with message 2069 while the window is at a free scale.
bool quickview_store(int32_t view);
bool quickview_convert(int32_t view, bool keepOrder);

// The views menu's dialog run, without the dialog: converts the chosen
// views in order (1 to 10 with the option on, else 10 to 1), each line
// going to report; the count converted.
int32_t QuickViewsConvertChosen(const uint8_t chosen[kViewSlotCount], bool inOrder,
                                const std::function<void(const std::string&)>& report,
                                const std::function<void()>& step);

// Follows the layer chain position steps from the first layer; when every
// step reads a layer, switches every layer by its bit of the view and
// answers the layer reached. False (nothing switched) otherwise.
bool QuickViewSwitchLayers(int32_t view, int32_t position, lgl_addr& reached);

int32_t QuickViewsCommand(int32_t menu, uint8_t action, void** record, void** args);
int32_t QuickViewRecallState(int32_t menu, uint8_t action, void** record, void** args);
void RegisterQuickViews();

}  // namespace krvn
