// Whole Boolean runs over curved solids of a few thousand faces, held to
// the results the modeller gave before its passes were indexed: the same
// faces in the same order (a digest of every corner, rounded to a
// thousandth of a drawing unit), the same counts and volume, and the same
// surface as admesh reads it from an STL file of the result.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <unistd.h>

#include "processing3d/boolean/boolean_modeller.h"
#include "processing3d/boolean/boolean_object.h"
#include "support/drawing_test.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

// A latitude-longitude sphere of div x div divisions about c, wound
// outward: the pole rows triangles, the other rows split quads.
std::unique_ptr<TKVObject3D> Sphere(point c, double radius, int div, uint16_t tag) {
  auto o = std::make_unique<TKVObject3D>();
  auto P = [&](int i, int j) {
    const double th = M_PI * i / div, ph = 2 * M_PI * (j % div) / div;
    return point{c.x + radius * std::sin(th) * std::cos(ph), c.y + radius * std::sin(th) * std::sin(ph),
                 c.z + radius * std::cos(th)};
  };
  for (int i = 0; i < div; ++i) {
    for (int j = 0; j < div; ++j) {
      if (i > 0) o->AddTriangle(P(i, j), P(i + 1, j), P(i, j + 1), tag);
      if (i < div - 1) o->AddTriangle(P(i, j + 1), P(i + 1, j), P(i + 1, j + 1), tag);
    }
  }
  return o;
}

// Quads of an axis-aligned box, each as two triangles wound outward.
std::unique_ptr<TKVObject3D> Box(point a, point b, uint16_t tag) {
  auto o = std::make_unique<TKVObject3D>();
  auto P = [&](int x, int y, int z) { return point{x ? b.x : a.x, y ? b.y : a.y, z ? b.z : a.z}; };
  const int q[6][4][3] = {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
                          {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},
                          {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}};
  for (const auto& f : q) {
    const point p1 = P(f[0][0], f[0][1], f[0][2]), p2 = P(f[1][0], f[1][1], f[1][2]);
    const point p3 = P(f[2][0], f[2][1], f[2][2]), p4 = P(f[3][0], f[3][1], f[3][2]);
    o->AddTriangle(p1, p2, p3, tag);
    o->AddTriangle(p3, p4, p1, tag);
  }
  return o;
}

double Volume(const TKVObject3D& o) {
  double v = 0;
  for (int32_t i = 0; i < o.FaceCount(); ++i) {
    const TKVFace& f = *o.GetFace(i);
    const point a = f.c1->position, b = f.c2->position, c = f.c3->position;
    v += (a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) + a.z * (b.x * c.y - b.y * c.x)) / 6;
  }
  return v;
}

// FNV-1a over every corner of every face in order, each coordinate rounded
// to 0.001, with the corner's tag.
uint64_t Digest(const TKVObject3D& o) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](int64_t v) {
    for (int k = 0; k < 8; ++k) {
      h ^= static_cast<uint64_t>(v >> (8 * k)) & 0xff;
      h *= 1099511628211ull;
    }
  };
  for (int32_t i = 0; i < o.FaceCount(); ++i) {
    const TKVFace& f = *o.GetFace(i);
    for (const TKVVertex* v : {f.c1, f.c2, f.c3}) {
      mix(std::llround(v->position.x * 1000));
      mix(std::llround(v->position.y * 1000));
      mix(std::llround(v->position.z * 1000));
      mix(v->tag);
    }
  }
  return h;
}

std::string RunTool(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
  return out;
}

// The figure admesh reports after "label :" in its check of the file.
int AdmeshCount(const std::string& report, const std::string& label) {
  std::smatch m;
  return std::regex_search(report, m, std::regex(label + "\\s*:\\s*(\\d+)")) ? std::stoi(m[1]) : -1;
}

void WriteStl(const TKVObject3D& o, const fs::path& file) {
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), "w"), std::fclose);
  ASSERT_TRUE(out);
  std::fprintf(out.get(), "solid result\n");
  for (int32_t i = 0; i < o.FaceCount(); ++i) {
    const TKVFace& f = *o.GetFace(i);
    std::fprintf(out.get(), "facet normal %.9g %.9g %.9g\nouter loop\n", f.normal.x, f.normal.y, f.normal.z);
    for (const TKVVertex* v : {f.c1, f.c2, f.c3})
      std::fprintf(out.get(), "vertex %.17g %.17g %.17g\n", v->position.x, v->position.y, v->position.z);
    std::fprintf(out.get(), "endloop\nendfacet\n");
  }
  std::fprintf(out.get(), "endsolid result\n");
}

struct ResultCase {
  const char* name;
  int32_t operation;
  // A: a sphere of radius 1000 and this many divisions about the origin,
  // or with 0 the box from (-500, -500, -500) to (500, 500, 500).
  int divA;
  // B: a sphere.
  point centreB;
  double radiusB;
  int divB;
  // Figures of the result as the modeller made it before.
  int32_t faces;
  int32_t vertices;
  double volume;
  uint64_t digest;
  // admesh's check of the result's STL file: its parts, the facets with an
  // edge that meets no other facet exactly, and what it mended.
  int parts;
  int disconnected;
  int edgesFixed;
  int facetsAdded;
  int facetsReversed;
};

const ResultCase kResults[] = {
    {"difference of offset spheres", kBoolDifference, 24, {600, 0, 0}, 800, 24,
     1859, 1141, 2647525851.680619, 0xfab7a732b8c3c8f7ull, 1, 35, 8, 9, 9},
    {"union of skew spheres", kBoolUnion, 30, {450, 170, -90}, 800, 30,
     2648, 1557, 4562893699.752411, 0xe78997ad3eeb91f6ull, 1, 0, 0, 0, 0},
    {"intersection of skew spheres", kBoolIntersection, 30, {450, 170, -90}, 800, 30,
     1756, 1111, 1707134725.190195, 0x0525ce30a38b3b01ull, 1, 0, 0, 0, 0},
    {"difference of a fine and a coarse sphere", kBoolDifference, 40, {-300, 500, 200}, 800, 17,
     3318, 1865, 2728238269.336826, 0xa8750a61382b4a63ull, 1, 0, 0, 0, 0},
    {"difference of 20,000 faces", kBoolDifference, 71, {600, 0, 0}, 1000, 71,
     10952, 6226, 1826525526.137245, 0xcbe40209a308291dull, 1, 0, 0, 0, 0},
    {"box less a sphere", kBoolDifference, 0, {300, 200, 400}, 800, 36,
     952, 631, 365875904.181487, 0xf8d51dadeab802baull, 1, 4, 4, 0, 0},
};

class BooleanResultTest : public DrawingTest {};

TEST_F(BooleanResultTest, CurvedSolidsGiveTheFacesTheyGaveBefore) {
  for (const ResultCase& c : kResults) {
    SCOPED_TRACE(c.name);
    auto a = c.divA ? Sphere({0, 0, 0}, 1000, c.divA, 0) : Box({-500, -500, -500}, {500, 500, 500}, 0);
    auto b = Sphere(c.centreB, c.radiusB, c.divB, 1);
    auto r = BooleanSolids(c.operation, std::move(a), std::move(b));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 0);
    const fs::path file = fs::path(::testing::TempDir()) / ("krvn_boolean_result_" + std::to_string(getpid()) + ".stl");
    WriteStl(*r, file);
    const std::string report = RunTool("admesh '" + file.string() + "'");
    fs::remove(file);
    EXPECT_EQ(AdmeshCount(report, "Number of facets"), r->FaceCount());
    EXPECT_EQ(r->FaceCount(), c.faces);
    EXPECT_EQ(r->VertexCount(), c.vertices);
    EXPECT_NEAR(Volume(*r), c.volume, 1e-9 * std::fabs(c.volume) + 1e-3);
    EXPECT_EQ(Digest(*r), c.digest);
    EXPECT_EQ(AdmeshCount(report, "Number of parts"), c.parts);
    EXPECT_EQ(AdmeshCount(report, "Total disconnected facets"), c.disconnected);
    EXPECT_EQ(AdmeshCount(report, "Edges fixed"), c.edgesFixed);
    EXPECT_EQ(AdmeshCount(report, "Facets added"), c.facetsAdded);
    EXPECT_EQ(AdmeshCount(report, "Facets reversed"), c.facetsReversed);
  }
}

}  // namespace
}  // namespace krvn::test
