// The macro input states as a user meets them: a macro started with
// Shift+F9 asks, the answer is typed or a key pressed, and the macro goes on
// with what the state wrote into its image and pushed.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_field.h"
#include "commands/layer_preview.h"
#include "core/drawing_commands_settings.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "controls/file_name_input.h"
#include "files/kv_loader_macro.h"
#include "commands/menu_entries.h"
#include "database/iteration_modes.h"
#include "database/symbol_table.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/macro_input_states.h"
#include "macro/machine/macro_machine.h"
#include "macro/machine/run_macro_command.h"
#include "support/command_driver.h"
#include "support/macro_assembler.h"

namespace krvn::test {
namespace {

constexpr int32_t kShiftF9 = 19;
constexpr int kSysvarSet = 45;

class MacroInputStatesTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    rootMenu = Menu();
    rootDepth = Depth();
    InstallMacroMachine();
    RegisterDialogStates();
    SetFileDialogRunner([this](const FileDialogQuestion&, std::string& chosen, int32_t& index) {
      index = 1;
      if (answers.empty()) return false;
      chosen = answers.front();
      answers.pop_front();
      return true;
    });
  }
  void TearDown() override {
    SetFileDialogRunner(nullptr);
    evm_close();
    CommandTest::TearDown();
  }
  // Starts the macro as the user does: Shift+F9, the file chosen.
  void Start(const MacroAssembler& a) {
    writeFile("asks.kmc", a.Bytes());
    answers.push_back(path("asks.kmc"));
    FnKey(kShiftF9);
  }
  // The image's bytes while the macro waits.
  template <typename T>
  static T ImageValue(int32_t address) {
    T v{};
    EXPECT_TRUE(Macro_get(EvmRegs.evm_image, &v, address, static_cast<int32_t>(sizeof v)));
    return v;
  }
  bool AtRoot() const { return Menu() == rootMenu && Depth() == rootDepth; }

  std::deque<std::string> answers;
  int32_t rootMenu = 0;
  int32_t rootDepth = 0;
};

TEST_F(MacroInputStatesTest, AnIntegerAskedForColoursTheLayerAndTheNextLine) {
  // i := getint; system variable 0 := i
  MacroAssembler a;
  a.PushA(0x800).Op("getint").LdAbs(2, 0x800).Op(kSysvarSet).I16(2).I16(0).Op("op_halt");
  Lblsinit();
  Lblseti(3, 26);
  const std::string before = lbl_caption_get(3);
  Start(a);
  ASSERT_TRUE(StateOnStack(2002));
  TypeInField("5");
  EXPECT_TRUE(AtRoot());
  EXPECT_FALSE(MacroActive());
  EXPECT_EQ(+ReadLayer(SavevarCurrentLayer()).color, 5);
  EXPECT_EQ(lbl_caption_get(3), before);  // the labels the request replaced are back

  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p2 = point{10.0, 0.0, 0.0};
  AddEntity(line, SavevarCurrentLayer());
  EXPECT_EQ(+ReadEntity(line.addr).color, 5);
}

TEST_F(MacroInputStatesTest, AKeyAnswerPushesOneWritesTheKeyAndKeepsTheOfferedValue) {
  // a_int at 0x800 (offered 42), a_key at 0x810; keyhit stored at 0x820;
  // then a getint keeps the macro waiting so its image can be read.
  MacroAssembler a;
  a.IntAt(0x800, 42).PushA(0x800).PushA(0x810).Builtin(1, 28).StAbs(2, 0x820);
  a.PushA(0x830).Op("getint").Op("op_halt");
  Start(a);
  ASSERT_TRUE(StateOnStack(2016));
  FnKey(1);
  ASSERT_TRUE(StateOnStack(2002));
  EXPECT_EQ(ImageValue<int16_t>(0x820), 1);
  EXPECT_EQ(ImageValue<int16_t>(0x810), 315);
  EXPECT_EQ(ImageValue<int16_t>(0x800), 42);
  Exit();
}

TEST_F(MacroInputStatesTest, AValueAnswerPushesZeroAndWritesTheValue) {
  MacroAssembler a;
  a.IntAt(0x800, 42).PushA(0x800).PushA(0x810).Builtin(1, 28).StAbs(2, 0x820);
  a.PushA(0x830).Op("getint").Op("op_halt");
  Start(a);
  ASSERT_TRUE(StateOnStack(2016));
  TypeInField("17");
  ASSERT_TRUE(StateOnStack(2002));
  EXPECT_EQ(ImageValue<int16_t>(0x820), 0);
  EXPECT_EQ(ImageValue<int16_t>(0x800), 17);
  Exit();
}

TEST_F(MacroInputStatesTest, ACancelledRequestWritesNothingAndUnwindsTheMacro) {
  MacroAssembler a;
  a.IntAt(0x800, 42).PushA(0x800).Op("getint").PushI(9).StAbs(2, 0x800).Op("op_halt");
  Start(a);
  ASSERT_TRUE(StateOnStack(2002));
  int32_t code = 0;
  input_unwind(code);
  EXPECT_FALSE(StateOnStack(2002));
  EXPECT_TRUE(AtRoot());
  EXPECT_FALSE(MacroActive());
}

TEST_F(MacroInputStatesTest, AChosenFileNameIsWrittenBackWithTrue) {
  // name at 0x900, folder 0x960, extension 0x9C0, result 0xA00; the answer
  // at 0x820; a getint then holds the macro so that its image can be read.
  MacroAssembler a;
  a.StrAt(0x900, "old").StrAt(0x960, "").StrAt(0x9C0, ".kmc").StrAt(0xA00, "untouched");
  a.PushStr(0x900, 80).PushStr(0x960, 80).PushStr(0x9C0, 80).PushStr(0xA00, 80).PushB(1);
  a.Builtin(1, 20).StAbs(1, 0x820).PushA(0x830).Op("getint").Op("op_halt");
  writeFile("asks.kmc", a.Bytes());
  writeFile("Data/plan.kmc", "x");
  answers = {path("asks.kmc"), path("Data/plan.kmc")};
  FnKey(kShiftF9);
  ASSERT_TRUE(StateOnStack(2002));
  EXPECT_EQ(ImageValue<uint8_t>(0x820), 1);
  std::vector<uint8_t> result(81);
  ASSERT_TRUE(Macro_get(EvmRegs.evm_image, result.data(), 0xA00, 81));
  const std::string written(result.begin() + 1, result.begin() + 1 + result[0]);
  EXPECT_NE(written.find("plan"), std::string::npos) << written;
  Exit();
}

TEST_F(MacroInputStatesTest, TheExitKeyOfTheFileRequestWritesNoName) {
  MacroAssembler a;
  a.StrAt(0x900, "old").StrAt(0x960, "").StrAt(0x9C0, ".kmc").StrAt(0xA00, "untouched");
  a.PushStr(0x900, 80).PushStr(0x960, 80).PushStr(0x9C0, 80).PushStr(0xA00, 80).PushB(1);
  a.Builtin(1, 20).StAbs(1, 0x820).PushA(0x830).Op("getint").Op("op_halt");
  Start(a);  // no answer for the macro's own request: the dialog is cancelled
  ASSERT_TRUE(StateOnStack(2002));
  EXPECT_EQ(ImageValue<uint8_t>(0x820), 0);
  std::vector<uint8_t> result(10);
  ASSERT_TRUE(Macro_get(EvmRegs.evm_image, result.data(), 0xA00, 10));
  EXPECT_EQ(std::string(result.begin() + 1, result.end()), "untouched");
  Exit();
}

TEST_F(MacroInputStatesTest, HiddenLinesAreEnteredByNumberWithTheirRecord) {
  // Until the hidden-line command lands its number is scripted here.
  Hide1034Request seen{};
  Script(1034, 4, [&seen](uint8_t action, void*, void* args) {
    if (action == kActionEnter && args) {
      std::memcpy(&seen, args, sizeof seen);
      static_cast<Hide1034Request*>(args)->reserved = 1;
    }
    return kResultDone;
  });
  const lgl_addr target{3, 128};
  MacroAssembler a;
  a.PushA(0x900).PushL(EvmPackAddr(target)).PushA(0xA00).PushB(1).PushB(0);
  a.Builtin(1, 150).StAbs(1, 0x820).PushA(0x830).Op("getint").Op("op_halt");
  Start(a);
  ASSERT_TRUE(StateOnStack(2002));
  const lgl_addr passed = seen.addr;
  EXPECT_TRUE(eq_lgl_addr(passed, target));
  EXPECT_EQ(+seen.b1, 1);
  EXPECT_EQ(+seen.mode.macroWalk, 1);
  EXPECT_EQ(ImageValue<uint8_t>(0x820), 1);
  Exit();
}

TEST_F(MacroInputStatesTest, LayerFileStatesGetTheLayerNameAndSwitchesAndPushTheirResult) {
  LayerFileRequest seen{};
  Script(578, 4, [&seen](uint8_t action, void*, void* args) {
    if (action == kActionEnter && args) {
      std::memcpy(&seen, args, sizeof seen);
      static_cast<LayerFileRequest*>(args)->result = 7;
    }
    return kResultDone;
  });
  const lgl_addr target{2, 64};
  MacroAssembler a;
  a.StrAt(0x900, "walls").PushL(EvmPackAddr(target)).PushStr(0x900, 80).PushB(0).PushB(1);
  a.Builtin(1, 177).StAbs(2, 0x820).PushA(0x830).Op("getint").Op("op_halt");
  Start(a);
  ASSERT_TRUE(StateOnStack(2002));
  const lgl_addr layer = seen.layer;
  EXPECT_TRUE(eq_lgl_addr(layer, target));
  EXPECT_EQ(seen.name.str(), "walls" + msg_get(4146));
  EXPECT_EQ(+seen.flag1, 0);
  EXPECT_EQ(+seen.flag2, 1);
  EXPECT_EQ(ImageValue<int16_t>(0x820), 7);
  Exit();
}

TEST_F(MacroInputStatesTest, APointListGivesItsFirst36PointsAndTheWholeCount) {
  Script(1058, 4, [](uint8_t action, void*, void* args) {
    if (action != kActionEnter || !args) return kResultDone;
    auto* req = static_cast<Fence1058Request*>(args);
    req->result = 0;
    req->count = 40;
    for (int i = 0; i < 40; ++i) {
      const point p{static_cast<double>(i), 1.0, 0.0};
      std::memcpy(reinterpret_cast<uint8_t*>(req) + offsetof(Fence1058Request, points) + i * sizeof(point), &p,
                  sizeof p);
    }
    return kResultDone;
  });
  MacroAssembler a;
  const uint8_t restart = 1;
  a.StrAt(0x900, "Fence").DataAt(0x880, &restart, 1);
  a.PushStr(0x900, 80).PushA(0x880).PushA(0xA00).PushA(0x882).PushA(0x884);
  a.Builtin(1, 216).StAbs(2, 0x820).PushA(0x830).Op("getint").Op("op_halt");
  Start(a);
  ASSERT_TRUE(StateOnStack(2002));
  EXPECT_EQ(ImageValue<int16_t>(0x820), 0);     // a value, no key
  EXPECT_EQ(ImageValue<int16_t>(0x882), 40);    // the whole count
  EXPECT_EQ(ImageValue<float>(0xA00 + 35 * 12), 35.0f);
  EXPECT_EQ(ImageValue<float>(0xA00 + 36 * 12), 0.0f);  // nothing past the 36th
  Exit();
}

TEST_F(MacroInputStatesTest, SelectionsWriteTheModeNarrowedToUnlockedLayers) {
  struct Case {
    int opcode;
    int32_t state;
  } cases[] = {{214, 2006}, {230, 2049}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    Script(502, 4, [](uint8_t action, void*, void* args) {
      if (action != kActionEnter || !args) return kResultDone;
      auto* req = static_cast<SelEntsRec*>(args);
      auto* mode = static_cast<ModeRecord*>(req->entity);
      mode->walk = kWalkSelSet;
      mode->ssnum = 3;
      req->result = 2;
      req->key = 316;
      return kResultDone;
    });
    MacroAssembler a;
    a.StrAt(0xA00, "Pick").PushStr(0xA00, 80).PushA(0x900).PushA(0x880).Op(c.opcode).StAbs(2, 0x820);
    a.PushA(0x830).Op("getint").Op("op_halt");
    Start(a);
    ASSERT_TRUE(StateOnStack(2002));
    EXPECT_EQ(ImageValue<int16_t>(0x820), 1);    // ended by a key
    EXPECT_EQ(ImageValue<int16_t>(0x880), 316);
    EXPECT_EQ(ImageValue<uint8_t>(0x900 + 5), kWalkUnlocked + kWalkSelSet);
    EXPECT_EQ(ImageValue<int16_t>(0x900 + 10), 3);
    Exit();
    evm_close();
  }
}

TEST_F(MacroInputStatesTest, ASymbolFileLoadGivesItsResultAndTheSymbolRecord) {
  std::string file;
  Script(411, 4, [&file](uint8_t action, void*, void* args) {
    if (action != kActionEnter || !args) return kResultDone;
    auto* req = static_cast<Sym411Request*>(args);
    file = req->name.str();
    static_cast<SymRec*>(req->p)->name.set("CHAIR");
    const int32_t result = 0;
    std::memcpy(req->reserved, &result, sizeof result);
    return kResultDone;
  });
  MacroAssembler a;
  a.StrAt(0xA00, "chair.sym").StrAt(0xA80, "ignored");
  a.PushStr(0xA00, 80).PushStr(0xA80, 80).PushA(0x900).Builtin(2, 13).StAbs(2, 0x820);
  a.PushA(0x830).Op("getint").Op("op_halt");
  Start(a);
  ASSERT_TRUE(StateOnStack(2002));
  EXPECT_EQ(file, "chair.sym");
  EXPECT_EQ(ImageValue<int16_t>(0x820), 0);
  std::vector<uint8_t> name(6);
  ASSERT_TRUE(Macro_get(EvmRegs.evm_image, name.data(), 0x900, 6));
  EXPECT_EQ(std::string(name.begin() + 1, name.end()), "CHAIR");
  Exit();
}

TEST_F(MacroInputStatesTest, APolylineGivesItsVerticesSwitchesKeyAndKeyhit) {
  struct Case {
    uint8_t entry;
    int32_t state;
  } cases[] = {{210, 2041}, {253, 2050}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    Script(16, 4, [](uint8_t action, void*, void* args) {
      if (action != kActionEnter || !args) return kResultDone;
      auto* req = static_cast<PlineRequest*>(args);
      *req->first_vertex = lgl_addr{4, 64};
      *req->last_vertex = lgl_addr{4, 128};
      *req->closed = 1;
      req->result = 2;
      req->key_code = 318;
      return kResultDone;
    });
    const int16_t one = 1;
    MacroAssembler a;
    a.StrAt(0xA00, "Outline").DataAt(0x880, &one, 1);
    a.PushA(0xA00).PushI(0).PushB(1).PushB(1).PushA(0x880).PushA(0x881).PushA(0x884).PushA(0x888).PushA(0x88C);
    a.Builtin(1, c.entry).StAbs(2, 0x820).PushA(0x830).Op("getint").Op("op_halt");
    Start(a);
    ASSERT_TRUE(StateOnStack(2002));
    EXPECT_EQ(ImageValue<int16_t>(0x820), 1);
    EXPECT_EQ(ImageValue<int16_t>(0x88C), 318);
    EXPECT_EQ(ImageValue<uint8_t>(0x881), 1);
    EXPECT_EQ(ImageValue<int32_t>(0x884), EvmPackAddr(lgl_addr{4, 64}));
    EXPECT_EQ(ImageValue<int32_t>(0x888), EvmPackAddr(lgl_addr{4, 128}));
    Exit();
    evm_close();
  }
}

// The circle input with the macro's prompt and character: a value answer
// gives the centre and the three reals, the key and the character back.
TEST_F(MacroInputStatesTest, TheCircleInputGivesItsCentreAnglesAndRadius) {
  uint8_t resetSeen = 0;
  Script(1037, 4, [&resetSeen](uint8_t action, void*, void* args) {
    if (action != kActionEnter || !args) return kResultDone;
    auto* req = static_cast<CircleRequest*>(args);
    resetSeen = *req->reset;
    *req->reset = 0;
    req->result = 0;
    req->key = 0;
    req->centre = point{1, 2, 3};
    req->startang = 0.5;
    req->endang = 1.5;
    req->radius = 3;
    return kResultDone;
  });
  const uint8_t reset = 1;
  MacroAssembler a;
  a.StrAt(0x900, "Arc").DataAt(0x880, &reset, 1);
  a.PushStr(0x900, 80).PushA(0x880).PushA(0xA00).PushA(0xA10).PushA(0xA14).PushA(0xA18).PushA(0x884);
  a.Builtin(1, 161).StAbs(2, 0x820).PushA(0x830).Op("getint").Op("op_halt");
  Start(a);
  ASSERT_TRUE(StateOnStack(2002));
  EXPECT_EQ(resetSeen, 1);
  EXPECT_EQ(ImageValue<int16_t>(0x820), 0);  // a value, no key
  EXPECT_EQ(ImageValue<uint8_t>(0x880), 0);  // the character as the state left it
  EXPECT_EQ(ImageValue<float>(0xA00), 1.0f);
  EXPECT_EQ(ImageValue<float>(0xA08), 3.0f);
  EXPECT_EQ(ImageValue<float>(0xA10), 0.5f);
  EXPECT_EQ(ImageValue<float>(0xA14), 1.5f);
  EXPECT_EQ(ImageValue<float>(0xA18), 3.0f);
  Exit();
}

// The wall cut-out runs with the macro's boolean as the drawing's cut-out
// option and gives the drawing its own back; the two picks, the far-face
// points and the six made lines go to the macro's ten addresses.
TEST_F(MacroInputStatesTest, TheWallCutOutWritesItsPointsAndLinesAndRestoresTheOption) {
  SetSvCutoutOption(0);
  uint8_t optionSeen = 9;
  point sideSeen{};
  Script(391, 4, [&](uint8_t action, void*, void* args) {
    if (action != kActionEnter || !args) return kResultDone;
    auto* req = static_cast<WallCutRequest*>(args);
    optionSeen = SvCutoutOption();
    std::memcpy(&sideSeen, req->p3, sizeof sideSeen);
    const point far1{5, 6, 0}, far2{7, 8, 0};
    std::memcpy(req->p4, &far1, sizeof far1);
    std::memcpy(req->p5, &far2, sizeof far2);
    for (int i = 0; i < 6; ++i) {
      const lgl_addr made{4, 64 * (i + 1)};
      std::memcpy(req->reserved + i * sizeof made, &made, sizeof made);
    }
    *static_cast<uint8_t*>(req->p8) = 0;
    return kResultDone;
  });
  const float p1[3] = {1, 2, 0}, p2[3] = {3, 4, 0};
  MacroAssembler a;
  a.DataAt(0xA00, p1, sizeof p1).DataAt(0xA0C, p2, sizeof p2);
  for (int i = 0; i < 4; ++i) a.PushA(0xA00 + 12 * i);
  for (int i = 0; i < 6; ++i) a.PushA(0xB00 + 4 * i);
  a.PushB(1).Byte(167).StAbs(1, 0x820).PushA(0x830).Op("getint").Op("op_halt");
  Start(a);
  ASSERT_TRUE(StateOnStack(2002));
  EXPECT_EQ(optionSeen, 1);
  EXPECT_EQ(SvCutoutOption(), 0);
  EXPECT_EQ(sideSeen.x, 1.0);  // the side point is the first pick
  EXPECT_EQ(ImageValue<uint8_t>(0x820), 0);  // the boolean as the request left it
  EXPECT_EQ(ImageValue<float>(0xA00), 1.0f);
  EXPECT_EQ(ImageValue<float>(0xA18), 7.0f);  // A3 takes R2
  EXPECT_EQ(ImageValue<float>(0xA24), 5.0f);  // A4 takes R1
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ImageValue<int32_t>(0xB00 + 4 * i), EvmPackAddr(lgl_addr{4, 64 * (i + 1)}));
  Exit();
}

// The layer file view gets the name, the erase and zoom switches and the
// fill percentage, and the macro goes on with nothing pushed.
TEST_F(MacroInputStatesTest, TheLayerFileViewGetsItsFileSwitchesAndFill) {
  ShowLayerFileRequest seen{};
  Script(559, 4, [&seen](uint8_t action, void*, void* args) {
    if (action == kActionEnter && args) std::memcpy(&seen, args, sizeof seen);
    return kResultDone;
  });
  MacroAssembler a;
  a.StrAt(0x900, "walls.lyr").PushStr(0x900, 80).PushB(1).PushB(0).PushR(75.0f);
  a.Builtin(1, 188).PushA(0x830).Op("getint").Op("op_halt");
  Start(a);
  ASSERT_TRUE(StateOnStack(2002));
  EXPECT_STREQ(seen.fileName, "walls.lyr");
  EXPECT_EQ(+seen.erase, 1);
  EXPECT_EQ(+seen.zoom, 0);
  EXPECT_EQ(seen.fill, 75.0);
  Exit();
}

TEST_F(MacroInputStatesTest, ALayerIsDeletedButNeverTheCurrentOne) {
  LyrRecord other;
  ASSERT_EQ(lyr_new(other), 0);
  for (lgl_addr target : {SavevarCurrentLayer(), other.addr}) {
    MacroAssembler a;
    a.PushL(EvmPackAddr(target)).Builtin(1, 179).Op("op_halt");
    Start(a);
    EXPECT_TRUE(AtRoot());
    evm_close();
  }
  LyrRecord check;
  EXPECT_TRUE(lyr_get(SavevarCurrentLayer(), check));
  EXPECT_FALSE(lyr_get(other.addr, check));
}

TEST_F(MacroInputStatesTest, AWindowZoomHandsItsTwoCornersToTheZoomState) {
  std::vector<double> corners;
  Script(511, 4, [&corners](uint8_t action, void*, void* args) {
    if (action == kActionEnter && args) {
      corners.resize(6);
      std::memcpy(corners.data(), args, 48);
    }
    return kResultDone;
  });
  MacroAssembler a;
  const float p1[3] = {1.0f, 2.0f, 0.0f}, p2[3] = {30.0f, 40.0f, 0.0f};
  a.DataAt(0x900, p1, sizeof p1).DataAt(0x90C, p2, sizeof p2);
  a.PushA(0x900).PushA(0x90C).Builtin(1, 58).PushA(0x830).Op("getint").Op("op_halt");
  Start(a);
  ASSERT_TRUE(StateOnStack(2002));
  EXPECT_EQ(corners, (std::vector<double>{1.0, 2.0, 0.0, 30.0, 40.0, 0.0}));
  Exit();
}

TEST_F(MacroInputStatesTest, ASymbolMadeFromTheModeIsWrittenBack) {
  std::string name;
  point base{};
  uint8_t deleteSources = 9;
  Script(409, 4, [&](uint8_t action, void*, void* args) {
    if (action != kActionEnter || !args) return kResultDone;
    auto* req = static_cast<Sub409Request*>(args);
    name = req->name.str();
    base = req->pt;
    deleteSources = req->b4;
    static_cast<SymRec*>(req->p)->name.set(name);
    static_cast<SymRec*>(req->p)->instcount = 3;
    return kResultDone;
  });
  MacroAssembler a;
  const float at[3] = {5.0f, 6.0f, 0.0f};
  a.StrAt(0xA00, "TABLE").DataAt(0x880, at, sizeof at);
  a.PushA(0x900).PushA(0x9C0).PushA(0x880).PushStr(0xA00, 80).PushB(1).PushB(0);
  a.Builtin(2, 8).PushA(0x830).Op("getint").Op("op_halt");
  Start(a);
  ASSERT_TRUE(StateOnStack(2002));
  EXPECT_EQ(name, "TABLE");
  EXPECT_EQ(base.x, 5.0);
  EXPECT_EQ(deleteSources, 1);
  std::vector<uint8_t> written(6);
  ASSERT_TRUE(Macro_get(EvmRegs.evm_image, written.data(), 0x900, 6));
  EXPECT_EQ(std::string(written.begin() + 1, written.end()), "TABLE");
  EXPECT_EQ(ImageValue<int16_t>(0x900 + 120), 3);
  Exit();
}

}  // namespace
}  // namespace krvn::test
