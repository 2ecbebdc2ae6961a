// The material pick state (menu 610) the way its callers run it: the
// Change command's material key, and a caller handing over its own number.
#include "o2c/materials/material_pick.h"

#include <string>
#include <vector>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/input_field.h"
#include "commands/menu_entries.h"
#include "core/messages.h"
#include "core/settings.h"
#include "display/redraw.h"
#include "edit2d/change_command.h"
#include "edit2d/select_fixture.h"
#include "commands/selection.h"
#include "o2c/materials/material_files.h"
#include "database/material_record.h"
#include "database/material_table.h"

namespace krvn::test {
namespace {

class MaterialPickTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    InstallMaterials();
    SetSvViewMode(0);
    SetSavevarSelMode(kSelEntity);
    SetSavevarPickBoxHalfSize(20);
  }
  void TearDown() override {
    Write_Ini_Bool("General", "No Scroll Keys", false);
    SelectTest::TearDown();
  }
  int16_t Add(const std::string& name) {
    MaterialRec m = MatZero();
    SetMatName(m, name);
    return matTableGet(&space, m, false);
  }
  // A caller that enters the pick with its number and ends when it returns.
  void Call() {
    Script(100, 4, [this](uint8_t action, void*, void*) {
      if (action == kActionEnter) {
        int32_t next = 0;
        request.material = number;
        callMenu610(0, &result, &request, &next);
        return next;
      }
      if (action == kActionContinue) number = request.material;
      return kResultDone;
    });
    mstate_result(100);
    ASSERT_TRUE(StateOnStack(kMenuMaterialPick));
  }
  std::vector<int16_t> Materials() {
    std::vector<int16_t> out;
    for (const EntRecord& e : Stored()) {
      const int16_t m = e.material;
      out.push_back(m);
    }
    return out;
  }
  int16_t number = 0;
  int32_t result = -1;
  MaterialRequest request{};
};

TEST_F(MaterialPickTest, ChangeCommandsMaterialKeyPicksByFunctionKeyAndUndoes) {
  Add("Glass");
  Add("brick");
  const int16_t concrete = Add("Concrete");
  Line({0, 0, 0}, {10, 0, 0});
  Line({0, 5, 0}, {10, 5, 0});
  dwg_redraw(1, false, false);
  undo->AddStop();
  const std::vector<int16_t> before = Materials();
  mstate_result(kMenuChange);
  FnKey(15);  // the second menu
  FnKey(3);   // material
  ASSERT_TRUE(StateOnStack(kMenuMaterialPick));
  // Sorted without regard to case, the none entry first.
  EXPECT_EQ(lbl_caption_get(1), msg_get(kMsgNoMaterial));
  EXPECT_EQ(lbl_caption_get(2), "brick");
  EXPECT_EQ(lbl_caption_get(3), "Concrete");
  EXPECT_EQ(lbl_caption_get(4), "Glass");
  FnKey(3);
  EXPECT_FALSE(StateOnStack(kMenuMaterialPick));
  Exit();  // back to the entity menu
  FnKey(3);  // an area
  Click(-1, -1);
  Click(12, 7);
  Exit();
  EXPECT_EQ(Materials(), (std::vector<int16_t>{concrete, concrete}));

  undo->AddStop();
  undo->UndoStep();
  EXPECT_EQ(Materials(), before);
  undo->RedoStep();
  EXPECT_EQ(Materials(), (std::vector<int16_t>{concrete, concrete}));
}

TEST_F(MaterialPickTest, TypedNamesNoneEntryAndExit) {
  const int16_t glass = Add("Glass");
  const int16_t brick = Add("Brick");
  struct Case {
    const char* what;
    int16_t start;
    std::string typed;  // empty with a key instead
    int32_t key;
    int16_t number;
    bool stillAsking;
    uint8_t result;
  };
  const Case cases[] = {
      {"a known name in other letters", 0, "  gLASS ", 0, glass, false, kMatPickChosen},
      {"an empty text clears", brick, "", 0, 0, false, kMatPickChosen},
      {"an unknown name keeps asking", brick, "Marble", 0, brick, true, kMatPickOther},
      {"the none entry keeps the number", brick, "", 1, brick, false, kMatPickChosen},
      {"a key past the list keeps asking", brick, "", 9, brick, true, kMatPickOther},
      {"the exit key", brick, "", 20, brick, false, kMatPickOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    number = c.start;
    Call();
    if (c.key != 0) FnKey(c.key);
    else TypeInField(c.typed);
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(StateOnStack(kMenuMaterialPick), c.stillAsking);
    EXPECT_EQ(result, c.result);
    if (StateOnStack(kMenuMaterialPick)) Exit();
    EXPECT_FALSE(StateOnStack(kMenuMaterialPick));
  }
}

TEST_F(MaterialPickTest, TheCurrentNameIsTheDefaultOfTheTypedInput) {
  const int16_t brick = Add("Brick");
  Add("Glass");
  number = brick;
  Call();
  TypeInField(TheInputField().Text());  // Enter on what the field offers
  EXPECT_EQ(number, brick);
  EXPECT_FALSE(StateOnStack(kMenuMaterialPick));
}

TEST_F(MaterialPickTest, PagesOfFifteenOrSeventeenNames) {
  std::vector<int16_t> numbers;
  for (char c = 'A'; c <= 'T'; ++c) numbers.push_back(Add(std::string("M") + c));  // 20 names after none
  // Without scroll keys switched off: 15 names a page, 16 back, 17 on.
  Call();
  EXPECT_EQ(lbl_caption_get(15), "MN");
  FnKey(17);
  EXPECT_EQ(result, kMatPickPaged);
  EXPECT_EQ(lbl_caption_get(1), "MO");
  EXPECT_EQ(lbl_caption_get(6), "MT");
  EXPECT_EQ(lbl_caption_get(17), "");  // no further page
  FnKey(17);
  EXPECT_EQ(result, kMatPickOther);
  FnKey(16);
  EXPECT_EQ(lbl_caption_get(1), msg_get(kMsgNoMaterial));
  FnKey(17);
  FnKey(2);
  EXPECT_EQ(number, numbers[15]);  // MP
  EXPECT_FALSE(StateOnStack(kMenuMaterialPick));
  // A new pick starts on the first page again.
  Call();
  EXPECT_EQ(lbl_caption_get(2), "MA");
  Exit();

  // With the switch on, 17 names a page and only Page Down turns it.
  Write_Ini_Bool("General", "No Scroll Keys", true);
  Call();
  EXPECT_EQ(lbl_caption_get(17), "MP");
  FnKey(17);
  EXPECT_EQ(number, numbers[15]);
  EXPECT_FALSE(StateOnStack(kMenuMaterialPick));
  Call();
  Key(kKeyPageDown);
  EXPECT_EQ(lbl_caption_get(1), "MQ");
  FnKey(4);
  EXPECT_EQ(number, numbers[19]);  // MT
}

}  // namespace
}  // namespace krvn::test
