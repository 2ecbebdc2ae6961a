// Terrain points files: surveyed points, one a line, in the five column
// layouts, imported into a drawing as the site modeller's import does.
//
// Input: the first byte picks the layout (0..4) and how angles are taken
// (bearings or not, from the zenith or not); the rest is the points file
// whole.
// Seeds: a file in each layout as a surveyor's export gives it.
//
// Checks: no line crashes, over-reads or hangs the import; every point it
// stores is finite, and the drawing holds the points it counted.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "files/drawing_names.h"
#include "files/open_drawing.h"
#include "fuzz_drawing.h"
#include "fuzz_support.h"
#include "processing3d/site/points_file.h"
#include "processing3d/site/tin_command.h"

using namespace krvn;
using namespace krvn::fuzz;

namespace {

// The layout byte and the file.
std::string Input(int32_t layout, int32_t angles, const std::string& text) {
  return std::string(1, static_cast<char>(layout + 5 * angles)) + text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    Seed("xyz.txt", Input(0, 0, "100.5 200.25 10\n101,5 201 11.5\n# a remark\n\n1e3 2e3 3\n"));
    Seed("yxz.txt", Input(1, 0, "200.25 100.5 10\n201 101,5 11.5\n"));
    Seed("adh.txt", Input(2, 1, "45 10 1.5\n90.5 12.25 -0.5\n"));
    Seed("dah.txt", Input(3, 2, "10 45 1.5\n12.25 90.5 -0.5\n"));
    Seed("avde.txt", Input(4, 3, "45 90 10 1.5\n120 85.5 12 0.25\n"));
    Seed("tabs.txt", Input(0, 0, "1\t2\t3\r\n4\t5\t6\r\n"));
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  ResetCase();
  Check(CreateNewDrawing(WorkFileName(CaseDir() + "Drawing.kvd")), "a new drawing");
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  WriteCaseFile("Points.txt", text);
  PointsFileParams p{};
  p.DataType = data[0] % 5;
  p.UnitSize = 384;
  p.NorthClockwise = (data[0] / 5) & 1;
  p.ZeroVertical = (data[0] / 10) & 1;
  const int32_t stored = ImportPointsFile(CaseDir() + "Points.txt", p);

  int32_t found = 0;
  ModeRecord m;
  mode_init(m);
  lgl_addr a;
  ent_first(a, m);
  for (EntRecord e{}; ent_get(e, a, false); e = EntRecord{}) {
    ent_next(a, e, m);
    if (e.kind != kEntPoint) continue;
    ++found;
    point pt{};
    std::memcpy(&pt, reinterpret_cast<const uint8_t*>(&e) + offsetof(EntRecord, marker) + offsetof(EntMarker, p1),
                sizeof pt);
    Check(std::isfinite(pt.x) && std::isfinite(pt.y) && std::isfinite(pt.z), "a point stored is not finite");
  }
  Check(found == stored, "the import stored other points than it counted");
  ReleaseDrawings();
  return 0;
}
