// STL export and import: the binary file the drawing's faces give, the two
// readers, the symbol an import makes (and finds again), the import as one
// undo step and as dialog command 5007, and the files a failed write
// leaves (none).
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/dialog_commands.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "exchange/mesh/stl_file.h"
#include "database/symbol_table.h"
#include "platform/paths.h"
#include "files/exchange_services.h"
#include "support/command_driver.h"
#include "coloured_polygons.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

// One metre in drawing units.
constexpr double kMetre = 32 * 39.37;

struct Facet {
  float normal[3];
  float v[3][3];
  uint8_t attribute[2];
};

std::vector<Facet> Facets(const std::string& bytes) {
  std::vector<Facet> out;
  for (size_t at = 84; at + 50 <= bytes.size(); at += 50) {
    Facet f;
    std::memcpy(f.normal, bytes.data() + at, 12);
    std::memcpy(f.v, bytes.data() + at + 12, 36);
    std::memcpy(f.attribute, bytes.data() + at + 48, 2);
    out.push_back(f);
  }
  return out;
}

uint32_t CountOf(const std::string& bytes) {
  uint32_t n = 0;
  if (bytes.size() >= 84) std::memcpy(&n, bytes.data() + 80, 4);
  return n;
}

// A binary file of the triangles (metres), count as given.
std::string BinaryFile(const std::vector<std::vector<float>>& triangles, uint32_t count) {
  std::string b(80, ' ');
  b.append(reinterpret_cast<const char*>(&count), 4);
  for (const std::vector<float>& t : triangles) {
    const float normal[3] = {0, 0, 1};
    b.append(reinterpret_cast<const char*>(normal), 12);
    b.append(reinterpret_cast<const char*>(t.data()), 36);
    b.append("  ");
  }
  return b;
}

struct Read {
  int32_t n;
  std::vector<point> v;
};

std::vector<Read> ReadAll(const std::string& bytes, double scale = 1.0) {
  std::vector<Read> out;
  StlReadFacets(bytes, scale, [&](const point* v, int32_t n) { out.push_back(Read{n, std::vector<point>(v, v + n)}); });
  return out;
}

class StlFileTest : public ColouredPolygonTest {
 protected:
  // The six faces of a cube of edge s at the origin, facing out.
  void AddCube(double s) {
    AddPolygon({{0, 0, 0}, {0, s, 0}, {s, s, 0}, {s, 0, 0}});
    AddPolygon({{0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s}});
    AddPolygon({{0, 0, 0}, {s, 0, 0}, {s, 0, s}, {0, 0, s}});
    AddPolygon({{0, s, 0}, {0, s, s}, {s, s, s}, {s, s, 0}});
    AddPolygon({{0, 0, 0}, {0, 0, s}, {0, s, s}, {0, s, 0}});
    AddPolygon({{s, 0, 0}, {s, s, 0}, {s, s, s}, {s, 0, s}});
  }

  static std::vector<EntRecord> SymbolEntities(const SymRec& sym) {
    std::vector<EntRecord> out;
    EntRecord e;
    for (lgl_addr a = sym.entfirst; out.size() < 100000 && ent_get(e, a, false); a = e.next) out.push_back(e);
    return out;
  }

  // The drawing as text: every stored entity's kind, colour and corners,
  // and every symbol by name with the corners of its entities.
  static std::string Whole() {
    std::ostringstream out;
    const auto corners = [&out](const EntRecord& e) {
      out << int{e.kind} << " " << int32_t{e.color};
      if (e.kind == kEntPolygon)
        for (int32_t i = 0; i < e.poly.nverts && i < kPolyMaxVerts; ++i) {
          const point p = e.poly.verts[i];
          out << " (" << p.x << "," << p.y << "," << p.z << ")";
        }
      out << "\n";
    };
    for (const EntRecord& e : Stored()) corners(e);
    std::vector<std::string> names;
    SymNameList(names);
    for (const std::string& name : names) {
      out << "symbol " << name << "\n";
      SymRec sym;
      if (FindSymbolByName(ActiveAddrSpace(), name, sym))
        for (const EntRecord& e : SymbolEntities(sym)) corners(e);
    }
    return out.str();
  }

  std::string Slurp(const std::string& native) const {
    std::ifstream in(native, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(StlFileTest, ADrawingWithoutFacesWritesNoFileAndLeavesAnEarlierOneAsItWas) {
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p1 = point{0, 0, 0};
  line.line.p2 = point{100, 50, 0};
  AddEntity(line, SavevarCurrentLayer());
  EntRecord circle;
  ent_init(circle, kEntCircle);
  circle.circle.centre = point{10, 10, 0};
  circle.circle.radius = 5;
  AddEntity(circle, SavevarCurrentLayer());

  EXPECT_FALSE(StlExportFile(path("empty.stl")));
  EXPECT_FALSE(std::filesystem::exists(path("empty.stl")));
  writeFile("earlier.stl", "an earlier export");
  EXPECT_FALSE(StlExportFile(path("earlier.stl")));
  EXPECT_EQ(readFile("earlier.stl"), "an earlier export");
}

TEST_F(StlFileTest, ACubeExportsTwelveFacetsInMetresAndComesBackAsASymbolOfTwelveTriangles) {
  AddCube(kMetre);
  ASSERT_TRUE(StlExportFile(path("cube.stl")));
  const std::string bytes = readFile("cube.stl");
  ASSERT_EQ(bytes.size(), 84u + 12 * 50);
  EXPECT_EQ(bytes.substr(0, 80), std::string("STL file created using Korvane.") + std::string(49, ' '));
  EXPECT_EQ(CountOf(bytes), 12u);
  EXPECT_TRUE(StlFileIsBinary(path("cube.stl")));
  std::set<std::vector<float>> corners;
  for (const Facet& f : Facets(bytes)) {
    EXPECT_EQ(f.attribute[0], 0x20);
    EXPECT_EQ(f.attribute[1], 0x20);
    EXPECT_NEAR(std::hypot(f.normal[0], f.normal[1], f.normal[2]), 1.0, 1e-6);
    // The normal leaves the cube: it points away from its centre.
    const float cx = (f.v[0][0] + f.v[1][0] + f.v[2][0]) / 3 - 0.5f;
    const float cy = (f.v[0][1] + f.v[1][1] + f.v[2][1]) / 3 - 0.5f;
    const float cz = (f.v[0][2] + f.v[1][2] + f.v[2][2]) / 3 - 0.5f;
    EXPECT_GT(cx * f.normal[0] + cy * f.normal[1] + cz * f.normal[2], 0.0f);
    for (const auto& v : f.v) {
      // 32 x 39.37 units are a metre to within 2e-6.
      for (const float c : v) EXPECT_TRUE(std::fabs(c) < 1e-6 || std::fabs(c - 1) < 1e-5) << c;
      corners.insert({std::round(v[0]), std::round(v[1]), std::round(v[2])});
    }
  }
  EXPECT_EQ(corners.size(), 8u);

  // Back in as a symbol: twelve triangles on the corners, within float
  // precision, with the current properties.
  StateRec.props.color = 4;
  SymRec sym;
  ASSERT_TRUE(StlImportFile(path("cube.stl"), sym, kStlImportScale));
  EXPECT_EQ(SymName(sym), "cube_4");
  EXPECT_EQ(Copy(sym.entcount), 12);
  const std::vector<EntRecord> es = SymbolEntities(sym);
  ASSERT_EQ(es.size(), 12u);
  for (const EntRecord& e : es) {
    EXPECT_EQ(Copy(e.kind), kEntPolygon);
    EXPECT_EQ(Copy(e.poly.nverts), 3);
    EXPECT_EQ(Copy(e.color), 4);
    for (int k = 0; k < 3; ++k) {
      const point p = e.poly.verts[k];
      for (const double c : {p.x, p.y, p.z})
        EXPECT_TRUE(std::fabs(c) < 1e-3 || std::fabs(c - kMetre) < kMetre * 1e-6) << c;
    }
  }
  const point lo = sym.extmin, hi = sym.extmax;
  EXPECT_NEAR(lo.x, 0, 1e-3);
  EXPECT_NEAR(hi.z, kMetre, 1e-2);

  // The same file with the same colour: the symbol there is; another
  // colour makes a second one.
  SymRec again;
  ASSERT_TRUE(StlImportFile(path("cube.stl"), again, kStlImportScale));
  EXPECT_TRUE(eq_lgl_addr(again.addr, sym.addr));
  StateRec.props.color = 5;
  SymRec other;
  ASSERT_TRUE(StlImportFile(path("cube.stl"), other, kStlImportScale));
  EXPECT_EQ(SymName(other), "cube_5");
  EXPECT_FALSE(eq_lgl_addr(other.addr, sym.addr));
  std::vector<std::string> names;
  SymNameList(names);
  EXPECT_EQ(names.size(), 2u);
}

// Faces of more than four vertices go through the mesh builder; a face with
// a void is cut with its void: the facets cover the face less the void.
TEST_F(StlFileTest, LongFacesAndFacesWithVoidsBecomeTrianglesCoveringTheirArea) {
  const double r = 100;
  std::vector<point> pentagon;
  for (int i = 0; i < 5; ++i) pentagon.push_back(point{r * std::cos(i * 2 * M_PI / 5), r * std::sin(i * 2 * M_PI / 5), 0});
  AddPolygon(pentagon);
  ASSERT_TRUE(StlExportFile(path("pentagon.stl")));
  EXPECT_EQ(CountOf(readFile("pentagon.stl")), 3u);

  EntRecord e;
  ASSERT_TRUE(ent_get(e, StoredEntities().front().addr, false));
  ASSERT_TRUE(ent_del(e));
  EntRecord square;
  ent_init(square, kEntPolygon);
  const point outer[4] = {{0, 0, 0}, {400, 0, 0}, {400, 400, 0}, {0, 400, 0}};
  square.poly.nverts = 4;
  for (int i = 0; i < 4; ++i) {
    square.poly.verts[i] = outer[i];
    square.poly.edgeflags[i] = 1;
  }
  AddEntity(square, SavevarCurrentLayer());
  EntRecord hole;
  std::memset(&hole, 0, sizeof hole);
  const point inner[4] = {{100, 100, 0}, {300, 100, 0}, {300, 300, 0}, {100, 300, 0}};
  hole.poly.nverts = 4;
  for (int i = 0; i < 4; ++i) {
    hole.poly.verts[i] = inner[i];
    hole.poly.edgeflags[i] = 1;
  }
  ASSERT_TRUE(void_add(square, hole));
  ASSERT_TRUE(StlExportFile(path("holed.stl")));
  double area = 0;
  const std::string bytes = readFile("holed.stl");
  EXPECT_GE(CountOf(bytes), 8u);
  for (const Facet& f : Facets(bytes)) {
    const double ax = f.v[1][0] - f.v[0][0], ay = f.v[1][1] - f.v[0][1];
    const double bx = f.v[2][0] - f.v[0][0], by = f.v[2][1] - f.v[0][1];
    area += std::fabs(ax * by - ay * bx) / 2;
  }
  const double m2 = kStlExportScale * kStlExportScale;
  EXPECT_NEAR(area, (400.0 * 400 - 200.0 * 200) * m2, 1e-6);
}

TEST_F(StlFileTest, TheAsciiReaderKeepsItsStatesAndReadsBadNumbersAsZero) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int32_t> counts;  // vertices of each facet read
  };
  const std::string tri = " facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n   vertex 0 1 0\n"
                          "  endloop\n endfacet\n";
  const Case cases[] = {
      {"comments before and inside", "# made by hand\n! note\n$ x\n\nsolid s\n# inside\n" + tri + "endsolid s\n", {3}},
      {"keywords in any case", "SOLID s\n FACET\n  Outer LOOP\n   VERTEX 0 0 0\n   Vertex 1 0 0\n   vertex 0 1 0\n"
       "  ENDLOOP\n EndFacet\nENDSOLID\n", {3}},
      {"a loop of two vertices is dropped", "solid s\n facet\n outer loop\n vertex 0 0 0\n vertex 1 0 0\n endloop\n"
       " endfacet\n" + tri + "endsolid\n", {3}},
      {"lines before the solid are ignored", tri + "solid s\n" + tri + "endsolid\n", {3}},
      {"nothing is read after endsolid", "solid s\n" + tri + "endsolid\n" + tri, {3}},
      {"vertices outside a loop are ignored", "solid s\n facet\n vertex 5 5 5\n outer loop\n vertex 0 0 0\n"
       " vertex 1 0 0\n vertex 0 1 0\n endloop\n endfacet\nendsolid\n", {3}},
      {"a quadrilateral loop stays whole", "solid s\n facet\n outer loop\n vertex 0 0 0\n vertex 1 0 0\n"
       " vertex 1 1 0\n vertex 0 1 0\n endloop\nendsolid\n", {4}},
      {"a not-finite coordinate drops the facet", "solid s\n facet\n outer loop\n vertex 0 0 0\n vertex inf 0 0\n"
       " vertex 0 1 0\n endloop\n" + tri + "endsolid\n", {3}},
      {"an empty solid gives nothing", "solid empty\nendsolid empty\n", {}},
      {"no solid at all gives nothing", tri, {}},
      {"tabs and CR LF", "solid s\r\n\tfacet\r\n\touter\tloop\r\n\tvertex\t0\t0\t0\r\n\tvertex 1 0 0\r\n"
       "\tvertex 0 1 0\r\n\tendloop\r\nendsolid\r\n", {3}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> counts;
    for (const Read& r : ReadAll(c.text)) counts.push_back(r.n);
    EXPECT_EQ(counts, c.counts) << c.name;
  }

  // Commas read as points; words that are no number, and missing ones, as 0.
  const std::vector<Read> r =
      ReadAll("solid s\nfacet\nouter loop\nvertex 1,5 2.5 x\nvertex 3\nvertex 1e1 -2 +4\nendloop\nendsolid\n", 2.0);
  ASSERT_EQ(r.size(), 1u);
  const point expect[3] = {{3, 5, 0}, {6, 0, 0}, {20, -4, 8}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_DOUBLE_EQ(r[0].v[k].x, expect[k].x) << k;
    EXPECT_DOUBLE_EQ(r[0].v[k].y, expect[k].y) << k;
    EXPECT_DOUBLE_EQ(r[0].v[k].z, expect[k].z) << k;
  }
}

// A loop longer than a polygon record holds comes as a fan of triangles
// over all its vertices, never written past the record.
TEST_F(StlFileTest, AnAsciiLoopOfMoreThan256VerticesBecomesAFanOfTriangles) {
  std::string text = "solid big\nfacet\nouter loop\n";
  for (int i = 0; i < 300; ++i)
    text += "vertex " + std::to_string(std::cos(i * 2 * M_PI / 300)) + " " + std::to_string(std::sin(i * 2 * M_PI / 300)) +
            " 0\n";
  text += "endloop\nendfacet\nendsolid\n";
  const std::vector<Read> r = ReadAll(text);
  ASSERT_EQ(r.size(), 298u);
  for (const Read& t : r) EXPECT_EQ(t.n, 3);
  EXPECT_DOUBLE_EQ(r.back().v[2].x, std::stod(std::to_string(std::cos(299 * 2 * M_PI / 300))));

  // The same loop imported: 298 three-vertex polygons in the symbol.
  writeFile("big.stl", text);
  SymRec sym;
  ASSERT_TRUE(StlImportFile(path("big.stl"), sym, 1.0));
  EXPECT_EQ(Copy(sym.entcount), 298);
  const std::vector<EntRecord> es = SymbolEntities(sym);
  ASSERT_EQ(es.size(), 298u);
  for (const EntRecord& e : es) EXPECT_EQ(Copy(e.poly.nverts), 3);
}

TEST_F(StlFileTest, ABinaryFileIsOneWhoseSizeMatchesItsCountAndALyingCountStopsAtTheEnd) {
  const std::vector<std::vector<float>> two = {{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 1, 0, 1, 0, 1, 1}};
  EXPECT_EQ(ReadAll(BinaryFile(two, 2)).size(), 2u);
  EXPECT_TRUE(StlBytesAreBinary(BinaryFile(two, 2)));
  // A count that does not match the size: read as ASCII, which finds no
  // solid in these bytes.
  EXPECT_FALSE(StlBytesAreBinary(BinaryFile(two, 3)));
  EXPECT_TRUE(ReadAll(BinaryFile(two, 3)).empty());
  // A count whose size wraps in 32 bits is no match either.
  const uint32_t wrapping = static_cast<uint32_t>((uint64_t{1} << 32) / 50 + 1);
  EXPECT_FALSE(StlBytesAreBinary(BinaryFile(two, wrapping)));
  // The binary reader itself stops at the end of the bytes, and drops
  // facets with a coordinate that is not finite.
  EXPECT_EQ(StlReadBinary(BinaryFile(two, 1000000), 1.0, [](const point*, int32_t) {}), 2);
  const float nan = std::nanf("");
  EXPECT_EQ(StlReadBinary(BinaryFile({{0, 0, 0, nan, 0, 0, 0, 1, 0}, two[0]}, 2), 1.0, [](const point*, int32_t) {}), 1);
  // Too short for the header: ASCII, nothing.
  EXPECT_FALSE(StlBytesAreBinary(std::string(83, '\0')));
  EXPECT_TRUE(ReadAll(std::string(83, '\0')).empty());

  // On disk the same test; a file that is missing is neither.
  writeFile("two.stl", BinaryFile(two, 2));
  writeFile("lying.stl", BinaryFile(two, 7));
  EXPECT_TRUE(StlFileIsBinary(path("two.stl")));
  EXPECT_FALSE(StlFileIsBinary(path("lying.stl")));
  EXPECT_FALSE(StlFileIsBinary(path("missing.stl")));

}

// Files that give no facet, dropped on the window (dialog command 5007):
// each is named on the error line, no symbol is made, nothing waits for a
// placement, and the file is as it was.
TEST_F(StlFileTest, AFileThatGivesNoFacetIsNamedAndMakesNoSymbol) {
  const std::string good = BinaryFile({{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 1, 0, 1, 0, 1, 1}}, 2);
  struct Case {
    const char* what;
    std::function<void(const std::string& native)> make;
    int32_t error;  // the message the error line starts with; 0 for a file error
  };
  const Case cases[] = {
      {"zero length", [](const std::string& f) { std::ofstream{f, std::ios::binary}; }, kMsgStlNoFacets},
      {"cut inside its first facet",
       [&](const std::string& f) { std::ofstream{f, std::ios::binary} << good.substr(0, 100); }, kMsgStlNoFacets},
      {"an ASCII solid without facets",
       [](const std::string& f) { std::ofstream{f, std::ios::binary} << "solid x\nendsolid x\n"; }, kMsgStlNoFacets},
      {"a folder", [](const std::string& f) { fs::create_directory(f); }, 0},
      {"a link to itself", [](const std::string& f) { fs::create_symlink(f, f); }, 0},
      {"no read permission",
       [&](const std::string& f) {
         std::ofstream{f, std::ios::binary} << good;
         fs::permissions(f, fs::perms::none);
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool asRoot = std::string(c.what) == "no read permission" && geteuid() == 0;
    if (asRoot) {
      std::cout << "[  SKIPPED ] no read permission: the tests run as root, who reads any file\n";
      continue;
    }
    const std::string name = std::string("bad_") + std::to_string(&c - cases) + ".stl";
    c.make(nativePath(name));
    std::error_code ec;
    const bool isFile = fs::is_regular_file(nativePath(name), ec);
    const std::string before = isFile ? Slurp(nativePath(name)) : std::string();
    sink.writes.clear();
    menu_cmd_run_text(5007, path(name));
    std::vector<std::string> names;
    SymNameList(names);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(Stored().empty());
    const std::string line = sink.line(platform::Panel::Error);
    EXPECT_NE(line.find(path(name)), std::string::npos) << line;
    if (c.error) {
      EXPECT_EQ(line.find(msg_get(c.error)), 0u) << line;
    }
    if (isFile) {
      EXPECT_EQ(Slurp(nativePath(name)), before);
    }
  }
}

// The import command is one undo step: undone, the drawing has no symbol;
// redone, the symbol is back with its triangles.
TEST_F(StlFileTest, TheImportCommandIsOneUndoStep) {
  writeFile("two.stl", BinaryFile({{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 1, 0, 1, 0, 1, 1}}, 2));
  AddPolygon({{5, 5, 0}, {6, 5, 0}, {6, 6, 0}});
  const std::string before = Whole();
  undo->AddStop();
  UndoSetStopPoint(undo.get());
  SymRec sym;
  ASSERT_TRUE(StlImportCommand(path("two.stl"), sym));
  UndoSetStopPoint(undo.get());
  const std::string after = Whole();
  std::vector<std::string> names;
  SymNameList(names);
  ASSERT_EQ(names.size(), 1u);
  undo->UndoStep();
  SymNameList(names);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(Whole(), before);
  undo->RedoStep();
  EXPECT_EQ(Whole(), after);
  SymNameList(names);
  ASSERT_EQ(names.size(), 1u);
  SymRec back;
  ASSERT_TRUE(FindSymbolByName(ActiveAddrSpace(), names[0], back));
  EXPECT_EQ(SymbolEntities(back).size(), 2u);
}

// A dropped ".stl" file reaches dialog command 5007: the symbol is made and
// its placement waits for the point.
TEST_F(StlFileTest, DialogCommand5007ImportsTheFileAndPlacesTheSymbol) {
  writeFile("drop.stl", BinaryFile({{0, 0, 0, 1, 0, 0, 0, 1, 0}}, 1));
  menu_cmd_run_text(5007, path("drop.stl"));
  SymRec made;
  EXPECT_TRUE(FindSymbolByName(ActiveAddrSpace(), "drop_" + std::to_string(StateRec.props.color), made));
  Pick(100, 100);
  Exit();
  SymRec sym;
  EXPECT_TRUE(FindSymbolByName(ActiveAddrSpace(), "drop_" + std::to_string(StateRec.props.color), sym));
  int instances = 0;
  for (const EntRecord& e : Stored()) instances += e.kind == kEntSymbol;
  EXPECT_EQ(instances, 1);
}

// A write that fails part-way leaves the old file as it was and no
// temporary file beside it.
TEST_F(StlFileTest, AFailedWriteLeavesTheOldFileAndNothingElse) {
  AddCube(kMetre);
  writeFile("out/cube.stl", "old content");
  struct rlimit was {};
  getrlimit(RLIMIT_FSIZE, &was);
  struct rlimit small = was;
  small.rlim_cur = 300;
  void (*handler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool ok = StlExportFile(path("out/cube.stl"));
  setrlimit(RLIMIT_FSIZE, &was);
  signal(SIGXFSZ, handler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(readFile("out/cube.stl"), "old content");
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(nativePath("out"))) ++files;
  EXPECT_EQ(files, 1);
  // A folder that does not exist: false, and no file anywhere.
  EXPECT_FALSE(StlExportFile(path("nowhere/cube.stl")));
  EXPECT_FALSE(fs::exists(nativePath("nowhere")));
}

}  // namespace
}  // namespace krvn::test
