// File > Export > DXF in the real main window: a polyline clicked on the
// canvas, the export's file dialog with its options panel answered, the
// written file read back; the DWG item refuses before any dialog.
#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QRadioButton>

#include <filesystem>
#include <functional>
#include <vector>
#include <string>

#include "commands/state_machine.h"
#include "core/dimension_settings.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "exchange/dwg/dwg_exchange.h"
#include "exchange/dwg/dxf_reader.h"
#include "exchange/dwg/export_driver.h"
#include "platform/message_sink.h"
#include "support/real_window.h"
#include "text/dimensions/dim_linear.h"
#include "text/dimensions/dim_regen.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

class DxfExportGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Plan.kvd"), nullptr);
    gridSnapOff();
    dxf::InstallDwgExchangeServices();
  }
  void Exit() { key(Qt::Key_F10, Qt::ShiftModifier); }
  // Answers the next file dialog with the type entry and file, after a look
  // at its options panel.
  void answer(int entry, const std::string& nativeFile, std::function<void(QFileDialog*)> look) {
    whenModalShows([entry, nativeFile, look](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      asked = true;
      const QStringList filters = dialog->nameFilters();
      dialog->selectNameFilter(filters[entry - 1]);
      if (look) look(dialog);
      dialog->selectFile(QString::fromStdString(nativeFile));
      static_cast<QDialog*>(dialog)->accept();
    });
  }
  static inline bool asked = false;
};

// Export DXF opens in the drawing's folder, not in the program's.
TEST_F(DxfExportGuiTest, TheExportDialogOpensInTheDrawingsFolder) {
  std::string shown;
  whenModalShows([&shown](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    shown = dialog->directory().absolutePath().toStdString();
    static_cast<QDialog*>(dialog)->reject();
  });
  menu("mDxfAll");
  settle();
  const fs::path folder = fs::path(drawingFile("Plan.kvd")).parent_path();
  EXPECT_EQ(fs::weakly_canonical(shown), fs::weakly_canonical(folder));
}

TEST_F(DxfExportGuiTest, ClickedPolylineExportsAsR12AndAs2000) {
  // A polyline of three clicked vertices (Curves menu, polyline item).
  key(Qt::Key_F5, Qt::ShiftModifier);
  key(Qt::Key_F6, Qt::ShiftModifier);
  click(QPoint(150, 300));
  click(QPoint(450, 300));
  click(QPoint(450, 120));
  Exit();
  Exit();
  Exit();

  struct Case {
    int entry;  // the type list's entry: 9 R12, 6 2000
    const char* version;
  };
  for (const Case& c : {Case{9, "AC1009"}, Case{6, "AC1015"}}) {
    SCOPED_TRACE(c.version);
    const std::string out = drawingFile(std::string("Plan") + c.version + ".dxf");
    asked = false;
    bool panelShown = false;
    answer(c.entry, out, [&panelShown](QFileDialog* d) {
      panelShown = d->findChild<QCheckBox*>("ChkExplode3D") && d->findChild<QRadioButton*>("RBUnit1") &&
                   d->findChild<QCheckBox*>("ChkSelfXrefsOnly");
      QCheckBox* self = d->findChild<QCheckBox*>("ChkSelfXrefsOnly");
      if (self) {
        EXPECT_FALSE(self->isEnabled()) << "only with the binding choice";
      }
    });
    menu("mDxfAll");
    ASSERT_TRUE(asked);
    EXPECT_TRUE(panelShown);
    ASSERT_TRUE(fs::exists(out));
    dxf::DxfDrawing d;
    ASSERT_FALSE(dxf::DxfReadFile(out, d));
    EXPECT_EQ(d.header.acadVersion, c.version);
    // R12 has the polyline as POLYLINE, VERTEX records and SEQEND; 2000 as
    // one light-weight polyline.
    int polylines = 0, vertices = 0;
    for (const dxf::DxfEntity& e : d.modelSpace) {
      if (e.kind == dxf::kDxfPolyline || e.kind == dxf::kDxfLwPolyline) {
        ++polylines;
        EXPECT_EQ(e.flags & 1, 0) << "an open polyline";
        vertices += static_cast<int>(e.vertices.size());
      }
      if (e.kind == dxf::kDxfVertex) ++vertices;
    }
    EXPECT_EQ(polylines, 1);
    EXPECT_EQ(vertices, 3);
  }

  // The DWG item: our message, no dialog, no file.
  asked = false;
  const size_t files = std::distance(fs::directory_iterator(drawingFile("")), fs::directory_iterator());
  menu("mDwgAll");
  EXPECT_FALSE(asked);
  EXPECT_EQ(std::distance(fs::directory_iterator(drawingFile("")), fs::directory_iterator()),
            static_cast<std::ptrdiff_t>(files));
  const std::string refusal = msg_get(dxf::kMsgDwgNotWritten);
  ASSERT_FALSE(refusal.empty());
  EXPECT_NE(platform::CurrentMessageSink().panelText(platform::Panel::Error).find(refusal), std::string::npos);
}

// A dimension placed by three clicks goes out through File > Export > DXF as
// DIMENSION with its own "*D" block and style; the block holds the drawn
// lines, the DEFPOINTS points and the arrow inserts.
TEST_F(DxfExportGuiTest, ClickedDimensionExportsWithItsBlock) {
  const double u = drawingAt(QPoint(101, 100)).x - drawingAt(QPoint(1, 100)).x;
  SetSavevarDimOrientation(0);
  SetSavevarDimPieceOutput(kDimOutDraw);
  SetSavevarDimtxtsz(0.14 * u);
  mstate_result(kMenuDimLinear);
  settle();
  click(QPoint(150, 300));
  click(QPoint(450, 300));
  click(QPoint(300, 200));
  Exit();

  const std::string out = drawingFile("PlanDim.dxf");
  asked = false;
  answer(6, out, nullptr);
  menu("mDxfAll");
  ASSERT_TRUE(asked);
  dxf::DxfDrawing d;
  ASSERT_FALSE(dxf::DxfReadFile(out, d));
  std::vector<const dxf::DxfEntity*> dims;
  for (const dxf::DxfEntity& e : d.modelSpace)
    if (e.kind == dxf::kDxfDimension) dims.push_back(&e);
  ASSERT_EQ(dims.size(), 1u);
  EXPECT_EQ(dims[0]->blockName, "*D1");
  EXPECT_EQ(dims[0]->dimensionStyle, "KVDIM1");
  const dxf::DxfBlock* block = d.FindBlock("*D1");
  ASSERT_NE(block, nullptr);
  int lines = 0, defPoints = 0, arrows = 0;
  for (const dxf::DxfEntity& e : block->entities) {
    lines += e.kind == dxf::kDxfLine ? 1 : 0;
    defPoints += e.kind == dxf::kDxfPoint && e.layer == "DEFPOINTS" ? 1 : 0;
    arrows += e.kind == dxf::kDxfInsert ? 1 : 0;
  }
  EXPECT_GE(lines, 3);
  EXPECT_EQ(defPoints, 3);
  EXPECT_EQ(arrows, 2);
}

}  // namespace
}  // namespace krvn::test
