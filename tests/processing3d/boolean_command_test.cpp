// The 3D Boolean command (menu 1128) as a user runs it: the Create menu's
// Boolean item, group A picked, Shift+F2, the operation key and group B,
// Shift+F2 again, and a click that places the new symbol.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "commands/dialog_commands.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/selection_sets.h"
#include "processing3d/boolean/boolean_command.h"
#include "database/symbol_table.h"
#include "processing3d/boolean/boolean_modeller.h"
#include "views3d/modelling_fixture.h"

namespace krvn::test {
namespace {

constexpr int32_t kCreateBoolean = 5003;

class BooleanCommandTest : public ModellingTest {
 protected:
  // The Create menu's Boolean item runs its dialog command.
  void OpenBoolean() { menu_cmd_run(kCreateBoolean); }

  // A box of 1000 units standing on the plan rectangle (x0, y0)-(x1, y1).
  lgl_addr Box(double x0, double y0, double x1, double y1, int32_t colour) {
    EntRecord e;
    EntInitDefault(e, kEntSlab, 0);
    EntPolygon p = e.poly;
    const point v[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    p.nverts = 4;
    for (int k = 0; k < 4; ++k) {
      p.verts[k] = v[k];
      p.edgeflags[k] = 1;
    }
    p.top = point{x0, y0, 1000};
    p.isslab = 1;
    e.poly = p;
    EntProps props = StateRec.props;
    props.color = colour;
    EXPECT_TRUE(ent_add2lyr(e, props, layer.addr));
    // Each box is the group of the command that drew it.
    lyr_endgroup(layer.addr);
    return e.addr;
  }

  static std::vector<SymRec> Symbols() {
    std::vector<SymRec> out;
    lgl_addr at;
    SymRec r;
    for (sym_first(at); !isnil(at) && sym_get(r, at); sym_next(at, r)) out.push_back(r);
    return out;
  }
  static std::vector<EntRecord> Members(const SymRec& s) {
    std::vector<EntRecord> out;
    EntRecord e;
    lgl_addr at = s.entfirst;
    for (int32_t k = 0; k < s.entcount && !isnil(at) && ent_get(e, at, false); ++k) {
      out.push_back(e);
      at = e.next;
    }
    return out;
  }
  // The drawing and its symbol table as text. An instance shows its name,
  // place and whether it points at its definition: a redone definition
  // lives at a new address, which the instance must follow.
  std::string Snapshot() {
    std::ostringstream out;
    std::vector<SymRec> symbols = Symbols();
    for (const EntRecord& e : Stored()) {
      if (e.kind != kEntSymbol) continue;
      const std::string name = e.sym.symname.str();
      const lgl_addr at = e.sym.symaddr;
      bool linked = false;
      for (const SymRec& s : symbols) linked |= SymName(s) == name && eq_lgl_addr(at, lgl_addr{s.addr});
      const mat4 m = e.matrix;
      out << "instance " << name << " at " << m.m[3][0] << "," << m.m[3][1] << (linked ? " linked" : " unlinked")
          << "\n";
    }
    std::istringstream drawing(Drawing());
    for (std::string line; std::getline(drawing, line);)
      if (line.rfind("kind 11 ", 0) != 0) out << line << "\n";
    for (const SymRec& s : symbols) out << "symbol " << SymName(s) << " " << Copy(s.entcount) << "\n";
    return out.str();
  }
  // The volume the symbol's polygons enclose, each fanned from its first
  // vertex.
  static double Volume(const SymRec& s) {
    double v = 0;
    for (const EntRecord& e : Members(s)) {
      const std::vector<point> p = Vertices(e);
      for (size_t i = 1; i + 1 < p.size(); ++i) {
        const point a = p[0], b = p[i], c = p[i + 1];
        v += (a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) + a.z * (b.x * c.y - b.y * c.x)) / 6;
      }
    }
    return v;
  }

  // Runs the command over the two boxes with the operation's key (0 keeps
  // the difference) and places the result at (x, y).
  void Run(int32_t operationKey, double x, double y) {
    OpenBoolean();
    ASSERT_TRUE(StateOnStack(kMenuBoolean));
    Click(0, 500);  // box A's left side
    FnKey(12);
    if (operationKey) FnKey(operationKey);
    Click(1500, 500);  // box B's right side
    FnKey(12);
    Click(x, y);
  }
};

TEST_F(BooleanCommandTest, EachOperationMakesAClosedSymbolPlacedWhereTheUserClicks) {
  const struct {
    int32_t key;
    double volume;
  } cases[] = {{8, 1.5e9}, {9, 0.5e9}, {0, 0.5e9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    for (EntRecord e : Stored()) ent_del(e);
    Box(0, 0, 1000, 1000, 1);
    Box(500, 0, 1500, 1000, 2);
    undo->AddStop();
    const std::string before = Snapshot();
    const size_t symbolsBefore = Symbols().size();
    Run(c.key, 5000, 0);
    const std::vector<SymRec> symbols = Symbols();
    ASSERT_EQ(symbols.size(), symbolsBefore + 1);
    const SymRec made = symbols.back();
    // The time stamp, with "(n)" after it for a second result within the
    // same second.
    EXPECT_EQ(SymName(made).find_first_not_of("0123456789"), SymName(made).size() > 12 ? 12u : std::string::npos);
    EXPECT_NEAR(Volume(made), c.volume, 1e-6 * c.volume);
    std::map<int32_t, int> colours;
    for (const EntRecord& e : Members(made)) {
      EXPECT_EQ(+e.kind, kEntPolygon);
      const int32_t colour = e.color;
      ++colours[colour];
    }
    EXPECT_EQ(colours.size(), 2u) << "faces of both boxes";
    // Centred on the plan origin, at its own height.
    const point mn = made.extmin, mx = made.extmax;
    EXPECT_NEAR(mn.x + mx.x, 0, 1e-6);
    EXPECT_NEAR(mn.z, 0, 1e-6);
    const std::vector<EntRecord> instances = OfKind(kEntSymbol);
    ASSERT_EQ(instances.size(), 1u);
    EXPECT_EQ(instances[0].sym.symname.str(), SymName(made));
    EXPECT_EQ(ssLength(kSetBooleanA), 0);
    EXPECT_EQ(ssLength(kSetBooleanB), 0);
    Exit();
    // The placement is one step, the new symbol the one before it.
    const std::string after = Snapshot();
    undo->UndoStep();
    EXPECT_EQ(OfKind(kEntSymbol).size(), 0u);
    undo->UndoStep();
    EXPECT_EQ(Snapshot(), before) << "undone";
    undo->RedoStep();
    undo->RedoStep();
    EXPECT_EQ(Snapshot(), after) << "redone";
  }
}

TEST_F(BooleanCommandTest, PicksToggleGroupAAndGroupBRefusesItsMembersAndOtherKinds) {
  const lgl_addr a = Box(0, 0, 1000, 1000, 1);
  Box(500, 0, 1500, 1000, 2);
  EntRecord text;
  EntInitDefault(text, kEntText, 0);
  OpenBoolean();
  Click(0, 500);
  EXPECT_EQ(ssLength(kSetBooleanA), 1);
  Click(0, 500);
  EXPECT_EQ(ssLength(kSetBooleanA), 0) << "picked again: taken out";
  FnKey(12);
  EXPECT_TRUE(StateOnStack(kMenuBoolean));
  Click(0, 500);
  FnKey(12);
  EntRecord boxA = ReadEntity(a);
  BooleanExtents ext{};
  int32_t count = 0;
  EXPECT_FALSE(BooleanToggle(boxA, kSetBooleanB, ext, count)) << "a member of group A";
  EXPECT_FALSE(BooleanToggle(text, kSetBooleanB, ext, count));
  for (int32_t kind : {5, 7, 8, 10, 12, 15, 30, 34, 45}) EXPECT_FALSE(BooleanKindAccepted(kind)) << kind;
  for (int32_t kind : {1, 11, 14, 16, 23, 29}) EXPECT_TRUE(BooleanKindAccepted(kind)) << kind;
  // Shift+F2 with an empty group B stays; the exit key ends with both
  // groups empty.
  FnKey(12);
  EXPECT_TRUE(StateOnStack(kMenuBoolean));
  Exit();
  Exit();
  EXPECT_FALSE(StateOnStack(kMenuBoolean));
  EXPECT_EQ(ssLength(kSetBooleanA), 0);
}

// A result without faces makes no symbol and starts over with both groups
// empty.
TEST_F(BooleanCommandTest, AnEmptyResultMakesNoSymbolAndStartsOver) {
  Box(0, 0, 1000, 1000, 1);
  Box(3000, 0, 4000, 1000, 2);
  OpenBoolean();
  Click(0, 500);
  FnKey(12);
  FnKey(9);  // intersection of boxes that do not meet
  Click(4000, 500);
  const size_t before = Symbols().size();
  FnKey(12);
  EXPECT_EQ(Symbols().size(), before);
  EXPECT_TRUE(StateOnStack(kMenuBoolean));
  EXPECT_EQ(ssLength(kSetBooleanA), 0);
  EXPECT_EQ(ssLength(kSetBooleanB), 0);
  Exit();
}

}  // namespace
}  // namespace krvn::test
