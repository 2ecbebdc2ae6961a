// The angular dimension command (menu 302): two lines (or wall edges) are
// picked, the arc placed, the angle text edited and placed; the result is
// plain arcs, extension lines, arrows and texts in one entity group.
#pragma once

#include <cstdint>

#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "text/dimensions/dim_commands.h"

namespace krvn {

inline constexpr int32_t kMenuDimAngular = 302;

struct DimAngleState {
  int32_t step;
  point p1, p2;
  point a1, a2, b1, b2;
  point c, k1, k2, e1, e2;
  double o, q;            // leg angles
  double s, t, span, r;   // arc from s to t
  double savedS, savedT;  // the arc's ends before the arrows trim it
  point textPos;
  double width, space;
  point g1, g2;
  uint8_t gap;
  uint8_t previewShown;
  uint8_t text[81];
  int32_t savedAngleType;
  int32_t savedArrowStyle;
  int32_t kindArg;
  int32_t pendingKey;
  EntRecord preview;
  union {
    PointRequest pick;
    FieldRequest field;
    ValueRequest value;
  } request;
  DimTextPosRequest textPosReq;
};

int32_t DimAngleMenu(int32_t menu, uint8_t action, void** record, void** args);

// The end of a line (x1 or x2) whose direction from c lies nearer the
// direction c -> k; the farther one on a tie.
point DimFarEnd(point c, point k, point x1, point x2);
// The gap of the text box at pos on the arc of radius r from start to end;
// false when the text does not fit in the arc.
bool DimTextGap(point c, point pos, double span, double start, double end, double width, double r, point& g1,
                point& g2);

void RegisterDimensionAngularState();

}  // namespace krvn
