// Style and material replace: the dialog's OK rule, wall styles replaced in
// the whole drawing, materials replaced on a selection, Undo and Redo.

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include <string>
#include <vector>

#include "architecture/walls.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/object_lists.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "display/redraw.h"
#include "edit2d/select_fixture.h"
#include "commands/selection.h"
#include "edit2d/style_replace.h"
#include "styles/arch/style_lists.h"
#include "style_tables/linetypes/line_type_table.h"

namespace krvn::test {
namespace {

class TwoMaterials : public MaterialHooks {
 public:
  bool MaterialName(TKVAddrSpace*, int32_t n, std::string& name) override {
    if (n < 1 || n > 2) return false;
    name = n == 1 ? "Oak" : "Pine";
    return true;
  }
  std::vector<std::string> LoadedMaterials() override { return {"Oak", "Pine"}; }
};

class StyleReplaceTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    InstallArchitecture();
    InstallLineTypeHooks();
    SetSavevarZBase(0.0);
    SetSavevarWallStyle(msg_get(4734));
    SetSvViewMode(0);
    SetSavevarSelMode(kSelEntity);
    SetMaterialHooks(&materials);
    SetStyleReplaceAsk([this](int32_t& kind, std::string& find, std::string& replace) {
      kind = answer.kind;
      find = answer.find;
      replace = answer.replace;
      return true;
    });
  }
  void TearDown() override {
    SetStyleReplaceAsk(nullptr);
    SetMaterialHooks(nullptr);
    SelectTest::TearDown();
  }
  lgl_addr Wall(point a, point b) {
    TKVWalls made(nullptr, kEntWall);
    made.AddPointEx(a, true, 8, false, true);
    made.AddPointEx(b, true, 8, false, true);
    made.SetHeight(96.0);
    EntRecord e;
    EntInitDefault(e, kEntWall, made.Id());
    AddEntity(e, layer.addr);
    return e.addr;
  }
  std::string StyleOf(lgl_addr a) {
    EntRecord e;
    if (!ent_get(e, a, true)) return "?";
    auto* w = dynamic_cast<TKVArch*>(space.objects->ObjectOf(e.addr));
    return w ? w->GetStyleName() : "?";
  }
  std::vector<std::string> Styles(const std::vector<lgl_addr>& walls) {
    std::vector<std::string> out;
    for (lgl_addr a : walls) out.push_back(StyleOf(a));
    return out;
  }
  void Start() {
    dwg_redraw(1, false, false);
    undo->AddStop();
    rootDepth = Depth();
    mstate_result(kMenuStyleReplace);
  }
  struct Answer {
    int32_t kind;
    std::string find, replace;
  } answer;
  TwoMaterials materials;
  int32_t rootDepth = 0;
};

TEST_F(StyleReplaceTest, TheOkButtonNeedsAReplaceNameOtherThanTheFindName) {
  if (!QApplication::instance()) {
    static int argc = 1;
    static char name[] = "edit2d_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
  }
  TFSearchReplace form([](int32_t item) {
    return item == 0 ? std::vector<std::string>{"Stud", "Brick"} : std::vector<std::string>{};
  });
  int32_t kind = kReplaceWallStyles;
  std::string find = msg_get(kMsgReplaceAny), replace = "Brick";
  QTimer::singleShot(0, &form, [&form] {
    EXPECT_FALSE(form.CBType->isEnabled());
    ASSERT_EQ(form.CBFind->count(), 3);  // "any", then the names sorted
    EXPECT_EQ(form.CBFind->itemText(1).toStdString(), "Brick");
    EXPECT_TRUE(form.BtnOk->isEnabled());
    form.CBReplace->setCurrentIndex(0);
    EXPECT_FALSE(form.BtnOk->isEnabled());
    form.CBFind->setCurrentIndex(2);
    form.CBReplace->setCurrentIndex(2);
    EXPECT_FALSE(form.BtnOk->isEnabled());
    form.CBReplace->setCurrentIndex(1);
    EXPECT_TRUE(form.BtnOk->isEnabled());
    form.BtnOk->click();
  });
  ASSERT_TRUE(form.Execute(kind, find, replace));
  EXPECT_EQ(kind, kReplaceWallStyles);
  EXPECT_EQ(find, "Stud");
  EXPECT_EQ(replace, "Brick");

  // Any other kind lets the user choose the type and starts with walls.
  kind = 7;
  QTimer::singleShot(0, &form, [&form] {
    EXPECT_TRUE(form.CBType->isEnabled());
    form.BtnCancel->click();
  });
  EXPECT_TRUE(form.Execute(kind, find, replace));  // the replace selection stood before
  EXPECT_EQ(kind, kReplaceWallStyles);
}

TEST_F(StyleReplaceTest, AnyWallStyleIsReplacedInTheWholeDrawingAndUndoPutsItBack) {
  const std::vector<lgl_addr> walls = {Wall({0, 10, 0}, {30, 10, 0}), Wall({0, 20, 0}, {30, 20, 0})};
  std::string brick = "Brick";
  SpaceStyleLists(&space)->Walls().GetStyle(brick);
  const auto before = Styles(walls);
  ASSERT_NE(before[0], "Brick");
  answer = {kReplaceWallStyles, msg_get(kMsgReplaceAny), "Brick"};
  Start();
  FnKey(10);
  EXPECT_EQ(Styles(walls), (std::vector<std::string>{"Brick", "Brick"}));
  EXPECT_EQ(ErrorText().substr(0, 1), "2");
  Exit();
  EXPECT_EQ(Depth(), rootDepth);

  undo->AddStop();
  undo->UndoStep();
  EXPECT_EQ(Styles(walls), before);
  undo->RedoStep();
  EXPECT_EQ(Styles(walls), (std::vector<std::string>{"Brick", "Brick"}));
}

TEST_F(StyleReplaceTest, AMaterialIsReplacedOnTheSelectedEntitiesThatCarryIt) {
  const lgl_addr oak = Line({0, 0, 0}, {10, 0, 0});
  const lgl_addr bare = Line({0, 5, 0}, {10, 5, 0});
  EntRecord e;
  ASSERT_TRUE(ent_get(e, oak, false));
  e.material = 1;
  ent_update(e);
  const std::string before = Drawing();
  answer = {kReplaceMaterials, "oak", "Pine"};
  Start();
  FnKey(3);  // a window over both lines
  Click(-1, -1);
  Click(11, 6);
  ASSERT_TRUE(ent_get(e, oak, false));
  EXPECT_EQ(e.material, 2);
  ASSERT_TRUE(ent_get(e, bare, false));
  EXPECT_EQ(e.material, 0);
  EXPECT_EQ(ErrorText().substr(0, 1), "1");
  Exit();

  const std::string after = Drawing();
  undo->AddStop();
  undo->UndoStep();
  EXPECT_EQ(Drawing(), before);
  undo->RedoStep();
  EXPECT_EQ(Drawing(), after);
}

TEST_F(StyleReplaceTest, WithoutAValidChoiceNothingIsApplied) {
  Line({0, 0, 0}, {10, 0, 0});
  const std::string before = Drawing();
  SetStyleReplaceAsk([](int32_t&, std::string&, std::string&) { return false; });
  Start();
  EXPECT_EQ(Depth(), rootDepth);  // not confirmed on entry: the command ends
  ModeRecord all;
  mode_init1(all);
  EXPECT_EQ(StyleReplaceApply(all, kReplaceMaterials, "Oak", "Pine", false), 0);
  EXPECT_EQ(Errors().back(), kMsgReplaceNoChoice);
  EXPECT_EQ(Drawing(), before);
}

}  // namespace
}  // namespace krvn::test
