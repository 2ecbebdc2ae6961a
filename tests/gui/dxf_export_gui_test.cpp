// File > Export > DXF in the real main window: a polyline clicked on the
// canvas, the export's file dialog with its options panel answered, the
// written file read back; the DWG item refuses before any dialog.
#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QRadioButton>

#include <filesystem>
#include <functional>
#include <string>

#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "exchange/dwg/dwg_exchange.h"
#include "exchange/dwg/dxf_reader.h"
#include "exchange/dwg/export_driver.h"
#include "platform/message_sink.h"
#include "support/real_window.h"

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

}  // namespace
}  // namespace krvn::test
