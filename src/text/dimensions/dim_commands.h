// The dimension commands' state procedures: the settings menus 305 to 308,
// the leader (309), the placement inputs 315 and 316 with their drag
// previews (modes 16 to 18), the fixed-distance snap and the point-list
// services of automatic dimensioning; and the registration of all of them
// with the kind-10 drawing routine and the exported builder.
#pragma once

#include <cstdint>

#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kMenuDimText = 305;
inline constexpr int32_t kMenuDimLines = 306;
inline constexpr int32_t kMenuDimArrows = 307;
inline constexpr int32_t kMenuDimAuto = 308;
inline constexpr int32_t kMenuDimLeader = 309;
inline constexpr int32_t kMenuDimExplode = 311;
inline constexpr int32_t kMenuDimTextPos = 315;
inline constexpr int32_t kMenuDimLinePos = 316;
inline constexpr int32_t kDragDimText = 16;
inline constexpr int32_t kDragDimBand = 17;
inline constexpr int32_t kDragDimLine = 18;

// Dimension kinds the settings menus are entered with.
inline constexpr int32_t kDimKindLinear = 0;
inline constexpr int32_t kDimKindAngular = 1;
inline constexpr int32_t kDimKindDiameter = 2;
inline constexpr int32_t kDimKindRadius = 3;

// The settings menus' state record.
struct DimSettingsState {
  int32_t step;
  uint8_t savedInput;
  int32_t kind;
  int32_t radio;
  double real;
  int32_t integer;
  uint8_t text[81];
  uint8_t textScaleOff;  // INI "TxtScale" is FALSE
  union {
    PointRequest pick;
    EscapeRequest escape;
    IntRequest integer;
    RealRequest real;
    DisRequest dis;
    TxtSizRequest size;
    ClrRequest colour;
    StrRequest str;
    ValueRequest value;
  } request;
};

// Menu 309's argument block: the dimension whose leader is picked, and the
// value text with the parts of a stacked fraction (short strings).
struct DimLeaderArgs {
  EntRecord* dim;
  uint8_t value[81];
  uint8_t numerator[81];
  uint8_t denominator[81];
};
struct DimLeaderState {
  int32_t step;
  int32_t count;
  uint8_t drawFlag;
  uint8_t firstPrompt;
  PointRequest request;
};

// Menu 315: text width and angle in; result kind (0 point, 1 other input,
// 2 key), key and point out.
struct DimTextPosRequest {
  double width;
  double angle;
  int32_t result;
  int32_t key;
  point pick;
};
// Menu 316: the two measured points in; the picked point, result and key
// out.
struct DimLinePosRequest {
  const point* points;  // two points
  point pick;
  int32_t result;
  int32_t key;
};
struct DimPosState {
  uint8_t savedInput;
  double savedSize;
  double savedAspect;
  point savedAnchor;
  point savedSecond;
  double savedCursorAngle;
  point points[2];
  PointRequest request;
};

int32_t DimTextMenu(int32_t menu, uint8_t action, void** record, void** args);
int32_t DimLinesMenu(int32_t menu, uint8_t action, void** record, void** args);
int32_t DimArrowsMenu(int32_t menu, uint8_t action, void** record, void** args);
int32_t DimAutoMenu(int32_t menu, uint8_t action, void** record, void** args);
int32_t DimLeaderMenu(int32_t menu, uint8_t action, void** record, void** args);
int32_t DimTextPosMenu(int32_t menu, uint8_t action, void** record, void** args);
int32_t DimLinePosMenu(int32_t menu, uint8_t action, void** record, void** args);

// The plain leader text (associative dimensioning off) for the record's
// points: the texts on the current layer, the record's text point and
// angle set.
void DimPlainLeader(EntRecord& dim, const std::string& value, const std::string& numerator,
                    const std::string& denominator);

// The fixed-distance snap of the dimension-line point.
point DimFixedDistanceSnap(point p1, point p2, point cursor);
// Automatic dimensioning's point lists (numbered from 1).
bool DimNextPair(const point* list, int32_t& index, int32_t last, int32_t mode, point& a, point& b);
void DimThinList(point* list, int32_t start, int32_t& last);

// Redraws every dimension of the layers that are on with a changed setting.
void DimRedrawAll(void (*apply)(double), double oldValue, double newValue);

// The explode state (menu 311, dim_explode.h).
void RegisterDimensionExplodeState();
void RegisterDimensionChangeState();

// The function-key positions of an on/off switch pair: the keys of
// messages 1776 and 1777, 5 and 6 where a text is not a number.
void OnOffKeyPositions(int32_t& a, int32_t& b);

void RegisterDimensionStates();

}  // namespace krvn
