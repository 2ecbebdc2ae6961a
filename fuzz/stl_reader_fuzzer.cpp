// The STL reader, binary and ASCII.
//
// Input: the file whole.
// Seeds: a binary cube, an ASCII cube with comments, a loop longer than a
// polygon record holds.
//
// Checks: no damage crashes, over-reads, hangs or allocates without bound;
// every facet handed on has 3 to 256 vertices, all finite; a binary file
// gives at most the facets its bytes hold, and the ASCII reader never gives
// more facets than the input has lines.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "exchange/mesh/stl_file.h"
#include "fuzz_support.h"

using namespace krvn;
using namespace krvn::fuzz;

namespace {

std::string BinaryCube() {
  std::string b(84, ' ');
  const uint32_t count = 12;
  std::memcpy(b.data() + 80, &count, 4);
  for (uint32_t i = 0; i < count; ++i) {
    float f[12] = {0, 0, 1, 0, 0, 0, 1, 0, 0, static_cast<float>(i), 1, 0};
    b.append(reinterpret_cast<const char*>(f), sizeof f);
    b.append("  ");
  }
  return b;
}

std::string AsciiFacets(int32_t loopVertices) {
  std::string s = "# comment\n! another\nsolid seed\n facet normal 0 0 1\n  outer loop\n";
  for (int32_t i = 0; i < loopVertices; ++i)
    s += "   vertex " + std::to_string(std::cos(i * 0.1)) + " " + std::to_string(std::sin(i * 0.1)) + " 0,5\n";
  s += "  endloop\n endfacet\nendsolid seed\n";
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    Seed("cube-binary.stl", BinaryCube());
    Seed("triangle-ascii.stl", AsciiFacets(3));
    Seed("long-loop-ascii.stl", AsciiFacets(300));
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  int64_t seen = 0;
  const int64_t made = StlReadFacets(bytes, kStlImportScale, [&](const point* v, int32_t n) {
    Check(n >= 3 && n <= 256, "a facet of fewer than 3 or more than 256 vertices");
    for (int32_t i = 0; i < n; ++i)
      Check(std::isfinite(v[i].x) && std::isfinite(v[i].y) && std::isfinite(v[i].z), "a vertex that is not finite");
    ++seen;
  });
  Check(made == seen, "the facet count differs from the facets handed on");
  if (StlBytesAreBinary(bytes)) {
    Check(static_cast<uint64_t>(made) <= (size - 84) / 50, "more binary facets than the bytes hold");
  } else {
    // Each facet needs at least one vertex line of its own.
    int64_t lines = 1;
    for (const char c : bytes) lines += c == '\n' || c == '\r';
    Check(made <= lines, "more facets than lines");
  }
  // The binary reader alone, whatever the size says: a count that lies
  // stops at the end of the bytes.
  if (size >= 84) {
    const int64_t binary = StlReadBinary(bytes, 1.0, [](const point*, int32_t) {});
    Check(static_cast<uint64_t>(binary) <= (size - 84) / 50, "the binary reader read past the bytes");
  }
  return 0;
}
