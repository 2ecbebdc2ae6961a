// The assignment settings file of the DWG/DXF import: which program line
// type and font each line type and font of the source file becomes.
#pragma once

#include <string>
#include <vector>

#include "exchange/dwg/dxf_library.h"
#include "exchange/dwg/dxf_records.h"

namespace krvn::dxf {

inline constexpr int32_t kMsgAssignDefaultFile = 2817;

// "Settings File" of DXF_DWG, or the text of message 2817 when empty.
std::string AssignSettingsFileName();
// The settings file in the support folder.
std::string AssignSettingsFilePath();

// Resolves both lists through the settings file; with setNumbers each line
// type also gets its number in the drawing's table (loaded when needed).
void AssignLoad(std::vector<DxfLineType>& lineTypes, std::vector<DxfFontNode>* fonts, bool setNumbers);

}  // namespace krvn::dxf
