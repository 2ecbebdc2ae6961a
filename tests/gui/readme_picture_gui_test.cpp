// The picture of the main window the README shows, made from the real
// window by the first drawing the README walks through: a room drawn click
// to click, a partition, a round table from the Curves menu, saved.
//
// Every run writes the picture into the build folder (readme/main-window.png
// beside bin/) and compares it with the README's, docs/main-window.png: a
// window that has come to look otherwise fails the case until the picture is
// made anew with KRVN_REFRESH_README_PICTURE=1, which writes the README's
// picture instead of comparing. A normal run leaves the source tree as it is.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtWidgets/QMainWindow>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/main_window.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class ReadmePictureGuiTest : public RealWindowTest {};

// Pixels whose colour differs by more than a little, out of all: the
// canvas's anti-aliasing and the text's may move by a shade from one build
// to the next.
double ShareDiffering(const QImage& a, const QImage& b) {
  int64_t n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 24) ++n;
    }
  return static_cast<double>(n) / (static_cast<double>(a.width()) * a.height());
}

TEST_F(ReadmePictureGuiTest, TheReadmeShowsTheMainWindowWithTheFirstDrawing) {
  ASSERT_NE(newDrawing("First plan.kvd"), nullptr);
  ASSERT_NE(canvas(), nullptr);
  gridSnapOff();
  const int w = canvas()->width(), h = canvas()->height();
  auto at = [&](double fx, double fy) { return QPoint(static_cast<int>(w * fx), static_cast<int>(h * fy)); };
  // The room: its corners clicked in turn, back to the first; a right click
  // ends the chain.
  for (const QPoint p : {at(0.15, 0.2), at(0.85, 0.2), at(0.85, 0.8), at(0.15, 0.8), at(0.15, 0.2)}) click(p);
  click(at(0.15, 0.2), Qt::RightButton);
  // A partition with an opening.
  click(at(0.55, 0.2));
  click(at(0.55, 0.45));
  click(at(0.55, 0.45), Qt::RightButton);
  click(at(0.55, 0.6));
  click(at(0.55, 0.8));
  click(at(0.55, 0.8), Qt::RightButton);
  // The table: Curves (Shift+F5), circle by centre and radius (Shift+F1).
  key(Qt::Key_F5, Qt::ShiftModifier);
  key(Qt::Key_F1, Qt::ShiftModifier);
  click(at(0.33, 0.5));
  click(at(0.40, 0.5));
  // Exit (Shift+F10) leaves the circle command, then the Curves menu.
  const std::vector<std::string> curves = keyCaptions();
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_NE(keyCaptions(), curves) << "back at the root menu";
  menu("mSave");
  settle();
  int lines = 0, circles = 0;
  for (const EntRecord& e : StoredEntities()) {
    lines += e.kind == kEntLine;
    circles += e.kind == kEntCircle;
  }
  ASSERT_EQ(lines, 6);
  ASSERT_EQ(circles, 1);

  // The pointer rests off the drawing, where its cross-hair crosses nothing.
  moveTo(QPoint(w - 3, h - 3));
  settle();
  const QImage shown = mainWindow().grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(shown.isNull());
  const QString built = QCoreApplication::applicationDirPath() + "/../readme/main-window.png";
  QDir().mkpath(QFileInfo(built).path());
  ASSERT_TRUE(shown.save(built)) << built.toStdString();

  const QString kept = QString::fromStdString(std::string(KRVN_TEST_FIXTURES_DIR) + "/../../docs/main-window.png");
  if (qEnvironmentVariableIntValue("KRVN_REFRESH_README_PICTURE") == 1) {
    ASSERT_TRUE(shown.save(kept)) << kept.toStdString();
    return;
  }
  const QImage readme = QImage(kept).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(readme.isNull()) << kept.toStdString() << " is missing: KRVN_REFRESH_README_PICTURE=1 makes it";
  ASSERT_EQ(readme.size(), shown.size()) << "the README's picture is of another size: see " << built.toStdString()
                                         << "; KRVN_REFRESH_README_PICTURE=1 makes it anew";
  EXPECT_LT(ShareDiffering(readme, shown), 0.002)
      << "the main window looks otherwise than the README shows: see " << built.toStdString()
      << "; KRVN_REFRESH_README_PICTURE=1 makes the README's picture anew";
}

}  // namespace
}  // namespace krvn::test
