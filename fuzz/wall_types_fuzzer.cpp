// The wall types file (the wall types dialog's list of named wall
// settings).
//
// Input: the file's text whole.
// Seeds: a file the program writes for two entries.
//
// Checks: no text crashes, over-reads or hangs the reader; the entries read
// are at most 60, sorted by name in byte order; written and read again they
// are the entries read from the input, value by value (two of one name
// that the sort made neighbours merged, as reading merges neighbours).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "architecture/wall_types_dialog.h"
#include "core/short_strings.h"
#include "fuzz_support.h"

using namespace krvn;
using namespace krvn::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    WallTypeEntry a;
    WallTypeDefaults(a);
    a.name = "BRICK";
    a.wallWidth = 9.5;
    a.lineType = "DASHED";
    WallTypeEntry b = a;
    b.name = "cavity";
    b.kind = 3;
    b.cavityWidth = 2;
    b.hiliteOn = true;
    Seed("two.typ", WriteWallTypes({a, b}));
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCase();
  WallTypeEntry current;
  WallTypeDefaults(current);
  current.name = "*";
  const std::vector<WallTypeEntry> read =
      ReadWallTypes(std::string(reinterpret_cast<const char*>(data), size), current);
  Check(read.size() <= 60, "more than 60 wall types read");
  for (size_t i = 1; i < read.size(); ++i) {
    Check(read[i - 1].name <= read[i].name, "wall types read out of name order");
  }
  // Only neighbours in file order are merged, so the sort may bring two of
  // one name together; reading the written file merges them (the later
  // stays), as it would any file.
  std::vector<WallTypeEntry> expected;
  for (size_t i = 0; i < read.size(); ++i)
    if (i + 1 >= read.size() || !SameTextIgnoringCase(read[i].name, read[i + 1].name)) expected.push_back(read[i]);
  const std::vector<WallTypeEntry> back = ReadWallTypes(WriteWallTypes(read), current);
  Check(back == expected, "wall types written read back other than the file's");
  return 0;
}
