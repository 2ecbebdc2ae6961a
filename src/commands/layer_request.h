// The layer request (menu 521) and the layer selection menu (menu 520):
// every command that needs the user to name a layer enters menu 521 through
// callGetLyr. The selection menu shows the drawing's layers on the function
// keys page by page, narrowed by the layer mask, and takes a typed full name,
// a mask, a key or a pick of an entity whose layer is taken.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/lgl_addr.h"

namespace krvn {

inline constexpr int32_t kMenuLayerRequest = 521;
inline constexpr int32_t kMenuLayerSelect = 520;

// Result kinds of a layer request.
inline constexpr uint8_t kLayerChosen = 0;
inline constexpr uint8_t kLayerEmptyEntry = 1;
inline constexpr uint8_t kLayerKeyEnded = 2;

inline constexpr int32_t kMsgLayerPromptHead = 129;
inline constexpr int32_t kMsgLayerPromptTailNoMask = 130;
inline constexpr int32_t kMsgLayerPromptTailMask = 2843;
inline constexpr int32_t kMsgLayerPromptTailPick = 1646;
inline constexpr int32_t kMsgNoSuchLayer = 131;
inline constexpr int32_t kMsgPickedLayerHead = 890;
inline constexpr int32_t kMsgPickedLayerTail = 134;
inline constexpr int32_t kMsgPickLayerEntity = 2603;
inline constexpr int32_t kMsgMaskPrompt = 5177;

// Flags of LyrKeysLabel's answer.
struct LyrKeysPage {
  bool morePages = false;   // matching layers follow the page
  bool nextGroup = false;   // no more pages, but a next group exists
  bool prevGroup = false;   // on the first page, a previous group exists
};

// Layer keys per page: 15, or 17 with "No Scroll Keys".
int32_t LyrKeysPerPage();
// Labels the layer keys of the page the position cell (unaligned int32)
// names under the mask, and keys 16 and 17 for paging. A position below 0
// reads as 0, one past the matching layers as the last page reached.
LyrKeysPage LyrKeysLabel(void* positionCell, const std::string& mask, bool returnShiftF6);
// The (position + k)-th matching layer; nil when there is none.
lgl_addr LyrKeyLayer(int32_t position, int32_t k, const std::string& mask);

// The state record of menu 521.
struct LayerRequestRecord {
  int32_t state;
  uint8_t comment;
  LayerTextRequest select;
};
static_assert(std::is_trivially_copyable_v<LayerRequestRecord>);

// The state record of menu 520.
struct LayerSelectRecord {
  int32_t state;      // 1 name, 2 escape from name, 3 pick A, 4 pick B, 5 mask, 6 escape from B, 0 done
  uint8_t comment;
  uint8_t scrollKeys;
  int32_t ownMode;    // the mode cell when the caller gave none
  int32_t ownPosition;
  uint8_t text[256];  // short string
  FieldRequest field;
  PointRequest point;
  ValueRequest escape;
};
static_assert(std::is_trivially_copyable_v<LayerSelectRecord>);

int32_t LayerRequestState(int32_t menu, uint8_t action, void** record, void** args);
int32_t LayerSelectState(int32_t menu, uint8_t action, void** record, void** args);

void RegisterLayerRequestStates();

}  // namespace krvn
