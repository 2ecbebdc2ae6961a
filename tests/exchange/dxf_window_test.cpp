// DXF files in and out of the real main window, from the support tree as
// it is built (nothing written into it first): File > Import of a file
// ezdxf wrote, and a plan taken out through File > Export > DXF and back in
// through File > Import into a new drawing.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QFileDialog>

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "core/message_lines.h"
#include "core/messages.h"
#include "database/address_space.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "exchange/dwg/dwg_exchange.h"
#include "exchange/dwg/import_dwg_file.h"
#include "exchange/dxf_window_fixture.h"
#include "exchange/ezdxf_script.h"
#include "platform/message_sink.h"
#include "shell/drawform.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

class DxfWindowTest : public DxfWindowFixture {
 protected:
  // The kinds on each layer of the active drawing that holds any, by the
  // layer's name in capitals.
  static std::map<std::string, std::multiset<int>> KindsByLayer() {
    std::map<std::string, std::multiset<int>> out;
    TKVAddrSpace* space = ActiveAddrSpace();
    LyrRecord l;
    for (lgl_addr la = space->firstLayer; !isnil(la) && ReadLayerRecord(space, la, l); la = l.next) {
      std::string name = GetFullLayerName(l);
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EntRecord e;
      for (lgl_addr a = l.entfirst; !isnil(a) && out[name].size() < 10000 && ent_getin(e, space, a, false); a = e.next)
        out[name].insert(e.kind);
      if (out[name].empty()) out.erase(name);
    }
    return out;
  }
};

// A fresh install imports a DXF file: the assignment settings the import
// needs ship with the support tree.
TEST_F(DxfWindowTest, AFreshInstallImportsADxfFile) {
  ASSERT_NE(newDrawing("Plan.kvd"), nullptr);
  ASSERT_FALSE(RunEzdxf(folder, R"(
doc = ezdxf.new('R2000')
doc.units = 1
doc.layers.new('Walls')
for i in range(3): doc.modelspace().add_line((0, i), (10, i), dxfattribs={'layer': 'Walls'})
doc.saveas('walls.dxf')
print('saved')
)").empty());
  importFile(drawingFile("walls.dxf"));
  EXPECT_TRUE(assigned);
  const std::string error = platform::CurrentMessageSink().panelText(platform::Panel::Error);
  EXPECT_EQ(error.find(msg_get(dxf::kMsgImportTableMissing)), std::string::npos) << error;
  const std::map<std::string, std::multiset<int>> kinds = KindsByLayer();
  ASSERT_EQ(kinds.count("WALLS"), 1u) << error;
  EXPECT_EQ(kinds.at("WALLS"), (std::multiset<int>{kEntLine, kEntLine, kEntLine}));
}

// A polyline and a line clicked on two layers, exported through File >
// Export > DXF (ezdxf's audit finds nothing in the file) and imported into
// a new drawing: the same kinds on the same layers.
TEST_F(DxfWindowTest, APlanExportedAndImportedComesBackOnItsLayers) {
  ASSERT_NE(newDrawing("Plan.kvd"), nullptr);
  gridSnapOff();
  auto exitMenu = [this] { key(Qt::Key_F10, Qt::ShiftModifier); };
  // A polyline of three vertices (Curves menu, polyline item).
  key(Qt::Key_F5, Qt::ShiftModifier);
  key(Qt::Key_F6, Qt::ShiftModifier);
  click(QPoint(150, 300));
  click(QPoint(450, 300));
  click(QPoint(450, 120));
  exitMenu();
  exitMenu();
  exitMenu();
  const std::map<std::string, std::multiset<int>> drawn = KindsByLayer();
  ASSERT_FALSE(drawn.empty());

  const std::string out = drawingFile("PlanOut.dxf");
  whenModalShows([out](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->selectNameFilter(dialog->nameFilters()[5]);  // DXF 2000
    dialog->selectFile(QString::fromStdString(out));
    static_cast<QDialog*>(dialog)->accept();
  });
  menu("mDxfAll");
  ASSERT_TRUE(fs::exists(out));
  const EzdxfLines audit = RunEzdxf(fs::path(out).parent_path().string(),
                                    "doc = ezdxf.readfile('PlanOut.dxf')\nprint('audit', len(doc.audit().errors))\n");
  ASSERT_EQ(EzdxfWith(audit, "audit").size(), 1u);
  EXPECT_EQ(EzdxfWith(audit, "audit")[0][0], "0");

  ASSERT_NE(newDrawing("Copy.kvd"), nullptr);
  importFile(out);
  EXPECT_EQ(KindsByLayer(), drawn);
}

}  // namespace
}  // namespace krvn::test
