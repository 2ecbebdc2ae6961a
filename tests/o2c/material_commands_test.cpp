#include "o2c/materials/material_commands.h"

#include <string>
#include <vector>

#include "commands/dialog_commands.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/key_queue.h"
#include "o2c/materials/material_files.h"
#include "database/material_table.h"
#include "platform/paths.h"
#include "style_tables/colours/palette_files.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

class MaterialCommandTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    InstallMaterials();
    root = Menu();
    depth = Depth();
    MessageTexts({{kMsgOneMaterialLoaded, "Material \""}, {kMsgMaterialsLoaded, " material files loaded"}});
  }
  void QueueText(const std::string& text) {
    for (unsigned char c : text) keyqueue_put(c);
    keyqueue_put(13);
  }
  // A material file in the material base folder, where names without a
  // folder are looked for.
  void MaterialFile(const std::string& name, const std::string& keys) {
    ASSERT_EQ(platform::WriteWholeFile(GetPathFolder(PATH_O2CMATERIALBASEPATH, false) + name + ".ini",
                                       "[Material]\r\nName=" + name + "\r\n[" + name + "]\r\n" + keys),
              0);
  }
  bool AtRoot() const { return Menu() == root && Depth() == depth && keyqueue_empty(); }
  int32_t root = 0;
  int32_t depth = 0;
};

TEST_F(MaterialCommandTest, ObjectsByEntityOrLayer) {
  menu_cmd_run(1032);
  EXPECT_EQ(SvViewerObjectsBy(), 0);
  menu_cmd_run(1031);
  EXPECT_EQ(SvViewerObjectsBy(), 1);
  EXPECT_TRUE(AtRoot());
}

TEST_F(MaterialCommandTest, QueuedMaterialFilesAreLoadedAndCounted) {
  MaterialFile("Brick", "kdiffus=0.7\r\n");
  MaterialFile("Glass", "alpha=0.8\r\n");
  QueueText("Brick");
  QueueText("Glass");
  menu_cmd_run(3035);
  EXPECT_EQ(GetLoadedMaterials(false, false), (std::vector<std::string>{"Brick", "Glass"}));
  EXPECT_NE(sink.line(platform::Panel::Error).find("2 material files loaded"), std::string::npos)
      << sink.line(platform::Panel::Error);
  EXPECT_TRUE(AtRoot());

  // Without replacing, a known name keeps its values; 3036 replaces.
  MaterialFile("Brick", "kdiffus=0.1\r\n");
  QueueText("brick");
  menu_cmd_run(3035);
  MaterialRec m;
  ASSERT_TRUE(matFindName(&space, "Brick", m));
  EXPECT_EQ(+m.diffusePct, 70);
  QueueText("Brick");
  menu_cmd_run(3036);
  ASSERT_TRUE(matFindName(&space, "Brick", m));
  EXPECT_EQ(+m.diffusePct, 10);
  EXPECT_NE(sink.line(platform::Panel::Error).find("Material \"BRICK"), std::string::npos);
}

TEST_F(MaterialCommandTest, AMaterialFileBecomesTheMaterialOfAColour) {
  MaterialFile("Copper", "kdiffus=0.5\r\n");
  QueueText("Copper");
  QueueText("7");
  menu_cmd_run(3037);
  MaterialRec m;
  ASSERT_TRUE(matFindName(&space, "Copper", m));
  ClrIndexTable t{};
  ASSERT_GT(ReadClrIndexTable(&space, SavevarViewerMaterials(), t), 0);
  EXPECT_EQ(t[7], +m.number);
  EXPECT_TRUE(AtRoot());

  // A colour that is no number changes nothing.
  QueueText("Copper");
  QueueText("seven");
  menu_cmd_run(3037);
  ASSERT_GT(ReadClrIndexTable(&space, SavevarViewerMaterials(), t), 0);
  EXPECT_EQ(t[8], 0);
}

TEST_F(MaterialCommandTest, PerColourFilesAreSavedAndLoadedByQueuedName) {
  SetSessionBackgroundColor(0);  // no default colour is the background's complement
  QueueText("colours");
  menu_cmd_run(3034);
  ASSERT_TRUE(platform::FileExists(path("Support Files\\colours.kmf")));
  QueueText("colours");
  menu_cmd_run(3033);
  EXPECT_EQ(matList(&space).size(), 0u);  // every colour as its default: nothing to add
  EXPECT_TRUE(AtRoot());
}

}  // namespace
}  // namespace krvn::test
