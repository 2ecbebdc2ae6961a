// The section settings and updates in the real main window: F8 of the
// section command opens the settings dialog, where a click on the
// fold-line colour panel switches unfolding and fold lines on and OK
// stores the records in the drawing; Shift+F9 opens the update menu, whose
// F1 and a click on a placed section regenerate it where it lies.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <cstring>
#include <vector>

#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "display/view_window.h"
#include "support/drawing_test.h"
#include "views3d/modelling_common.h"
#include "processing3d/section/section_dialog.h"
#include "processing3d/section/section_settings.h"
#include "processing3d/section/section_state.h"
#include "fixtures/section_scene.h"
#include "support/command_driver.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class SectionSettingsGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("SectionSettings.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
  }
  void Fn(int n) { key(Qt::Key_F1 + (n - 1) % 10, n > 10 ? Qt::ShiftModifier : Qt::NoModifier); }
  static SectnParms Stored() {
    SectnParms p{};
    std::vector<uint8_t> b(sizeof p);
    if (Get_AtrStruct(SavevarHeaderAtrFirst(), kSectnParmsAttribute, b.data(), sizeof p))
      std::memcpy(&p, b.data(), sizeof p);
    return p;
  }
};

TEST_F(SectionSettingsGuiTest, F8OpensTheSettingsAndOkStoresThem) {
  Fn(18);  // the root's Shift+F8: the 3D edit menu
  Fn(17);  // its Shift+F7: the section
  ASSERT_TRUE(StateOnStack(kMenuSection));
  ASSERT_EQ(+Stored().Unfold, 0);
  bool opened = false, unfolded = false, folds = false;
  QTimer::singleShot(0, [&] {
    auto* dlg = dynamic_cast<TfSectnDlg*>(QApplication::activeModalWidget());
    if (!dlg) return;
    opened = true;
    dlg->PickColour = [](int32_t&) { return false; };
    dlg->CBDrawFoldLines->setChecked(false);
    QTest::mouseClick(dlg->PFoldLineClr, Qt::LeftButton);
    unfolded = dlg->ChBUnfold->isChecked();
    folds = dlg->CBDrawFoldLines->isChecked();
    QTest::keyClick(dlg->ChBLimitZ, Qt::Key_Return);
  });
  Fn(8);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(unfolded);
  EXPECT_TRUE(folds);
  const SectnParms p = Stored();
  EXPECT_EQ(+p.Unfold, 1);
  EXPECT_EQ(+p.DrawFoldLines, 1);
  Fn(20);
  Fn(20);
}

TEST_F(SectionSettingsGuiTest, AMovedSectionIsRegeneratedFromTheUpdateMenu) {
  gridSnapOff();
  const double w = view_window.max.x - view_window.min.x, h = view_window.max.y - view_window.min.y;
  const double side = w / 8, height = h / 8;
  const point c{view_window.min.x + w * 0.25, view_window.min.y + h * 0.5, 0};
  ASSERT_NO_FATAL_FAILURE(AddSlabAndCutLine(c, side, height));
  menu("mRefresh");
  Fn(18);
  Fn(17);
  click(pixelOf(point{c.x, c.y + side / 2, 0}));
  click(pixelOf(point{c.x + side / 2, c.y + side / 2, 0}));
  Fn(1);
  const point at{view_window.min.x + w * 0.7, view_window.min.y + h * 0.5, 0};
  click(pixelOf(at));
  auto faces = [] {
    std::vector<EntRecord> out;
    ForEachEntityOfKind(kEntPolyline, [&](EntRecord& e) { out.push_back(e); });
    return out;
  };
  ASSERT_EQ(faces().size(), 1u);
  // The face is moved down by a quarter of the view.
  const double dy = -h / 4;
  for (const PvertRecord& pv : polyvert_readchain(ActiveAddrSpace(), Copy(faces()[0].pline.vfirst))) {
    PvertRecord q = pv;
    const point p = q.pnt;
    q.pnt = point{p.x, p.y + dy, p.z};
    polyvert_update(q);
  }
  menu("mRefresh");
  Fn(19);  // Shift+F9: the update menu
  Fn(1);   // regenerate
  // The face's bottom edge where it lies now.
  click(pixelOf(point{at.x, at.y + dy - height / 2, 0}));
  const std::vector<EntRecord> now = faces();
  ASSERT_EQ(now.size(), 1u);
  double minY = 1e300;
  for (const PvertRecord& pv : polyvert_readchain(ActiveAddrSpace(), Copy(now[0].pline.vfirst)))
    minY = std::min(minY, Copy(pv.pnt).y);
  EXPECT_NEAR(minY, at.y + dy - height / 2, height * 0.01);
  const QImage image = screen();
  EXPECT_GT(inkAlong(image, pixelOf(point{at.x - side * 0.8, at.y + dy - height / 2, 0}),
                     pixelOf(point{at.x + side * 0.8, at.y + dy - height / 2, 0}), 2),
            0.8);
  Fn(20);
  Fn(20);
  Fn(20);
}

}  // namespace
}  // namespace krvn::test
