// File crunch in the real main window: the File menu's item opens the
// dialog on the drawing, its File item writes the reduced copy of the
// ticked layers, and Escape closes it without more.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>

#include "commands/dialog_commands.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "files/file_crunch.h"
#include "platform/paths.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class FileCrunchGuiTest : public RealWindowTest {
 protected:
  void TearDown() override {
    TfFileCrunch::SaveNameHook() = nullptr;
    RealWindowTest::TearDown();
  }
};

TEST_F(FileCrunchGuiTest, TheMenuItemShowsTheDialogWhichWritesTheTickedLayers) {
  ASSERT_NE(newDrawing("Crunch.kvd"), nullptr);
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p1 = {0, 0, 0};
  e.line.p2 = {100, 100, 0};
  ASSERT_TRUE(ent_add(e));
  ASSERT_TRUE(lyr_create("EMPTY"));
  const std::string small = platform::FromNativePath(drawingFile("Small.kvd"));
  TfFileCrunch::SaveNameHook() = [&](const std::string&) { return small; };
  bool shown = false;
  int listed = 0;
  whenModalShows([&](QWidget* w) {
    auto* f = dynamic_cast<TfFileCrunch*>(w);
    ASSERT_NE(f, nullptr);
    shown = true;
    auto* layers = f->findChild<QListWidget*>("CLBLayers");
    ASSERT_NE(layers, nullptr);
    listed = layers->count();
    f->findChild<QAction*>("mAEC")->trigger();
    QTest::keyClick(f, Qt::Key_Escape);
  });
  menu("mCrunchFile");
  settle();
  EXPECT_TRUE(shown);
  EXPECT_EQ(listed, 2);
  EXPECT_TRUE(platform::FileExists(small));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}


TEST_F(FileCrunchGuiTest, DialogCommandThreeThousandTwentyFourShowsTheDialogToo) {
  ASSERT_NE(newDrawing("Command.kvd"), nullptr);
  bool shown = false;
  whenModalShows([&](QWidget* w) {
    shown = dynamic_cast<TfFileCrunch*>(w) != nullptr;
    QTest::keyClick(w, Qt::Key_Escape);
  });
  menu_cmd_run(3024);
  settle();
  EXPECT_TRUE(shown);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(FileCrunchGuiTest, ClickingALayersBoxAndTheNoneItemUntickLayers) {
  ASSERT_NE(newDrawing("Boxes.kvd"), nullptr);
  ASSERT_TRUE(lyr_create("WALLS"));
  int32_t ticked = -1, afterNone = -1;
  whenModalShows([&](QWidget* w) {
    auto* f = dynamic_cast<TfFileCrunch*>(w);
    ASSERT_NE(f, nullptr);
    auto* layers = f->findChild<QListWidget*>("CLBLayers");
    EXPECT_EQ(layers->count(), 2);
    if (layers->count() != 2) {
      f->reject();
      return;
    }
    // A click on the second entry's box.
    const QRect row = layers->visualItemRect(layers->item(1));
    QTest::mouseClick(layers->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(row.left() + row.height() / 2, row.center().y()));
    ticked = 0;
    for (const TLyrInfo& l : f->layers) ticked += l.Ticked() ? 1 : 0;
    f->findChild<QAction*>("mLyrNone")->trigger();
    afterNone = f->AnyLayerTicked() ? 1 : 0;
    QTest::keyClick(f, Qt::Key_Escape);
  });
  menu("mCrunchFile");
  settle();
  EXPECT_EQ(ticked, 1);
  EXPECT_EQ(afterNone, 0);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace krvn::test
