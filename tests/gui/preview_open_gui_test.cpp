// File > Open in the real window: clicking a drawing in the file list
// paints the image saved beside it in the preview column, and OK opens it.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QListView>
#include <filesystem>

#include "controls/preview_open_dialog.h"
#include "gui/xref_gui_fixture.h"
#include "shell/drawform.h"
#include "shell/drawing_windows.h"

namespace krvn::test {
namespace {

class PreviewOpenGuiTest : public XrefGuiFixture {};

TEST_F(PreviewOpenGuiTest, FileOpenPreviewsTheClickedDrawingsImageAndOpensIt) {
  SaveLineDrawing(QPoint(200, 300), QPoint(400, 300));
  std::filesystem::copy_file(drawingFile("B.kvd"), drawingFile("C.kvd"));
  QImage companion(80, 60, QImage::Format_RGB32);
  companion.fill(Qt::red);
  ASSERT_TRUE(companion.save(QString::fromStdString(drawingFile("C.png"))));
  int inked = -1;
  whenModalShows([&](QWidget* w) {
    auto* dialog = dynamic_cast<TPreviewOpenDialog*>(w);
    ASSERT_NE(dialog, nullptr) << "File > Open shows the preview dialog";
    auto* list = dialog->findChild<QListView*>("listView");
    ASSERT_NE(list, nullptr);
    // The folder is read and sorted in the background, so a row can still
    // move under the pointer: click C.kvd once both drawings are listed and
    // the order has held for a while, and click again, as a user would, if
    // the list changed under the first click.
    const auto rowOf = [&](const QString& name) {
      for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
        const QModelIndex at = list->model()->index(row, 0, list->rootIndex());
        if (at.data().toString() == name) return at;
      }
      return QModelIndex();
    };
    bool chosen = false;
    for (int attempt = 0; attempt < 5 && !chosen; ++attempt) {
      QModelIndex item;
      int steady = 0;
      QRect lastRect;
      for (int i = 0; i < 1000 && steady < 20; ++i) {
        QTest::qWait(10);
        item = rowOf("C.kvd");
        const bool both = item.isValid() && rowOf("B.kvd").isValid();
        const QRect rect = both ? list->visualRect(item) : QRect();
        steady = both && !rect.isEmpty() && rect == lastRect ? steady + 1 : 0;
        lastRect = rect;
      }
      ASSERT_TRUE(item.isValid()) << "C.kvd is listed";
      list->scrollTo(item);
      QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(item).center());
      for (int i = 0; i < 100 && !chosen; ++i) {
        settle();
        chosen = dialog->selectedFiles().join(";").contains("C.kvd");
        if (!chosen) QTest::qWait(10);
      }
    }
    ASSERT_TRUE(chosen) << "the click selects C.kvd";
    const QImage shown = dialog->FPaintBox->grab().toImage();
    inked = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (shown.pixelColor(x, y) == QColor(Qt::red)) ++inked;
    static_cast<QDialog*>(dialog)->accept();  // as OK does
  });
  menu("mOpen");
  EXPECT_EQ(inked, 80 * 60) << "C.png shows whole in the preview column";
  ASSERT_NE(window(), nullptr);
  EXPECT_NE(window()->Caption().find("C.kvd"), std::string::npos) << window()->Caption();
}

}  // namespace
}  // namespace krvn::test
