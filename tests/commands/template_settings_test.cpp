// The template cell geometry, and the symbol placement settings menus
// (scale factors 426, rotation 428, insertion height 427) through the
// headless driver.
#include "commands/template_settings.h"

#include <gtest/gtest.h>

#include <sstream>

#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/symbol_height_settings.h"
#include "layers_symbols/symbol_templates.h"
#include "support/command_driver.h"
#include "support/krvn_test.h"

namespace krvn::test {
namespace {

TEST(TemplateCellsTest, CellsRunRowByRowFromTheTopAndStayInsideTheirGrid) {
  const TemplateArea area{0, 400, 0, 300};
  point ll, ur;
  // Four columns, three rows: cell 5 is column 1 of row 1, the second row
  // from the top; a tenth of the cell is kept free on every side.
  TemplateCellRect(5, 4, 3, area, ll, ur);
  EXPECT_DOUBLE_EQ(ll.x, 110);
  EXPECT_DOUBLE_EQ(ur.x, 190);
  EXPECT_DOUBLE_EQ(ll.y, 110);
  EXPECT_DOUBLE_EQ(ur.y, 190);
  TemplateCellRect(0, 4, 3, area, ll, ur);
  EXPECT_DOUBLE_EQ(ur.y, 290);
}

TEST(TemplateCellsTest, BoxesTakeTheAspectOfACell) {
  const TemplateArea area{0, 400, 0, 300};  // cells 100 by 100 at 4 by 3
  point corner{50, 20, 0};
  ASSERT_TRUE(FitToCell(point{0, 0, 0}, corner, 4, 3, area));
  EXPECT_DOUBLE_EQ(corner.x, 50);
  EXPECT_DOUBLE_EQ(corner.y, 50);
  corner = point{0.5, 10, 0};
  ASSERT_TRUE(FitToCell(point{0, 0, 0}, corner, 4, 3, area));
  EXPECT_DOUBLE_EQ(corner.x, 10);
  corner = point{0.5, 0.5, 0};
  EXPECT_FALSE(FitToCell(point{0, 0, 0}, corner, 4, 3, area));
}

class TemplateEntryTest : public KrvnTest {};

TEST_F(TemplateEntryTest, ACellGivesTheSecondNameOfItsEntryOrItsOnlyOne) {
  // The header runs to the first line that begins with "*"; the lines
  // after it are the cells from 0, whatever line ends they have.
  writeFile("plan.tpl", "signature\r\nfree\r\n4\r\n3\r\nfield\r\n*\r\nDOOR|DOOR2D\nCHAIR\r\n\r\nTABLE");
  struct Case {
    int32_t cell;
    int32_t result;
    const char* name;
  };
  const Case cases[] = {{0, 0, "DOOR2D"}, {1, 1, "CHAIR"}, {3, 3, "TABLE"}, {4, -1, ""}, {-1, -1, ""}};
  for (const Case& c : cases) {
    std::string name;
    EXPECT_EQ(TemplateFileCellSymbol(path("plan.tpl"), c.cell, name), c.result) << c.cell;
    if (c.result >= 0) {
      EXPECT_EQ(name, c.name) << c.cell;
    }
  }
  std::string name;
  EXPECT_EQ(TemplateFileCellSymbol(path("missing.tpl"), 0, name), -1);
  writeFile("noentries.tpl", "signature\r\nfree\r\n");
  EXPECT_EQ(TemplateFileCellSymbol(path("noentries.tpl"), 0, name), -1);

  std::istringstream in("A|B\r\n\r\nC");
  std::string entry, first, second;
  bool found = true;
  ASSERT_TRUE(ReadTemplateEntry(in, entry, first, found, second));
  EXPECT_EQ(first, "A");
  EXPECT_EQ(second, "B");
  EXPECT_FALSE(found);
  ASSERT_TRUE(ReadTemplateEntry(in, entry, first, found, second));
  EXPECT_EQ(entry, "");
  ASSERT_TRUE(ReadTemplateEntry(in, entry, first, found, second));
  EXPECT_EQ(second, "C");
  EXPECT_FALSE(ReadTemplateEntry(in, entry, first, found, second));
}

class SymbolSettingsTest : public CommandTest {
 protected:
  void Enter(void (*entry)(int32_t*)) {
    Script(100, 4, [entry](uint8_t action, void*, void*) {
      int32_t next = kResultDone;
      if (action == kActionEnter) entry(&next);
      return next;
    });
    mstate_result(100);
  }
};

TEST_F(SymbolSettingsTest, OneAnswerSetsAllThreeFactorsAndTheUniformFactor) {
  SetSavevarSymScaleX(1);
  SetSavevarSymScaleY(1);
  SetSavevarSymScaleZ(1);
  SetSavevarSymLineTypeScale(1);
  Enter(&menuSymbolScales);
  ASSERT_TRUE(StateOnStack(kMenuSymbolScales));
  FnKey(6);
  TypeInField("2");
  EXPECT_EQ(SavevarSymScaleX(), 2);
  EXPECT_EQ(SavevarSymScaleY(), 2);
  EXPECT_EQ(SavevarSymScaleZ(), 2);
  EXPECT_EQ(SavevarSymLineTypeScale(), 2);
  // A zero answer leaves the factors as they are.
  FnKey(2);
  TypeInField("0");
  EXPECT_EQ(SavevarSymScaleY(), 2);
  FnKey(2);
  TypeInField("3");
  EXPECT_EQ(SavevarSymScaleY(), 3);
  EXPECT_EQ(SavevarSymScaleX(), 2);
  Exit();
  EXPECT_FALSE(StateOnStack(kMenuSymbolScales));
}

TEST_F(SymbolSettingsTest, TurningRotationByDragOffAsksForTheAngle) {
  SetSavevarSymRotate(true);
  Enter(&menuSymbolRotation);
  EXPECT_FALSE(SavevarSymRotate());
  // The angle input waits on top of the rotation state.
  ASSERT_TRUE(StateOnStack(15));
  ASSERT_TRUE(StateOnStack(kMenuSymbolRotation));
  TypeInField("90");
  EXPECT_FALSE(StateOnStack(kMenuSymbolRotation));
  EXPECT_GT(SavevarSymFixedAngle(), 1.5);
  // Turning it on asks nothing.
  Enter(&menuSymbolRotation);
  EXPECT_TRUE(SavevarSymRotate());
  EXPECT_FALSE(StateOnStack(kMenuSymbolRotation));
}

TEST_F(SymbolSettingsTest, HeightKeysChooseOneSourceAndTheTwoDSwitch) {
  SetSavevarSymZSource(0);
  Enter(&menuSymbolHeight);
  ASSERT_TRUE(StateOnStack(kMenuSymbolHeight));
  FnKey(3);
  EXPECT_EQ(SavevarSymZSource(), 4);
  FnKey(1);
  EXPECT_EQ(SavevarSymZSource(), 1);
  FnKey(9);
  EXPECT_TRUE(SavevarSymHeight2D());
  Exit();
  EXPECT_FALSE(StateOnStack(kMenuSymbolHeight));
}

}  // namespace
}  // namespace krvn::test
