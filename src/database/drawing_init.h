// A new drawing's state: the support lists (scale list and the three value
// lists) read from the defaults folder, the erase layer, the view slots, the
// object-entity defaults and the INI settings a new drawing takes over, all
// written into the records of core/drawing_state.h.
#pragma once

#include <cstdint>
#include <string>

#include "core/drawing_state.h"
#include "core/lgl_addr.h"

namespace krvn {

// Result 0 success; 1 scale list, 2..4 value list 1..3 could not be read;
// 5 no erase layer could be made; 6 the Sv defaults step failed.
int32_t InitDrawingState(bool loadSupport);
void ObjEntDefaultsInit(ObjEntDefaultsRecord& rec, SavevarRecord& savevar, int32_t version);
// The Sv defaults and the view slots; false when a view slot cannot be made.
bool SvInitDefaults();

// Support-file loaders; false when the file cannot be opened or closed (the
// open failure is shown on the error line). The file name is message msgNo in
// the defaults folder.
bool LoadScaleList(SavevarRecord& savevar, ScaleTableRecord& table, int32_t msgNo);
bool LoadValueList1(ValueListRecord& list);
bool LoadValueList2(ValueListRecord& list);
bool LoadValueList3(ValueListRecord& list);

// List files: a first line of comment, one value a line (a scale: 12 times
// its value, then a line with its name), then the line "-1". Only that exact
// line ends a list (unless keepEndMark), and values are written so that none
// reads as it. The readers change the list only when they succeed and give 0
// or the failure: a system error code of opening, or, when strict, kFileNoReal
// for a line that holds no number; otherwise such a line ends the list. The
// writers replace the file whole and give 0 or a system error code.
int32_t ReadValueListFile(const std::string& name, int32_t maxEntries, bool keepEndMark, bool angles, bool strict,
                          ValueListRecord& list);
int32_t ReadScaleListFile(const std::string& name, bool strict, SavevarRecord& savevar, ScaleTableRecord& table);
int32_t WriteValueListFile(const std::string& name, const ValueListRecord& list);
int32_t WriteScaleListFile(const std::string& name, const SavevarRecord& savevar, const ScaleTableRecord& table);

// Message numbers of the support-file names and default names.
inline constexpr int32_t kMsgScaleListFile = 526;
inline constexpr int32_t kMsgValueList1File = 804;
inline constexpr int32_t kMsgValueList2File = 805;
inline constexpr int32_t kMsgValueList3File = 865;
inline constexpr int32_t kMsgViewSlotName = 275;
inline constexpr int32_t kMsgSelSetName = 1384;

}  // namespace krvn
