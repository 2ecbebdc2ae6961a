// The input exports a macro library calls and the adapter states behind
// them, driven from a scripted macro state against scripted or real inner
// states: what reaches the macro's record, and what a cancel leaves.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "commands/input_adapters.h"
#include "commands/state_machine.h"
#include "core/drawing_commands_settings.h"
#include "core/drawing_state.h"
#include "core/modelling_settings.h"
#include "support/command_driver.h"
#include "support/geometry_expect.h"

namespace krvn::test {
namespace {

// A state of the dispatch table standing in for the macro library.
constexpr int32_t kMacro = 100;

class InputAdaptersTest : public CommandTest {
 protected:
  // The macro asks once and counts its continues.
  void Macro(std::function<int32_t()> ask) {
    Script(kMacro, 4, [this, ask](uint8_t action, void*, void*) {
      if (action == kActionEnter) return ask();
      if (action == kActionContinue) ++answers;
      return kResultDone;
    });
    mstate_result(kMacro);
  }
  int answers = 0;
};

TEST_F(InputAdaptersTest, GetlyrAsksAgainUntilALayerIsChosen) {
  const lgl_addr chosen{3, 64};
  int entries = 0;
  Script(521, static_cast<int32_t>(sizeof(LayerRequest)), [&](uint8_t action, void*, void* args) {
    if (action != kActionEnter) return kResultDone;
    auto* r = static_cast<LayerRequest*>(args);
    ++entries;
    r->result = entries == 1 ? 2 : 0;  // first ended by a key
    r->key = kKeyExitCode;
    r->layer = chosen;
    return kResultDone;
  });
  MacroLayerRec rec{NilAddr()};
  Macro([&] {
    int32_t next = 0;
    getlyr(&rec, &next);
    EXPECT_EQ(next, kMenuGetLyr);
    return next;
  });
  EXPECT_EQ(entries, 2);
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(eq_lgl_addr(rec.layer, chosen));
}

TEST_F(InputAdaptersTest, FgetlyrReturnsTheKeyInBothFieldsAndKeepsTheAddress) {
  Script(521, static_cast<int32_t>(sizeof(LayerRequest)), [&](uint8_t action, void*, void* args) {
    if (action != kActionEnter) return kResultDone;
    auto* r = static_cast<LayerRequest*>(args);
    r->result = 2;
    r->key = 331;
    r->layer = lgl_addr{9, 9};
    return kResultDone;
  });
  MacroLayerKeyRec rec{NilAddr(), 0, 0, 0};
  Macro([&] {
    int32_t next = 0;
    fgetlyr(&rec, &next);
    return next;
  });
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(isnil(rec.layer));
  EXPECT_EQ(rec.key1, 331);
  EXPECT_EQ(rec.key2, 331);
}

TEST_F(InputAdaptersTest, GetpolyReturnsThePointsOfTheFencePolygon) {
  static MacroPolyRec rec;
  std::memset(&rec, 0, sizeof rec);
  rec.label.set("Outline");
  Macro([&] {
    int32_t next = 0;
    getpoly(&rec, &next);
    return next;
  });
  Click(0, 0);
  Click(10, 0);
  Click(10, 10);
  Exit();  // closes the polygon
  ASSERT_EQ(answers, 1);
  ASSERT_EQ(rec.count, 3);
  EXPECT_POINT_NEAR(Copy(rec.points[1]), (point{10, 0, 0}), 1e-9);
  EXPECT_POINT_NEAR(Copy(rec.points[2]), (point{10, 10, 0}), 1e-9);
}

TEST_F(InputAdaptersTest, ACancelledCutoutGivesTheDrawingItsOptionBack) {
  SetSvCutoutOption(3);
  ScriptWaiting(391);
  static MacroCutoutRec rec;
  std::memset(&rec, 0, sizeof rec);
  rec.option = 7;
  rec.result1 = point{1, 2, 3};
  Macro([&] {
    int32_t next = 0;
    cutout(&rec, &next);
    return next;
  });
  EXPECT_EQ(Menu(), 391);
  EXPECT_EQ(SvCutoutOption(), 7);  // for the duration
  int32_t code = 0;
  input_unwind(code);
  EXPECT_EQ(SvCutoutOption(), 3);
  EXPECT_POINT_NEAR(Copy(rec.result1), (point{1, 2, 3}), 0);
  EXPECT_EQ(answers, 0);
}

TEST_F(InputAdaptersTest, TheMenuEntriesStoreTheMenuAndThePolygonKind) {
  struct Case {
    void (*entry)(int32_t*);
    int32_t menu, kind;
  } cases[] = {{&menuPolyRect, 1010, 1}, {&menuSlabRect, 1010, 2}, {&menuPolyHori, 1012, 1},
               {&menuSlabIncl, 1015, 2}, {&menuSlabVert, 1011, 2}};
  for (const Case& c : cases) {
    int32_t next = 0;
    SetSvPolySlabKind(0);
    c.entry(&next);
    EXPECT_EQ(next, c.menu);
    EXPECT_EQ(SvPolySlabKind(), c.kind);
  }
  int32_t next = 0;
  menu_poly_kind(&next, 1010, 255);
  EXPECT_EQ(SvPolySlabKind(), 128);
}

TEST_F(InputAdaptersTest, GetpointpSetsTheInputFlagWhateverTheDrawingSays) {
  PointRequest a{}, b{};
  int32_t next = 0;
  callGetpoint(4, &a, 0, &next);
  getpointp(4, 1, &b, &next);
  EXPECT_EQ(next, 3);
  EXPECT_EQ(b.callFlag, 1);
  b.callFlag = a.callFlag;
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

}  // namespace
}  // namespace krvn::test
