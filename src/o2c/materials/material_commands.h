// The dialog commands that load, save, edit and assign materials: the
// material assignment (1023; 1037 and 1038 set materials by layer or by
// colour first), the material editor (1029), the object viewer's "objects
// by" switch (1031, 1032), loading material files (1036,
// 3035 to 3038) and per-colour material files (3033, 3034). The file names
// of 3033 to 3038 come from the key queue, so macros and aliases drive them.
#pragma once

#include <cstdint>
#include <string>

namespace krvn {

struct DialogCommandRecord;

inline constexpr int32_t kMsgOneMaterialLoaded = 6701;      // the name in capitals, then 6702
inline constexpr int32_t kMsgOneMaterialLoadedTail = 6702;
inline constexpr int32_t kMsgMaterialsLoaded = 6703;        // after the count
inline constexpr int32_t kMsgColourMaterialSet = 6704;      // the name, 6705, the colour's name, "\"."
inline constexpr int32_t kMsgColourMaterialSetMid = 6705;

// The commands of the table rows of kind Material.
int32_t MaterialDialogStep(DialogCommandRecord& r);
int32_t MaterialDialogContinue(DialogCommandRecord& r);
// Adds the material commands to the dialog command table.
void RegisterMaterialDialogCommands();

// The next text of the key queue: its characters up to an Enter; false when
// the queue holds no keys.
bool QueuedText(std::string& text);

}  // namespace krvn
