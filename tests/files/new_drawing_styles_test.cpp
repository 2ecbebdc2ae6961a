// A new drawing starts with its current wall, door and window styles, and
// with no stored chain left from the drawing made before it.
#include <vector>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "files/drawing_names.h"
#include "files/files_fixture.h"
#include "files/open_drawing.h"
#include "styles/arch/style_lists.h"
#include "style_tables/colours/palette_files.h"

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

TEST_F(NewDrawingStylesTest, ThePaletteOfASecondNewDrawingLeavesItsEntitiesWhole) {
  ASSERT_TRUE(CreateNewDrawing(WorkFileName(path("House.kvd"))));
  keepActive();
  ASSERT_TRUE(CreateNewDrawing(WorkFileName(path("Shed.kvd"))));
  keepActive();
  std::vector<lgl_addr> lines;
  for (int i = 0; i < 200; ++i) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p2 = {1.0 * i, 10, 0};
    ASSERT_TRUE(ent_add(e));
    lines.push_back(e.addr);
  }
  PaletteStoreInDrawing();  // as a save does
  for (int i = 0; i < 200; ++i) {
    EntRecord e;
    ASSERT_TRUE(ent_get(e, lines[static_cast<size_t>(i)], false));
    ASSERT_EQ(e.kind, kEntLine) << i;
    const point p2 = e.line.p2;
    EXPECT_EQ(p2.x, 1.0 * i);
  }
}

}  // namespace
}  // namespace krvn::test
