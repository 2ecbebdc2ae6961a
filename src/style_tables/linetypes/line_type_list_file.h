// The older line-type list file: every definition in one text file, older
// drawings naming user types by their position in it (the k-th definition
// is type 4 + k). The conversion writes each definition as a line-type file
// of its own and, for a table, puts the wanted numbers into it. It runs once
// at start-up for the default list, on demand for a file the user picks,
// and when an opened drawing has to rebuild its user types.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "style_tables/linetypes/line_type_table.h"

namespace krvn {

inline constexpr int32_t kMsgDefaultLineTypeList = 528;
inline constexpr int32_t kMsgLineTypeExists1 = 4564;
inline constexpr int32_t kMsgLineTypeExists2 = 4565;
inline constexpr int32_t kMsgLineTypeOverwrite = 4512;

// fileName empty: the default list file. table: a line-type table indexed
// 1..179 (an address space's lineTypes, or a private one), or null. wanted:
// the numbers to put into the table; null wants all.
void ConvertOldLineTypeFile(const std::string& fileName, bool writeFiles, line_desc** table,
                            const std::vector<int32_t>* wanted);

// The text made fit for a file name and unique among the names given in
// this run (kept in list, compared without regard to case).
std::string UniqueLineTypeName(const std::string& text, std::vector<std::string>& list);

// The start-up step: the default list converted into line-type files once.
void ConvertDefaultLineTypeList();

}  // namespace krvn
