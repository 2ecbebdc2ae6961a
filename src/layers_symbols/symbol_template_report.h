// The template report: a report form (a page layout with field markers and
// one formula per field) filled from the symbols the user chose, one row
// per symbol in the form's repeated block, with totals. The report is kept
// in memory, line by line; nothing is written to disk until the user saves
// it where they choose.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace krvn {

inline constexpr int32_t kMsgReportTooManyRepeated = 9434;
// Definitions of repeated fields wait in a table of this many lines.
inline constexpr int32_t kReportMaxRepeated = 30;
inline constexpr int32_t kReportLineWidth = 256;
inline constexpr size_t kReportLayoutWidth = 80;
inline constexpr size_t kReportFormulaWidth = 80;
// A form longer than this is damaged: its extra lines are not read.
inline constexpr size_t kReportMaxFormLines = 10000;
inline constexpr int32_t kReportMaxLines = 100000;

// A value of a formula. Integers are held in 64 bits, so a total over many
// rows does not wrap.
struct ReportValue {
  bool real = false;
  int64_t i = 0;
  double r = 0;
  double AsReal() const { return real ? r : static_cast<double>(i); }
};

// One reported symbol: its name and number of instances in the scope.
struct ReportRow {
  std::string name;
  int32_t instances = 0;
};

// Attribute values of a row's symbol: integer, real or text by the
// attribute's type; false for no such attribute or another type.
using ReportAttrLookup =
    std::function<bool(const std::string& symbol, const std::string& attr, ReportValue& num, std::string& text,
                       bool& isText)>;

struct ReportSlot {
  int32_t column = 0;
  int32_t line = 0;
  int32_t width = 0;
  bool repeated = false;
  ReportValue total;
  ReportValue value;
};

// The context of one run of the report command: the slots of the fields
// "!" to "~" stay from run to run (another form, other symbols) until the
// command starts again.
class TemplateReport {
 public:
  explicit TemplateReport(ReportAttrLookup attrs);
  // Builds the report of a form over the rows; 0, or the message of the
  // reason it was not built (kMsgReportTooManyRepeated).
  int32_t Run(const std::vector<std::string>& formLines, const std::vector<ReportRow>& rows);
  // The report's lines without trailing blanks.
  std::vector<std::string> Lines() const;
  const ReportSlot& Slot(char c) const { return slots_[static_cast<size_t>(static_cast<unsigned char>(c) - '!')]; }

 private:
  struct Eval;
  ReportSlot& SlotOf(char c) { return slots_[static_cast<size_t>(static_cast<unsigned char>(c) - '!')]; }
  void PutText(const std::string& text, int32_t column, int32_t width, bool right, int32_t line);
  std::string ParseLayoutLine(const std::string& line, int32_t lineNo, bool repeated, int32_t& repeatedFields);
  void EvalDefinition(const std::string& def, int32_t row, const ReportRow* symbol);

  ReportAttrLookup attrs_;
  std::array<ReportSlot, '~' - '!' + 1> slots_{};
  std::vector<std::string> lines_;
};

// The attribute of a symbol of the active drawing, as a report reads it.
bool DrawingSymbolAttribute(const std::string& symbol, const std::string& attr, ReportValue& num, std::string& text,
                            bool& isText);
// Instances of each symbol of the active drawing (upper-cased names) on
// the current layer (scope 0), the layers that are on (1) or all layers
// (2).
std::map<std::string, int32_t> SymbolInstanceCounts(int32_t scope);

// Writes a number as the report shows it: an integer in decimal, a real
// with two decimals (the value times 100 rounded half to even).
std::string ReportNumberText(const ReportValue& v);

}  // namespace krvn
