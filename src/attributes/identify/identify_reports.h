// What Identify says about a picked entity: the property map (which of the
// general properties an entity has, and its two elevations), the text
// justification description, and the two report lines, the property line
// for the error line and the geometry line for the coordinate toolbar,
// kind by kind. The main window's context menu reads the property map too.
#pragma once

#include <cstdint>
#include <string>

#include "database/entity_record.h"

namespace krvn {

// Elevation counts of the property map.
inline constexpr int32_t kElevOne = 1;         // one elevation
inline constexpr int32_t kElevBaseHeight = 2;  // base and height
inline constexpr int32_t kElevLowHigh = 3;     // lowest and highest Z, or an object's base and top
inline constexpr int32_t kElevSymbol = 4;      // a symbol instance's lowest and highest Z
inline constexpr int32_t kElevXRef = 5;        // an external reference's lowest and highest Z

// The wall-link word of a line or arc that is a side of a line-based wall.
inline constexpr int32_t kWallLinkSide = 100;

struct EntPropMapRec {
  double elev1 = 0.0;
  double elev2 = 0.0;
  bool hasWinStyle = false;
  bool hasFactor = false;
  bool hasWeight = false;
  bool hasSpacing = false;
  int32_t elevCount = 0;
};

void EntPropMap(const EntRecord& e, double& elev1, double& elev2, bool& hasWinStyle, bool& hasFactor,
                bool& hasWeight, bool& hasSpacing, int32_t& elevCount);
EntPropMapRec EntPropMap(const EntRecord& e);

// The two header words that link a line or arc to a line-based wall: the
// link word (100 for a wall side) and the side word, whose sign tells the
// side.
inline int32_t EntWallLink(const EntRecord& e) { return e.extra[0]; }
inline int32_t EntWallSide(const EntRecord& e) { return e.extra[1]; }
bool IsWallSideLine(const EntRecord& e);

// "horizontal / vertical[ / backwards][ / upside down]" of a text or
// attribute text.
std::string JustifyText(const EntRecord& e);

// The entity's display name upper-cased and padded to 12 characters: the
// label of function key 1 while an entity is identified.
std::string IdentifyKindLabel(const EntRecord& e);

// The two lines of a report.
struct IdentifyLines {
  std::string property;  // the error line
  std::string geometry;  // the coordinate toolbar
};

// Builds both lines for the entity and its property map.
IdentifyLines BuildIdentifyReport(const EntRecord& e, const EntPropMapRec& map);
// Builds them and shows them: the property line on the error line, the
// geometry line on the coordinate toolbar.
void IdentifyReport(const EntRecord& e, const EntPropMapRec& map);

// The end of most geometry lines: the height, the scales of a symbol or an
// external reference, the material and the fill state, appended to text.
void ReportTail(std::string& text, const EntRecord& e, const EntPropMapRec& map, bool leadingBlanks);

// One elevation of the property line (which 1 or 2), as the datum setting
// asks for it.
void strcat_elevation(std::string& dest, int which, double value, int32_t count);

// The three slope readouts of an angle from the horizontal.
void strcat_slopes(std::string& dest, int max, bool downwards, double angle);

}  // namespace krvn
