// A millimetre plan made by ezdxf, opened the way the command line opens
// it (the program started with the file's name) and taken with the import
// dialog's OK: the new drawing is in millimetres, every readout of the
// status bar says so, and the dimensions show the words their geometry
// blocks show.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/address_space.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "exchange/drawing_dimensions.h"
#include "exchange/dwg/dwg_exchange.h"
#include "exchange/ezdxf_script.h"
#include "shell/drawform.h"
#include "shell/file_handoff.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "shell/toolbar_status.h"
#include "shell/toolbars.h"
#include "support/real_window.h"
#include "text/dimensions/dim_shown_text.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

// A 6000 line dimensioned in a style of whole numbers and in ezdxf's own
// style (whose length factor of 100 makes its block show "600000").
constexpr const char* kPlan = R"(
doc = ezdxf.new('R2000', setup=True)
doc.units = 4
msp = doc.modelspace()
doc.dimstyles.new('WHOLE', dxfattribs={'dimdec': 0, 'dimzin': 8, 'dimtxt': 120, 'dimasz': 120})
msp.add_line((0, 0), (6000, 0))
msp.add_linear_dim(base=(0, 500), p1=(0, 0), p2=(6000, 0), dimstyle='EZDXF').render()
msp.add_linear_dim(base=(0, 1000), p1=(0, 0), p2=(6000, 0), dimstyle='WHOLE').render()
doc.saveas('plan_mm.dxf')
for d in sorted(msp.query('DIMENSION'), key=lambda d: d.dxf.defpoint[1]):
    words = [e.plain_text() if e.dxftype() == 'MTEXT' else e.dxf.text
             for e in d.virtual_entities() if e.dxftype() in ('MTEXT', 'TEXT')]
    print('shown', '|'.join(words))
)";

class DxfDimensionUnitsWindowTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    dxf::InstallDwgExchangeServices();
    InstallFileHandoffTargets();
    folder = fs::path(drawingFile("x")).parent_path().string();
    fs::create_directories(folder);
  }
  // The program started with the file named on its command line.
  void StartWith(const std::string& nativeFile) {
    std::vector<std::string> args = {"krvnwin", nativeFile};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    for (const std::string& a : HandOverArguments(static_cast<int>(argv.size()), argv.data()))
      mainWindow().ReceiveArgument(a);
    settle();
  }
  static std::string Pane(int32_t n) {
    TMainToolbars* t = MainToolbars();
    return t && t->Coordinates() ? t->Coordinates()->PaneText(n) : std::string();
  }
  static bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  }
  // The active drawing's dimensions, lowest line first.
  static std::vector<EntRecord> Dimensions() {
    std::vector<EntRecord> dims = test::DrawingDimensions();
    std::sort(dims.begin(), dims.end(), [](const EntRecord& a, const EntRecord& b) { return a.dim.p3.y < b.dim.p3.y; });
    return dims;
  }

  std::string folder;
};

TEST_F(DxfDimensionUnitsWindowTest, APlanInMillimetresOpensInMillimetresWithItsDimensionsWords) {
  const EzdxfLines shown = EzdxfWith(RunEzdxf(folder, kPlan), "shown");
  ASSERT_EQ(shown.size(), 2u);
  ASSERT_EQ(shown[0], std::vector<std::string>{"600000"});
  ASSERT_EQ(shown[1], std::vector<std::string>{"6000"});
  // The dialog's OK, with the unit it proposes.
  whenModalShows([](QWidget* form) { QTest::keyClick(form, Qt::Key_Return); });
  StartWith(drawingFile("plan_mm.dxf"));
  ASSERT_NE(ActiveDrawingWindow(), nullptr) << "the file opened no drawing";
  EXPECT_EQ(SavevarUnitSystem(), kUnitMillimetres);

  const std::vector<EntRecord> dims = Dimensions();
  ASSERT_EQ(dims.size(), 2u);
  EXPECT_EQ(DimShownText(dims[0]), "600000");
  EXPECT_EQ(DimShownText(dims[1]), "6000");

  moveTo(QPoint(100, 100));
  moveTo(QPoint(300, 200));
  const std::string mm = " " + msg_get(kMsgMillimetreLabel);
  for (int32_t pane : {1, 2, 5, 6}) EXPECT_TRUE(EndsWith(Pane(pane), mm)) << "pane " << pane << ": " << Pane(pane);
}

}  // namespace
}  // namespace krvn::test
