// The dimension change command (menu 314): groups of settings (text,
// extension lines, arrows, units, text-size lock) are switched on, single
// settings marked and given values in the current dimension settings, and
// every dimension of a selection then takes exactly the marked settings.
// The settings the command changes come back when it ends.
#pragma once

#include <cstdint>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "commands/selection.h"
#include "text/dimensions/dim_commands.h"

namespace krvn {

inline constexpr int32_t kMenuDimChange = 314;

// The dimension settings a run saves on entry and puts back on leaving:
// each is a run of bytes of Savevar (or of Sv for the round-off).
struct DimSettingsCopy {
  uint8_t savevar[512];
  uint8_t sv[16];
};
void DimSettingsSave(DimSettingsCopy& c);
void DimSettingsRestore(const DimSettingsCopy& c);

// Change flags of the groups, one byte each.
enum DimTextChange : int32_t {
  kChgTextSize, kChgTextWeight, kChgSlant, kChgAspect, kChgInsideHoriz, kChgOutsideHoriz, kChgAbove, kChgTextGap,
  kChgFont, kChgTextColour, kChgTtfFill, kTextChanges
};
enum DimLineChange : int32_t {
  kChgExt1Off, kChgExt2Off, kChgExtOffset, kChgOvershoot, kChgBaseline, kChgOverrun, kChgLimits, kChgTolerance,
  kLineChanges
};
enum DimArrowChange : int32_t { kChgArrowKind, kChgArrowSize, kChgArrowRatio, kChgArrowColour, kChgFilled, kArrowChanges };

struct DimChangeChoices {
  uint8_t textGroup, lineGroup, arrowGroup, unitGroup, lockGroup;
  uint8_t text[kTextChanges];
  uint8_t line[kLineChanges];
  uint8_t arrow[kArrowChanges];
  uint8_t unit[20];  // K0 drawing units, K1..K11 unit types, K12 marks, K13 free places, K14, K15..K18 fractions
  int32_t places;
  uint8_t lock;
  TTFFillRec fill;
};

// The text-moving mode: one dimension's text dragged, turned, given a
// leader, or the texts of many reset to their computed places.
struct DimTextMoving {
  EntRecord dim;
  uint8_t reset;
  uint8_t rotate;
  uint8_t wasPaper;
  uint8_t firstShow;
  double increment;  // turning step, pi/2 at the start
  double width;      // handed to the drag
  double angle;
  double savedSize, savedSlant;
  // The drawing's unit formatting while a dimension shows its own.
  int32_t unit, places;
  uint8_t noMarks, stacked, fixed;
  double fraction;
  uint8_t unitsSaved;
  uint8_t sizeSaved;
  int32_t key;
  DimTextPosRequest drag;
  DimLeaderArgs leader;
};

struct DimChangeState {
  int32_t step;
  DimTextMoving move;
  DimSettingsCopy saved;
  DimChangeChoices c;
  double real;
  int32_t integer;
  ModeRecord mode;
  point fence[kFenceRoom];
  union {
    PointRequest pick;
    SelEntsMsgRec select;
    IntRequest integer;
    RealRequest real;
    DisRequest dis;
    ClrRequest colour;
    ValueRequest value;
  } request;
};

// One dimension takes the marked settings; it is recomputed, stored and
// drawn. False when it could not be stored.
bool DimChangeOne(EntRecord& dim, const DimChangeChoices& c);
// The unit choice of keys 1 to 12 (n), with its defaults from the settings.
void DimChangeUnitChoice(DimChangeChoices& c, int32_t n);

int32_t DimChangeMenu(int32_t menu, uint8_t action, void** record, void** args);
void RegisterDimensionChangeState();

}  // namespace krvn
