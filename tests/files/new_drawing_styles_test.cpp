// A new drawing starts with its current wall, door and window styles.
#include "core/drawing_state.h"
#include "files/drawing_names.h"
#include "files/files_fixture.h"
#include "files/open_drawing.h"
#include "styles/arch/style_lists.h"

namespace krvn::test {
namespace {

using NewDrawingStylesTest = FilesTest;

TEST_F(NewDrawingStylesTest, TheCurrentStylesExistFromTheStart) {
  ASSERT_TRUE(CreateNewDrawing(WorkFileName(path("House.kvd"))));
  keepActive();
  TStyleListObject* lists = SpaceStyleLists(ActiveAddrSpace());
  ASSERT_NE(lists, nullptr);
  const struct {
    TStyleStringList& list;
    std::string name;
  } kinds[] = {{lists->Walls(), SavevarWallStyle()},
               {lists->Doors(), SavevarDoorStyle()},
               {lists->Windows(), SavevarWindowStyle()}};
  for (const auto& k : kinds) {
    EXPECT_FALSE(k.name.empty());
    EXPECT_EQ(k.list.Count(), 1);
    EXPECT_GE(k.list.IndexOf(k.name), 0) << k.name;
  }
}

}  // namespace
}  // namespace krvn::test
