// Batch plot session files and project plot files, as the batch plot
// setup loads them.
//
// Input: the file whole.
// Seeds: a session file as the setup saves it, and a project plot file with
// plot items, options, a printer and a command line.
//
// Checks: no line crashes, over-reads or hangs the reader; a line that names
// a drawing names one; a record's plot items lie among its lines; the run
// commands of every record are made without a crash.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/short_strings.h"
#include "fuzz_support.h"
#include "plotting/batch/batch_session.h"

using namespace krvn;
using namespace krvn::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    Seed("session.kbp", msg_get(kMsgBatchSessionHeader) + "\r\nC:\\Drawings\\Plan.kvd\r\n; a remark\r\n\r\nD.kvd\r\n");
    Seed("project.txt", std::string(kProjectPlotHeader) +
                            "\r\nC:\\Drawings\\Plan.kvd\r\nPLOT \"2DV-1\" \"Sheet-A 1\"\r\nPRINTER \"Office Laser\"\r\n"
                            "OPTION SCALE 1\r\n_echo done\r\n\"C:\\Two words\\Other.kvd\r\n");
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCase();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size() && lines.size() < 4096) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  const int32_t kind = lines.empty() ? 0 : SessionFileKind(lines[0]);
  if (kind == 0) return 0;
  std::vector<std::shared_ptr<TBPFileOverrides>> records;
  auto current = std::make_shared<TBPFileOverrides>();
  current->kind = kind;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (TrimBlanks(lines[i]).empty() || lines[i][0] == ';') continue;
    std::string drawing;
    if (ParseSessionLine(kind, lines[i], drawing, current)) {
      Check(!drawing.empty(), "a line named an empty drawing");
      records.push_back(current);
    }
  }
  for (const auto& r : records) {
    const auto n = static_cast<int32_t>(r->lines.size());
    Check(r->firstPlotItem < n && r->lastPlotItem < n, "a plot item beyond the record's lines");
    BatchCommandList list;
    AppendOverrideCommands(*r, list);
  }
  return 0;
}
