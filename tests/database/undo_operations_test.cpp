// Every database operation a command runs is one undo step: done between
// two stops, undone, redone, with the whole drawing compared each time.
// Objects that undo re-creates come back at new addresses, so the drawing is
// compared by content: layers in chain order with their full names, fields
// and attributes, each layer's entities with their records and attributes,
// the header's attributes and the current layer.

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layer_erase.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "database/stored_entity.h"
#include "database/undo_records.h"
#include "layers_symbols/symbol_table.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class UndoOperationsTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    ASSERT_EQ(lyr_new(ground), 0);
    ASSERT_EQ(lyr_new(first), 0);
    ASSERT_TRUE(SetFullLayerNameAt(ground.addr, true, "GroundFloorWalls", false));
    ASSERT_TRUE(SetFullLayerNameAt(first.addr, true, "Roof", false));
    SetSavevarCurrentLayer(ground.addr);
    line = AddLine(ground.addr, 1.0);
    AddLine(first.addr, 2.0);
    EntRecord e = ReadEntity(line);
    AtrRecord a = StringAtr("MAKER", "acme");
    ASSERT_TRUE(atr_add2ent(a, e));
    AtrRecord b = StringAtr("SIZE", "large");
    ASSERT_TRUE(atr_add2ent(b, e));
    AtrRecord h = StringAtr("PROJECT", "house");
    ASSERT_TRUE(atr_add2sys(h));
    buf = &UseUndo();
    buf->AddStop();  // recording starts with the first stop request
  }

  lgl_addr AddLine(lgl_addr layer, double x) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{x, 0.0, 0.0};
    e.line.p2 = point{x + 10.0, 5.0, 0.0};
    e.color = 3;
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, layer));
    return e.addr;
  }
  static AtrRecord StringAtr(const std::string& name, const std::string& value) {
    AtrRecord a;
    atr_init(a, kAtrString);
    SetAtrName(a, name);
    SetAtrString(a, value);
    return a;
  }

  // One line per attribute of the chain: name and value.
  std::string Attributes(lgl_addr at) {
    std::ostringstream out;
    AtrRecord a;
    for (int n = 0; !isnil(at) && n < 50 && ReadAttribRecord(a, &space, at); ++n, at = a.next) {
      std::string value;
      atr_2str(a, value, 255);
      out << "  [" << AtrName(a) << "=" << value << "]";
    }
    return out.str();
  }
  // The entity's header and kind data beside its addresses and links.
  std::string Entity(EntRecord e) {
    std::ostringstream out;
    e.addr = e.next = e.prev = e.atrfirst = e.atrlast = e.layer = NilAddr();
    e.ssbits = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(&e);
    const size_t n = kEntHeaderSize + static_cast<size_t>(EntityInfo().DataSize(e.kind));
    out << std::hex;
    for (size_t i = 0; i < n; ++i) out << static_cast<int>(p[i]) << (p[i] < 16 ? " " : "");
    return out.str();
  }
  // The whole drawing as text, so that a failure shows what differs.
  std::string Drawing() {
    std::ostringstream out;
    LyrRecord l;
    int n = 0;
    for (lgl_addr at = space.firstLayer; !isnil(at) && n < 50 && ReadLayerRecord(&space, at, l); ++n, at = l.next) {
      out << "layer " << GetFullLayerName(l) << " on=" << int{l.on} << " color=" << Copy(l.color)
          << " lock=" << Copy(l.lock) << " count=" << Copy(l.entcount) << Attributes(l.atrfirst) << "\n";
      EntRecord e;
      int m = 0;
      for (lgl_addr ea = l.entfirst; !isnil(ea) && m < 50 && ent_get(e, ea, false); ++m, ea = e.next)
        out << "  entity " << Entity(e) << Attributes(e.atrfirst) << "\n";
      if (eq_lgl_addr(at, SavevarCurrentLayer())) out << "  (current)\n";
    }
    out << "layers " << numlayer() << " header" << Attributes(SavevarHeaderAtrFirst()) << "\n";
    return out.str();
  }

  LyrRecord ground, first;
  lgl_addr line;
  TKVUndoBuf* buf = nullptr;
};

struct Operation {
  const char* name;
  std::function<void()> run;
};

TEST_F(UndoOperationsTest, EachOperationUndoesAndRedoesAsOneStep) {
  const Operation operations[] = {
      {"delete a line with attributes",
       [this] {
         EntRecord e = ReadEntity(line);
         ASSERT_TRUE(ent_del(e));
       }},
      {"new layer",
       [this] {
         LyrRecord r;
         ASSERT_EQ(lyr_new(r), 0);
       }},
      {"create a named layer", [] { ASSERT_TRUE(lyr_create("Basement")); }},
      {"make another layer current", [this] { lyr_setcurr(first.addr, true, true); }},
      {"rename a long name to another long name",
       [this] {
         LyrRecord r = ReadLayer(ground.addr);
         ASSERT_TRUE(SetFullLayerName(r, true, "GroundFloorDoors", true));
       }},
      {"rename a long name to a short one",
       [this] {
         LyrRecord r = ReadLayer(ground.addr);
         ASSERT_TRUE(SetFullLayerName(r, true, "Walls", true));
       }},
      {"rename a short name to a long one",
       [this] {
         LyrRecord r = ReadLayer(first.addr);
         ASSERT_TRUE(SetFullLayerName(r, true, "RoofAndChimneys", true));
       }},
      {"change an attribute value",
       [this] {
         EntRecord e = ReadEntity(line);
         AtrRecord a;
         ASSERT_TRUE(atr_find(e.atrfirst, "SIZE", a));
         SetAtrString(a, "small");
         ASSERT_TRUE(atr_update(a));
       }},
      {"delete an entity's attributes",
       [this] {
         EntRecord e = ReadEntity(line);
         atr_delentall(e);
         ent_writehdr_undo(e);
       }},
      {"copy an entity's attributes to another",
       [this] {
         EntRecord target = ReadEntity(ReadLayer(first.addr).entfirst);
         ASSERT_TRUE(ent_copyatrs(target, ReadEntity(line), false, false));
         ent_writehdr_undo(target);
       }},
      {"store a structure on an entity",
       [this] {
         EntRecord e = ReadEntity(line);
         AtrRecord a;
         const char data[] = "\x01\x02\x03";
         ASSERT_TRUE(ent_putstruct(e, "BLOB", data, a, true, 3));
       }},
      {"add and delete header attributes",
       [] {
         AtrRecord a;
         ASSERT_TRUE(atr_find(SavevarHeaderAtrFirst(), "PROJECT", a));
         atr_unlinksys(a);
         AtrRecord b = StringAtr("PHASE", "2");
         ASSERT_TRUE(atr_link2sys(b));
       }},
      {"layer Z attribute",
       [this] {
         LyrRecord r = ReadLayer(first.addr);
         lyr_putz(r, false, 1.5, 3.0);
       }},
      {"delete a layer's attributes",
       [this] {
         LyrRecord r = ReadLayer(ground.addr);
         atr_dellyrall(r);
         lyr_put(r);
       }},
      {"unlink a layer", [this] { ASSERT_TRUE(lyr_unlinkerase(first.addr, false)); }},
  };

  for (const Operation& op : operations) {
    SCOPED_TRACE(op.name);
    const std::string before = Drawing();
    op.run();
    if (HasFatalFailure()) return;
    UndoSetStopPoint(buf);
    const std::string after = Drawing();
    ASSERT_NE(after, before) << "the operation changed nothing";

    buf->UndoStep();
    EXPECT_EQ(Drawing(), before);
    buf->RedoStep();
    EXPECT_EQ(Drawing(), after);
    // The next case starts from the drawing as it was.
    buf->UndoStep();
    ASSERT_EQ(Drawing(), before);
  }
}

// A definition cannot be brought back by the records there are; undoing its
// deletion must still leave the drawing as it was, and put nothing on the
// definition's symbol layers.
TEST_F(UndoOperationsTest, SymbolDeleteUndoesWithoutTouchingTheDrawing) {
  lgl_addr symAddr;
  ASSERT_TRUE(sym_appendCur(symAddr));
  SymRec s;
  ASSERT_TRUE(sym_get(s, symAddr));
  AtrRecord a = StringAtr("MAKER", "acme");
  ASSERT_TRUE(atr_link2sym(a, s));
  sym_update(s);
  UndoSetStopPoint(buf);

  const std::string before = Drawing();
  ASSERT_TRUE(sym_get(s, symAddr));
  sym_delete(s);
  UndoSetStopPoint(buf);
  EXPECT_EQ(Copy(SymAnchorOf(&space).count), 0);

  buf->UndoStep();
  EXPECT_EQ(Drawing(), before);
  buf->RedoStep();
  EXPECT_EQ(Drawing(), before);
  EXPECT_EQ(Copy(SymAnchorOf(&space).count), 0);
}

TEST_F(UndoOperationsTest, NestedBracketsMakeOneStep) {
  const std::string before = Drawing();
  int32_t outer = 0, inner = 0;
  UndoBeginNested(buf, outer);
  UndoBeginNested(buf, inner);
  EXPECT_NE(outer, 0);
  EXPECT_EQ(inner, 0);  // a transaction was already in effect
  ASSERT_TRUE(lyr_create("One"));
  buf->AddStop();  // a wait for input inside the bracket
  UndoEndNested(buf, inner);
  EXPECT_TRUE(buf->inTransaction);
  ASSERT_TRUE(lyr_create("Two"));
  UndoEndNested(buf, outer);
  EXPECT_EQ(outer, 0);
  EXPECT_FALSE(buf->inTransaction);
  UndoSetStopPoint(buf);

  buf->UndoStep();
  EXPECT_EQ(Drawing(), before);
}

}  // namespace
}  // namespace krvn
