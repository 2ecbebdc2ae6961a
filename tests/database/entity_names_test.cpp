#include "database/entity_names.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/messages.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/object_entities.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class EntityNamesTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    SetMessages("KrvnWin.Msg", {{1062, "Line"}, {1078, "Polyline"}, {642, "Unknown"}, {5725, "Arrows"},
                                {5427, "Arrow"}});
    SetMessages("KrvnWin3.Msg", {{1296, "Attribute text"}, {1642, "Obj=Object entity"}, {1647, "Door=Door leaf"}});
  }
  // Replaces lines of a message file of the program folder.
  void SetMessages(const std::string& file, const std::vector<std::pair<int, std::string>>& texts) {
    setMessageTexts(file, {texts.begin(), texts.end()});
  }
  EntRecord ArrowPolyline() {
    EntRecord e;
    ent_init(e, kEntPolyline);
    AtrRecord a;
    atr_init(a, kAtrInteger);
    SetAtrName(a, "*KV-ARROW");
    EXPECT_TRUE(atr_link2ent(a, e));
    return e;
  }
};

TEST_F(EntityNamesTest, KindNames) {
  const struct {
    int32_t kind;
    int max;
    int caseArg;
    const char* name;
  } cases[] = {
      {1, 255, 0, "Line"},       {1, 255, 1, "LINE"},        {1, 255, 2, "line"},
      {1, 255, -1, "line"},      {25, 4, 0, "Poly"},         {15, 255, 0, "Attribute text"},
      {29, 255, 0, "Unknown"},   {0, 255, 1, "UNKNOWN"},     {46, 255, 0, "Unknown"},
      {99, 255, 0, "Unknown"},   {101, 255, 0, "Unknown"},   {-3, 255, 0, "Unknown"},
      {100, 255, 0, "Arrows"},    {35, 255, 0, "Door leaf"},  {35, 255, 1, "DOOR LEAF"},
      {40, 255, 0, "Object entity"}, {30, 255, 0, "Object entity"},
  };
  for (const auto& c : cases) {
    std::string s = "old";
    enttypename(s, c.max, c.kind, c.caseArg);
    EXPECT_EQ(s, c.name) << c.kind << " " << c.caseArg;
  }
}

TEST_F(EntityNamesTest, EntityNamesByObjectArrowAndKind) {
  EntRecord line;
  ent_init(line, kEntLine);
  EntRecord pline;
  ent_init(pline, kEntPolyline);
  const EntRecord arrow = ArrowPolyline();

  // An object entity without its object is named by its kind.
  EntRecord door;
  ent_clear(door);
  door.kind = kEntDoor;
  door.space = AddrSpaceIdOf(&space);
  lgl_addr a;
  setnil(a);
  ASSERT_TRUE(blk_alloc(&space, a, 1, true));
  door.addr = a;
  std::string s;
  entname(s, 255, door, true, 0);
  EXPECT_EQ(s, "Door leaf");

  TKVEntityObj* obj = objent_attach(door, kEntDoor, false, false);
  ASSERT_NE(obj, nullptr);
  const struct {
    const EntRecord* e;
    bool shortName;
    int caseArg;
    const char* name;
  } cases[] = {
      {&line, false, 0, "Line"},       {&line, true, 1, "LINE"},        {&pline, false, 0, "Polyline"},
      {&arrow, false, 0, "Arrow"},     {&arrow, true, 1, "ARROW"},      {&arrow, false, 2, "arrow"},
      {&door, true, 0, "Door"},        {&door, false, 0, "Door leaf"},  {&door, false, 1, "DOOR LEAF"},
  };
  for (const auto& c : cases) {
    entname(s, 255, *c.e, c.shortName, c.caseArg);
    EXPECT_EQ(s, c.name) << c.name;
  }
  entname(s, 3, door, false, 0);
  EXPECT_EQ(s, "Doo");

  // Appending keeps what the destination holds and cuts at its width.
  s = "Kind: ";
  strcat_entname(s, 255, arrow, false, 1);
  EXPECT_EQ(s, "Kind: ARROW");
  s = "Kind: ";
  strcat_entname(s, 10, door, false, 0);
  EXPECT_EQ(s, "Kind: Door");
  s = std::string(12, 'x');
  strcat_entname(s, 12, line, false, 0);
  EXPECT_EQ(s, std::string(12, 'x'));
  objent_free(obj);
}

}  // namespace
}  // namespace krvn
