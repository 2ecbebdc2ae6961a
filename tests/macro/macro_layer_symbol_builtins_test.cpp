// The layer, attribute, symbol and article built-ins run as a compiled
// macro meets them: a small image assembled and run through the machine on
// a drawing, then the drawing, the image's variables and the error line
// checked.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "layers_symbols/layer_select.h"
#include "database/symbol_table.h"
#include "macro/builtins/macro_builtins.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/legacy_records.h"
#include "macro/machine/record_transfers.h"
#include "macro/macro_drawing_test.h"

namespace krvn::test {
namespace {

constexpr int32_t kStrA = 0x800;
constexpr int32_t kStrB = 0x900;
constexpr int32_t kOut = 0xA00;
constexpr int32_t kAtr = 0x1000;
constexpr int32_t kSym = 0x1200;
constexpr int32_t kEnt = 0x2000;

// Opcodes of the layer family.
enum LayerOp : int { kLyrNext = 212, kLyrIson = 209, kLyrIslocked = 235, kLyrLock = 234, kSymPurge = 240 };

class MacroLayerSymbolBuiltinsTest : public MacroDrawingTest {
 protected:
  void SetUp() override {
    MacroDrawingTest::SetUp();
    RegisterMacroBuiltins();
  }
  static std::string ErrorText(int32_t n, int32_t line = 0) {
    std::string text = msg_get(n) + " " + std::to_string(line);
    if (text.size() > kEvmErrorWidth) text.resize(kEvmErrorWidth);
    return text;
  }
  static std::string Str(int32_t address) {
    const uint8_t* m = EvmRegs.evm_memory;
    return std::string(reinterpret_cast<const char*>(m + address + 1), m[address]);
  }
  template <typename T>
  static T Value(int32_t address) {
    T v{};
    std::memcpy(&v, EvmRegs.evm_memory + address, sizeof v);
    return v;
  }
  static MacroAssembler& PushAddr(MacroAssembler& a, lgl_addr addr) { return a.PushL(EvmPackAddr(addr)); }
  std::vector<std::string> LayerNames() {
    std::vector<std::string> names;
    LyrRecord r;
    for (lgl_addr l = lyr_first(); !isnil(l) && names.size() < 20 && lyr_get(l, r); l = r.next)
      names.push_back(GetFullLayerName(r));
    return names;
  }
  LyrRecord Named(const std::string& name) {
    LyrRecord r = NewLayer();
    SetFullLayerName(r, true, name, false);
    return ReadLayer(r.addr);
  }
  SymRec Define(const std::string& name) {
    lgl_addr a;
    EXPECT_TRUE(sym_appendCur(a));
    SymRec r;
    sym_mustget(r, a);
    SetSymName(r, name);
    sym_update(r);
    return r;
  }
  EntRecord Instance(const SymRec& def) {
    EntRecord e;
    ent_init(e, kEntSymbol);
    e.sym.symname.set(SymName(def));
    {
      const auto addrCopy = def.addr;
      e.sym.symaddr = addrCopy;
    }
    return e;
  }
  EntRecord Line() {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p2 = point{1, 1, 0};
    return e;
  }
};

// ---- layers ----

TEST_F(MacroLayerSymbolBuiltinsTest, TheLayerMaskIsSetOnlyFromWildCards) {
  struct Case {
    const char* mask;
    std::string stored;  // the mask afterwards
    bool active;
  };
  const Case cases[] = {
      {"ab*", "AB?     ", true},
      {"abc", "????????", false},  // nothing stored
      {"*", "?       ", true},
      {"a?c*defgh", "A?C?????", true},
      {"????????", "????????", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    SetLyrMaskText("????????");
    SetLyrMaskActive(false);
    MacroAssembler a;
    a.StrAt(kStrA, c.mask).PushStr(kStrA).PushB(0).Builtin(2, 159);
    a.StrAt(kStrB, "").PushStr(kStrB).PushB(1).Builtin(2, 159).Op("op_halt");
    Run(a);
    EXPECT_EQ(ErrorLine(), "");
    EXPECT_EQ(LyrMaskText(), c.stored);
    EXPECT_EQ(LyrMaskActive(), c.active);
    EXPECT_EQ(Str(kStrB), c.stored);
    evm_close();
  }
}

TEST_F(MacroLayerSymbolBuiltinsTest, SortingLinksTheLayersByNameWithoutRegardToCase) {
  SetFullLayerName(layer, true, "b", false);
  Named("A");
  Named("c");
  undo->AddStop();
  MacroAssembler a;
  a.Builtin(2, 144).Op("op_halt");
  Run(a);
  ASSERT_EQ(ErrorLine(), "");
  undo->AddStop();
  const std::vector<std::string> sorted{"A", "b", "c"};
  EXPECT_EQ(LayerNames(), sorted);
  // The back links and the anchors follow.
  const LyrRecord first = ReadLayer(lyr_first());
  EXPECT_TRUE(isnil(first.prev));
  lgl_addr last;
  lyr_lastadr(last);
  const LyrRecord tail = ReadLayer(last);
  EXPECT_EQ(GetFullLayerName(tail), "c");
  EXPECT_EQ(GetFullLayerName(ReadLayer(tail.prev)), "b");
  EXPECT_TRUE(isnil(tail.next));

  undo->UndoStep();
  const std::vector<std::string> before{"b", "A", "c"};
  EXPECT_EQ(LayerNames(), before);
  undo->RedoStep();
  EXPECT_EQ(LayerNames(), sorted);
}

TEST_F(MacroLayerSymbolBuiltinsTest, LayersThatCannotBeReadAnswerNilFalseOrTheirError) {
  const lgl_addr bad{7777, 64};
  const LyrRecord other = Named("LONGNAME-TAIL");
  MacroAssembler a;
  a.Line(4);
  PushAddr(a, bad).Op(kLyrNext).StAbs(4, kOut);
  PushAddr(a, bad).Op(kLyrIson).StAbs(1, kOut + 4);
  // the long name, the exact search for it and for its upper-cased form
  PushAddr(a, other.addr).PushA(kStrA).Builtin(2, 124);
  a.StrAt(kStrB, "LONGNAME-TAIL").PushA(kStrB).PushA(kOut + 8).Builtin(2, 125).StAbs(1, kOut + 12);
  a.StrAt(kStrB + 0x40, "longname-tail").PushA(kStrB + 0x40).PushA(kOut + 16).Builtin(2, 125).StAbs(1, kOut + 20);
  // locking: the macro asks whether changes are refused
  PushAddr(a, other.addr).PushB(1).Op(kLyrLock);
  PushAddr(a, other.addr).Op(kLyrIslocked).StAbs(1, kOut + 21);
  // the current layer stays on
  PushAddr(a, layer.addr).PushB(0).PushB(0).Builtin(1, 59);
  // lyr_term of a layer that cannot be read ends the macro
  a.Line(9);
  PushAddr(a, bad).Builtin(1, 42);
  a.Op("op_halt");
  Run(a);
  EXPECT_EQ(ErrorLine(), ErrorText(1410, 9));
  EXPECT_TRUE(isnil(EvmUnpackAddr(Value<int32_t>(kOut))));
  EXPECT_EQ(Value<uint8_t>(kOut + 4), 0);
  EXPECT_EQ(Str(kStrA), "LONGNAME-TAIL");
  EXPECT_EQ(Value<uint8_t>(kOut + 12), 1);
  EXPECT_TRUE(eq_lgl_addr(EvmUnpackAddr(Value<int32_t>(kOut + 8)), other.addr));
  EXPECT_EQ(Value<uint8_t>(kOut + 20), 0);
  EXPECT_TRUE(isnil(EvmUnpackAddr(Value<int32_t>(kOut + 16))));
  EXPECT_EQ(Value<uint8_t>(kOut + 21), 1);
  EXPECT_EQ(+ReadLayer(other.addr).lock, 1);
  EXPECT_EQ(+ReadLayer(layer.addr).on, 1);
}

// ---- attributes ----

TEST_F(MacroLayerSymbolBuiltinsTest, AttributesOfLockedLayersAreLeftAlone) {
  EntRecord e = Line();
  AddEntity(e, layer.addr);
  LyrRecord locked = Named("LOCKED");
  EntRecord f = Line();
  AddEntity(f, locked.addr);
  lyr_lock(locked.addr, true);
  undo->AddStop();
  for (const bool onLocked : {false, true}) {
    SCOPED_TRACE(onLocked);
    const EntRecord target = onLocked ? f : e;
    MacroAssembler a;
    a.Line(2);
    a.PushA(kAtr).PushI(kAtrReal).Builtin(2, 43);
    a.StrAt(kStrA, "AREA").PushA(kAtr).PushStr(kStrA).Builtin(2, 30);
    a.PushA(kAtr).PushR(2.5f).Builtin(2, 35);
    uint8_t legacy[kLegacyEntSize];
    LegacyEntWrite(target, legacy);
    a.DataAt(kEnt, legacy, sizeof legacy);
    a.PushA(kEnt).PushA(kAtr).Builtin(2, 38);
    // found again by name; its distance and angle read the same real
    a.PushA(kEnt).PushStr(kStrA).PushA(kAtr + 0x100).Builtin(2, 42).StAbs(1, kOut);
    a.PushA(kAtr + 0x100).Builtin(2, 32).StAbs(4, kOut + 4);
    a.PushA(kAtr + 0x100).Builtin(2, 33).StAbs(4, kOut + 8);
    a.Op("op_halt");
    Run(a);
    EXPECT_EQ(ErrorLine(), "");
    const EntRecord stored = ReadEntity(target.addr);
    EXPECT_EQ(isnil(stored.atrfirst), onLocked);
    EXPECT_EQ(Value<uint8_t>(kOut), onLocked ? 0 : 1);
    if (!onLocked) {
      EXPECT_EQ(Value<float>(kOut + 4), 2.5f);
      EXPECT_EQ(Value<float>(kOut + 8), 2.5f);
      AtrRecord atr;
      ASSERT_TRUE(atr_find(stored.atrfirst, "AREA", atr));
      const double value = atr.value.realVal;
      EXPECT_EQ(value, 2.5);
    }
    evm_close();
  }
  // Undo takes the attribute off again.
  undo->AddStop();
  undo->UndoStep();
  EXPECT_TRUE(isnil(ReadEntity(e.addr).atrfirst));
}

// ---- symbols and articles ----

TEST_F(MacroLayerSymbolBuiltinsTest, PurgeKeepsSymbolsUsedInsideUsedSymbols) {
  SymRec outer = Define("OUTER");
  const SymRec inner = Define("INNER");
  Define("UNUSED");
  // INNER lies only inside OUTER; OUTER is placed.
  {
    sym_mustget(outer, outer.addr);  // its chain links changed as the others were added
    lgl_addr first = outer.entfirst, last = outer.entlast;
    EntRecord in = Instance(inner);
    lgl_addr at = NilAddr();
    int32_t count = 0;
    ASSERT_TRUE(WriteNewEntity(&space, in, StateRec.props, layer.addr, at, count, nullptr, nullptr, false, last,
                               first, true));
    outer.entfirst = first;
    outer.entlast = last;
    sym_update(outer);
  }
  EntRecord placed = Instance(outer);
  AddEntity(placed, layer.addr);
  MacroAssembler a;
  a.Op(kSymPurge);
  // the symbol chain from the first definition on
  a.Builtin(2, 0).StAbs(4, kOut);
  a.StrAt(kStrA, "inner").PushStr(kStrA).PushA(kSym).Builtin(2, 5).StAbs(1, kOut + 4);
  a.PushA(kSym).PushStr(kStrB).Builtin(2, 3);
  a.Op("op_halt");
  Run(a);
  EXPECT_EQ(ErrorLine(), "");
  std::vector<std::string> names;
  SymRec r;
  for (lgl_addr at = SymAnchorOf(ActiveAddrSpace()).first; !isnil(at) && names.size() < 10 && sym_get(r, at);
       at = lgl_addr{r.next})
    names.push_back(SymName(r));
  EXPECT_EQ(names, (std::vector<std::string>{"OUTER", "INNER"}));
  EXPECT_EQ(Value<uint8_t>(kOut + 4), 1);
  EXPECT_EQ(Str(kStrB), "INNER");
}

TEST_F(MacroLayerSymbolBuiltinsTest, AnEntitysArticlePushesItsNumberUnderTheResult) {
  SetSavevarArticleKey("WALL");
  EntRecord e = Line();
  AddEntity(e, layer.addr);
  uint8_t legacy[kLegacyEntSize];
  LegacyEntWrite(e, legacy);
  MacroAssembler a;
  a.DataAt(kEnt, legacy, sizeof legacy);
  a.StrAt(kStrA, "C1").StrAt(kStrA + 0x10, "C2").StrAt(kStrA + 0x20, "brick wall");
  a.PushA(kEnt).PushA(kStrA).PushA(kStrA + 0x10).PushA(kStrA + 0x20).PushI(7).Builtin(3, 143).StAbs(1, kOut);
  a.PushA(kEnt).PushA(kStrB).PushA(kStrB + 0x10).PushA(kStrB + 0x20).PushI(0).Builtin(3, 142);
  a.StAbs(1, kOut + 1).StAbs(2, kOut + 2);
  a.Op("op_halt");
  Run(a);
  EXPECT_EQ(ErrorLine(), "");
  EXPECT_EQ(Value<uint8_t>(kOut), 1);
  EXPECT_EQ(Value<uint8_t>(kOut + 1), 1);
  EXPECT_EQ(Value<int16_t>(kOut + 2), 7);
  EXPECT_EQ(Str(kStrB), "C1");
  EXPECT_EQ(Str(kStrB + 0x10), "C2");
  EXPECT_EQ(Str(kStrB + 0x20), "brick wall");
  EXPECT_EQ(StackUsed(), 0);
}

}  // namespace
}  // namespace krvn::test
