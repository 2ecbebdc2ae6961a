// Terrain points files: surveyed points, one a line, in the five column
// layouts.
//
// Input: the points file whole, read in every layout, with angles both as
// bearings and not, from the zenith and not.
// Seeds: a file in each layout as a surveyor's export gives it.
//
// Checks: no line crashes, over-reads or hangs a reader; a point read is
// finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "processing3d/site/points_file.h"

using namespace krvn;
using namespace krvn::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    Seed("xyz.txt", "100.5 200.25 10\n101,5 201 11.5\n# a remark\n\n1e3 2e3 3\n");
    Seed("adh.txt", "45 10 1.5\n90.5 12.25 -0.5\n");
    Seed("avde.txt", "45 90 10 1.5\n120 85.5 12 0.25\n");
    Seed("tabs.txt", "1\t2\t3\r\n4\t5\t6\r\n");
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int32_t layout = 0; layout <= 4; ++layout)
    for (int32_t angles = 0; angles < 4; ++angles) {
      PointsFileParams p{};
      p.DataType = layout;
      p.UnitSize = 384;
      p.NorthClockwise = angles & 1;
      p.ZeroVertical = (angles >> 1) & 1;
      size_t start = 0;
      int32_t lines = 0;
      while (start <= text.size() && lines < 4096) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        point pt{};
        const int32_t r = ParsePointsLine(text.substr(start, end - start), p, pt);
        Check(r >= kPointRead && r <= kPointsReadError, "a line read gives no known answer");
        if (r == kPointRead)
          Check(std::isfinite(pt.x) && std::isfinite(pt.y) && std::isfinite(pt.z), "a point read is not finite");
        start = end + 1;
        ++lines;
      }
    }
  return 0;
}
