// 3D Change (menu 1031): chosen properties of the selected entities change:
// colour, line type, weight, the two line-type values, material, the
// divisions and closed ends of 3D primitives, the curve value of 3D curves
// and the facing of solids and polygons. Each property has a toggle key;
// switching it on asks for the value, and every further selection receives
// every property whose toggle is on.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "edit2d/edit_common.h"
#include "commands/selection.h"
#include "styles/line_type_commands/line_type_chooser.h"

namespace krvn {

inline constexpr int32_t kMenuChange3D = 1031;

// The change flags, in the record's order.
enum Change3DFlag : int32_t {
  kChg3Divs1,
  kChg3Divs2,
  kChg3Colour,
  kChg3LineType,
  kChg3Weight,
  kChg3Overshoot,  // the second line-type value
  kChg3Spacing,    // the first line-type value
  kChg3Curve,
  kChg3Material,
  kChg3Closed,
  kChg3Reverse,
  kChg3Flags
};

// The values a selection receives, with the flags that choose them.
struct Change3DValues {
  int32_t divs1;
  int32_t divs2;
  int32_t colour;
  int32_t lineType;
  int32_t weight;
  double overshoot;
  double spacing;
  double curve;
  uint8_t closed;
  int16_t material;
  uint8_t flags[kChg3Flags];
};

struct Change3DRecord {
  int32_t state;
  int32_t returnState;
  int32_t chooserPage;    // the line-type chooser's page
  int32_t chooserValue;   // what the line-type chooser writes
  ModeRecord mode;
  point fence[kFenceRoom];
  int32_t weightTyped;
  int32_t intTyped;       // divisions and the typed colour
  double realTyped;       // line-type values and the curve value
  Change3DValues v;
  union {
    PointRequest pick;
    SelEntsMsgRec sel;
    IntRequest integer;
    RealRequest real;
    DisRequest dis;
    ClrRequest clr;
    AnswerRequest answer;
    MaterialRequest material;
    LineTypeChooserRequest lineType;
  } request;
};
static_assert(std::is_trivially_copyable_v<Change3DRecord>);

int32_t edit3d_change(int32_t menu, uint8_t action, void** record, void** args);

// Divisions as the drawing allows them: Sv 24 .. 128.
int32_t ClampDivisions3D(int32_t n);
// The changes of v on one entity record, by its kind (not stored).
void ApplyChange3D(EntRecord& e, const Change3DValues& v);
// The walk: every entity of the selection changed, stored and drawn; the
// count.
int32_t Change3DOperation(ModeRecord& mode, const Change3DValues& v, std::string& name);

}  // namespace krvn
