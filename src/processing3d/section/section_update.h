// Sections stay linked to the model: every section entity carries the
// section data it was made with ("~|SecLn" + number, 154 bytes), the stamp
// of its cut line and that of the model entity it came from. From one
// picked entity the whole section is found again and regenerated where it
// lies now, or re-cut, extended or trimmed for chosen model entities.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "processing3d/section/section_state.h"

namespace krvn {

inline constexpr char kSecOldDataName[] = "~|SecOldData";
inline constexpr int32_t kMsgSectionNotFound = -1059;
inline constexpr int32_t kMsgRegenerateLocked = -841;
inline constexpr int32_t kMsgUpdateLocked = -842;

// The parts of the section data an update reads.
struct SectionData {
  double direction = 0;
  uint8_t sectionColour = 0, backgroundColour = 0, origColours = 0, pointType = 0;
  double pointCircRadius = 0;
  uint8_t unfold = 0;
  point offset, reference;
  uint8_t limitZ = 0;
  double zmin = 0, zmax = 0;
  int32_t bulgeDivs = 0;
  uint8_t drawFoldLines = 0, foldLineType = 0, foldLineColour = 0;
  double foldLineSpacing = 0;
  uint8_t foldLineWeight = 0, unfoldFlip = 0;
  double foldLineOvershoot = 0;
  uint8_t background = 0, backgroundOrigColours = 0, backgroundEntity = 0;
  double cutStamp = 0, sourceStamp = 0;
};
void DecodeSecLn(const uint8_t* in, SectionData& d);

// One section-data value of the entity. A value of the older layout (its
// link address is not nil) is renamed "~|SecOldData" and not used; a value
// shorter than its layout is not used either.
bool SectionDataRead(EntRecord& e, const std::string& name, SectionData& d);
// The entity carrying "~|SectionNum" whose stamp is the given one, on any
// layer.
bool SectionCutLineFind(EntRecord& out, double cutStamp);
// Loads the picked entity's section into `copy`: its settings, cut line,
// target layer, number, views and hatch. On failure the message -1059 is
// set as the copy's error and shown.
bool SectionFind(const EntRecord& picked, SectionStateRecord& copy, std::string& name, point& placement);

// Update mode 1: the picked entity's whole section made again where it
// lies now. With the background on, the state goes to the background step
// (201 from 90, 202 from 91) and the state as it was is kept for
// SectionStateRestore.
void SectionRegenerate(const EntRecord& picked, SectionStateRecord& s);
// Modes 2 to 5 over the selected model entities, for the section found
// in s.Found.
void SectionUpdateEntities(SectionStateRecord& s, const ModeRecord& selection);
// Puts back the state kept across the background step; false when none.
bool SectionStateRestore(SectionStateRecord& s);
// Forgets a kept state (the command ends).
void SectionStateForget();

// The model entities whose section entities the current update removed
// (mode 3 passes them over, mode 4 cuts only them); null outside updates.
const std::vector<lgl_addr>* SectionUpdateList();

}  // namespace krvn
