// The linear dimension command (menu 301): two points, or an entity, and
// the place of the dimension line give one dimension; its text is laid
// out and, when it does not fit, placed by the user; baseline and chain
// series continue from the last one. Beside it the two small states the
// series use: the series step (310) and the entity pick (312).
#pragma once

#include <cstdint>

#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "text/dimensions/dim_auto.h"
#include "text/dimensions/dim_commands.h"

namespace krvn {

inline constexpr int32_t kMenuDimRoot = 300;
inline constexpr int32_t kMenuDimLinear = 301;
inline constexpr int32_t kMenuDimSeriesStep = 310;
inline constexpr int32_t kMenuDimPick = 312;
inline constexpr int32_t kMenuDimStyleList = 317;

inline constexpr int32_t kDimSeriesSingle = -1;
inline constexpr int32_t kDimSeriesBaseline = 0;
inline constexpr int32_t kDimSeriesChain = 1;

// The series record the linear command shares with menus 310, 312 and 313.
struct DimSeries {
  uint8_t pickFlag;
  uint8_t pointsReturned;
  uint8_t listFlag;  // also: a dimension was stored
  int32_t kind;
  double direction;
  double extDirection;
  point first;
  point second;
  point feet[2];
  point linePoint;
  point base;
  point listLast;
  int32_t position;
};

// Menu 310's argument block: p2 in (and out while a series is active),
// p1 out; a and b are the option bytes.
struct DimSeriesStepArgs {
  DimSeries* series;
  point* p1;
  point* p2;
  uint8_t a;
  uint8_t b;
};
// Menu 312's argument block.
struct DimPickArgs {
  DimSeries* series;
  point p1;
  point p2;
  uint8_t found;
};
struct DimPickState {
  int32_t step;
  PointRequest request;
};

// The linear command's state record.
struct DimLinearState {
  int32_t step;
  int32_t resume;       // after a text entry
  int32_t escResume;    // after the global escape
  int32_t afterPlace;   // after text placement
  point p1, p2, loc;
  point f1, f2;
  point ext1[2], ext2[2];
  EntRecord ent;
  double value;
  uint8_t text[81];
  uint8_t numerator[81];
  uint8_t denominator[81];
  uint8_t defaultText[81];
  double textWidth;
  double termSpace;
  double textAngle;
  double extraAngle;
  double lineAngle;
  double extAngle;
  double direction;  // I: the direction of the last measurement
  DimSeries series;
  int32_t lastKind;  // m
  point chainFirst[3];  // p1, p2 and line point of a paper-unit chain's first dimension
  double backExo1, backExo2, backDli;
  uint8_t backSe1, backSe2;
  uint8_t typed;
  uint8_t justStored;
  uint8_t validLength;
  uint8_t key11;
  uint8_t fits;
  uint8_t angleOverride;
  uint8_t stored;
  uint8_t lineChanged;
  int32_t placePrompt;
  int32_t pendingKey;
  int32_t kindArg;
  union {
    PointRequest pick;
    DisRequest dis;
    IntRequest integer;
    FieldRequest field;
    ValueRequest value;
  } request;
  int32_t places;
  DimLinePosRequest linePos;
  DimTextPosRequest textPos;
  DimLeaderArgs leader;
  DimSeriesStepArgs step310;
  DimPickArgs pick312;
  // Automatic dimensioning: the list menu 313 fills, the next point of it
  // and its last; whether a list was in use; the first dimension of a list
  // starts the series bookkeeping as a single dimension would.
  point autoList[kDimAutoMaxPoints];
  int32_t autoIndex;
  int32_t autoLast;
  uint8_t listUsed;
  uint8_t autoFirst;
  DimAutoArgs auto313;
};

int32_t DimLinearMenu(int32_t menu, uint8_t action, void** record, void** args);
int32_t DimSeriesStepMenu(int32_t menu, uint8_t action, void** record, void** args);
int32_t DimPickMenu(int32_t menu, uint8_t action, void** record, void** args);

// The series step of menu 310 on its argument block.
void DimSeriesStep(DimSeriesStepArgs& a);

void RegisterDimensionLinearStates();

// Menu 300, the dimension root menu.
int32_t DimRootMenu(int32_t menu, uint8_t action, void** record, void** args);
void RegisterDimensionRootState();

}  // namespace krvn
