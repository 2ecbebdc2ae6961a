// Binding references into the drawing: as symbols named after the file, or
// exploded onto the drawing's layers, each one undo step; the referenced
// drawing's password guards both.
#include <cstring>
#include <sstream>

#include "core/short_strings.h"
#include "database/stored_entity.h"
#include "database/layer_names.h"
#include "database/undo_buffer.h"
#include "files/drawing_password.h"
#include "files/xref_bind.h"
#include "files/xref_fixture.h"
#include "database/symbol_table.h"

namespace krvn::test {
namespace {

class XrefBindTest : public XrefTest {
 protected:
  void SetUp() override {
    XrefTest::SetUp();
    SetCurrentUndoBuf(&undo);
    setMessageTexts("KrvnWin.Msg", {{kMsgPasswordCaption, "Password"}, {kMsgPasswordBind, "Password of '"}});
  }
  void TearDown() override {
    SetPasswordAsker(nullptr);
    SetCurrentUndoBuf(nullptr);
    XrefTest::TearDown();
  }

  // The active drawing as text: layers with their full names and settings,
  // every entity with its place, and the symbol definitions with theirs.
  static std::string Drawing() {
    std::ostringstream out;
    TKVAddrSpace* space = ActiveAddrSpace();
    auto entity = [&](const EntRecord& e) {
      const mat4 m = e.matrix;
      out << "  " << int{e.kind};
      if (e.kind == kEntLine) {
        const point a = e.line.p1, b = e.line.p2;
        out << " (" << a.x << "," << a.y << ")-(" << b.x << "," << b.y << ")";
      }
      if (e.kind == kEntSymbol) out << " sym=" << e.sym.symname.str();
      out << " m=" << m[3][0] << "," << m[3][1] << "," << m[0][0] << "\n";
    };
    LyrRecord l;
    for (lgl_addr la = space->firstLayer; !isnil(la) && ReadLayerRecord(space, la, l); la = l.next) {
      out << "layer " << GetFullLayerName(l) << " on=" << int{l.on} << " colour=" << Copy(l.color) << "\n";
      EntRecord e;
      for (lgl_addr a = l.entfirst; !isnil(a) && ent_getin(e, space, a, false); a = e.next) entity(e);
    }
    SymRec s;
    for (lgl_addr a = SymAnchorOf(space).first; !isnil(a) && sym_getin(space, s, a, false); a = lgl_addr{s.next}) {
      out << "symbol " << SymName(s) << "\n";
      EntRecord e;
      for (lgl_addr x = s.entfirst; !isnil(x) && ent_getin(e, space, x, false); x = e.next) entity(e);
    }
    return out.str();
  }
  // The instance moved to (dx, dy).
  EntRecord Moved(const EntRecord& inst, double dx, double dy) {
    EntRecord e;
    EXPECT_TRUE(ent_get(e, inst.addr, false));
    mat4 m;
    settran(m, dx, dy, 0);
    e.matrix = m;
    EXPECT_TRUE(ent_update(e));
    EXPECT_TRUE(ent_get(e, inst.addr, false));
    return e;
  }
  // do, Undo and Redo of one bind, each compared as a whole drawing; the
  // drawing after the bind.
  std::string BindUndoRedo(const EntRecord& inst, const XrefBindOptions& o) {
    undo.AddStop();
    const std::string before = Drawing();
    EXPECT_TRUE(xref_bind(inst, o));
    undo.AddStop();
    const std::string after = Drawing();
    EXPECT_NE(after, before);
    undo.UndoStep();
    EXPECT_EQ(Drawing(), before);
    undo.RedoStep();
    EXPECT_EQ(Drawing(), after);
    return after;
  }

  TKVUndoBuf undo;
};

TEST_F(XrefBindTest, BindingAsSymbolTwiceNamesTheSymbolsAfterTheFile) {
  SavedDrawing(path("B.kvd"), 3);
  NewDrawing(path("A.kvd"));
  const EntRecord first = Moved(AddInstance(path("B.kvd")), 100, 50);
  const EntRecord second = AddInstance(path("B.kvd"));
  XrefBindOptions o;
  o.asSymbol = true;
  o.replace = true;
  o.listedLayersOnly = true;

  const std::string after = BindUndoRedo(first, o);
  // The symbol holds the referenced lines at their own places; its instance
  // carries the reference's matrix, and the reference is gone.
  EXPECT_NE(after.find("symbol B\n  1 (0,0)-(0,10) m=0,0,1\n  1 (1,0)-(1,10)"), std::string::npos) << after;
  EXPECT_NE(after.find("11 sym=B m=100,50,1"), std::string::npos) << after;
  ASSERT_EQ(XrefInstances().size(), 1u);

  ASSERT_TRUE(xref_bind(second, o));
  const std::string both = Drawing();
  EXPECT_NE(both.find("symbol B(1)\n"), std::string::npos) << both;
  EXPECT_NE(both.find("11 sym=B(1) m=0,0,1"), std::string::npos) << both;
  EXPECT_TRUE(XrefInstances().empty());
}

TEST_F(XrefBindTest, ExplodingReusesLayersOfTheSameNameAndMakesLongNamedOnes) {
  NewDrawing(path("B.kvd"));
  AddLines(1);
  ASSERT_TRUE(lyr_create("Furniture Layout"));
  lgl_addr furniture;
  ASSERT_TRUE(lyr_find("Furniture Layout", furniture));
  lyr_setcurr(furniture, false, false);
  AddLines(2, 20);
  Save(path("B.kvd"));

  NewDrawing(path("A.kvd"));
  const EntRecord inst = Moved(AddInstance(path("B.kvd")), 5, 0);
  XrefBindOptions o;
  o.replace = true;
  const std::string after = BindUndoRedo(inst, o);

  // The drawing's own LAYER001 takes the first line; the long name makes a
  // new layer whose name continues in "*KVLYRNAMEX". Every copy moved by
  // the instance's matrix.
  EXPECT_NE(after.find("layer Layer001 on=1 colour=1\n  1 (5,0)-(5,10) m=0,0,1\n"), std::string::npos) << after;
  EXPECT_NE(after.find("layer Furniture Layout on=1"), std::string::npos) << after;
  EXPECT_NE(after.find("  1 (25,0)-(25,10) m=0,0,1\n  1 (26,0)-(26,10)"), std::string::npos) << after;
  EXPECT_EQ(after.find("  12 "), std::string::npos) << after;
  lgl_addr made;
  ASSERT_TRUE(lyr_find_full("  FURNITURE LAYOUT ", made));
  LyrRecord l;
  ASSERT_TRUE(lyr_get(made, l));
  EXPECT_EQ(LyrName(l), "Furnitur");
}

TEST_F(XrefBindTest, ListedLayersOnlyLeavesHiddenLayersOut) {
  NewDrawing(path("B.kvd"));
  AddLines(1);
  ASSERT_TRUE(lyr_create("HIDDEN"));
  lgl_addr hidden;
  ASSERT_TRUE(lyr_find("HIDDEN", hidden));
  lyr_setcurr(hidden, false, false);
  AddLines(1, 40);
  Save(path("B.kvd"));
  NewDrawing(path("A.kvd"));
  EntRecord inst = AddInstance(path("B.kvd"));
  AtrRecord shown;
  ASSERT_TRUE(xref_findlyr(inst, "HIDDEN", shown));
  atr_delent(shown, inst);
  ent_writehdr_undo(inst);

  XrefBindOptions o;
  o.replace = true;
  o.listedLayersOnly = true;
  ASSERT_TRUE(xref_bind(inst, o));
  const std::string after = Drawing();
  EXPECT_EQ(after.find("HIDDEN"), std::string::npos) << after;
  EXPECT_EQ(after.find("(40,0)"), std::string::npos) << after;
}

TEST_F(XrefBindTest, APasswordGuardsTheBindAndIsAskedAtMostThreeTimes) {
  NewDrawing(path("B.kvd"));
  AddLines(2);
  SetSavevarDrawingPassword("secret");
  Save(path("B.kvd"));
  SetSavevarDrawingPassword("");
  NewDrawing(path("A.kvd"));
  const EntRecord inst = AddInstance(path("B.kvd"));
  XrefBindOptions o;
  o.asSymbol = true;
  o.replace = true;

  struct Case {
    std::vector<std::string> answers;
    bool cancelLast;
    bool bound;
    int asked;
  };
  const Case cases[] = {
      {{"wrong", "Secret", "secret!"}, false, false, 3},
      {{"no"}, true, false, 3},
      {{"wrong", "secret"}, false, true, 2},
  };
  for (const Case& c : cases) {
    int asked = 0;
    std::string prompt;
    SetPasswordAsker([&](const std::string&, const std::string& p, int, std::string& answer) {
      prompt = p;
      const size_t i = static_cast<size_t>(asked++);
      if (i >= c.answers.size()) return false;
      answer = c.answers[i];
      return !(c.cancelLast && i + 1 == c.answers.size());
    });
    const std::string before = Drawing();
    EXPECT_EQ(xref_bind(inst, o), c.bound);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(prompt, "Password of 'B.KVD'.");
    if (!c.bound) {
      EXPECT_EQ(Drawing(), before);
    }
  }
  EXPECT_TRUE(XrefInstances().empty());
}

TEST_F(XrefBindTest, MatrixAttributeReadsBackWithItsLengthByteInTheFirstElement) {
  NewDrawing(path("A.kvd"));
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p2 = point{1, 0, 0};
  ASSERT_TRUE(ent_add(e));
  ASSERT_TRUE(ent_get(e, e.addr, false));
  mat4 id;
  setident(id);
  ASSERT_TRUE(XrefMatrixAtrPut(e, kXrefMatrixAtr, id));
  mat4 back;
  ASSERT_TRUE(XrefMatrixAtrGet(e, kXrefMatrixAtr, back));
  uint8_t low;
  std::memcpy(&low, &back.m[0][0], 1);
  EXPECT_EQ(low, 0x80);
  EXPECT_NEAR(back.m[0][0], 1.0, 1e-12);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(back.m[i][i], 1.0);
  EXPECT_EQ(back.m[3][0], 0.0);
}

TEST_F(XrefBindTest, AnUnloadedInstanceBindsNothingAsSymbolAndShowsNothing) {
  NewDrawing(path("A.kvd"));
  const EntRecord inst = AddInstance(path("Missing.kvd"));
  EXPECT_TRUE(xref_is_empty(inst));
  XrefBindOptions o;
  o.asSymbol = true;
  o.replace = true;
  const std::string before = Drawing();
  EXPECT_TRUE(xref_bind(inst, o));
  EXPECT_EQ(Drawing(), before);
}

}  // namespace
}  // namespace krvn::test
