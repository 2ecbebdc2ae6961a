#include "database/layer_names.h"

#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/layers.h"
#include "database/upcalls.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class LayerNamesTest : public test::DrawingTest {
 protected:
  LyrRecord NewLayer(const std::string& name) {
    LyrRecord r;
    EXPECT_EQ(lyr_new(r), 0);
    SetFullLayerName(r, true, name, true);
    return r;
  }
  // The values of every attribute of the name on the layer, in chain order.
  std::vector<std::string> Atrs(const LyrRecord& r, const char* name) {
    std::vector<std::string> values;
    AtrRecord a;
    for (lgl_addr x = r.atrfirst; !isnil(x) && values.size() < 20; x = a.next) {
      if (!ReadAttribRecord(a, AddrSpaceFromId(r.space), x)) break;
      if (SameTextIgnoringCase(AtrName(a), name)) values.push_back(AtrString(a));
    }
    return values;
  }
  void AddStringAtr(lgl_addr& first, lgl_addr& last, const char* name, const std::string& value) {
    AtrRecord a;
    atr_init(a, kAtrString);
    SetAtrName(a, name);
    SetAtrString(a, value);
    ASSERT_TRUE(atr_linkto(a, &space, first, last));
  }
};

// One layer renamed again and again: the field always holds 8 characters,
// the continuation exists exactly when the name is longer, and the full name
// reads back trimmed.
TEST_F(LayerNamesTest, RenamesRoundTripThroughFieldAndContinuation) {
  const std::string hundred = std::string(40, 'a') + std::string(60, 'b');
  struct Case {
    std::string name, field, full;
    std::vector<std::string> continuation;
  } cases[] = {
      {"Ground Floor Walls", "Ground F", "Ground Floor Walls", {"loor Walls"}},
      {"Walls", "Walls   ", "Walls", {}},
      {"Nine char", "Nine cha", "Nine char", {"r"}},
      {"Exactly8", "Exactly8", "Exactly8", {}},
      {"  Padded layer name  ", "Padded l", "Padded layer name", {"ayer name"}},
      {"Abcdefg Hij", "Abcdefg ", "Abcdefg Hij", {"Hij"}},
      {"Abcdefgh ijk", "Abcdefgh", "Abcdefgh ijk", {" ijk"}},
      {hundred, std::string(8, 'a'), hundred.substr(0, 88), {hundred.substr(8, 80)}},
      {"ab", "ab      ", "ab", {}},
  };
  LyrRecord r = NewLayer("Start");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(SetFullLayerName(r, true, c.name, true));
    EXPECT_EQ(LyrName(r), c.field);
    const LyrRecord back = ReadLayer(r.addr);
    EXPECT_EQ(LyrName(back), c.field);
    EXPECT_EQ(Atrs(back, kLyrAtrNameContinuation), c.continuation);
    EXPECT_EQ(GetFullLayerName(back), c.full);
    EXPECT_EQ(GetLayerNameAt(r.addr, true), c.full);
    EXPECT_EQ(GetLayerNameAt(r.addr, false), TrimBlanks(c.field));
  }
  EXPECT_EQ(MaxLayerNameLength(), 88);
  for (const test::PanelWrite& w : sink.writes) EXPECT_NE(w.panel, platform::Panel::Error) << w.text;
}

TEST_F(LayerNamesTest, LookupsUseFullNamesIgnoringCase) {
  ASSERT_TRUE(lyr_create("Ground F"));
  ASSERT_TRUE(lyr_create("Ground Floor Walls"));
  lgl_addr shortOne, longOne;
  ASSERT_TRUE(lyr_find("GROUND F", shortOne));
  ASSERT_TRUE(lyr_find("ground floor walls", longOne));
  EXPECT_FALSE(eq_lgl_addr(shortOne, longOne));
  EXPECT_EQ(LyrName(ReadLayer(longOne)), "Ground F");
  EXPECT_EQ(Atrs(ReadLayer(longOne), kLyrAtrNameContinuation), std::vector<std::string>{"loor Walls"});

  // Renamed, the layer is found under its new name only.
  ASSERT_TRUE(SetFullLayerNameAt(longOne, true, "Ground Floor Doors", true));
  lgl_addr found;
  EXPECT_FALSE(lyr_find("Ground Floor Walls", found));
  ASSERT_TRUE(lyr_find("ground FLOOR doors", found));
  EXPECT_TRUE(eq_lgl_addr(found, longOne));

  std::vector<std::string> list;
  lyr_namelist(list);
  EXPECT_EQ(list, (std::vector<std::string>{"GROUND F", "GROUND FLOOR DOORS"}));
}

TEST_F(LayerNamesTest, ShortNamesOnlyAndEmptyNames) {
  LyrRecord r = NewLayer("Ground Floor Walls");
  struct Manager : LayerSymbolHooks {
    int reloads = 0;
    void ReloadKeptOpenLayerManager() override { ++reloads; }
  } manager;
  SetLayerSymbolHooks(&manager);
  const int& refreshes = manager.reloads;

  // Without the long flag the name is cut to 8 and the continuation goes.
  EXPECT_TRUE(SetFullLayerName(r, false, "Upper Floor Walls", true));
  EXPECT_EQ(GetFullLayerName(ReadLayer(r.addr)), "Upper Fl");
  EXPECT_TRUE(Atrs(ReadLayer(r.addr), kLyrAtrNameContinuation).empty());
  EXPECT_EQ(refreshes, 1);

  // An empty name changes nothing; only the refresh runs, when asked.
  EXPECT_TRUE(SetFullLayerName(r, true, "   ", true));
  EXPECT_EQ(GetFullLayerName(ReadLayer(r.addr)), "Upper Fl");
  EXPECT_EQ(refreshes, 2);
  EXPECT_TRUE(SetFullLayerName(r, true, "Layer manager rename", false));
  EXPECT_EQ(refreshes, 2);

  // An address without a layer.
  lgl_addr nowhere{7, 64};
  EXPECT_EQ(GetLayerNameAt(nowhere, true), "");
  EXPECT_FALSE(SetFullLayerNameAt(nowhere, true, "X", true));
  EXPECT_EQ(refreshes, 2);
  SetLayerSymbolHooks(nullptr);
}

// Damaged continuations: a second one would become a stale tail after a
// rename to a short name, one of another type holds no text.
TEST_F(LayerNamesTest, DamagedContinuations) {
  LyrRecord r = NewLayer("Ground Floor Walls");
  lgl_addr first = r.atrfirst, last = r.atrlast;
  AddStringAtr(first, last, kLyrAtrNameContinuation, "stale");
  r.atrfirst = first;
  r.atrlast = last;
  lyr_put(r);
  ASSERT_EQ(Atrs(ReadLayer(r.addr), kLyrAtrNameContinuation).size(), 2u);
  SetFullLayerName(r, true, "Short", true);
  EXPECT_TRUE(Atrs(ReadLayer(r.addr), kLyrAtrNameContinuation).empty());
  EXPECT_EQ(GetFullLayerName(ReadLayer(r.addr)), "Short");

  AtrRecord a;
  atr_init(a, kAtrInteger);
  SetAtrName(a, kLyrAtrNameContinuation);
  a.value.intVal = 0x41414105;  // would read as "AAA" taken for a string
  r = ReadLayer(r.addr);
  ASSERT_TRUE(atr_link2lyrin(a, r, &space));
  lyr_put(r);
  EXPECT_EQ(GetFullLayerName(ReadLayer(r.addr)), "Short");
  EXPECT_TRUE(SetFullLayerName(r, true, "Short and long", true));
  EXPECT_EQ(GetFullLayerName(ReadLayer(r.addr)), "Short and long");
}

// Layers of another address space (a symbol file, an external reference)
// keep their continuation in their own space.
TEST_F(LayerNamesTest, LayersOfAnotherSpace) {
  TKVMemoryStream otherStream;
  TKVAddrSpace other;
  ASSERT_TRUE(addrSpcCreate("other", &other, &otherStream));
  LyrRecord r;
  ASSERT_EQ(lyr_newin(r, &other), 0);
  EXPECT_TRUE(SetFullLayerName(r, true, "Imported Furniture", true));
  LyrRecord back;
  ASSERT_TRUE(ReadLayerRecord(&other, r.addr, back));
  EXPECT_EQ(GetFullLayerName(back), "Imported Furniture");
  lgl_addr found;
  EXPECT_TRUE(lyr_findbyname(&other, "imported furniture", found));
  EXPECT_FALSE(lyr_find("imported furniture", found));
  addrSpcClose(&other, false, false);
}

// A self-reference keeps per-layer state under the layer's full name; the
// first "XREF-LAYER" naming the old name (in any case) follows the rename.
class SelfXRefTest : public LayerNamesTest {
 protected:
  void SetUp() override {
    LayerNamesTest::SetUp();
    setnil(first);
    setnil(last);
    AddStringAtr(first, last, "XREF-LAYER", "Roof");
    AddStringAtr(first, last, "OTHER", "ground floor walls");
    AddStringAtr(first, last, "XREF-LAYER", "GROUND FLOOR WALLS");
    AddStringAtr(first, last, "XREF-LAYER", "Ground Floor Walls");
    visits = 0;
    selfRefs.test = this;
    SetFileHooks(&selfRefs);
  }
  // One self-reference whose attribute chain is the fixture's.
  struct SelfRefs : FileHooks {
    SelfXRefTest* test = nullptr;
    void ForEachSelfXRef(const SelfXRefVisitor& visit) override {
      ++test->visits;
      visit(&test->space, test->first);
    }
  } selfRefs;
  std::vector<std::string> Values() {
    std::vector<std::string> values;
    AtrRecord a;
    for (lgl_addr x = first; !isnil(x); x = a.next) {
      EXPECT_TRUE(ReadAttribRecord(a, &space, x));
      values.push_back(AtrString(a));
    }
    return values;
  }

  lgl_addr first, last;
  int visits = 0;
};

TEST_F(SelfXRefTest, RenameFollowsInTheFirstMatchingAttribute) {
  LyrRecord r = NewLayer("Ground Floor Walls");
  visits = 0;
  SetFullLayerName(r, true, "Ground Floor Walls East", true);
  EXPECT_EQ(visits, 1);
  EXPECT_EQ(Values(), (std::vector<std::string>{"Roof", "ground floor walls", "Ground Floor Walls East",
                                                "Ground Floor Walls"}));

  // A change of letter case counts as a rename.
  SetFullLayerName(r, true, "GROUND FLOOR WALLS EAST", true);
  EXPECT_EQ(Values()[2], "GROUND FLOOR WALLS EAST");
  // The same name again is none.
  SetFullLayerName(r, true, "  GROUND FLOOR WALLS EAST ", true);
  EXPECT_EQ(visits, 2);
}

TEST_F(SelfXRefTest, NoRenameWhenTheNewNameIsNotFound) {
  LyrRecord r = NewLayer("Ground Floor Walls");
  visits = 0;
  // Cut to 8 characters, the requested name names no layer.
  SetFullLayerName(r, false, "Ground Floor Walls East", true);
  // Longer than the field and the continuation hold: likewise.
  SetFullLayerName(r, true, std::string(95, 'x'), true);
  EXPECT_EQ(visits, 0);

  // A name cut short still follows when another layer holds the name asked.
  LyrRecord roof = NewLayer("Roof");
  NewLayer("Roof Garden");
  visits = 0;
  SetFullLayerName(roof, false, "Roof Garden", true);
  EXPECT_EQ(visits, 1);
  EXPECT_EQ(Values()[0], "Roof Garden");
  visits = 0;

  // A layer of another space never touches the active drawing's instances.
  TKVMemoryStream otherStream;
  TKVAddrSpace other;
  ASSERT_TRUE(addrSpcCreate("other", &other, &otherStream));
  LyrRecord o;
  ASSERT_EQ(lyr_newin(o, &other), 0);
  SetFullLayerName(o, true, "Ground Floor Walls", true);
  SetFullLayerName(o, true, "Roof", true);
  EXPECT_EQ(visits, 0);
  addrSpcClose(&other, false, false);
}

// ---- TLyrDataObject ----------------------------------------------------------------------

class LyrDataTest : public LayerNamesTest {
 protected:
  void SetUp() override {
    LayerNamesTest::SetUp();
    SetSavevarZBase(10);
    SetSavevarZHeight(96);
    StateRec.props.ltype = 3;
    StateRec.props.spacing = 12;
  }
  int32_t IntAtr(lgl_addr layer, const char* name, bool& present) {
    AtrRecord a;
    present = atr_findin(&space, ReadLayer(layer).atrfirst, name, a);
    return present ? a.value.intVal : 0;
  }
};

TEST_F(LyrDataTest, LoadsAnExistingLayer) {
  LyrRecord r = NewLayer("Ground Floor Walls");
  r.color = 5;
  r.material = 4;
  r.on = 0;
  r.entcount = 12;
  lyr_put(r);
  lyr_putz(r, false, 100, 120);
  lyr_putltype(r, 7, false);
  lyr_putspacing(r, 2.5);
  lyr_setshow2d3d(r, false, true);
  lyr_setminmaxscale(r, 2, 0);
  lyr_setlock(&space, r.addr, 0);

  TLyrDataObject d(r.addr, true, 6);
  EXPECT_EQ(d.Name, "Ground Floor Walls");
  EXPECT_EQ(d.DisplayName, d.Name);
  EXPECT_FALSE(d.IsOn);
  EXPECT_EQ(d.Color, 5);
  EXPECT_EQ(d.Material, 4);
  EXPECT_EQ(d.EntityCount, 12);
  EXPECT_TRUE(d.Locked);
  EXPECT_EQ(d.Position, 6);
  EXPECT_EQ(d.ZBase, 100);
  EXPECT_EQ(d.LoadedZHeight, 120);
  EXPECT_EQ(d.LineType, 7);
  EXPECT_EQ(d.LoadedLineType, 7);
  EXPECT_EQ(d.LineSpacing, 2.5);
  EXPECT_EQ(d.LoadedLineSpacing, 2.5);
  EXPECT_FALSE(d.Show2D);
  EXPECT_TRUE(d.Show3D);
  EXPECT_EQ(d.MinScale, 2);
  EXPECT_EQ(d.MaxScale, 0);
  EXPECT_EQ(d.LoadedMinScale, 2);

  TLyrDataObject shortName(r.addr, false, 0);
  EXPECT_EQ(shortName.Name, "Ground F");

  // Both display flags set: shown in 2D and 3D.
  LyrRecord b = NewLayer("Both");
  AtrRecord a;
  atr_init(a, kAtrInteger);
  SetAtrName(a, kLyrAtrShow2DOnly);
  ASSERT_TRUE(atr_link2lyrin(a, b, &space));
  atr_init(a, kAtrInteger);
  SetAtrName(a, kLyrAtrShow3DOnly);
  ASSERT_TRUE(atr_link2lyrin(a, b, &space));
  lyr_put(b);
  TLyrDataObject both(b.addr, true, 1);
  EXPECT_TRUE(both.Show2D && both.Show3D);
}

TEST_F(LyrDataTest, NewItemsAreNumberedAndKeptUnique) {
  const std::string prefix = msg_get(kMsgNewLayerName);
  NewLayer(prefix + "004");
  NewLayer(prefix + "004(1)");
  TLyrDataObject clash(lgl_addr{-1, 0}, true, 3);
  EXPECT_EQ(clash.Name, prefix + "004(1)(2)");
  EXPECT_EQ(clash.DisplayName, clash.Name);
  TLyrDataObject free(lgl_addr{-1, 0}, true, 4);
  EXPECT_EQ(free.Name, prefix + "005");
  TLyrDataObject big(lgl_addr{-1, 0}, true, 122);
  EXPECT_EQ(big.Name, prefix + "123");

  EXPECT_TRUE(free.IsOn);
  EXPECT_EQ(free.Color, 1);
  EXPECT_EQ(free.LineType, 0);
  EXPECT_EQ(free.LoadedLineType, 3);
  EXPECT_EQ(free.ZBase, 10);
  EXPECT_EQ(free.LoadedZHeight, 96);
  EXPECT_EQ(free.LineSpacing, 12);
  EXPECT_TRUE(free.Show2D && free.Show3D);
  EXPECT_FALSE(free.WriteBack(false));  // no layer yet
}

// A new item applied unchanged gives its layer "no line type" exactly when
// the current line type is not 0.
TEST_F(LyrDataTest, NewItemWrittenBackWithoutChange) {
  for (const int32_t current : {3, 0}) {
    SCOPED_TRACE(current);
    StateRec.props.ltype = current;
    TLyrDataObject d(lgl_addr{-1, 0}, true, 0);
    LyrRecord r;
    ASSERT_EQ(lyr_new(r), 0);
    d.Address = r.addr;
    ASSERT_TRUE(d.WriteBack(false));
    bool present = false;
    EXPECT_EQ(IntAtr(r.addr, kLyrAtrLineType, present), 0);
    EXPECT_EQ(present, current != 0);
    EXPECT_EQ(d.LoadedLineType, 0);
  }
}

TEST_F(LyrDataTest, WriteBackStoresWhatChanged) {
  LyrRecord r = NewLayer("Walls");
  lyr_putltype(r, 7, false);
  TLyrDataObject d(r.addr, true, 0);
  d.IsOn = false;
  d.SetColor(9);
  d.Locked = true;
  d.Material = 2;
  d.ZBase = 50;
  d.Show2D = true;
  d.Show3D = false;
  d.MaxScale = 4;
  // Edited back to the drawing's current line type: still a change of the
  // layer, which holds 7.
  d.LineType = StateRec.props.ltype;
  d.DisplayName = "Walls of the ground floor";
  ASSERT_TRUE(d.WriteBack(true));

  const LyrRecord back = ReadLayer(r.addr);
  EXPECT_EQ(Copy(back.on), 0);
  EXPECT_EQ(Copy(back.color), 9);
  EXPECT_EQ(Copy(back.lock), 1);
  EXPECT_EQ(Copy(back.material), 2);
  AtrRecord a;
  ASSERT_TRUE(atr_findin(&space, back.atrfirst, kLyrAtrZ, a));
  EXPECT_EQ(Copy(a.value.pntVal.x), 50);
  EXPECT_EQ(Copy(a.value.pntVal.y), 96);
  bool present = false;
  EXPECT_EQ(IntAtr(r.addr, kLyrAtrLineType, present), 3);
  IntAtr(r.addr, kLyrAtrShow2DOnly, present);
  EXPECT_TRUE(present);
  IntAtr(r.addr, kLyrAtrShow3DOnly, present);
  EXPECT_FALSE(present);
  EXPECT_EQ(IntAtr(r.addr, kLyrAtrMaxScale, present), 4);
  EXPECT_FALSE(atr_findin(&space, back.atrfirst, kLyrAtrSpacing, a));  // unchanged, not written
  EXPECT_EQ(GetFullLayerName(back), "Walls of the ground floor");
  EXPECT_EQ(d.Name, d.DisplayName);
  EXPECT_EQ(d.LoadedLineType, 3);
  EXPECT_EQ(d.LoadedMaxScale, 4);
}

}  // namespace
}  // namespace krvn
