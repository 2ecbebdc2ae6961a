// A reference turned into a hidden-line symbol: what the current view shows
// of it, hidden parts removed, becomes a symbol with an instance marked as
// made from the reference; the reference stays, and the whole conversion is
// one undo step.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "database/attributes.h"
#include "database/layer_names.h"
#include "database/undo_buffer.h"
#include "display/view_window.h"
#include "files/xref_bind.h"
#include "files/xref_fixture.h"
#include "database/symbol_table.h"
#include "processing3d/hidden_line/hide_settings.h"
#include "support/drawing_test.h"

namespace krvn::test {
namespace {

class XrefHiddenSymbolTest : public XrefTest {
 protected:
  void SetUp() override {
    XrefTest::SetUp();
    SetCurrentUndoBuf(&undo);
  }
  void TearDown() override {
    SetCurrentUndoBuf(nullptr);
    XrefTest::TearDown();
  }
  // A saved drawing of a 192-square face at z 0 over a line at z -96 that
  // runs under it from x -384 to 384.
  void SavedFaceOverLine(const std::string& name) {
    NewDrawing(name);
    EntRecord face;
    ent_init(face, kEntPolygon);
    EntPolygon p = face.poly;
    const point v[4] = {{-96, -96, 0}, {96, -96, 0}, {96, 96, 0}, {-96, 96, 0}};
    p.nverts = 4;
    for (int k = 0; k < 4; ++k) {
      p.verts[k] = v[k];
      p.edgeflags[k] = 1;
    }
    p.top = v[0];
    face.poly = p;
    ASSERT_TRUE(ent_add(face));
    EntRecord line;
    ent_init(line, kEntLine3D);
    line.line.p1 = point{-384, 0, -96};
    line.line.p2 = point{384, 0, -96};
    ASSERT_TRUE(ent_add(line));
    Save(name);
  }
  static std::string Drawing() {
    std::ostringstream out;
    TKVAddrSpace* space = ActiveAddrSpace();
    LyrRecord l;
    for (lgl_addr la = space->firstLayer; !isnil(la) && ReadLayerRecord(space, la, l); la = l.next) {
      out << "layer " << GetFullLayerName(l) << "\n";
      EntRecord e;
      for (lgl_addr a = l.entfirst; !isnil(a) && ent_getin(e, space, a, false); a = e.next) {
        out << "  " << int{e.kind};
        if (e.kind == kEntSymbol) out << " " << e.sym.symname.str() << " " << int{e.dispflags};
        out << "\n";
      }
    }
    SymRec s;
    for (lgl_addr a = SymAnchorOf(space).first; !isnil(a) && sym_getin(space, s, a, false); a = lgl_addr{s.next})
      out << "symbol " << SymName(s) << "\n";
    return out.str();
  }
  static std::vector<EntRecord> SymbolLines(const SymRec& s) {
    std::vector<EntRecord> out;
    EntRecord e;
    for (lgl_addr x = s.entfirst; !isnil(x) && out.size() < 1000 && ent_getin(e, ActiveAddrSpace(), x, false);
         x = e.next)
      out.push_back(e);
    return out;
  }

  static std::string SymbolAttributes(const SymRec& s) {
    std::string names;
    AtrRecord a;
    int guard = 0;
    for (lgl_addr x = s.atrfirst; !isnil(x) && guard++ < 100 && atr_get(a, x); x = a.next) {
      const std::string name = AtrName(a);
      if (name.rfind('*', 0) == 0) continue;  // the symbol's own bookkeeping
      names += name + " ";
    }
    return names;
  }

  TKVUndoBuf undo;
};

TEST_F(XrefHiddenSymbolTest, TheSymbolHoldsTheVisibleLinesAndItsInstanceIsMarkedAsMadeFromTheReference) {
  SavedFaceOverLine(path("BOX.kvd"));
  NewDrawing(path("A.kvd"));
  view_window_set(-500, -400, 500, 400);
  view_setup();
  const EntRecord inst = AddInstance(path("BOX.kvd"));
  SetSvHideOptions(1);
  SetSvHiddenColour(3);
  undo.AddStop();
  const std::string before = Drawing();

  ASSERT_EQ(xref_to_symbol(inst), 0);
  undo.AddStop();
  const std::string after = Drawing();
  EXPECT_EQ(SvHideOptions(), 1) << "the forced settings are given back";
  EXPECT_EQ(SvHiddenColour(), 3);
  EXPECT_EQ(XrefInstances().size(), 1u) << "the reference stays";

  SymRec sym;
  ASSERT_TRUE(FindSymbolByName(ActiveAddrSpace(), "BOX", sym)) << after;
  const std::vector<EntRecord> lines = SymbolLines(sym);
  // The face's four edges and the two pieces of the line outside it.
  ASSERT_EQ(lines.size(), 6u);
  for (const EntRecord& e : lines) {
    const point a = e.line.p1, b = e.line.p2;
    const bool crossesFace = std::fabs(a.y) < 1e-6 && std::fabs(b.y) < 1e-6 &&
                             std::fmin(a.x, b.x) < -96 + 1e-6 && std::fmax(a.x, b.x) > -96 + 1e-3;
    EXPECT_FALSE(crossesFace && std::fmax(a.x, b.x) > -95) << "no line under the face";
  }
  EXPECT_EQ(SymbolAttributes(sym), "XREF-EMAT XREF-LAYER KV-XREF XREF-MATRIX ") << "the view, the shown layer, the file";

  EntRecord placed;
  bool found = false;
  for (EntRecord e : StoredEntities())
    if (e.kind == kEntSymbol) {
      placed = e;
      found = true;
    }
  ASSERT_TRUE(found);
  EXPECT_EQ(placed.dispflags & kSymFromXrefBit, kSymFromXrefBit);
  std::string source;
  ASSERT_TRUE(XrefAtrText(placed, kXrefSourceAtr, source));
  EXPECT_EQ(source, inst.xref.xrefpath.str());
  mat4 viewMat;
  EXPECT_TRUE(XrefMatrixAtrGet(placed, kXrefEmatAtr, viewMat));

  undo.UndoStep();
  EXPECT_EQ(Drawing(), before);
  undo.RedoStep();
  EXPECT_EQ(Drawing(), after);
}

}  // namespace
}  // namespace krvn::test
