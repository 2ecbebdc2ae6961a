#include "edit2d/cleanup_menu.h"

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/cleanup_settings.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "edit2d/cleanup_common.h"
#include "edit2d/corner_picks.h"
#include "edit2d/edit_common.h"
#include "edit2d/freetrim_command.h"
#include "edit2d/gapclose_command.h"
#include "edit2d/lintsct_command.h"
#include "edit2d/tintsct_command.h"
#include "edit2d/weld_command.h"
#include "edit2d/xint_command.h"

namespace krvn {

namespace {

constexpr int32_t kCaptionCleanup = 392;
constexpr int32_t kPromptChoose = 929;
constexpr int32_t kStepDone = 0;
constexpr int32_t kStepMenu = 1;

struct KeyRow {
  int32_t key;    // 1..20
  int32_t label;
  int32_t step;
  int32_t menu;
  int8_t wallLineMode;  // -1 both forms, 0 or 1 only in that form
};

constexpr KeyRow kRows[] = {
    {1, 45, 2, kMenuFillet, 0},
    {2, 396, 3, kMenuChamfer, 0},
    {4, 397, 4, kMenuTrim1ln, -1},
    {5, 398, 5, kMenuTrim2ln, -1},
    {7, 324, 6, kMenuWeldLine, -1},
    {8, 506, 10, kMenuGapclose, -1},
    {10, 419, 7, kMenuTintsct, -1},
    {11, 420, 8, kMenuLintsct, -1},
    {12, 664, 9, kMenuXint, -1},
    {13, 858, 12, kMenuWallLineExtra, 1},
    {15, 705, 11, kMenuFreeTrim, -1},
};

bool Offered(const KeyRow& row) { return row.wallLineMode < 0 || row.wallLineMode == (SvWallLineMode() == 1 ? 1 : 0); }

int32_t KeyNumber(int32_t code) {
  if (code >= kKeyF1 && code < kKeyF1 + 10) return code - kKeyF1 + 1;
  if (code >= kKeyShiftF1 && code < kKeyShiftF1 + 10) return code - kKeyShiftF1 + 11;
  return 0;
}

}  // namespace

void cleanup_labels() {
  Lblsinit();
  for (const KeyRow& row : kRows)
    if (Offered(row)) Lblseti(row.key, row.label);
  lblson1();
}

int32_t cleanup_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(CleanupState));
    return kResultDone;
  }
  CleanupState& r = OwnRecord<CleanupState>(record);
  if (action == kActionEnter) {
    r.step = kStepMenu;
    SetSvCleanupActive(true);
  } else if (action == kActionCancel) {
    r.step = kStepDone;
  } else if (r.step == kStepMenu) {
    const int32_t n = KeyNumber(r.key.KeyCode);
    if (n == 20) r.step = kStepDone;
    for (const KeyRow& row : kRows)
      if (row.key == n && Offered(row)) r.step = row.step;
  } else if (r.step >= 2 && r.step <= 12) {
    r.step = kStepMenu;
  } else {
    r.step = kStepDone;
  }
  wrtlvli(kCaptionCleanup);
  int32_t next = kResultDone;
  if (r.step == kStepMenu) {
    cleanup_labels();
    wrtmsgi(kPromptChoose, true);
    callGetesc(0, &r.key, &next);
    return next;
  }
  for (const KeyRow& row : kRows) {
    if (row.step != r.step) continue;
    if (row.menu == kMenuGapclose) {
      callMenu584(0, 1, &r.key, &next);
    } else {
      MState().next_args = nullptr;
      SetNextMenu(row.menu, &next);
    }
    return next;
  }
  r.step = kStepDone;
  SetSvCleanupActive(false);
  return kResultDone;
}

void RegisterCleanupCommands() {
  RegisterStateProc(kMenuCleanup, &cleanup_state);
  RegisterStateProc(kMenuXint, &xint_state);
  RegisterStateProc(kMenuLintsct, &lintsct_state);
  RegisterStateProc(kMenuTintsct, &tintsct_state);
  RegisterStateProc(kMenuWeldLine, &weldline_state);
  RegisterStateProc(kMenuWeld, &weld_state);
  RegisterStateProc(kMenuFreeTrim, &freetrim_state);
  RegisterStateProc(kMenuGapclose, &gapclose_state);
}

}  // namespace krvn
