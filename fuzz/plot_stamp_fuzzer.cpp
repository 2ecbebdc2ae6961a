// Plot stamps: the stamp settings of the INI file (custom date and time
// formats) and the texts whose stamps are expanded at plot time.
//
// Input: three parts separated by NUL bytes: the custom date format, the
// custom time format, then the text to stamp.
// Seeds: the usual date and time patterns and a text with every kind of
// stamp, known and unknown, in upper and lower case.
//
// Checks: no format or text crashes, over-reads or hangs the expansion in
// any context, and a pattern the program calls valid formats without a
// crash.
#include <QDateTime>
#include <cstddef>
#include <cstdint>
#include <string>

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
  TPlotStamper stamper(nullptr);
  stamper.SetEnabled(true);
  stamper.RefreshFrom(CaseDir() + "Plan.kvd");
  stamper.SetDwgExpand(true, nullptr);
  stamper.SetClipboardExpand(true, nullptr);
  for (int32_t context = kStampMenu; context <= kStampDwgExport; ++context) {
    std::string result;
    stamper.Expand(text, context, result, true);
    stamper.Expand(text, context, result, false);
  }
  return 0;
}
