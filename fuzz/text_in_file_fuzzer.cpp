// Text In from a file: the lines of a text file placed as text entities,
// tab-separated cells lined up in columns.
//
// Input: byte 0 picks the wrap length (bits 0-5: 0 none, else 4 + n) and the
// alignment (bit 6: numbers to the right); the rest is the file whole.
// Seeds: a table of words and numbers and a long line to wrap, by hand.
//
// Checks: no file crashes, over-reads or hangs the reading or the placing;
// every line read is at most the longest a text takes and holds no line
// end; the texts placed are text entities of one cell each, no longer than
// a line, none empty and none holding a tab, each standing in a line of the
// file (its control characters placed as blanks).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "database/entity_store.h"
#include "exchange/clipboard/columnar_text.h"
#include "exchange/clipboard/text_in_state.h"
#include "files/drawing_names.h"
#include "files/open_drawing.h"
#include "fuzz_drawing.h"
#include "fuzz_support.h"

using namespace krvn;
using namespace krvn::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    Seed("table.txt", std::string(1, '\x40') + "Door\t900\t2100\r\nWindow\t1200\t1350\r\n\tempty first\nlast");
    Seed("wrap.txt", std::string(1, '\x10') + "A long line of words that wraps at a short length, then goes on.\r\n");
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ResetCase();
  const int32_t wrap = (data[0] & 63) == 0 ? 0 : 4 + (data[0] & 63);
  const int32_t alignment = (data[0] & 64) ? kColumnsNumbersRight : kColumnsLeft;
  WriteCaseFile("In.txt", std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  std::vector<std::string> lines;
  Check(ReadTextInFile(CaseDir() + "In.txt", lines), "a file that is there does not read");
  for (const std::string& l : lines) {
    Check(l.size() <= static_cast<size_t>(kTextInMaxLine), "a line read longer than a text takes");
    Check(l.find_first_of("\r\n") == std::string::npos, "a line read holds a line end");
  }
  Check(CreateNewDrawing(WorkFileName(CaseDir() + "Drawing.kvd")), "a new drawing");
  (void)PlaceTextInLines(lines, wrap, alignment, point{0, 0, 0});
  ModeRecord m;
  mode_init(m);
  lgl_addr a;
  ent_first(a, m);
  size_t n = 0;
  for (EntRecord e{}; n < 100000 && ent_get(e, a, false); e = EntRecord{}, ++n) {
    ent_next(a, e, m);
    Check(e.kind == kEntText, "Text In placed an entity that is no text");
    const std::string t = e.text.text.str();
    Check(!t.empty() && t.size() <= static_cast<size_t>(kTextInMaxLine), "a text placed empty or too long");
    Check(t.find('\t') == std::string::npos, "a text placed holds a tab");
    bool found = false;
    for (std::string l : lines) {
      // Control characters are placed as blanks.
      for (char& c : l)
        if (static_cast<unsigned char>(c) < 32 && c != '\t') c = ' ';
      found = found || l.find(t) != std::string::npos;
    }
    Check(found, "a text placed stands in no line of the file");
  }
  ReleaseDrawings();
  return 0;
}
