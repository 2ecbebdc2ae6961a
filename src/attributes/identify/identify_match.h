// Identify's match actions: each copies one property of the picked entity
// into the current settings new entities are drawn with, and confirms the
// change on the error line unless the quiet switch of "match all" is on.
#pragma once

#include <cstdint>

#include "attributes/identify/identify_reports.h"
#include "database/entity_record.h"

namespace krvn {

// While set, the single actions write no message (match all runs them so).
bool MatchQuiet();
void SetMatchQuiet(bool on);

void MatchLayer(const EntRecord& e);
void MatchColour(const EntRecord& e);
void MatchLineType(const EntRecord& e);
void MatchSpacing(const EntRecord& e);
void MatchWeight(const EntRecord& e);
void MatchFactor(const EntRecord& e);
void MatchElevation1(const EntPropMapRec& map);
void MatchElevation2(const EntPropMapRec& map);
void MatchWinLineStyle(const EntRecord& e);
void MatchWinLineDistance(const EntRecord& e);
void MatchFill(const EntRecord& e);
// Kinds 34 to 36.
bool IsArchObject(const EntRecord& e);

// Shift+F8: everything the entity offers, quietly, then message 1651, the
// entity's name and 924.
void MatchAll(const EntRecord& e, const EntPropMapRec& map);

}  // namespace krvn
