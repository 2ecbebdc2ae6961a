// The entity mask editor (menu 606): edits the caller's EntFilter in place
// by function-key pages: kinds (with byte 37 for arrow polylines), colours,
// line type, weight, text pattern and options, hatched-only with a pattern,
// filled-only. The caller owns the mask; there is no cancel that restores
// it. Each display of the main page switches the mask on and normalises it,
// so on return the mask is on exactly when some option is on.
#pragma once

#include <cstdint>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "database/entity_filter.h"

namespace krvn {

inline constexpr int32_t kMenuMask = 606;

// Messages the tests name.
inline constexpr int32_t kMsgMaskLeft = 1534;
inline constexpr int32_t kMsgKindAccepted = 1532;
inline constexpr int32_t kMsgKindRefused = 1533;

struct MaskEditorState {
  int32_t step;
  int32_t page;              // kinds page 0, 1 or 2
  uint8_t typed[256];        // short string: the pattern offered for editing
  uint8_t savedCaption[82];  // short string: the caller's level caption
  int32_t lineType;
  int32_t lineTypePage;
  uint8_t setActive;
  double size;
  uint8_t savedInput;
  uint8_t pageInput;         // the input flag while a kinds page waits
  uint8_t savedHatch[256];   // short string: the current hatch-pattern name
  int32_t hatchPage;         // the pattern pick keeps its page here
  int32_t scratch;           // weight or a palette number being typed
  union {
    EscapeRequest escape;
    PointRequest pick;
    IntRequest integer;
    FieldRequest field;
    TxtSizRequest txtSize;
    DisRequest dis;
    AnswerRequest answer;
    FontRequest font;
    uint8_t bytes[96];
  } request;
};

// One error line: which options are on, with their values.
std::string MaskSummary(const EntFilter& f);

int32_t MaskMenu(int32_t menu, uint8_t action, void** record, void** args);

void RegisterMaskStates();

}  // namespace krvn
