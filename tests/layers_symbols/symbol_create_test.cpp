// Symbol creation from entities: a symbol never takes in an instance of
// itself, copies move by minus the base point, link numbers stay unique,
// the current layer's place is kept, and the whole creation is one undo
// step that gives back the drawing as it was.
#include "layers_symbols/symbol_create.h"

#include <sstream>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "database/stored_texts.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class SymbolCreateTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    layer = UseLayer();
    EXPECT_TRUE(SetFullLayerNameAt(layer.addr, true, "MAIN", false));
    UseUndo();
    entprops_init(props);
    undo->AddStop();  // recording starts with the first stop request
  }

  static EntRecord Line(point p1, point p2) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = p1;
    e.line.p2 = p2;
    return e;
  }
  static EntRecord Instance(const std::string& name) {
    EntRecord e;
    ent_init(e, kEntSymbol);
    e.sym.symname.set(name);
    return e;
  }
  EntRecord LinkText(int32_t number) {
    EntRecord e;
    ent_init(e, kEntAtrText);
    e.atext.p1 = point{1, 1, 0};
    e.atext.size = 1;
    e.atext.atpart = number;
    return e;
  }
  // A definition named name holding one line.
  SymRec Define(const std::string& name) {
    lgl_addr a;
    EXPECT_TRUE(sym_appendCur(a));
    SymRec r;
    sym_mustget(r, a);
    SetSymName(r, name);
    sym_update(r);
    LyrRecord symLayer;
    EntRecord e = Line({0, 0, 0}, {9, 9, 0});
    e.space = AddrSpaceIdOf(&space);
    e.layer = lgl_addr{layer.addr};
    EXPECT_TRUE(MatchEntLayer(&space, e, symLayer, false));
    lgl_addr first = r.entfirst, last = r.entlast, at = NilAddr();
    int32_t count = r.entcount;
    EXPECT_TRUE(WriteNewEntity(&space, e, props, symLayer.addr, at, count, nullptr, nullptr, false, last, first, true));
    r.entfirst = first;
    r.entlast = last;
    r.entcount = count;
    sym_update(r);
    return r;
  }
  ModeRecord LayerMode(lgl_addr l) {
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, l);
    return m;
  }

  static std::string EntText(TKVAddrSpace* s, const EntRecord& e) {
    std::ostringstream out;
    LyrRecord l;
    out << "kind " << int{e.kind};
    if (ReadLayerRecord(s, e.layer, l)) out << " on " << GetFullLayerName(l);
    if (e.kind == kEntLine)
      out << " " << e.line.p1.x << "," << e.line.p1.y << "-" << e.line.p2.x << "," << e.line.p2.y;
    if (e.kind == kEntSymbol) out << " of " << e.sym.symname.str();
    if (e.kind == kEntAtrText) out << " link " << e.atext.atpart;
    return out.str();
  }
  // The whole drawing as text: every layer's entities, then every symbol
  // with its fields, attributes and entities.
  std::string Drawing() {
    std::ostringstream out;
    LyrRecord l;
    int layers = 0;
    for (lgl_addr la = space.firstLayer; !isnil(la) && layers < 50 && ReadLayerRecord(&space, la, l);
         ++layers, la = l.next) {
      out << "layer " << GetFullLayerName(l) << " n=" << l.entcount << "\n";
      EntRecord e;
      int n = 0;
      for (lgl_addr a = l.entfirst; !isnil(a) && n < 100 && ent_getin(e, &space, a, false); ++n, a = e.next)
        out << "  " << EntText(&space, e) << "\n";
    }
    SymRec r;
    int syms = 0;
    for (lgl_addr a = SymAnchorOf(&space).first; !isnil(a) && syms < 50 && sym_get(r, a); ++syms, a = Copy(r.next)) {
      out << "symbol " << SymName(r) << " n=" << r.entcount << " ext=" << r.extmin.x << "," << r.extmin.y << ".."
          << r.extmax.x << "," << r.extmax.y << "\n";
      AtrRecord at;
      for (lgl_addr x = r.atrfirst; !isnil(x) && ReadAttribRecord(at, &space, x); x = at.next) {
        std::string v;
        atr_2str(at, v, 255);
        out << "  atr " << AtrName(at) << "=" << v << "\n";
      }
      EntRecord e;
      int n = 0;
      for (lgl_addr x = r.entfirst; !isnil(x) && n < 100 && ent_getin(e, &space, x, false); ++n, x = e.next)
        out << "  " << EntText(&space, e) << "\n";
    }
    return out.str();
  }
  // Runs the creation as one step and checks that Undo and Redo give the
  // drawing before and after it, twice over.
  template <typename Fn>
  void UndoRedoRoundTrip(Fn create) {
    UndoSetStopPoint(undo.get());
    const std::string before = Drawing();
    create();
    UndoSetStopPoint(undo.get());
    const std::string after = Drawing();
    ASSERT_NE(before, after);
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      undo->UndoStep();
      EXPECT_EQ(Drawing(), before);
      undo->RedoStep();
      EXPECT_EQ(Drawing(), after);
    }
  }
  std::vector<std::string> SymEntities(const std::string& name) {
    std::vector<std::string> list;
    SymRec r;
    if (!FindSymbolByName(&space, name, r)) return list;
    EntRecord e;
    for (lgl_addr x = r.entfirst; !isnil(x) && list.size() < 100 && ent_getin(e, &space, x, false); x = e.next)
      list.push_back(EntText(&space, e));
    return list;
  }
  AtrPair CurrLayerAtr(const std::string& name) {
    SymRec r;
    AtrRecord a{};
    EXPECT_TRUE(FindSymbolByName(&space, name, r));
    EXPECT_TRUE(atr_findin(&space, r.atrfirst, kSymAtrCurrLayer, a));
    return AtrPair{a.value.pair.int1, a.value.pair.int2};
  }

  LyrRecord layer;
  EntProps props;
};

// The acceptance case: S made again from entities among which an instance
// of S lies takes everything but that instance; one undo step.
TEST_F(SymbolCreateTest, SymbolTakesEverythingButAnInstanceOfItself) {
  Define("S");
  EntRecord a = Line({0, 0, 0}, {4, 0, 0});
  EntRecord inst = Instance("s");
  EntRecord b = Line({0, 4, 0}, {4, 4, 0});
  AddEntity(a, layer.addr);
  AddEntity(inst, layer.addr);
  AddEntity(b, layer.addr);
  const std::string layerName = GetFullLayerName(ReadLayer(layer.addr));
  UndoRedoRoundTrip([&] {
    ModeRecord m = LayerMode(layer.addr);
    SymCreateOptions o;
    o.trackExtents = true;
    SymRec out;
    ASSERT_TRUE(symCreateFromMode(out, m, point{0, 0, 0}, o, "S"));
    EXPECT_EQ(Copy(out.entcount), 2);
  });
  EXPECT_EQ(SymEntities("S"), (std::vector<std::string>{"kind 1 on " + layerName + " 0,0-4,0",
                                                       "kind 1 on " + layerName + " 0,4-4,4"}));
  SymRec s;
  ASSERT_TRUE(FindSymbolByName(&space, "S", s));
  EXPECT_EQ(Copy(s.extmax.x), 4);
  EXPECT_EQ(Copy(s.extmax.y), 4);
  EXPECT_EQ(SymAnchorOf(&space).count, 1) << "refilled in place, not made twice";
  EXPECT_EQ(test::StoredEntities().size(), 3u) << "the sources stay";
}

// A new symbol made with the sources deleted: Undo brings the sources back
// and takes the symbol away; the copies move by minus the base point.
TEST_F(SymbolCreateTest, NewSymbolFromDeletedSourcesUndoesWhole) {
  EntRecord a = Line({10, 10, 0}, {14, 10, 0});
  EntRecord b = Line({10, 12, 0}, {14, 12, 0});
  AddEntity(a, layer.addr);
  AddEntity(b, layer.addr);
  UndoRedoRoundTrip([&] {
    ModeRecord m = LayerMode(layer.addr);
    SymCreateOptions o;
    o.trackExtents = true;
    o.deleteSources = true;
    SymRec out;
    ASSERT_TRUE(symCreateFromMode(out, m, point{10, 10, 0}, o, "NEW"));
  });
  const std::string layerName = GetFullLayerName(ReadLayer(layer.addr));
  EXPECT_EQ(SymEntities("NEW"), (std::vector<std::string>{"kind 1 on " + layerName + " 0,0-4,0",
                                                         "kind 1 on " + layerName + " 0,2-4,2"}));
  EXPECT_TRUE(test::StoredEntities().empty());
}

// Link numbers: the first of two equal numbers keeps it, the second and a
// 0 get numbers counting up from one above the highest met.
TEST_F(SymbolCreateTest, RepeatedLinkNumbersAreRenumbered) {
  for (int32_t n : {3, 3, 0, 7}) {
    EntRecord t = LinkText(n);
    AddEntity(t, layer.addr);
  }
  ModeRecord m = LayerMode(layer.addr);
  SymRec out;
  ASSERT_TRUE(symCreateFromMode(out, m, point{0, 0, 0}, SymCreateOptions{}, "LINKS"));
  std::vector<std::string> links;
  for (const std::string& s : SymEntities("LINKS")) links.push_back(s.substr(s.rfind(' ') + 1));
  EXPECT_EQ(links, (std::vector<std::string>{"3", "8", "9", "7"}));
}

// "*currlayer": the run of layers at which the walk met the current layer;
// 1 when no chosen entity lies on it.
TEST_F(SymbolCreateTest, CurrentLayerPlaceIsKept) {
  LyrRecord other = NewLayer();
  ASSERT_TRUE(SetFullLayerNameAt(other.addr, true, "OTHER", false));
  EntRecord a = Line({0, 0, 0}, {1, 0, 0});
  EntRecord b = Line({0, 1, 0}, {1, 1, 0});
  AddEntity(a, other.addr);
  AddEntity(b, layer.addr);
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkAllLayers);
  SymRec out;
  ASSERT_TRUE(symCreateFromMode(out, m, point{0, 0, 0}, SymCreateOptions{}, "ALL"));
  // The walk meets the current layer (made first) before the other one.
  EXPECT_EQ(CurrLayerAtr("ALL").int1, 1);
  SetSavevarCurrentLayer(other.addr);
  ModeRecord m2;
  mode_init(m2);
  mode_lyr(m2, kWalkAllLayers);
  ASSERT_TRUE(symCreateFromMode(out, m2, point{0, 0, 0}, SymCreateOptions{}, "ALL"));
  EXPECT_EQ(CurrLayerAtr("ALL").int1, 2);
  EXPECT_EQ(CurrLayerAtr("ALL").int2, 0);
  ModeRecord only = LayerMode(layer.addr);
  ASSERT_TRUE(symCreateFromMode(out, only, point{0, 0, 0}, SymCreateOptions{}, "ALL"));
  EXPECT_EQ(CurrLayerAtr("ALL").int1, 1) << "no chosen entity on the current layer";
  SymRec r;
  ASSERT_TRUE(FindSymbolByName(&space, "ALL", r));
  int count = 0;
  AtrRecord at;
  for (lgl_addr x = r.atrfirst; !isnil(x) && count < 10 && ReadAttribRecord(at, &space, x); x = at.next) ++count;
  EXPECT_EQ(count, 1) << "the earlier attribute is replaced";
}

// symClear empties a definition as one step; a blank name or a name no
// symbol has is refused.
TEST_F(SymbolCreateTest, ClearEmptiesTheDefinitionAndUndoes) {
  Define("C");
  lgl_addr at;
  UndoRedoRoundTrip([&] { ASSERT_TRUE(symClear(&space, "C", true, at)); });
  EXPECT_TRUE(SymEntities("C").empty());
  EXPECT_FALSE(symClear(&space, "NONE", false, at));
  ModeRecord m = LayerMode(layer.addr);
  SymRec out;
  EXPECT_FALSE(symCreateFromMode(out, m, point{0, 0, 0}, SymCreateOptions{}, "  "));
}

// The self-reference marker: an attribute text whose third text is the
// marker, in any case.
TEST_F(SymbolCreateTest, SelfXrefSymbolIsKnownByItsMarker) {
  Define("SELF");
  EntRecord t = LinkText(1);
  AddEntity(t, layer.addr);
  t = ReadEntity(t.addr);
  lgl_addr shared = t.atext.atshared;
  ASSERT_TRUE(WriteStoredStrCur(shared, "korvane self xref - do not modify"));
  t.atext.atshared = shared;
  ASSERT_TRUE(ent_update(t));
  ModeRecord m = LayerMode(layer.addr);
  SymRec out;
  ASSERT_TRUE(symCreateFromMode(out, m, point{0, 0, 0}, SymCreateOptions{}, "SELF"));
  EntRecord inst = Instance("SELF");
  AddEntity(inst, layer.addr);
  EXPECT_TRUE(isSelfXrefSymbol(ReadEntity(inst.addr)));
  Define("PLAIN");
  EntRecord plain = Instance("PLAIN");
  AddEntity(plain, layer.addr);
  EXPECT_FALSE(isSelfXrefSymbol(ReadEntity(plain.addr)));
}

// Extents: nested symbols count at their instance's scale; 2D-only and
// 3D-only layers give the display extents attributes.
TEST_F(SymbolCreateTest, ViewAndDisplayExtents) {
  Define("INNER");  // (0,0)-(9,9)
  LyrRecord flat = NewLayer();
  ASSERT_TRUE(SetFullLayerNameAt(flat.addr, true, "PLAN ONLY", false));
  lyr_setshow2d3d(flat, true, false);
  EntRecord a = Line({0, 0, 0}, {2, 1, 0});
  EntRecord inst = Instance("INNER");
  mat4 twice;
  setident(twice);
  twice[0][0] = 2;
  twice[1][1] = 2;
  inst.matrix = twice;
  AddEntity(a, flat.addr);
  AddEntity(inst, layer.addr);
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkAllLayers);
  SymRec out;
  ASSERT_TRUE(symCreateFromMode(out, m, point{0, 0, 0}, SymCreateOptions{}, "OUTER"));
  point lo, hi;
  ASSERT_TRUE(symViewExtents(out, false, lo, 1.0, hi));
  EXPECT_DOUBLE_EQ(Copy(hi.x), 18);
  EXPECT_DOUBLE_EQ(Copy(hi.y), 18);
  symDisplayExtents(out);
  AtrRecord x;
  EXPECT_TRUE(atr_findin(&space, out.atrfirst, kSymAtrMaxExt2D, x));
  EXPECT_DOUBLE_EQ(Copy(x.value.pntVal.x), 2);
  EXPECT_FALSE(atr_findin(&space, out.atrfirst, kSymAtrMaxExt3D, x));
}

}  // namespace
}  // namespace krvn
