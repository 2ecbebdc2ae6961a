// Terrain from a points file as a user builds it in the real main window:
// Create > 3D Surfaces > TIN Surface, Shift+F7, the points-file settings
// with the size of one file unit, Continue and the file: the points come in
// where the file puts them, an area around them triangulates them, and a
// file that yields nothing says why.
#include <gtest/gtest.h>

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "platform/message_sink.h"
#include "processing3d/site/points_dialog.h"
#include "processing3d/site/points_file.h"
#include "support/command_driver.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

// The surveyed points in inches, as the user had them.
const point kSurvey[] = {{0, 0, 0},      {480, 0, 24},   {480, 360, 72}, {0, 360, 48},
                         {240, 180, 120}, {120, 300, 36}, {360, 60, 60}};

class SitePointsGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Site"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }

  std::string writePoints(const std::string& name, const std::string& separator) const {
    const std::string file = drawingFile(name);
    std::ofstream out(file, std::ios::binary);
    for (const point& p : kSurvey) out << p.x << separator << p.y << separator << p.z << "\r\n";
    return file;
  }

  // Shift+F7 in the triangulation menu: the settings dialog gets the unit
  // typed as the user types it, Continue, and the file dialog the file.
  void importPoints(const std::string& unitText, const std::string& file) {
    std::string shownUnit;
    whenModalShows([&, unitText, file](QWidget* w) {
      auto* edit = w->findChild<QLineEdit*>("Edit");
      auto* ok = w->findChild<QPushButton*>("BtnOk");
      ASSERT_NE(edit, nullptr);
      ASSERT_NE(ok, nullptr);
      shownUnit = edit->text().toStdString();
      edit->setText(QString::fromStdString(unitText));
      answerFileDialog(file);
      ok->click();
    });
    key(Qt::Key_F7, Qt::ShiftModifier);
    settle();
    unitShown = shownUnit;
  }

  static std::vector<EntRecord> Points() {
    std::vector<EntRecord> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kEntPoint) out.push_back(e);
    return out;
  }

  static std::string errorLine() { return platform::CurrentMessageSink().panelText(platform::Panel::Error); }

  std::string unitShown;
};

class SitePointsFileGuiTest : public SitePointsGuiTest, public testing::WithParamInterface<const char*> {};

TEST_P(SitePointsFileGuiTest, ImportedPointsLieAtTheirSizeAndAnAreaAroundThemGivesTheMesh) {
  const char* separator = GetParam();
  {
    menu("mTinSurface");
    ASSERT_TRUE(StateOnStack(1120));
    importPoints("1\"", writePoints("survey.txt", separator));
    // The field showed the stored unit as a distance: one foot at first,
    // the inch typed the time before.
    EXPECT_TRUE(unitShown == "1'-0\"" || unitShown == "0'-1\"") << unitShown;

    const std::vector<EntRecord> pts = Points();
    ASSERT_EQ(pts.size(), std::size(kSurvey)) << messageLine();
    for (size_t i = 0; i < pts.size(); ++i) {
      EXPECT_NEAR(pts[i].marker.p1.x, kSurvey[i].x * 32, 1e-6) << i;
      EXPECT_NEAR(pts[i].marker.p1.y, kSurvey[i].y * 32, 1e-6) << i;
      EXPECT_NEAR(pts[i].marker.p1.z, kSurvey[i].z * 32, 1e-6) << i;
    }

    // An area around them: the triangles of the network.
    menu("mWindowInRecalc");  // the whole drawing in the window
    const QImage shown = screen();
    for (const point& p : kSurvey) {
      const point at{p.x * 32, p.y * 32, p.z * 32};
      EXPECT_TRUE(inkNear(shown, pixelOf(at), 2)) << p.x << "," << p.y;
    }
    const QPoint lo = pixelOf(point{-50 * 32, -50 * 32, 0});
    const QPoint hi = pixelOf(point{530 * 32, 410 * 32, 0});
    key(Qt::Key_F3);  // window selection
    click(lo);
    click(hi);
    settle();
    int triangles = 0;
    for (const EntRecord& e : StoredEntities()) triangles += e.kind == kEntPolygon;
    EXPECT_GE(triangles, 6) << messageLine();
  }
}

INSTANTIATE_TEST_SUITE_P(CommasAndBlanks, SitePointsFileGuiTest, testing::Values(",", " "));

TEST_F(SitePointsGuiTest, AFileWithoutPointsSaysWhy) {
  const std::string file = drawingFile("notes.txt");
  std::ofstream(file, std::ios::binary) << "surveyed by J. Smith\r\nno points here\r\n";
  menu("mTinSurface");
  importPoints("1\"", file);
  EXPECT_TRUE(Points().empty());
  EXPECT_NE(errorLine().find(msg_get(kMsgPointsFileEmpty)), std::string::npos) << errorLine();
}

}  // namespace
}  // namespace krvn::test
