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

// The keys of the command: the exit key; with full also the layer search
// toggle and the three settings menus.
void DimLabels(bool full);
// Initialises rec as the arc from start to end around c and draws it
// without storing it.
void DimArcPreview(EntRecord& rec, point c, double end, double start, double radius);
// Stores a line from p1 to p2 on the current layer.
bool DimLine(point p1, point p2, const EntProps& props);
// The arrow with its tip on the arc of that radius, pointing in direction
// b, its base moved onto the arc; nothing unless the arrow style is 0.
void DimArrow(point tip, point c, const EntProps& props, double radius, double b);
// The extension line of a leg whose end e lies inside the radius.
void DimExtLine(point c, point e, const EntProps& props, double radius);
// With filled arrows, moves the arc end at angle back by one arrow length
// against direction b.
void DimArcEndTrim(point c, double& angle, double radius, double b);
// True when the chord between angles q and o on the circle is longer than
// four arrow lengths.
bool DimArrowsFit(point c, double radius, double q, double o);

void RegisterDimensionAngularState();

}  // namespace krvn
