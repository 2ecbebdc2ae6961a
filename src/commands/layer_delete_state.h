// The delete-layer command (menu 557: asks for layers one after the other
// and confirms each deletion) and menu 558, which deletes the layer its
// caller names.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/lgl_addr.h"

namespace krvn {

inline constexpr int32_t kMenuDeleteLayer = 557;
inline constexpr int32_t kMenuDeleteLayerAt = 558;

struct DeleteLayerRecord {
  int32_t stage;  // 0 done, 1 choose a layer, 2 confirm
  lgl_addr chosen;
  int32_t position;
  int32_t mode;
  LayerRequest layer;
  AnswerRequest answer;
};
static_assert(std::is_trivially_copyable_v<DeleteLayerRecord>);

// Enters menu 558 for the layer at *layer (the caller's cell).
void callLyrDelete(lgl_addr* layer, int32_t* next);

int32_t DeleteLayerState(int32_t menu, uint8_t action, void** record, void** args);
int32_t DeleteLayerAtState(int32_t menu, uint8_t action, void** record, void** args);
void RegisterLayerDeleteStates();

}  // namespace krvn
