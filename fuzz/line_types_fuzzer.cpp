// Line-type files and the older list file of line types.
//
// Input: byte 0 chooses the reader (even: one line-type file, odd: the
// older list file converted into a private table without writing files),
// then the file whole.
// Seeds: the line-type files the program ships, and an older list file
// made of their lines. (The line types stored inside a drawing are read by
// the drawing-open harness.)
//
// Checks: no reader crashes, over-reads or hangs; the table slots the
// conversion fills are freed again without a leak.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "platform/paths.h"
#include "style_tables/linetypes/line_type_list_file.h"
#include "style_tables/linetypes/line_type_table.h"

using namespace krvn;
using namespace krvn::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    namespace fs = std::filesystem;
    std::error_code ec;
    int n = 0;
    for (const auto& entry :
         fs::directory_iterator(fs::path(KRVN_FUZZ_SOURCE_DIR) / "support/Support Files/Line Types", ec)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      Seed("file-" + std::to_string(n++) + ".bin", std::string(1, '\0') + ss.str());
    }
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ResetCase();
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) == 0) {
    platform::WriteWholeFile(LineTypeFolder() + "In" + LineTypeFileExt(), bytes);
    line_desc desc;
    ReadLineTypeFile("In", true, desc);
    ClearLineDesc(desc);
  } else {
    WriteCaseFile("old.lst", bytes);
    line_desc* table[180] = {};
    ConvertOldLineTypeFile(CaseDir() + "old.lst", false, table, nullptr);
    for (line_desc*& d : table) {
      if (d) ClearLineDesc(*d);
      delete d;
      d = nullptr;
    }
  }
  return 0;
}
