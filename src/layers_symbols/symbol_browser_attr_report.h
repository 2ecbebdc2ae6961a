// The attribute report of placed symbols apart from its window: the
// instances' attribute values grouped into one page per combination of
// tags, one row per instance, optionally with its layer and a quantity
// column that merges equal rows into counts; the sort order of the rows,
// the typing of the columns as numbers or text, and the page as text for
// the clipboard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/symbol_att_tree.h"

namespace krvn {

inline constexpr int32_t kMsgReportLayerColumn = 102;
inline constexpr int32_t kMsgReportQuantityColumn = 4597;

enum class CellType : uint8_t { Text = 2, Integer = 4, Real = 6 };

struct AttrReportPage {
  std::string key;                           // the tags joined by "/"
  std::vector<std::string> columns;          // the tags, then the layer column
  std::vector<std::vector<std::string>> rows;  // one value per column
  std::vector<int64_t> quantities;           // one per row (1 before merging)
  std::vector<CellType> types;               // one per column
};

// What the system calls its number decorations.
struct NumberFormat {
  std::string currency = "$";
  char thousands = ',';
};

// Pages in the order their keys first occur; rows sorted in the default
// order (every column in turn, without regard to case) and, with
// quantities, equal rows merged.
std::vector<AttrReportPage> BuildAttrReport(const TSymAttTree& tree, bool withLayers, bool quantities,
                                            const std::string& layerCaption, const NumberFormat& format);

// Two rows are one when every column is equal: the values are compared one
// by one, never as one joined text (so "a"+"b|" and "a|"+"b" stay apart).
bool SameReportRow(const std::vector<std::string>& a, const std::vector<std::string>& b);

// The text with currency strings and thousand separators taken out where
// they stop it reading as a number.
std::string CleanNumberText(const std::string& text, const NumberFormat& format);
bool ReadsAsInteger(const std::string& text, int64_t& v);
bool ReadsAsReal(const std::string& text, double& v);
// <0, 0, >0 by the column's type.
int CompareCells(const std::string& a, const std::string& b, CellType type, const NumberFormat& format);
// Sorts by one column (or, with column -1, by every column as text).
void SortReportRows(AttrReportPage& page, int column, CellType type, bool ascending, const NumberFormat& format);

// The captions, then the rows, TAB between cells, CR LF between lines;
// with quantities their column last. Empty for a page without rows.
std::string ReportPageText(const AttrReportPage& page, bool quantities, const std::string& quantityCaption);

}  // namespace krvn
