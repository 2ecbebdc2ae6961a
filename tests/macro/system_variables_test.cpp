// System variables read and written by a running macro (opcodes 44 and 45):
// their stack forms, the side effects on the current layer and the entity
// properties, and the numbers that are no variable.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/cursor_snap.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/modelling_settings.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/settings_defaults.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/system_variables.h"
#include "macro/macro_drawing_test.h"

namespace krvn::test {
namespace {

constexpr int kSysvarGet = 44;
constexpr int kSysvarSet = 45;

class SystemVariablesTest : public MacroDrawingTest {
 protected:
  // Reads variable n with length l; the bytes pushed.
  std::vector<uint8_t> Read(int16_t n, int16_t l) {
    MacroAssembler a;
    a.At(0x100).Op(kSysvarGet).I16(l).I16(n).Op("op_halt");
    Run(a);
    return StackBytes();
  }
  LyrRecord CurrentLayer() { return ReadLayer(SavevarCurrentLayer()); }
};

template <typename T>
std::vector<uint8_t> BytesOf(T v) {
  std::vector<uint8_t> out(sizeof v);
  std::memcpy(out.data(), &v, sizeof v);
  return out;
}

TEST_F(SystemVariablesTest, WritingVariableZeroColoursTheLayerAndNewEntities) {
  const int32_t before = CurrentLayer().color;
  ASSERT_NE(before, 5);
  undo->AddStop();
  MacroAssembler a;
  a.At(0x100).PushI(5).Op(kSysvarSet).I16(2).I16(0).Op("op_halt");
  Run(a);
  EXPECT_EQ(StackUsed(), 0);
  EXPECT_EQ(+CurrentLayer().color, 5);
  EXPECT_EQ(+StateRec.props.color, 5);
  // One undo step takes the layer's colour back, and redo brings it again.
  undo->AddStop();
  undo->UndoStep();
  EXPECT_EQ(+CurrentLayer().color, before);
  undo->RedoStep();
  EXPECT_EQ(+CurrentLayer().color, 5);

  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p2 = point{10.0, 0.0, 0.0};
  AddEntity(line, SavevarCurrentLayer());
  EXPECT_EQ(+ReadEntity(line.addr).color, 5);
}

TEST_F(SystemVariablesTest, VariablesReadInTheirStackForms) {
  SvApplyDefaults(Sv, Savevar);                           // what a new drawing holds
  Savevar.Set<int32_t>(110, 70000);                       // 44: int
  Savevar.Set<double>(288, 2.5);                          // 14: real
  Savevar.Set<lgl_addr>(1214, lgl_addr{3, 128});          // 80: adr
  Savevar.Set<point>(1291, point{1.0, -2.0, 0.5});        // 188: pnt
  Savevar.Set<uint8_t>(14, 9);                            // 161: byte
  SysvarValues().macroSwitch = 7;                         // 106: V17
  SysvarValues().textFeedback = 2;                        // 89: V0 reads as 1
  Cursor().rubber_box = 1;                                // 16: V2
  SetSvSegCount(16);                                      // 73 and 100: V3
  std::vector<uint8_t> pnt = BytesOf(1.0f);
  for (float f : {-2.0f, 0.5f}) {
    const std::vector<uint8_t> b = BytesOf(f);
    pnt.insert(pnt.end(), b.begin(), b.end());
  }
  struct Case {
    int16_t n;
    int16_t l;
    std::vector<uint8_t> expected;
  } cases[] = {
      {44, 2, BytesOf<int16_t>(4464)},
      {14, 4, BytesOf(2.5f)},
      {80, 4, BytesOf<int32_t>(3 | (128 << 16))},
      {188, 12, pnt},
      {161, 1, {9}},
      {106, 1, {7}},
      {89, 1, {1}},
      {16, 1, {1}},
      {98, 2, BytesOf<int16_t>(1)},  // V11 in a new drawing
      {73, 2, BytesOf<int16_t>(16)},
      {100, 2, BytesOf<int16_t>(16)},
      {44, 4, {0x70, 0x11, 0, 0}},   // wider than the variable: zeros beyond it
      {173, 3, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(Read(c.n, c.l), c.expected);
    evm_close();
  }
}

TEST_F(SystemVariablesTest, WritesTakeTheirBytesAndWidenThem) {
  MacroAssembler a;
  a.At(0x100);
  a.PushI(-3).Op(kSysvarSet).I16(2).I16(44);               // int, sign-extended
  a.PushR(0.75f).Op(kSysvarSet).I16(4).I16(14);            // real
  a.PushB(1).Op(kSysvarSet).I16(1).I16(89);                // V0 on is stored as 2
  a.PushI(6).PushI(-1).Op(kSysvarSet).I16(4).I16(97);      // V10, two bytes beyond ignored
  a.PushL(0x01020304).Op(kSysvarSet).I16(4).I16(173);      // taken, nothing stored
  a.PushB(1).Op(kSysvarSet).I16(1).I16(130);               // V21: rotations make copies
  a.PushI(2).Op(kSysvarSet).I16(2).I16(193);               // V28, kept in the drawing
  a.Op("op_halt");
  Run(a);
  EXPECT_EQ(StackUsed(), 0);
  EXPECT_EQ(Savevar.Get<int32_t>(110), -3);
  EXPECT_EQ(Savevar.Get<double>(288), 0.75);
  EXPECT_EQ(SysvarValues().textFeedback, 2);
  EXPECT_EQ(SvHideMenuColour(), 6);
  EXPECT_TRUE(SvRotAndCopy());
  EXPECT_EQ(SvChoice3D(), 2);
}

TEST_F(SystemVariablesTest, NumbersThatAreNoVariableEndTheMacroAndMoveNothing) {
  for (int16_t n : {91, 111, 112, 194, -1}) {
    SCOPED_TRACE(n);
    MacroAssembler get;
    get.At(0x100).Op(kSysvarGet).I16(2).I16(n).Op("op_halt");
    Run(get);
    EXPECT_EQ(StackUsed(), 0);
    EXPECT_EQ(EvmRegs.evm_runstate, kEvmEnded);
    EXPECT_EQ(ErrorLine().rfind(msg_get(kMsgSysvarNoVariable), 0), 0u) << ErrorLine();
    evm_close();

    MacroAssembler set;
    set.At(0x100).PushI(1).Op(kSysvarSet).I16(2).I16(n).Op("op_halt");
    Run(set);
    EXPECT_EQ(StackUsed(), 2);
    EXPECT_EQ(EvmRegs.evm_runstate, kEvmEnded);
    evm_close();
  }
}

TEST_F(SystemVariablesTest, TheZSettingsRefreshTheLayersZAttribute) {
  SetSavevarLayerZ(true);
  MacroAssembler a;
  a.At(0x100).PushR(2.0f).Op(kSysvarSet).I16(4).I16(35).PushR(3.0f).Op(kSysvarSet).I16(4).I16(36).Op("op_halt");
  Run(a);
  EXPECT_EQ(SavevarZBase(), 2.0);
  EXPECT_EQ(SavevarZHeight(), 3.0);
  AtrRecord z;
  const LyrRecord cur = CurrentLayer();
  ASSERT_TRUE(atr_findin(ActiveAddrSpace(), cur.atrfirst, kLyrAtrZ, z));
  const point zBaseHeight = z.value.pntVal;
  EXPECT_EQ(zBaseHeight.x, 2.0);
  EXPECT_EQ(zBaseHeight.y, 3.0);
}

}  // namespace
}  // namespace krvn::test
