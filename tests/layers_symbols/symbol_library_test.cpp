// The symbol library the program ships (furniture, doors, sanitary ware, a
// north arrow and a title block), drawn here with the program's own entities
// and written with its own symbol-file writer. The cases check that every
// shipped file opens and holds what its drawing below makes; with the
// environment variable KRVN_SYMBOL_LIBRARY naming a folder, the writer case
// (re)writes the library there (tools/make_symbol_library.sh runs it).
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_text.h"
#include "database/layer_names.h"
#include "database/stored_entity.h"
#include "layers_symbols/symbol_file_load.h"
#include "layers_symbols/symbol_files.h"
#include "platform/paths.h"
#include "fonts/font_cache.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

// Lengths in inches; the drawing unit is 1/32 inch.
constexpr double kLibraryInch = 32.0;
constexpr double kLibraryPi = 3.14159265358979323846;
// The vector font the program ships and a new drawing writes its texts in.
constexpr const char* kLibraryFont = "romans";

struct LibraryShape {
  std::vector<EntRecord> entities;
  point lo{0, 0, 0}, hi{0, 0, 0};
  bool any = false;

  void Grow(double x, double y) {
    lo = any ? point{std::min(lo.x, x), std::min(lo.y, y), 0} : point{x, y, 0};
    hi = any ? point{std::max(hi.x, x), std::max(hi.y, y), 0} : point{x, y, 0};
    any = true;
  }
  void Line(double x1, double y1, double x2, double y2) {
    Grow(x1 * kLibraryInch, y1 * kLibraryInch);
    Grow(x2 * kLibraryInch, y2 * kLibraryInch);
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{x1 * kLibraryInch, y1 * kLibraryInch, 0};
    e.line.p2 = point{x2 * kLibraryInch, y2 * kLibraryInch, 0};
    entities.push_back(e);
  }
  void Rect(double x1, double y1, double x2, double y2) {
    Line(x1, y1, x2, y1);
    Line(x2, y1, x2, y2);
    Line(x2, y2, x1, y2);
    Line(x1, y2, x1, y1);
  }
  // Angles in degrees, counter-clockwise from start to end.
  void Arc(double cx, double cy, double r, double fromDeg, double toDeg) {
    Grow((cx - r) * kLibraryInch, (cy - r) * kLibraryInch);
    Grow((cx + r) * kLibraryInch, (cy + r) * kLibraryInch);
    EntRecord e;
    ent_init(e, kEntArc);
    e.circle.centre = point{cx * kLibraryInch, cy * kLibraryInch, 0};
    e.circle.radius = r * kLibraryInch;
    e.circle.startang = fromDeg * kLibraryPi / 180.0;
    e.circle.endang = toDeg * kLibraryPi / 180.0;
    entities.push_back(e);
  }
  void Circle(double cx, double cy, double r) {
    Grow((cx - r) * kLibraryInch, (cy - r) * kLibraryInch);
    Grow((cx + r) * kLibraryInch, (cy + r) * kLibraryInch);
    EntRecord e;
    ent_init(e, kEntCircle);
    e.circle.centre = point{cx * kLibraryInch, cy * kLibraryInch, 0};
    e.circle.radius = r * kLibraryInch;
    e.circle.startang = 0;
    e.circle.endang = 2 * kLibraryPi;
    entities.push_back(e);
  }
  // A label of the title block, its lower left corner at (x, y).
  void Text(double x, double y, double size, const std::string& s) {
    EntRecord e;
    ent_init(e, kEntText);
    const point at{x * kLibraryInch, y * kLibraryInch, 0};
    e.text.p1 = at;
    e.text.p2 = at;
    e.text.text.set(s);
    // The drawing's text settings first, for the fields a label does not
    // choose; they include a size, an aspect and a font, which the label's
    // own then replace (the test drawing's are blank, a size of 0 no store
    // accepts).
    calctext(e, kTextKindPlain);
    e.text.size = size * kLibraryInch;
    e.text.aspect = 1;
    e.text.slant = 0;
    e.text.angle = 0;
    e.text.font.set(kLibraryFont);
    e.text.fontkind = kFontKindVector;
    entities.push_back(e);
  }
};

// A door leaf standing open at the hinge (0, 0) across an opening of the
// width along x, with its swing.
void DoorLeaf(LibraryShape& s, double hingeX, double width, bool opensLeft) {
  const double t = 1.5;
  if (opensLeft) {
    s.Rect(hingeX - t, 0, hingeX, width);
    s.Arc(hingeX, 0, width, 90, 180);
  } else {
    s.Rect(hingeX, 0, hingeX + t, width);
    s.Arc(hingeX, 0, width, 0, 90);
  }
}

struct LibrarySymbol {
  const char* folder;
  const char* name;
  LibraryShape (*draw)();
};

const LibrarySymbol kLibrary[] = {
    {"Furniture", "Chair",
     [] {
       LibraryShape s;
       s.Rect(0, 0, 18, 16);
       s.Rect(0, 16, 18, 19);
       return s;
     }},
    {"Furniture", "Table 60x36",
     [] {
       LibraryShape s;
       s.Rect(0, 0, 60, 36);
       return s;
     }},
    {"Furniture", "Double Bed",
     [] {
       LibraryShape s;
       s.Rect(0, 0, 54, 75);
       s.Rect(3, 63, 25, 72);
       s.Rect(29, 63, 51, 72);
       s.Line(0, 55, 54, 55);
       return s;
     }},
    {"Furniture", "Sofa",
     [] {
       LibraryShape s;
       s.Rect(0, 0, 84, 36);
       s.Line(0, 28, 84, 28);
       s.Line(6, 0, 6, 28);
       s.Line(78, 0, 78, 28);
       s.Line(30, 0, 30, 28);
       s.Line(54, 0, 54, 28);
       return s;
     }},
    {"Doors", "Door 30",
     [] {
       LibraryShape s;
       DoorLeaf(s, 0, 30, false);
       return s;
     }},
    {"Doors", "Door 36",
     [] {
       LibraryShape s;
       DoorLeaf(s, 0, 36, false);
       return s;
     }},
    {"Doors", "Double Door 60",
     [] {
       LibraryShape s;
       DoorLeaf(s, 0, 30, false);
       DoorLeaf(s, 60, 30, true);
       return s;
     }},
    {"Sanitary", "WC",
     [] {
       LibraryShape s;
       s.Rect(-10, 22, 10, 30);
       s.Circle(0, 10, 8);
       s.Line(-6, 22, -6, 10 + std::sqrt(64.0 - 36.0));
       s.Line(6, 22, 6, 10 + std::sqrt(64.0 - 36.0));
       return s;
     }},
    {"Sanitary", "Basin",
     [] {
       LibraryShape s;
       s.Rect(0, 0, 24, 18);
       s.Circle(12, 8, 6);
       s.Circle(12, 15.5, 1);
       return s;
     }},
    {"Sanitary", "Bathtub",
     [] {
       LibraryShape s;
       s.Rect(0, 0, 60, 30);
       s.Rect(3, 3, 57, 27);
       s.Circle(52, 15, 1.5);
       return s;
     }},
    {"Sanitary", "Shower 36",
     [] {
       LibraryShape s;
       s.Rect(0, 0, 36, 36);
       s.Line(0, 0, 36, 36);
       s.Line(0, 36, 36, 0);
       s.Circle(18, 18, 2);
       return s;
     }},
    {"Annotation", "North Arrow",
     [] {
       LibraryShape s;
       s.Circle(0, 0, 24);
       s.Line(0, 24, -8, -16);
       s.Line(-8, -16, 0, -8);
       s.Line(0, -8, 8, -16);
       s.Line(8, -16, 0, 24);
       s.Line(0, 24, 0, -8);
       // The letter N above the circle.
       s.Line(-4, 28, -4, 36);
       s.Line(-4, 36, 4, 28);
       s.Line(4, 28, 4, 36);
       return s;
     }},
    {"Annotation", "Title Block",
     [] {
       LibraryShape s;
       s.Rect(0, 0, 180, 48);
       s.Line(0, 24, 180, 24);
       s.Line(120, 0, 120, 48);
       s.Line(150, 0, 150, 24);
       s.Line(120, 12, 180, 12);
       s.Text(2, 40, 2.5, "PROJECT");
       s.Text(2, 16, 2.5, "DRAWING");
       s.Text(122, 40, 2.5, "DRAWN BY");
       s.Text(122, 18, 2.5, "DATE");
       s.Text(152, 18, 2.5, "SCALE");
       s.Text(122, 6, 2.5, "SHEET");
       return s;
     }},
};

std::string ShippedLibraryFolder() {
  return platform::FromNativePath(std::string(KRVN_TEST_FIXTURES_DIR) + "/../../support/Support Files/Symbols/");
}

class SymbolLibraryTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    layer = UseLayer();
    UseUndo();
    entprops_init(props);
  }
  void TearDown() override {
    SymFileSpaceClose(false);
    DrawingTest::TearDown();
  }

  // The definition of one library symbol in the drawing.
  SymRec Define(const LibrarySymbol& row) {
    const LibraryShape shape = row.draw();
    lgl_addr a;
    EXPECT_TRUE(sym_appendCur(a));
    SymRec def;
    sym_mustget(def, a);
    SetSymName(def, row.name);
    def.extmin = shape.lo;
    def.extmax = shape.hi;
    sym_update(def);
    for (EntRecord e : shape.entities) {
      sym_mustget(def, def.addr);
      LyrRecord symLayer;
      e.space = AddrSpaceIdOf(&space);
      e.layer = lgl_addr{layer.addr};
      EXPECT_TRUE(MatchEntLayer(&space, e, symLayer, false));
      lgl_addr first = def.entfirst, last = def.entlast, at = NilAddr();
      int32_t count = def.entcount;
      EXPECT_TRUE(WriteNewEntity(&space, e, props, symLayer.addr, at, count, nullptr, nullptr, false, last, first,
                                 true));
      def.entfirst = first;
      def.entlast = last;
      def.entcount = count;
      sym_update(def);
    }
    return def;
  }
  // The kinds of a definition's entities, in order.
  std::vector<int> Kinds(const SymRec& def) {
    std::vector<int> kinds;
    EntRecord e;
    for (lgl_addr at = def.entfirst; !isnil(at) && kinds.size() < 100 && ent_getin(e, &space, at, false);
         at = e.next)
      kinds.push_back(e.kind);
    return kinds;
  }

  LyrRecord layer;
  EntProps props;
};

TEST_F(SymbolLibraryTest, EveryShippedSymbolOpensAndHoldsItsDrawing) {
  for (const LibrarySymbol& row : kLibrary) {
    SCOPED_TRACE(std::string(row.folder) + "/" + row.name);
    const std::string file = ShippedLibraryFolder() + row.folder + "/" + row.name + ".ksf";
    ASSERT_TRUE(platform::FileExists(file)) << file;
    SymRec shipped;
    ASSERT_EQ(InsertSymbolFile(shipped, file, row.name, false), kSymFileOk);
    EXPECT_EQ(SymName(shipped), row.name);
    const LibraryShape shape = row.draw();
    std::vector<int> kinds;
    for (const EntRecord& e : shape.entities) kinds.push_back(e.kind);
    EXPECT_EQ(Kinds(shipped), kinds);
    EXPECT_NEAR(shipped.extmin.x, shape.lo.x, 1e-9);
    EXPECT_NEAR(shipped.extmin.y, shape.lo.y, 1e-9);
    EXPECT_NEAR(shipped.extmax.x, shape.hi.x, 1e-9);
    EXPECT_NEAR(shipped.extmax.y, shape.hi.y, 1e-9);
  }
}

// Writes the library into the folder KRVN_SYMBOL_LIBRARY names, one folder
// per kind of symbol; skipped without it.
TEST_F(SymbolLibraryTest, WritesTheLibraryWhenAsked) {
  const char* target = std::getenv("KRVN_SYMBOL_LIBRARY");
  if (!target || !*target) GTEST_SKIP() << "KRVN_SYMBOL_LIBRARY names no folder";
  for (const LibrarySymbol& row : kLibrary) {
    SCOPED_TRACE(row.name);
    const std::filesystem::path folder = std::filesystem::path(target) / row.folder;
    std::filesystem::create_directories(folder);
    const SymRec def = Define(row);
    const std::string file = platform::FromNativePath((folder / (std::string(row.name) + ".ksf")).string());
    ASSERT_EQ(SaveSymbolFile(def, file, false), kSymFileOk) << file;
  }
}

}  // namespace
}  // namespace krvn
