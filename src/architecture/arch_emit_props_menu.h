// The entity-properties menu, menu 609: the user changes one property of an
// EntProps record (line type, weight, colour, spacing, second spacing,
// window line style, its spacing) through the standard input states. The
// caller hands it the record and its own point request, in which the menu
// reports its end as a key of -1 after one edited value.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/request_functions.h"
#include "core/drawing_state.h"
#include "styles/line_type_commands/line_type_chooser.h"

namespace krvn {

inline constexpr int32_t kMenuEntProps = 609;

// The caller's argument record.
struct EntPropsMenuArgs {
  EntProps* props;
  PointRequest request;  // out: kind 2, key -1 after an edit
};

struct EntPropsMenuState {
  int32_t subState;  // 0 end, 1 key choice, 2..8 one property each
  int32_t spare;
  EntPropsMenuArgs* args;
  int32_t intValue;
  int32_t page;
  double value;
  uint8_t winStyle;
  double winSpacing;
  union {
    PointRequest point;
    IntRequest integer;
    ClrRequest colour;
    DisRequest distance;
    LineTypeChooserRequest lineType;
    WinStyleChooserRequest winStyleRequest;
    uint8_t room[128];
  } request;
};
static_assert(std::is_trivially_copyable_v<EntPropsMenuState>);

int32_t EditEntPropsMenu(int32_t menu, uint8_t action, void** record, void** args);

// Enters menu 609 on the caller's record: the properties to edit, and the
// request in which the menu reports its end.
void callEntPropsMenu(EntProps* props, EntPropsMenuArgs* rec, int32_t* next);

void RegisterEntPropsMenu();

}  // namespace krvn
