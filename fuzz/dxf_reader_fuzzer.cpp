// The DXF reader, from a file as the import opens it: ASCII and binary
// files, and a section left open mended.
//
// Input: the file whole.
// Seeds: the DXF files of the tests (hand-written ASCII files and binary
// ones), and one of them with a section left open.
//
// Checks: no damage crashes, over-reads, hangs or allocates without bound;
// a damaged file leaves no records behind (a binary file cut inside a group
// excepted: its groups before the cut are read, and the file refused), and
// every delivered record's references (block definitions of inserts and
// dimensions) point into the drawing. The reading with deferred entities,
// as the import opens files, opens every file the whole reading opens, and
// its streams deliver, without damage, the records its open counted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "exchange/dwg/dxf_geometry.h"
#include "exchange/dwg/dxf_group_reader.h"
#include "exchange/dwg/dxf_reader.h"
#include "fuzz_support.h"

using namespace krvn;
using namespace krvn::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    SeedFilesOf(KRVN_FUZZ_SOURCE_DIR "/tests/fixtures/dxf");
    // The first section without its ENDSEC: the open mends it.
    std::ifstream in(KRVN_FUZZ_SOURCE_DIR "/tests/fixtures/dxf/r12_kinds.dxf", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (const size_t at = text.find("ENDSEC"); at != std::string::npos) {
      const size_t from = text.rfind('\n', text.rfind('\n', at - 1) - 1);
      text.erase(from + 1, text.find('\n', at) - from);
      Seed("section_open.dxf", text);
    }
  });
  return 0;
}

namespace {

bool DxfFuzzBlockInDrawing(const dxf::DxfDrawing& d, const dxf::DxfBlock* b) {
  if (!b) return true;
  for (const dxf::DxfBlock& own : d.blocks)
    if (&own == b) return true;
  return false;
}

void DxfFuzzCheck(const dxf::DxfDrawing& d, const std::vector<dxf::DxfEntity>& list) {
  mat4 m{};
  setident(m);
  for (const dxf::DxfEntity& e : list) {
    if (!DxfFuzzBlockInDrawing(d, e.block)) std::abort();
    // The sampling of what the reader delivers must stay bounded too.
    if (e.kind == dxf::kDxfSpline && e.spline.control.size() + e.spline.fit.size() < 2000) {
      size_t segments = 0;
      dxf::SplineEvaluate(e.spline, m, [&](point, point) { ++segments; });
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  WriteCaseFile("In.dxf", input);
  const std::string file = CaseDir() + "In.dxf";
  dxf::DxfDrawing d;
  const dxf::DxfError err = dxf::DxfReadFile(file, d);
  if (err) {
    if (err.message != dxf::kMsgDxfGroupCut && (!d.modelSpace.empty() || !d.blocks.empty() || !d.layers.empty()))
      std::abort();
    return 0;
  }
  DxfFuzzCheck(d, d.modelSpace);
  DxfFuzzCheck(d, d.paperSpace);
  for (const dxf::DxfBlock& b : d.blocks) DxfFuzzCheck(d, b.entities);

  // Deferred entities parse the same records, so the import's open
  // succeeds too; the streams then deliver what the open counted, undamaged.
  dxf::DxfDrawing deferred;
  std::string bytes;
  if (dxf::DxfReadFileDeferred(file, deferred, bytes)) std::abort();
  for (int space = 0; space < 2; ++space) {
    dxf::DxfEntityStream stream(bytes, deferred, space == 1, 1.0);
    int32_t n = 0;
    while (const dxf::DxfEntity* e = stream.Next()) {
      if (!DxfFuzzBlockInDrawing(deferred, e->block)) std::abort();
      ++n;
    }
    if (n != (space ? deferred.paperCount : deferred.modelCount) || stream.damage()) std::abort();
  }
  return 0;
}
