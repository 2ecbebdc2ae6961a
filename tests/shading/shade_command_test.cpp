// Menu 5011 through the command driver, reached by the code of the
// "OpenGL Shader" button: the light, ambient, size, name and position
// menus write the drawing's shading attributes, and Shift+F10 leaves.
#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "shading/settings/shade_command.h"
#include "database/shade_settings.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

constexpr int32_t kShaderKey = 6054;

int HeaderAttributeCount() {
  int n = 0;
  AtrRecord a;
  for (lgl_addr at = SavevarHeaderAtrFirst(); !isnil(at) && n < 10000 && ReadAttribRecord(a, ActiveAddrSpace(), at);
       at = lgl_addr{a.next.page, a.next.offset})
    ++n;
  return n;
}

class ShadeCommandTest : public CommandTest {
 protected:
  void Enter() {
    Key(kShaderKey);
    ASSERT_EQ(Menu(), 3) << "the main menu waits for a key";
    ASSERT_TRUE(StateOnStack(kMenuShadeCommand));
  }
};

TEST_F(ShadeCommandTest, EnteringAndLeavingWritesNothingButWhatTheFirstReadCreates) {
  GLLights lights;
  GLShadeSettings settings;
  ReadGLShadeSettings(lights, settings);
  const int before = HeaderAttributeCount();
  Enter();
  FnKey(20);
  EXPECT_FALSE(StateOnStack(kMenuShadeCommand));
  EXPECT_EQ(HeaderAttributeCount(), before);
}

TEST_F(ShadeCommandTest, TheLightMenuSwitchesTheLightAndItsShadowsAndTheMainMenuSetsTheEdgeType) {
  Enter();
  FnKey(2);   // light 1
  FnKey(2);   // on
  EXPECT_TRUE(GetGLLightOn(1));
  const bool casts = GetGLLightShadow(1);
  FnKey(5);   // the cast-shadow flag turns over
  EXPECT_EQ(GetGLLightShadow(1), !casts);
  FnKey(5);
  EXPECT_EQ(GetGLLightShadow(1), casts);
  FnKey(20);  // back to the main menu
  FnKey(8);   // light 7
  FnKey(2);
  EXPECT_TRUE(GetGLLightOn(7));
  FnKey(20);
  FnKey(14);  // Shift+F4: show edges
  EXPECT_EQ(GetGLShadeInt("glEdgTyp", 0), 1);
  FnKey(20);
  EXPECT_FALSE(StateOnStack(kMenuShadeCommand));
}

TEST_F(ShadeCommandTest, AmbientAndOutputSizeAreClampedToTheirRanges) {
  struct Case {
    int fn;
    const char* typed;
    const char* name;
    int32_t stored;
  } cases[] = {{11, "150", "glAmbInt", 100}, {11, "-5", "glAmbInt", 0}, {11, "40", "glAmbInt", 40},
               {18, "5", "glScale", 10},     {18, "2000", "glScale", 1000}, {18, "250", "glScale", 250}};
  Enter();
  for (const Case& c : cases) {
    FnKey(c.fn);
    TypeInField(c.typed);
    EXPECT_EQ(GetGLShadeInt(c.name, -1), c.stored) << c.typed;
    EXPECT_EQ(Menu(), 3) << "back in the main menu";
  }
  FnKey(20);
}

TEST_F(ShadeCommandTest, RenamingALightStoresItsNewNameAndF8DoesNothingThere) {
  Enter();
  FnKey(16);  // Shift+F6: rename
  FnKey(8);   // no light 8: still the rename menu
  FnKey(3);   // light 3
  TypeInField("Porch");
  EXPECT_EQ(GetGLLightName(3), "Porch");
  FnKey(20);  // rename menu back to the main menu
  FnKey(20);
  EXPECT_FALSE(StateOnStack(kMenuShadeCommand));
}

TEST_F(ShadeCommandTest, APickPlacesTheLightAtTheElevationOfTheZMode) {
  SetSavevarZHeight(96);
  SetSavevarZBase(8);
  Enter();
  FnKey(2);   // light 1
  FnKey(2);   // on
  FnKey(10);  // position
  FnKey(7);   // Z mode 4: the current Z height
  EXPECT_EQ(GetGLShadeInt("glZmode1", 0), 4);
  Pick(10, 20);
  point p = GetGLLightPos(1);
  EXPECT_DOUBLE_EQ(p.x, 10);
  EXPECT_DOUBLE_EQ(p.y, 20);
  EXPECT_DOUBLE_EQ(p.z, 96);
  FnKey(4);   // Z mode 1: the Z base; the next pick moves the light again
  Pick(30, 40);
  p = GetGLLightPos(1);
  EXPECT_DOUBLE_EQ(p.x, 30);
  EXPECT_DOUBLE_EQ(p.z, 8);
  FnKey(20);
  FnKey(20);
  FnKey(20);
  EXPECT_FALSE(StateOnStack(kMenuShadeCommand));
}

TEST_F(ShadeCommandTest, PickedEntitiesAreMarkedAsShadowReceiversAndF10UnmarksThem) {
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p1 = point{0, 0, 0};
  line.line.p2 = point{100, 0, 0};
  AddEntity(line, layer.addr);
  const auto marked = [] {
    std::vector<EntRecord> all = Stored();
    return !all.empty() && EntReceivesShadows(all[0]);
  };
  Enter();
  FnKey(9);   // shadow marks
  Pick(50, 0);
  EXPECT_TRUE(marked());
  FnKey(10);  // unmark from now on
  Pick(50, 0);
  EXPECT_FALSE(marked());
  FnKey(20);  // back to the main menu
  EXPECT_TRUE(StateOnStack(kMenuShadeCommand));
  FnKey(20);
  EXPECT_FALSE(StateOnStack(kMenuShadeCommand));
}

TEST_F(ShadeCommandTest, TheHighlightMenuStoresTheLevel) {
  Enter();
  FnKey(12);  // Shift+F2
  FnKey(4);   // level 2
  EXPECT_EQ(GetGLShadeInt("glSmooth", -1), 2);
  FnKey(20);
  FnKey(20);
}

}  // namespace
}  // namespace krvn::test
