// Layer sets: their names, their deletion, and the record writers of the
// older control file.

#include <cstring>

#include "core/text_files.h"
#include "layers_fixture.h"
#include "layers_symbols/layer_files.h"
#include "layers_symbols/layer_sets.h"
#include "platform/paths.h"

namespace krvn::test {
namespace {

class LayerSetsTest : public LayersTest {
 protected:
  void SetUp() override {
    LayersTest::SetUp();
    MessageTexts({{kMsgLayerFileExt, ".klf"}});
  }
};

TEST_F(LayerSetsTest, DeletingASetLeavesOtherFilesAndTheirFolder) {
  writeFile("plan.set", "control");
  writeFile("plan/plan1.klf", "one");
  writeFile("plan/plan2.KLF", "two");
  EXPECT_EQ(LyrSetLayerFile(path("plan.set"), 2), path("plan/plan2.klf"));
  LyrSetDelete(path("plan.set"));
  EXPECT_FALSE(platform::PathExists(path("plan.set")));
  EXPECT_FALSE(platform::PathExists(path("plan")));
  writeFile("other.set", "control");
  writeFile("other/other1.klf", "one");
  writeFile("other/notes.txt", "mine");
  LyrSetDelete(path("other.set"));
  EXPECT_FALSE(platform::PathExists(path("other/other1.klf")));
  EXPECT_EQ(readFile("other/notes.txt"), "mine");
}

TEST_F(LayerSetsTest, TheIdentityMatrixIsWrittenRowByRow) {
  TFileCtlRec f{};
  ASSERT_EQ(f_create(f, path("m.rec"), 0), 0);
  mat4 m;
  setident(m);
  EXPECT_EQ(f_wrmod(f, m), 0);
  EXPECT_EQ(f_wrpnt(f, point{1, 2, 3}), 0);
  f_close(f);
  const std::string bytes = readFile("m.rec");
  ASSERT_EQ(bytes.size(), 19u * 8);
  std::vector<double> values(19);
  std::memcpy(values.data(), bytes.data(), bytes.size());
  EXPECT_EQ(values, (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 2, 3}));
}

}  // namespace
}  // namespace krvn::test
