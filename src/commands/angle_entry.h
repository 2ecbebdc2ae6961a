// The two states that ask the user for an angle, and the angle of an entity.
//
// Menu 14 types an angle into the input field in the drawing's angle type
// (menu 12's procedure, showing and parsing angles). Menu 15 wraps it: the
// angle value list on the function keys, a sign toggle and zero, and
// measuring: the angle of a picked entity, the direction from one picked
// point to another, or the angle between two picked lines; a measured
// angle can be negated, complemented or supplemented before it is taken.
//
// Absolute angles are worked on relative to the drawing's base angle and
// direction, as the user reads them, and turned back when the state ends.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/distance_entry.h"
#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kMenuFieldAngle = 14;
inline constexpr int32_t kMenuAngle = 15;

// The code the input field's click delivers: menu 15 takes the angle of the
// entity under the cursor.
inline constexpr int32_t kKeyEntityAngle = -10;

inline constexpr int32_t kMsgPickAngleEntity = 841;
inline constexpr int32_t kMsgAngleMeasured = 842;
inline constexpr int32_t kMsgAngleByPoints = 843;
inline constexpr int32_t kMsgAngleFirstPoint = 844;
inline constexpr int32_t kMsgAngleSecondPoint = 845;
inline constexpr int32_t kMsgAngleCandidate = 930;
inline constexpr int32_t kMsgNotALine = 773;
inline constexpr int32_t kMsgFirstLine = 4873;
inline constexpr int32_t kMsgSecondLine = 4874;
inline constexpr int32_t kMsgLinesParallel = 516;
inline constexpr int32_t kLabelPickAngle = 361;
inline constexpr int32_t kLabelByPoints = 362;
inline constexpr int32_t kLabelBetweenLines = 1295;
inline constexpr int32_t kLabelOuterAngle = 1296;
inline constexpr int32_t kLabelMeasured = 399;
inline constexpr int32_t kLabelNegate = 393;
inline constexpr int32_t kLabelComplement = 394;
inline constexpr int32_t kLabelSupplement = 395;

// The angle of the entity nearest the pick point among lines, circles,
// arcs, texts, instances, dimensions, plain text objects and walls: a
// line's direction, the tangent of a circle or arc at the point, a text's
// angle, an instance's rotation, a dimension's by its text mode. Lines are
// folded into (-pi/2, pi/2]. False, with angle and entity untouched, when
// no entity is near or its kind gives no angle here.
bool EntityAngle(double& angle, EntRecord& e, point pick);

struct AngKeysRecord {
  uint8_t SubState;     // 1 keys, 2 pick, 3 second point, 4 measured, 13/14 first line, 15 second line
  uint8_t Comment;      // macro-comment state
  uint8_t Replace;      // the next value key replaces the value
  uint8_t EntityMode;   // picking takes an entity's angle, else two points
  uint8_t Outer;        // the angle between lines is the outer one
  int32_t Sign;         // +1 or -1
  int32_t SavedType;    // the drawing's angle type at entry
  int32_t Key;          // menu 2 answers here
  double Value;         // the value being built; menu 14 types into it
  double Measured;      // what the last pick measured
  double Candidate;     // the measured angle as changed by the keys
  point First;          // the first point of two
  point Line1[2];       // the first of two lines
  point Pick1;          // where the first line was picked
  uint8_t Prompt[256];  // short string
  PointRequest Pick;
  FieldDisRequest Field;
};
static_assert(std::is_trivially_copyable_v<AngKeysRecord>);

int32_t AngFieldState(int32_t menu, uint8_t action, void** record, void** args);
int32_t AngKeysState(int32_t menu, uint8_t action, void** record, void** args);

// Binds the two states to their menu numbers.
void RegisterAngleEntryStates();

}  // namespace krvn
