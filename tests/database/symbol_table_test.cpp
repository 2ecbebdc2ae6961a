#include "database/symbol_table.h"

#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/drawing_state.h"
#include "database/blocks.h"
#include "database/db_errors.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/selection_sets.h"
#include "database/stored_entity.h"
#include "database/stored_texts.h"
#include "database/symbol_att_tree.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {


class SymbolTableTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    entprops_init(props);
  }

  // A new definition named name; its record.
  SymRec Define(const std::string& name) {
    lgl_addr a;
    EXPECT_TRUE(sym_appendCur(a));
    SymRec r;
    sym_mustget(r, a);
    SetSymName(r, name);
    sym_update(r);
    return r;
  }
  SymRec Reread(const SymRec& r) {
    SymRec s;
    sym_mustget(s, r.addr);
    return s;
  }
  lgl_addr NewLayer() {
    LyrRecord l;
    EXPECT_EQ(lyr_new(l), 0);
    return l.addr;
  }
  // Stores an entity of the layer at the end of the chain given by the
  // anchors.
  EntRecord Add(EntRecord e, lgl_addr layer, lgl_addr& first, lgl_addr& last) {
    lgl_addr a = NilAddr();
    int32_t count = 0;
    EXPECT_TRUE(WriteNewEntity(&space, e, props, layer, a, count, nullptr, nullptr, false, last, first, true));
    return e;
  }
  // Whether a stored entity is still at a.
  bool Stored(lgl_addr a) {
    EntRecord e;
    return ent_getin(e, &space, a, false);
  }
  EntRecord Instance(const SymRec& def) {
    EntRecord e;
    ent_init(e, kEntSymbol);
    e.sym.symname.set(SymName(def));
    e.sym.symaddr = def.addr;
    return e;
  }
  EntRecord PlaceOnLayer(EntRecord e, lgl_addr layer) {
    LyrRecord l;
    EXPECT_TRUE(ReadLayerRecord(&space, layer, l));
    EXPECT_TRUE(ent_add2lyr(e, props, layer));
    return e;
  }
  // Puts an instance of inner inside the definition outer.
  void Nest(SymRec& outer, const SymRec& inner, lgl_addr layer) {
    outer = Reread(outer);
    lgl_addr first = outer.entfirst, last = outer.entlast;
    Add(Instance(inner), layer, first, last);
    outer.entfirst = first;
    outer.entlast = last;
    sym_update(outer);
  }
  std::vector<std::string> ChainNames() {
    std::vector<std::string> names;
    SymRec r;
    for (lgl_addr a = SymAnchorOf(&space).first; !isnil(a) && names.size() < 50; a = lgl_addr{r.next}) {
      if (!sym_get(r, a)) break;
      names.push_back(SymName(r));
    }
    return names;
  }
  lgl_addr Link(lgl_addr a) {
    lgl_addr l;
    std::memcpy(&l, Block(a), sizeof l);
    return l;
  }

  EntProps props;
};

std::vector<uint8_t> Bytes(std::initializer_list<std::pair<size_t, std::vector<uint8_t>>> parts) {
  std::vector<uint8_t> b(64, 0);
  for (const auto& [at, v] : parts) std::memcpy(b.data() + at, v.data(), v.size());
  return b;
}
std::vector<uint8_t> Addr(int32_t page, int32_t offset) {
  std::vector<uint8_t> v(8);
  std::memcpy(v.data(), &page, 4);
  std::memcpy(v.data() + 4, &offset, 4);
  return v;
}
std::vector<uint8_t> I32(int32_t x) {
  std::vector<uint8_t> v(4);
  std::memcpy(v.data(), &x, 4);
  return v;
}
std::vector<uint8_t> Pt(double x, double y, double z) {
  std::vector<uint8_t> v(24);
  const double d[3] = {x, y, z};
  std::memcpy(v.data(), d, 24);
  return v;
}

// The stored bytes of a definition: three blocks and the name blob.
ModeRecord AllLayers() {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkAllLayers);
  return m;
}

TEST_F(SymbolTableTest, StoredDefinitionBytes) {
  lgl_addr a;
  ASSERT_TRUE(sym_appendCur(a));
  SymRec r;
  sym_mustget(r, a);
  SetSymName(r, "Door");
  r.entfirst = {3, 128};
  r.entlast = {3, 192};
  r.resaddr = {4, 64};
  r.extmin = {-1.0, -2.0, 0.0};
  r.extmax = {10.0, 20.0, 30.0};
  r.instcount = 7;
  r.referenced = 1;
  r.entcount = 2;
  r.symtype = kSymTypeTemplateExtents;
  r.flag = 1;
  r.modebyte = 9;
  r.legacy = 1;  // never stored
  sym_update(r);

  const lgl_addr b2 = Link(a), b3 = Link(b2);
  const std::vector<uint8_t> want1 =
      Bytes({{0, Addr(b2.page, b2.offset)}, {8, Addr(-1, 0)}, {16, Addr(-1, 0)}, {24, Addr(3, 128)},
             {32, Addr(3, 192)}, {40, Addr(-1, 0)}, {48, Addr(-1, 0)}, {56, I32(1)}, {60, I32(7)}});
  const std::vector<uint8_t> want2 =
      Bytes({{0, Addr(b3.page, b3.offset)}, {8, I32(2)}, {12, {10, 1}}, {16, Addr(r.nameblob.page, r.nameblob.offset)},
             {24, Addr(4, 64)}, {58, {9}}});
  const std::vector<uint8_t> want3 =
      Bytes({{0, Addr(-1, 0)}, {8, Pt(-1, -2, 0)}, {32, Pt(10, 20, 30)}, {56, {1, 1}}});
  EXPECT_EQ(std::vector<uint8_t>(Block(a), Block(a) + 64), want1);
  EXPECT_EQ(std::vector<uint8_t>(Block(b2), Block(b2) + 64), want2);
  EXPECT_EQ(std::vector<uint8_t>(Block(b3), Block(b3) + 64), want3);
  // The name blob: stored length (5 bytes of data + 4), length byte, "Door".
  const std::vector<uint8_t> wantName = Bytes({{0, Addr(-1, 0)}, {8, I32(9)}, {12, {4, 'D', 'o', 'o', 'r'}}});
  EXPECT_EQ(std::vector<uint8_t>(Block(r.nameblob), Block(r.nameblob) + 64), wantName);

  SymRec back;
  ASSERT_TRUE(sym_get(back, a));
  r.legacy = 0;
  const auto* x = reinterpret_cast<const uint8_t*>(&back);
  const auto* y = reinterpret_cast<const uint8_t*>(&r);
  for (size_t i = 0; i < sizeof r; ++i) EXPECT_EQ(x[i], y[i]) << "byte " << i;
}

// Names are found ignoring case, with or without the symbol-file extension;
// names are stored without it.
TEST_F(SymbolTableTest, FindByNameIgnoresCaseAndSymbolExtension) {
  Define("window");
  const SymRec door = Define("door.SM3");
  EXPECT_EQ(SymName(Reread(door)), "door");

  struct Case {
    const char* name;
    bool found;
  };
  for (const Case& c : {Case{"DOOR", true}, Case{"Door.sm3", true}, Case{"door.Sm3", true},
                        Case{"door.dwg", false}, Case{"doo", false}, Case{"WINDOW", true}}) {
    SCOPED_TRACE(c.name);
    SymRec r;
    sym_init(r);
    EXPECT_EQ(FindSymbolByName(&space, c.name, r), c.found);
    lgl_addr a;
    sym_findadr(&space, c.name, a);
    EXPECT_EQ(isnil(a), !c.found);
  }
  // The out record is left alone when nothing matches.
  SymRec r;
  sym_init(r);
  SetSymName(r, "keep");
  EXPECT_FALSE(FindSymbolByName(&space, "none", r));
  EXPECT_EQ(SymName(r), "keep");

  EXPECT_TRUE(SymbolNameMatch("A.SM3", "a"));
  EXPECT_FALSE(SymbolNameMatch("a.txt", "a"));
  std::vector<std::string> names;
  Define("Door");
  SymNameList(names);
  EXPECT_EQ(names, (std::vector<std::string>{"door", "window"}));
}

// A definition handed to the entity writer answers only its own name, byte
// for byte, in its own space; every other lookup walks the chain, and the
// answer before the scope comes back after it.
TEST_F(SymbolTableTest, FoundDefinitionAnswersOnlyItsNameInItsSpace) {
  const SymRec door = Define("door");
  const SymRec window = Define("window");
  auto find = [](TKVAddrSpace* in, const char* name) {
    lgl_addr a = NilAddr();
    bool scaleDependent = true;
    SymFindForEntityStore(in, name, a, scaleDependent);
    EXPECT_FALSE(scaleDependent);
    return a;
  };
  {
    // Told "door" is window's: only that exact name in this space says so.
    SymFoundForEntityStore known(&space, "door", window);
    EXPECT_TRUE(eq_lgl_addr(find(&space, "door"), window.addr));
    EXPECT_TRUE(eq_lgl_addr(find(&space, "DOOR"), door.addr));
    EXPECT_TRUE(eq_lgl_addr(find(&space, "window"), window.addr));
    EXPECT_TRUE(isnil(find(nullptr, "door")));
    {
      SymFoundForEntityStore inner(&space, "window", door);
      EXPECT_TRUE(eq_lgl_addr(find(&space, "window"), door.addr));
      EXPECT_TRUE(eq_lgl_addr(find(&space, "door"), door.addr));
    }
    EXPECT_TRUE(eq_lgl_addr(find(&space, "door"), window.addr));
  }
  EXPECT_TRUE(eq_lgl_addr(find(&space, "door"), door.addr));
}

TEST_F(SymbolTableTest, AppendAndDeleteKeepChainAndAnchors) {
  const SymRec a = Define("a");
  SymAnchor an = SymAnchorOf(&space);
  EXPECT_TRUE(eq_lgl_addr(an.first, a.addr));
  EXPECT_TRUE(eq_lgl_addr(an.last, a.addr));
  EXPECT_EQ(Copy(an.count), 1);
  EXPECT_TRUE(isnil(Reread(a).prev) && isnil(Reread(a).next));

  const SymRec b = Define("b");
  const SymRec c = Define("c");
  EXPECT_TRUE(eq_lgl_addr(Reread(a).next, b.addr));
  EXPECT_TRUE(eq_lgl_addr(Reread(b).prev, a.addr));
  EXPECT_TRUE(eq_lgl_addr(Reread(b).next, c.addr));
  EXPECT_EQ(Copy(SymAnchorOf(&space).count), 3);

  const int32_t usedBefore = space.usedTotal;
  SymRec m = Reread(b);
  sym_delete(m);  // middle
  EXPECT_EQ(ChainNames(), (std::vector<std::string>{"a", "c"}));
  EXPECT_TRUE(eq_lgl_addr(Reread(c).prev, a.addr));
  EXPECT_EQ(Copy(space.usedTotal), usedBefore - 4);  // three blocks and the name

  SymRec f = Reread(a);
  sym_delete(f);  // first
  an = SymAnchorOf(&space);
  EXPECT_TRUE(eq_lgl_addr(an.first, c.addr));
  EXPECT_TRUE(isnil(Reread(c).prev));

  const SymRec d = Define("d");
  SymRec l = Reread(d);
  sym_delete(l);  // last
  an = SymAnchorOf(&space);
  EXPECT_TRUE(eq_lgl_addr(an.last, c.addr));
  EXPECT_TRUE(isnil(Reread(c).next));

  SymRec only = Reread(c);
  sym_delete(only);
  an = SymAnchorOf(&space);
  EXPECT_TRUE(isnil(an.first) && isnil(an.last));
  EXPECT_EQ(Copy(an.count), 0);
}

// A record whose links disagree with the anchors is refused before anything
// changes.
TEST_F(SymbolTableTest, DeleteWithBrokenChainChangesNothing) {
  const SymRec a = Define("a");
  Define("b");
  DbErrQuiet = true;
  SymRec r = Reread(a);
  r.next = NilAddr();  // claims to be last
  const SymAnchor before = SymAnchorOf(&space);
  try {
    sym_delete(r);
    FAIL() << "no error";
  } catch (const EKorvaneInvalidOperation& e) {
    EXPECT_EQ(e.Code(), kDbErrSymDeleteNext);
  }
  r = Reread(a);
  r.prev = {1, 64 * 100};  // a block that is not in use
  try {
    sym_delete(r);
    FAIL() << "no error";
  } catch (const EKorvaneInvalidOperation& e) {
    EXPECT_EQ(e.Code(), kDbErrSymDeletePrev);
  }
  EXPECT_EQ(std::memcmp(&before, space.symAnchor, sizeof before), 0);
  EXPECT_EQ(ChainNames(), (std::vector<std::string>{"a", "b"}));
  DbErrQuiet = false;
}

TEST_F(SymbolTableTest, DeleteReleasesAttributesAndEntities) {
  SymRec s = Define("s");
  const lgl_addr layer = NewLayer();
  const int32_t usedBefore = space.usedTotal;
  for (const char* n : {"one", "two", "ONE"}) {
    AtrRecord a;
    atr_init(a, kAtrInteger);
    SetAtrName(a, n);
    ASSERT_TRUE(atr_link2sym(a, s));
  }
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p2 = point{10, 0, 0};
  const lgl_addr first = Add(line, layer, s.entfirst, s.entlast).addr;
  const lgl_addr second = Add(line, layer, s.entfirst, s.entlast).addr;
  sym_update(s);

  EXPECT_TRUE(SymDedupAttrs(s));
  sym_update(s);
  AtrRecord a;
  std::vector<std::string> names;
  for (lgl_addr at = Reread(s).atrfirst; !isnil(at) && ReadAttribRecord(a, &space, at); at = a.next)
    names.push_back(AtrName(a));
  EXPECT_EQ(names, (std::vector<std::string>{"one", "two"}));
  EXPECT_FALSE(SymDedupAttrs(s));

  SymRec r = Reread(s);
  sym_delete(r);
  EXPECT_FALSE(Stored(first));
  EXPECT_FALSE(Stored(second));
  // The definition's three blocks and its name go too.
  EXPECT_EQ(Copy(space.usedTotal), usedBefore - 4);
}

// The reference scan marks what placed instances use, nested symbols
// included, and purging deletes only what nothing uses.
TEST_F(SymbolTableTest, ReferenceMarksAndPurge) {
  const lgl_addr layer = NewLayer();
  SymRec used = Define("used");
  SymRec inner = Define("inner");
  SymRec outer = Define("outer");      // nothing places it
  SymRec nested = Define("nested");    // only inside outer
  SymRec loopA = Define("loopA");
  SymRec loopB = Define("loopB");
  Nest(used, inner, layer);
  Nest(outer, nested, layer);
  Nest(loopA, loopB, layer);
  Nest(loopB, loopA, layer);  // nested in itself through loopB
  PlaceOnLayer(Instance(used), layer);
  PlaceOnLayer(Instance(loopA), layer);

  ModeRecord all = AllLayers();
  sym_clearRef();
  sym_ref(all);
  for (const SymRec* r : {&used, &inner, &loopA, &loopB}) EXPECT_TRUE(Reread(*r).referenced) << SymName(*r);
  for (const SymRec* r : {&outer, &nested}) EXPECT_FALSE(Reread(*r).referenced) << SymName(*r);

  // Each definition is reached once through instances.
  std::map<std::string, int> calls;
  sym_clearRef();
  sym_ref(all);
  sym_clearRef();
  EntRecord placed = Instance(Reread(loopA));
  placed.space = AddrSpaceIdOf(&space);
  sym_markUsed(placed, [&](const SymRec& r) {
    calls[SymName(r)]++;
    sym_markref1(r);
  });
  EXPECT_EQ(calls["loopA"], 2);  // reached again through loopB, not descended into
  EXPECT_EQ(calls["loopB"], 1);

  // A callback that marks nothing still ends on a nesting loop.
  int n = 0;
  sym_clearRef();
  sym_markUsed(placed, [&](const SymRec&) { ++n; });
  EXPECT_LT(n, 10);

  PurgeNamedSymbols({"nested", "OUTER", "used", "missing"});
  EXPECT_EQ(ChainNames(), (std::vector<std::string>{"used", "inner", "loopA", "loopB"}));
}

// Counting and marking take what the mode selects, whatever filter selects
// it: all layers, one layer, a selection set.
TEST_F(SymbolTableTest, CountAndReferencesFollowTheMode) {
  const lgl_addr l1 = NewLayer(), l2 = NewLayer();
  SymRec a = Define("a");
  SymRec b = Define("b");
  SymRec c = Define("c");
  Nest(c, a, l1);  // inside a definition: not counted
  PlaceOnLayer(Instance(a), l1);
  EntRecord picked = PlaceOnLayer(Instance(a), l1);
  PlaceOnLayer(Instance(b), l2);
  ModeRecord m = AllLayers();
  sym_count(m);
  EXPECT_EQ(Copy(Reread(a).instcount), 2);
  EXPECT_EQ(Copy(Reread(b).instcount), 1);
  EXPECT_EQ(Copy(Reread(c).instcount), 0);
  mode_init(m);
  mode_1lyr(m, l2);
  sym_count(m);
  EXPECT_EQ(Copy(Reread(a).instcount), 0);
  EXPECT_EQ(Copy(Reread(b).instcount), 1);

  ASSERT_TRUE(ssAdd(1, picked));
  mode_init(m);
  mode_ss(m, 1);
  sym_count(m);
  EXPECT_EQ(Copy(Reread(a).instcount), 1);
  EXPECT_EQ(Copy(Reread(b).instcount), 0);
  sym_clearRef();
  mode_init(m);
  mode_ss(m, 1);
  sym_ref(m);
  EXPECT_TRUE(Reread(a).referenced);
  EXPECT_FALSE(Reread(b).referenced);
}

TEST_F(SymbolTableTest, RelinkByNameAndTemporarySymbols) {
  const lgl_addr layer = NewLayer();
  SymRec keep = Define("keep");
  SymRec gone = Define("gone");
  EntRecord e = PlaceOnLayer(Instance(keep), layer);
  e.sym.symaddr = {9, 64};
  sym_relinkinst(e);
  EntRecord stored;
  ASSERT_TRUE(ent_getin(stored, &space, e.addr, false));
  EXPECT_TRUE(eq_lgl_addr(stored.sym.symaddr, keep.addr));

  EntRecord orphan = PlaceOnLayer(Instance(gone), layer);
  orphan.sym.symname.set("nothing");
  sym_relinkinst(orphan);
  EXPECT_FALSE(Stored(orphan.addr));

  // A temporary instance on a locked layer is deleted with its symbol; the
  // layer stays locked.
  const lgl_addr locked = NewLayer();
  SymRec temp = Define("temp");
  EntRecord t = Instance(temp);
  t.optbytes[3] = 1;
  t = PlaceOnLayer(t, locked);
  LyrRecord l;
  ASSERT_TRUE(ReadLayerRecord(&space, locked, l));
  l.lock = 1;
  WriteLayerRecord(l, true);
  DeleteTempSymbols(2);
  EXPECT_FALSE(Stored(t.addr));
  ASSERT_TRUE(ReadLayerRecord(&space, locked, l));
  EXPECT_EQ(Copy(l.lock), 1);
  EXPECT_EQ(ChainNames(), (std::vector<std::string>{"keep", "gone"}));  // only the temporary names go
}

// Damaged stores: loops end the walks, unreadable blocks give false, and a
// name is never read past its blob.
TEST_F(SymbolTableTest, DamagedChainsAreBounded) {
  SymRec a = Define("a");
  SymRec b = Define("b");
  // b's next link points back at a: the chain loops.
  std::memcpy(Block(b.addr) + kSymB1Next, &a.addr, 8);
  SymRec r;
  EXPECT_FALSE(FindSymbolByName(&space, "zzz", r));
  std::vector<std::string> names;
  SymNameList(names);
  EXPECT_EQ(names.size(), 2u);
  sym_clearRef();
  ModeRecord all = AllLayers();
  sym_count(all);

  // The name blob claims a 200-character name in one block.
  Block(a.nameblob)[12] = 200;
  ASSERT_TRUE(sym_get(r, a.addr));
  EXPECT_EQ(SymName(r), "a");  // the one byte the blob holds after the length byte
  const uint32_t huge = 0x7fffffff;
  std::memcpy(Block(a.nameblob) + 8, &huge, 4);
  ASSERT_TRUE(sym_get(r, a.addr));
  EXPECT_LE(SymName(r).size(), 51u);

  // Block 2's link leads nowhere: the definition cannot be read.
  const lgl_addr bad{5000, 64};
  std::memcpy(Block(Link(b.addr)), &bad, 8);
  EXPECT_FALSE(sym_get(r, b.addr));
  EXPECT_FALSE(sym_get(r, NilAddr()));
  EXPECT_FALSE(sym_get(r, lgl_addr{1, 8128}));  // a free slot
  DbErrQuiet = true;
  EXPECT_THROW(sym_mustget(r, b.addr), EKorvaneInvalidOperation);
  DbErrQuiet = false;
}

TEST_F(SymbolTableTest, AnchorSavedInHeader) {
  Define("a");
  Define("b");
  const SymAnchor an = SymAnchorOf(&space);
  ASSERT_TRUE(SymAnchorToHeader(&space));
  EXPECT_EQ(std::memcmp(addrSpcPtr(&space, lgl_addr{0, kHdrSymAnchor}, false), &an, sizeof an), 0);
  std::memset(space.symAnchor, 0, sizeof space.symAnchor);
  ASSERT_TRUE(SymAnchorFromHeader(&space));
  EXPECT_EQ(std::memcmp(space.symAnchor, &an, sizeof an), 0);
}

TEST_F(SymbolTableTest, SymbolLayers) {
  EXPECT_EQ(DefaultLayerName(), "0");  // message 4305 is empty in the test messages
  LyrRecord src;
  ASSERT_EQ(lyr_new(src), 0);
  ASSERT_TRUE(SetFullLayerName(src, true, "Walls and more walls", false));
  SymAnchor an = SymAnchorOf(&space);
  LyrRecord copy;
  ASSERT_TRUE(lyr_appendcopy(&space, an.firstLayer, an.lastLayer, copy, src));
  SetSymAnchor(&space, an);
  LyrRecord found;
  EXPECT_TRUE(FindLayerByFullName(&space, an.firstLayer, "WALLS AND MORE WALLS", found));
  EXPECT_TRUE(eq_lgl_addr(found.addr, copy.addr));
  EXPECT_FALSE(FindLayerByFullName(&space, an.firstLayer, "walls", found));

  // An entity inside a definition on a layer tagged 2D-only.
  AtrRecord tag;
  atr_init(tag, kAtrInteger);
  SetAtrName(tag, kLyrAtrShow2DOnly);
  ASSERT_TRUE(ReadLayerRecord(&space, copy.addr, copy));
  ASSERT_TRUE(atr_link2lyrin(tag, copy, &space));
  WriteLayerRecord(copy, true);
  SymRec s = Define("s");
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p2 = point{10, 0, 0};
  const EntRecord inside = Add(line, copy.addr, s.entfirst, s.entlast);
  sym_update(s);
  EXPECT_TRUE(entWithinSym_has2DTag(inside));
  EXPECT_FALSE(entWithinSym_has3DTag(inside));
  EntRecord inst = Instance(Reread(s));
  inst.space = AddrSpaceIdOf(&space);
  EXPECT_TRUE(SymHas2DOnlyLayer(inst));
  EXPECT_FALSE(SymHasMaxScaleLayer(inst));
}

// Entities copied into a symbol get layers of the symbol-layer chain: one per
// full name, always on while the symbol-layer mode is 0; leaving the symbol
// they go back to drawing layers of the same name.
TEST_F(SymbolTableTest, MatchLayers) {
  LyrRecord off;
  ASSERT_EQ(lyr_new(off), 0);
  ASSERT_TRUE(SetFullLayerName(off, true, "Furniture", false));
  ASSERT_TRUE(ReadLayerRecord(&space, off.addr, off));
  off.on = 0;
  off.color = 42;
  WriteLayerRecord(off, true);
  EntRecord e;
  ent_init(e, kEntLine);
  e.space = AddrSpaceIdOf(&space);
  e.layer = off.addr;

  SetSvSymbolLayerMode(0);
  LyrRecord l1, l2;
  ASSERT_TRUE(MatchEntLayer(&space, e, l1, true));
  ASSERT_TRUE(MatchEntLayer(&space, e, l2, true));
  EXPECT_TRUE(eq_lgl_addr(l1.addr, l2.addr));
  EXPECT_EQ(lyr_countfrom(&space, SymAnchorOf(&space).firstLayer), 1);
  EXPECT_EQ(numlayer(), 1);  // the drawing already had the layer
  EXPECT_EQ(GetFullLayerName(l2), "Furniture");
  EXPECT_EQ(Copy(l2.on), 1);
  EXPECT_EQ(Copy(l2.color), 42);
  EXPECT_EQ(Copy(l2.lock), -1);
  SetSvSymbolLayerMode(1);
  ASSERT_TRUE(MatchEntLayer(&space, e, l2, true));
  EXPECT_EQ(Copy(l2.on), 0);

  // An entity whose layer cannot be read gets the default layer name "0".
  e.layer = lgl_addr{1, 8128};
  const int32_t used = space.usedTotal;
  ASSERT_TRUE(MatchEntLayer(&space, e, l2, false));
  EXPECT_EQ(GetFullLayerName(l2), "0");
  EXPECT_EQ(Copy(space.usedTotal), used + 5);  // the symbol layer; the stand-in is released

  // Leaving the symbol: the same name in the drawing, "0" for a layer never named.
  EntRecord inside = e;
  inside.layer = l1.addr;
  LyrRecord d;
  MatchDwgLayer(inside, d);
  EXPECT_TRUE(eq_lgl_addr(d.addr, off.addr));
  LyrRecord unnamed;
  ASSERT_TRUE(lyr_allocin(unnamed, &space));
  inside.layer = unnamed.addr;
  ASSERT_EQ(GetFullLayerName(unnamed), "INVALID*");
  MatchDwgLayer(inside, d);
  EXPECT_EQ(GetFullLayerName(d), "0");
  EXPECT_EQ(Copy(d.on), 1);
  EXPECT_EQ(numlayer(), 2);
  LyrRecord again;
  MatchDwgLayer(inside, again);
  EXPECT_TRUE(eq_lgl_addr(again.addr, d.addr));
}

// The attribute definition report's tree: each placed instance with its
// attribute texts' names and the instance's values, its layer last.
TEST_F(SymbolTableTest, AttributeTreeOfPlacedInstances) {
  const lgl_addr layer = NewLayer();
  ASSERT_TRUE(SetFullLayerNameAt(layer, true, "GroundFloorDoors", false));
  auto stored = [](const std::string& s) {
    lgl_addr a = NilAddr();
    EXPECT_TRUE(WriteStoredStrCur(a, s));
    return a;
  };
  SymRec door = Define("door");
  lgl_addr first = door.entfirst, last = door.entlast;
  for (auto [id, name, def] : {std::tuple{1, "MAKER", "acme"}, std::tuple{2, "WIDTH", "90"}}) {
    EntRecord att;
    ent_init(att, kEntAtrText);
    att.atext.size = 1;
    att.atext.atpart = id;
    // A new record is stored without texts; they are given to it after.
    att = Add(att, layer, first, last);
    EntRecord e;
    ASSERT_TRUE(ent_getin(e, &space, att.addr, false));
    e.atext.atown = stored(name);
    e.atext.atshared = stored(def);
    ent_update(e);
  }
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p2 = point{1, 1, 0};
  Add(line, layer, first, last);
  door.entfirst = first;
  door.entlast = last;
  sym_update(door);
  const SymRec plain = Define("plain");

  EntRecord inst = PlaceOnLayer(Instance(Reread(door)), layer);
  ASSERT_TRUE(ent_getin(inst, &space, inst.addr, false));
  inst.sym.symdata = stored(ObjTextMarker(2) + std::string("100\0", 4));
  ent_update(inst);
  PlaceOnLayer(Instance(plain), layer);

  TSymAttTree tree;
  ModeRecord m = AllLayers();
  SymAttTextTree(m, tree, true);
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree[0].text, "door");
  EXPECT_TRUE(tree[0].hasList);
  EXPECT_EQ(tree[0].list, (std::vector<std::string>{"MAKER", "acme", "WIDTH", "100", "GroundFloorDoors"}));
  EXPECT_EQ(tree[1].text, "plain");
  EXPECT_FALSE(tree[1].hasList);

  EntRecord broken = inst;
  broken.sym.symaddr = NilAddr();
  EXPECT_FALSE(SymAttTextBranch(broken, tree));
  EXPECT_EQ(tree.size(), 2u);
}

}  // namespace
}  // namespace krvn
