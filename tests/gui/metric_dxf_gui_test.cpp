// Plans in metres and in millimetres, written by ezdxf as another program
// writes them, opened in the real main window with the import dialog
// answered, then exported as DXF again and read back by ezdxf: the dialog
// proposes the unit the file declares, the plan comes in at its size, and
// what is written reads at the size drawn in the unit chosen.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <algorithm>
#include <filesystem>
#include <string>

#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/extents.h"
#include "database/iteration_modes.h"
#include "exchange/dwg/assign_form.h"
#include "exchange/dwg/assign_table.h"
#include "exchange/dwg/dwg_exchange.h"
#include "exchange/ezdxf_script.h"
#include "platform/paths.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

constexpr double kMm = 1 / 0.79375;  // drawing units

class MetricDxfGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(platform::WriteWholeFile(dxf::AssignSettingsFilePath(), "[DEFAULTS]\r\n"), 0);
    Write_Ini_Bool("DXF_DWG", "Interactive", true);
    fs::create_directories(fs::path(drawingFile("x")).parent_path());
    dxf::InstallDwgExchangeServices();
  }
  // The outer wall of a house of 8 by 6 m, 0.3 m thick, in file units of
  // perMetre a metre.
  void writePlan(const std::string& name, int insUnits, double perMetre) {
    const std::string folder = fs::path(drawingFile(name)).parent_path().string();
    const std::string f = std::to_string(perMetre);
    RunEzdxf(folder, "doc = ezdxf.new('R2010')\ndoc.units = " + std::to_string(insUnits) + "\nf = " + f +
                         "\nmsp = doc.modelspace()\n"
                         "for a, b in ((0, 0), (8, 6)), ((0.3, 0.3), (7.7, 5.7)):\n"
                         "    msp.add_lwpolyline([(a[0] * f, a[1] * f), (b[0] * f, a[1] * f), (b[0] * f, b[1] * f),"
                         " (a[0] * f, b[1] * f)], close=True)\n"
                         "doc.saveas('" + name + "')\nprint('saved')\n");
  }
  // Opens the file; the import dialog's proposal is noted, then the unit
  // item chosen (-1: as proposed) and OK pressed.
  std::string open(const std::string& name, int item) {
    std::string proposed;
    // The open's file dialog comes first: this waits for the import's own.
    auto* timer = new QTimer;
    timer->setInterval(5);
    int ticks = 0;
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
      auto* form = dynamic_cast<dxf::TAssignForm*>(QApplication::activeModalWidget());
      if (!form && ++ticks < 4000) return;
      timer->stop();
      timer->deleteLater();
      if (!form) return;
      proposed = form->ComboBase->currentText().toStdString();
      if (item >= 0) form->ComboBase->setCurrentIndex(item);
      QTest::mouseClick(form->BtnOk, Qt::LeftButton);
    });
    timer->start();
    EXPECT_NE(openDrawing(name), nullptr);
    EXPECT_FALSE(proposed.empty()) << "no import dialog";
    return proposed;
  }
  // The largest x of the drawing's entities as drawn.
  static double RightmostX() {
    ModeRecord m;
    mode_init(m);
    mode_lyr(m, 2);
    point min, max;
    mode_extents(m, min, max, 0);
    return max.x;
  }
  // File > Export > DXF as 2000, the unit item of the options panel chosen;
  // ezdxf's $INSUNITS and the extents of what was written.
  std::vector<std::string> exportAndRead(const std::string& name, int unitItem) {
    const std::string out = drawingFile(name);
    whenModalShows([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      dialog->selectNameFilter(dialog->nameFilters()[5]);
      auto* unit = dialog->findChild<QRadioButton*>(QStringLiteral("RBUnit%1").arg(unitItem));
      ASSERT_NE(unit, nullptr);
      unit->setChecked(true);
      dialog->selectFile(QString::fromStdString(out));
      static_cast<QDialog*>(dialog)->accept();
    });
    menu("mDxfAll");
    EXPECT_TRUE(fs::exists(out));
    const EzdxfLines lines = RunEzdxf(fs::path(out).parent_path().string(),
                                      "from ezdxf import bbox\ndoc = ezdxf.readfile('" + fs::path(out).filename().string() +
                                          "')\nb = bbox.extents(doc.modelspace())\n"
                                          "print(doc.header.get('$INSUNITS', 0), round(b.extmin.x, 3), round(b.extmax.x, 3))\n");
    return lines.empty() ? std::vector<std::string>{} : lines.front();
  }
};

TEST_F(MetricDxfGuiTest, APlanInMetresComesInAtItsSizeAndGoesOutInMetres) {
  for (int item : {-1, 4}) {  // as proposed, and Meters chosen
    SCOPED_TRACE(item);
    const std::string name = "Metres" + std::to_string(item + 1) + ".dxf";
    writePlan(name, 6, 1.0);
    EXPECT_EQ(open(name, item), "Meters");
    EXPECT_EQ(SavevarUnitSystem(), 3);
    EXPECT_NEAR(RightmostX(), 8000 * kMm, 1e-6 * 8000 * kMm) << "the right wall at 8 m";
  }
  EXPECT_EQ(exportAndRead("Out-m.dxf", 4), (std::vector<std::string>{"6", "0.0", "8.0"}));
}

TEST_F(MetricDxfGuiTest, APlanInMillimetresComesInAtItsSizeAndGoesOutInMillimetres) {
  for (int item : {-1, 2}) {
    SCOPED_TRACE(item);
    const std::string name = "Millimetres" + std::to_string(item + 1) + ".dxf";
    writePlan(name, 4, 1000.0);
    EXPECT_EQ(open(name, item), "Millimeters");
    EXPECT_EQ(SavevarUnitSystem(), 7);
    EXPECT_NEAR(RightmostX(), 8000 * kMm, 1e-6 * 8000 * kMm);
  }
  EXPECT_EQ(exportAndRead("Out-mm.dxf", 2), (std::vector<std::string>{"4", "0.0", "8000.0"}));
  EXPECT_EQ(exportAndRead("Out-mm-m.dxf", 4), (std::vector<std::string>{"6", "0.0", "8.0"}));
}

}  // namespace
}  // namespace krvn::test
