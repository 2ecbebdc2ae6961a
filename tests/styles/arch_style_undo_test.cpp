// A style change is one undo step that gives the lists back field for field.
#include "database/undo_buffer.h"
#include "styles/arch/style_undo.h"
#include "styles/arch_style_fixture.h"

namespace krvn::test {
namespace {

using ArchStyleUndo = ArchStyleTest;

// Names and stored values of all three lists, in order.
std::vector<std::vector<uint8_t>> Everything(TStyleListObject& lists) { return lists.Snapshot(); }

TEST_F(ArchStyleUndo, AppliedChangeIsOneStep) {
  TKVUndoBuf& buf = UseUndo();
  buf.AddStop();
  std::string oak = "Oak";
  Lists().Doors().GetStyle(oak);
  SetSavevarDoorStyle("Oak");
  const auto before = Everything(Lists());

  ASSERT_TRUE(RecordStyleListChange(&space, "Door style", [&] {
    auto* door = dynamic_cast<TDoorStyleObj*>(Lists().Doors().GetStyle(oak));
    door->Rec().doorType = 3;
    door->Rec().fixedWidth = 1.0;
    std::string pine = "Pine";
    Lists().Doors().GetStyle(pine);
    SetSavevarDoorStyle("Pine");
  }));
  const auto after = Everything(Lists());
  ASSERT_NE(before, after);

  buf.UndoStep();
  EXPECT_EQ(Everything(Lists()), before);
  EXPECT_EQ(SavevarDoorStyle(), "Oak");
  buf.RedoStep();
  EXPECT_EQ(Everything(Lists()), after);
  EXPECT_EQ(SavevarDoorStyle(), "Pine");
  buf.UndoStep();
  EXPECT_EQ(Everything(Lists()), before);
}

TEST_F(ArchStyleUndo, UnchangedListsRecordNothing) {
  TKVUndoBuf& buf = UseUndo();
  buf.AddStop();
  const int32_t count = buf.Count();
  EXPECT_FALSE(RecordStyleListChange(&space, "Nothing", [] {}));
  EXPECT_EQ(buf.Count(), count);
}

}  // namespace
}  // namespace krvn::test
