// The contour command (menu 1125): asks for the triangles or points of a
// terrain and draws its contour lines; its keys edit the levels, the
// highlight and band colours, the source and the labels, each change kept
// in the drawing at once.
#pragma once

#include <cstdint>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "commands/selection.h"
#include "processing3d/site/contour_settings.h"
#include "display/text_attr.h"

namespace krvn {

inline constexpr int32_t kMenuContours = 1125;

struct ContourStateRecord {
  int32_t state;
  ModeRecord selection;
  point fence[kFenceRoom];  // the selection input's own points
  EntRecord entity;
  int32_t errorCode;  // the network builder's, not read
  uint8_t band;       // 1 to 16, the band colour being edited
  int32_t bandColour;
  int32_t disPrompt;
  double textSize;
  // The requests write into these aligned values, not into the packed
  // settings.
  double real;
  int32_t integer;
  ContourSettings settings;
  union {
    SelEntsMsgRec select;
    DisRequest dis;
    ClrRequest colour;
    IntRequest number;
    RealRequest value;
    TxtSizRequest size;
    PointRequest pick;
    EscapeRequest escape;
  } request;
};

int32_t MakeContourState(int32_t menu, uint8_t action, void** record, void** args);
// Whether the selection holds anything the generation can use.
bool HasContourSource(const ContourStateRecord& s);

// The text style dialog in its record mode on the label's look; true when
// OK was pressed. Tests may put their own in its place.
using ContourStyleRunner = bool (*)(TextAttrRec& rec, TTFFillRec& fill);
void SetContourStyleRunner(ContourStyleRunner runner);

void RegisterContourStates();

}  // namespace krvn
