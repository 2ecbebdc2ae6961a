// Plot stamps: the stamp settings of the INI file (custom date and time
// formats) and the texts whose stamps are expanded at plot time.
//
// Input: three parts separated by NUL bytes: the custom date format, the
// custom time format, then the text to stamp.
// Seeds: the usual date and time patterns and a text with every kind of
// stamp, known and unknown, in upper and lower case.
//
// Checks: no format or text crashes, over-reads or hangs the expansion in
// any context; a text without the stamp prefix, or in a context switched
// off, comes back as it is; the numbers of the pattern language (a pattern
// built from the input out of yyyy, yy, dd, d, hh, h, nn, n, ss, s and
// separators) format as the date and time they stand for.
#include <QDateTime>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

#include "core/settings.h"
#include "fuzz_support.h"
#include "plotting/stamps/plot_stamper.h"

using namespace krvn;
using namespace krvn::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start(
      [] {
        using namespace std::string_literals;
        Seed("usual.txt", "dd/mm/yyyy\0hh:nn:ss\0Plotted %DATE% %TIME% by %USER% on %COMPUTER%: %DWGNAME%%DWGEXT%"s);
        Seed("odd.txt", "dddd, mmmm d \"yy\" ampm\0t tt 'z'\0%date%%% %UNKNOWN% %MODDATE% %%DWGPATH%"s);
      },
      true);
  return 0;
}

namespace {

// A pattern of numbers and separators made from the input, with the text
// it must give for 19 December 2026, 20:15:30.
void NumberPattern(const std::string& in, std::string& pattern, std::string& expected) {
  static const std::pair<const char*, const char*> kParts[] = {
      {"yyyy", "2026"}, {"yy", "26"}, {"dd", "19"}, {"d", "19"}, {"hh", "20"},
      {"h", "20"},      {"nn", "15"}, {"n", "15"},  {"ss", "30"}, {"s", "30"}};
  static const char kSeparators[] = {'-', ' ', '_'};
  for (size_t i = 0; i < in.size() && i < 12; ++i) {
    const auto& [part, text] = kParts[static_cast<uint8_t>(in[i]) % std::size(kParts)];
    const char sep = kSeparators[(static_cast<uint8_t>(in[i]) / std::size(kParts)) % std::size(kSeparators)];
    // A separator between the parts: two runs of one letter would be one.
    if (i > 0) {
      pattern += sep;
      expected += sep;
    }
    pattern += part;
    expected += text;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCase();
  const std::string in(reinterpret_cast<const char*>(data), size);
  const size_t a = in.find('\0');
  const size_t b = a == std::string::npos ? std::string::npos : in.find('\0', a + 1);
  const std::string date = in.substr(0, a);
  const std::string time = a == std::string::npos ? std::string() : in.substr(a + 1, b - a - 1);
  const std::string text = b == std::string::npos ? in : in.substr(b + 1);
  Write_Ini_String(kStampSection, "CustomDateFormat", date);
  Write_Ini_String(kStampSection, "CustomTimeFormat", time);
  const QDateTime at(QDate(2026, 12, 19), QTime(20, 15, 30));
  for (const std::string& pattern : {date, time})
    if (ValidStampPattern(pattern)) (void)FormatStampDateTime(pattern, at);
  std::string pattern, expected;
  NumberPattern(text, pattern, expected);
  Check(ValidStampPattern(pattern), "a pattern of the pattern language's numbers is not valid");
  Check(FormatStampDateTime(pattern, at) == expected, "a pattern of numbers formats other than the date it names");

  TPlotStamper stamper(nullptr);
  stamper.SetEnabled(true);
  stamper.RefreshFrom(CaseDir() + "Plan.kvd");
  stamper.SetDwgExpand(true, nullptr);
  stamper.SetClipboardExpand(true, nullptr);
  const bool stamped = text.find('@') != std::string::npos;
  for (int32_t context = kStampMenu; context <= kStampDwgExport; ++context) {
    std::string result;
    stamper.Expand(text, context, result, true);
    if (!stamped) Check(result == text, "a text without a stamp changed in its expansion");
    stamper.Expand(text, context, result, false);
  }
  stamper.SetClipboardExpand(false, nullptr);
  stamper.SetDwgExpand(false, nullptr);
  std::string result;
  stamper.Expand(text, kStampClipboard, result, true);
  Check(result == text, "a text copied with the clipboard's stamps off changed");
  stamper.Expand(text, kStampDwgExport, result, true);
  Check(result == text, "a text exported with the export's stamps off changed");
  return 0;
}
