// The symbol template report: a report form (its page layout with field
// markers, then one formula per field) filled from the chosen symbols.
//
// Input: the form's text whole, split into lines as the command reads it.
// Seeds: forms by hand (no program file holds one): a heading, a repeated
// block of name, count and an attribute formula, and a total.
//
// Checks: no form crashes, over-reads or hangs the report; it is built (0)
// or refused with its message; the report holds at most its most lines,
// each at most a line's width and without trailing blanks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/text_helpers.h"
#include "fuzz_support.h"
#include "layers_symbols/symbol_template_report.h"

using namespace krvn;
using namespace krvn::fuzz;

namespace {

bool Attribute(const std::string& symbol, const std::string& attr, ReportValue& num, std::string& text, bool& isText) {
  if (attr == "PRICE") {
    num.real = true;
    num.r = symbol.size() * 12.5;
    isText = false;
    return true;
  }
  if (attr == "COUNT") {
    num.real = false;
    num.i = static_cast<int64_t>(symbol.size()) * 1000000000000LL;
    isText = false;
    return true;
  }
  if (attr == "MAKER") {
    text = "Maker of " + symbol;
    isText = true;
    return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    Seed("form", "Doors\r\n[\r\n! @   #\r\n]\r\nTotal $\r\n\r\n!=NAME\r\n@=INSTANCES\r\n#=PRICE*INSTANCES\r\n$=TOTAL(#)\r\n");
    Seed("text", "^ % &\r\n\r\n^=MAKER\r\n%=COUNT/3\r\n&=\"x\"\r\n");
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCase();
  const std::vector<std::string> form = SplitTextLines(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::vector<ReportRow> rows = {{"DOOR", 3}, {"WINDOW-LONG-NAME", 2147483647}, {"", 0}};
  TemplateReport report(&Attribute);
  const int32_t result = report.Run(form, rows);
  Check(result == 0 || result == kMsgReportTooManyRepeated, "a report refused without its message");
  const std::vector<std::string> lines = report.Lines();
  Check(lines.size() <= static_cast<size_t>(kReportMaxLines), "a report of more lines than it may hold");
  for (const std::string& l : lines) {
    Check(l.size() <= static_cast<size_t>(kReportLineWidth), "a report line wider than a line");
    Check(l.empty() || l.back() != ' ', "a report line with trailing blanks");
  }
  return 0;
}
