// The display menu (549) and its display choice menu (585), and the display
// switches behind them: how texts, dimensions, hatches, weights, line types,
// symbols, attributes, curves, fills and the on-top entities are shown.
//
// Flipping a switch never redraws the whole drawing. Each switch routine
// walks the entities on the layers that are on, and every entity the switch
// affects is erased as it was drawn under the old value and drawn again
// under the new one; the window's back buffer is then copied to the screen.
// The global key handler, the architecture menu and the mask menu call the
// routines on their own.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/request_functions.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kMenuDisplay = 549;
inline constexpr int32_t kMenuDisplayChoice = 585;

// The highest display level; any other value becomes 0.
inline constexpr int32_t kDisplayLevelMax = 10;
// A chosen display colour of this number is stored as none (0).
inline constexpr int32_t kDisplayColourNone = 20;

// Messages of the display menu.
inline constexpr int32_t kMsgDisplayPrompt = 1024;
inline constexpr int32_t kMsgDisplayLevelNote = 761;
inline constexpr int32_t kMsgDisplayLevelPrompt = 762;
inline constexpr int32_t kMsgDisplayColourNote = 759;
inline constexpr int32_t kMsgDisplayColourCurrent = 618;
inline constexpr int32_t kMsgDisplayColourPrompt = 760;
inline constexpr int32_t kMsgSmallSizeNote = 1257;
inline constexpr int32_t kMsgSmallSizePrompt = 1258;
inline constexpr int32_t kMsgDisplayListPrompt = 1052;
inline constexpr int32_t kMsgDisplayFactorPrompt = 1055;
inline constexpr int32_t kMsgDisplayFactorBad = 1056;
inline constexpr int32_t kMsgHatch2On = 4629;
inline constexpr int32_t kMsgHatch2Off = 4630;
inline constexpr int32_t kMsgChoicePrompt = 1772;
inline constexpr int32_t kMsgChoiceFirst = 1773;  // 1773..1775 for choices 0..2
inline constexpr int32_t kLabelDisplayCaption = 440;
inline constexpr int32_t kLabelChoiceCaption = 676;
inline constexpr int32_t kLabelColourCaption = 131;

// The states of menu 549.
enum DisplayMenuState : int32_t {
  kDisplayDone = 0,
  kDisplayKeys = 1,
  kDisplayLevel = 11,
  kDisplayColour = 12,
  kDisplaySmallSize = 13,
  kDisplayList = 14,
  kDisplayFactor = 15,
  kDisplayChoice = 17,
};

// The requests the menu makes, one at a time.
union DisplayMenuRequest {
  EscapeRequest key;
  IntRequest integer;
  RealRequest real;
  ClrRequest colour;
};

// State record of menu 549: the state and the request; the typed values
// land in the record first and reach the drawing settings only when valid.
struct DisplayMenuRecord {
  int32_t state;
  DisplayMenuRequest request;
  int32_t intValue;
  double realValue;
};
static_assert(std::is_trivially_copyable_v<DisplayMenuRecord>);

// State record of menu 585.
struct DisplayChoiceRecord {
  int32_t state;  // 1 waiting, 0 done
  EscapeRequest request;
};
static_assert(std::is_trivially_copyable_v<DisplayChoiceRecord>);

int32_t DisplayMenuState(int32_t menu, uint8_t action, void** record, void** args);
int32_t DisplayChoiceState(int32_t menu, uint8_t action, void** record, void** args);

// ---- the switch routines ----
// Each flips its switch, redraws what the switch affects, writes its on or
// off message on the error line and refreshes the state readouts where the
// switch has one.
void switch_text();
void switch_dim();
void switch_dim2();
void switch_hatch();
void switch_weight();
void switch_linetype();
void switch_lineparam();
void switch_symbol();
void switch_attribute();
void switch_curve();
void switch_fill();
void switch_imagefill();
void switch_wallhatch();
void switch_wallfill();
void switch_ontop();
void switch_ontop2();
void switch_fixedline();

// The redraw passes other subsystems call after changing a switch
// themselves; each takes the value the switch had before.
void redraw_hatch(bool oldValue);
void redraw_fill(bool oldValue);
void redraw_imagefill(bool oldValue);

// 1 when the entity carries a solid fill, 2 an image fill, 0 none.
int32_t EntFillKind(const EntRecord& e);

// Binds menus 549 and 585.
void RegisterDisplaySwitchStates();

}  // namespace krvn
