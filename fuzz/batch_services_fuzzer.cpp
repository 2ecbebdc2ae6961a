// The batch plot run's services that take what a session file gives: the
// printer named by the leading words of its name, the log's date stamp of a
// time, and the log's rows.
//
// Input: lines: a printer name, a time (seconds since the epoch, as text),
// then a log row's caption, argument and result.
// Seeds: by hand (a session file's printer line and a run's row).
//
// Checks: no input crashes, over-reads or hangs the services; the printer
// found is one whose name begins with the words given, or none; a stamp has
// the log's form "M/DD/YYYY  H:MM AM"; a row is written to the log as its
// caption, argument and result parted by two blanks.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/short_strings.h"
#include "core/text_helpers.h"
#include "fuzz_support.h"
#include "platform/paths.h"
#include "platform/printers/printer_service.h"
#include "plotting/batch/batch_services.h"

using namespace krvn;
using namespace krvn::fuzz;

namespace {

// "M/DD/YYYY  H:MM AM" with any number of digits where the month, the year
// and the hour may be longer.
bool StampForm(const std::string& s) {
  size_t i = 0;
  const auto digits = [&](size_t least) {
    const size_t from = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    return i - from >= least;
  };
  const auto lit = [&](std::string_view t) {
    if (s.compare(i, t.size(), t) != 0) return false;
    i += t.size();
    return true;
  };
  const auto sign = [&] {
    if (i < s.size() && s[i] == '-') ++i;
    return true;
  };
  return digits(1) && lit("/") && digits(2) && lit("/") && sign() && digits(1) && lit("  ") && digits(1) &&
         lit(":") && digits(2) && lit(" ") && (lit("AM") || lit("PM")) && i == s.size();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    Seed("run", "PDF\n1766000000\nPlot\nPLAN.KVD\nDone\n");
    Seed("far", "Generic printer  \n-99999999999999\nAddLayerFile\nL.LYR\n\n");
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCase();
  std::vector<std::string> lines = SplitTextLines(std::string_view(reinterpret_cast<const char*>(data), size));
  lines.resize(std::max<size_t>(lines.size(), 5));
  const std::vector<std::string>& printers = platform::PrinterList();
  const int32_t index = PrinterIndexByName(lines[0]);
  Check(index >= -1 && index < static_cast<int32_t>(printers.size()), "a printer index outside the printers");
  if (index >= 0) {
    std::string wanted = AnsiUpperCase(lines[0]);
    while (!wanted.empty() && static_cast<unsigned char>(wanted.back()) <= ' ') wanted.pop_back();
    Check((AnsiUpperCase(printers[static_cast<size_t>(index)]) + " ").rfind(wanted + " ", 0) == 0,
          "a printer found whose name does not begin with the words given");
  }
  int64_t when = 0;
  (void)std::from_chars(lines[1].data(), lines[1].data() + lines[1].size(), when);
  Check(StampForm(BatchLogStamp(when)), "a log stamp not of the log's form");

  platform::DeleteFile(TBatchLog::FileName());
  TBatchLog log;
  if (!log.Open()) return 0;
  log.LogRow(lines[2], lines[3], lines[4]);
  log.Close();
  std::string written;
  Check(platform::ReadWholeFile(TBatchLog::FileName(), written) == 0, "the log does not read");
  const std::string row = lines[2] + "  " + lines[3] + "  " + lines[4] + "\r\n";
  Check(written.size() >= row.size() && written.compare(written.size() - row.size(), row.size(), row) == 0,
        "a log row is not written as its parts");
  return 0;
}
