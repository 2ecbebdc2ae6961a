// A reference clipped as a user clips one: Insert > External Reference >
// Clip, a click on the reference, F2 and two corners, the command left and
// the view refreshed; the reference is drawn only inside its clip. The
// reference's file dialogs, the placement's and the manager's Redefine,
// start in the drawing folder; the placement's remembers the folder the
// chosen file came from.
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <filesystem>

#include "core/folders.h"
#include "core/settings.h"
#include "controls/preview_open_dialog.h"
#include "dialogs/xref_manager_dialog.h"
#include "database/entity_record.h"
#include "files/xref_attributes.h"
#include "geometry/matrix.h"
#include "gui/xref_gui_fixture.h"
#include "platform/paths.h"
#include "support/drawing_test.h"

namespace krvn::test {
namespace {

class XrefClipWindowTest : public XrefGuiFixture {
 protected:
  static EntRecord Reference() {
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kEntXRef) return e;
    ADD_FAILURE() << "no reference stored";
    return EntRecord{};
  }
  // The canvas pixel of a point of B as the reference places it.
  QPoint Placed(const EntRecord& ref, const point& p) const {
    const mat4 m = ref.matrix;
    point q;
    pnt_xform(p, q, m);
    return pixelOf(q);
  }
  void LookAway() { moveTo(QPoint(2, canvas()->height() - 3)); }
};

TEST_F(XrefClipWindowTest, TwoCornersAfterF2ClipTheReferenceToThemAfterARefresh) {
  const Line line = SaveLineDrawing(QPoint(150, 300), QPoint(550, 300));
  PlaceReferenceOfB();
  key(Qt::Key_F10, Qt::ShiftModifier);  // no second instance
  settle();
  const EntRecord ref = Reference();
  const QPoint left = Placed(ref, line.p1), right = Placed(ref, line.p2);
  ASSERT_GT(right.x() - left.x(), 300);
  const int row = left.y();
  LookAway();
  ASSERT_GT(inkAlong(screen(), left, right), 0.9) << "the whole line is shown first";

  menu("mXrefClip");
  const QPoint mid((left.x() + right.x()) / 2, row);
  click(mid);
  key(Qt::Key_F2);
  click(mid + QPoint(-50, -50));
  click(mid + QPoint(50, 50));
  key(Qt::Key_F10, Qt::ShiftModifier);  // the command ends
  menu("mRefresh");
  LookAway();
  const QImage shown = screen();
  EXPECT_GT(inkAlong(shown, mid + QPoint(-45, 0), mid + QPoint(45, 0)), 0.9) << "inside the clip";
  EXPECT_LT(inkAlong(shown, left + QPoint(5, 0), mid + QPoint(-60, 0)), 0.1) << "left of the clip";
  EXPECT_LT(inkAlong(shown, mid + QPoint(60, 0), right + QPoint(-5, 0)), 0.1) << "right of the clip";

  // Stored as the user left it: the clip on, its box the two corners.
  int32_t on = 0;
  ASSERT_TRUE(XrefAtrInt(Reference(), "KV-XCLIP_ON", on));
  EXPECT_EQ(on, 1);
  point lo, hi;
  ASSERT_TRUE(XrefAtrPoint(Reference(), "KV-XCLIP_MIN", lo));
  ASSERT_TRUE(XrefAtrPoint(Reference(), "KV-XCLIP_MAX", hi));
  const point c1 = drawingAt(mid + QPoint(-50, 50)), c2 = drawingAt(mid + QPoint(50, -50));
  EXPECT_NEAR(lo.x, c1.x, 1e-6);
  EXPECT_NEAR(lo.y, c1.y, 1e-6);
  EXPECT_NEAR(hi.x, c2.x, 1e-6);
  EXPECT_NEAR(hi.y, c2.y, 1e-6);
}

TEST_F(XrefClipWindowTest, TheReferenceDialogStartsInTheDrawingFolderAndRemembersTheChosenOne) {
  SaveLineDrawing(QPoint(150, 300), QPoint(550, 300));
  ASSERT_NE(newDrawing("A.kvd"), nullptr);
  const std::filesystem::path drawings = std::filesystem::path(drawingFile("B.kvd")).parent_path();
  // A second folder the reference is chosen from.
  const std::filesystem::path other = drawings / "Others";
  std::filesystem::create_directories(other);
  std::filesystem::copy_file(drawingFile("B.kvd"), other / "B.kvd");

  auto openedIn = [&](const std::filesystem::path& chosen) {
    std::string folder;
    whenModalShows([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      folder = dialog->directory().absolutePath().toStdString();
      dialog->selectFile(QString::fromStdString(chosen.string()));
      static_cast<QDialog*>(dialog)->accept();
    });
    menu("mInsXRef");
    key(Qt::Key_F10, Qt::ShiftModifier);  // no instance is placed
    settle();
    return std::filesystem::weakly_canonical(folder);
  };
  EXPECT_EQ(openedIn(other / "B.kvd"), std::filesystem::weakly_canonical(drawings));
  EXPECT_EQ(openedIn(drawings / "B.kvd"), std::filesystem::weakly_canonical(other));
}

TEST_F(XrefClipWindowTest, TheManagersRedefineStartsInTheDrawingFolder) {
  SaveLineDrawing(QPoint(150, 300), QPoint(550, 300));
  PlaceReferenceOfB();
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  const std::filesystem::path drawings = std::filesystem::path(drawingFile("B.kvd")).parent_path();
  // As in a later session whose settings never had the entry set.
  Write_Ini_String(kPathsSection, PathKeyName(PATH_XREF), "");
  ASSERT_TRUE(ReadPathKey(PATH_XREF).empty());
  std::string folder;
  bool asked = false;
  whenModalShows([&](QWidget* w) {
    auto* mgr = dynamic_cast<TXRefMgr*>(w);
    ASSERT_NE(mgr, nullptr);
    mgr->XrefListBox->item(0)->setSelected(true);
    // The chooser opens inside the manager's own modal loop.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [&, timer, mgr] {
      auto* chooser = dynamic_cast<TPreviewOpenDialog*>(QApplication::activeModalWidget());
      if (!chooser || chooser == static_cast<QWidget*>(mgr)) return;
      timer->stop();
      timer->deleteLater();
      asked = true;
      folder = chooser->directory().absolutePath().toStdString();
      static_cast<QDialog*>(chooser)->reject();
    });
    timer->start();
    mgr->RedefineButton->click();
    mgr->reject();
  });
  menu("mXrefManager");
  settle();
  ASSERT_TRUE(asked) << "Redefine asks for the file";
  EXPECT_EQ(std::filesystem::weakly_canonical(folder), std::filesystem::weakly_canonical(drawings));
}

}  // namespace
}  // namespace krvn::test
