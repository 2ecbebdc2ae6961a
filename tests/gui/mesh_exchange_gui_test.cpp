// File > Export > STL, VRML and the ray-trace scene from the menu, each
// through its file dialog to the file it writes, and a ".stl" file dropped
// on the drawing window placed as a symbol where the user clicks.
#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtWidgets/QFileDialog>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "geometry/matrix.h"
#include "database/symbol_table.h"
#include "core/folders.h"
#include "core/messages.h"
#include "exchange/mesh/stl_file.h"
#include "platform/message_sink.h"
#include "shell/main_window.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "file_drop.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

class MeshExchangeGuiTest : public FileDropTest {
 protected:
  static void AddTriangle() {
    EntRecord e;
    ent_init(e, kEntPolygon);
    e.poly.nverts = 3;
    const point v[3] = {{0, 0, 0}, {200, 0, 0}, {0, 200, 100}};
    for (int i = 0; i < 3; ++i) {
      e.poly.verts[i] = v[i];
      e.poly.edgeflags[i] = 1;
    }
    ASSERT_TRUE(ent_add(e));
  }

  // A binary STL file of one facet: the normal and the three corners.
  static std::string OneFacetStl(const std::array<float, 12>& f) {
    std::string b(80, ' ');
    const uint32_t count = 1;
    b.append(reinterpret_cast<const char*>(&count), 4);
    b.append(reinterpret_cast<const char*>(f.data()), sizeof(float) * f.size());
    b.append("  ");
    return b;
  }

  static std::string Slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(MeshExchangeGuiTest, TheThreeExportsWriteTheirFilesFromTheMenu) {
  ASSERT_NE(newDrawing("Model"), nullptr);
  AddTriangle();
  fs::create_directories(drawingFile("Out"));

  answerFileDialog(drawingFile("Out/model.stl"));
  menu("mExportSTL");
  const std::string stl = Slurp(drawingFile("Out/model.stl"));
  ASSERT_EQ(stl.size(), 84u + 50);
  EXPECT_EQ(stl.substr(0, 31), "STL file created using Korvane.");

  answerFileDialog(drawingFile("Out/model.wrl"));
  menu("mVRML");
  const std::string wrl = Slurp(drawingFile("Out/model.wrl"));
  EXPECT_EQ(wrl.rfind("#VRML V1.0 ascii\r\n", 0), 0u);
  EXPECT_NE(wrl.find("   0,1,2,-1\r\n"), std::string::npos);
  // Another program reads it: the triangle's corners and its one face.
  QProcess reader;
  reader.start("tovrmlx3d", {QString::fromStdString(drawingFile("Out/model.wrl")), "--encoding=xml"});
  ASSERT_TRUE(reader.waitForFinished(60000)) << "tovrmlx3d (Debian's view3dscene) did not run";
  const std::string x3d = reader.readAllStandardOutput().toStdString();
  EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
  EXPECT_NE(x3d.find("point=\"0 0 0 200 0 0 0 200 100\""), std::string::npos) << x3d;
  EXPECT_NE(x3d.find("coordIndex=\"0 1 2 -1\""), std::string::npos) << x3d;

  answerFileDialog(drawingFile("Out/model.pov"));
  menu("mRay");
  const std::string pov = Slurp(drawingFile("Out/model.pov"));
  ASSERT_GE(pov.size(), 18u);
  EXPECT_EQ(pov.substr(8, 10), std::string("GAMMA TGF\0", 10));
}

TEST_F(MeshExchangeGuiTest, ADroppedStlFileIsPlacedAsASymbolWhereTheUserClicks) {
  ASSERT_NE(newDrawing("Site"), nullptr);
  writeFile("part.stl", OneFacetStl({0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0}));
  Drop(nativePath("part.stl"));
  click(canvas()->rect().center());
  settle();
  int instances = 0;
  for (const EntRecord& e : StoredEntities()) instances += e.kind == kEntSymbol;
  EXPECT_EQ(instances, 1);
  std::vector<std::string> names;
  SymNameList(names);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].rfind("part_", 0), 0u);
}

// The VRML export's progress names what it does: it writes, it imports
// nothing.
TEST_F(MeshExchangeGuiTest, TheVrmlExportsProgressDoesNotSpeakOfAnImport) {
  ASSERT_NE(newDrawing("Model"), nullptr);
  AddTriangle();
  answerFileDialog(drawingFile("model.wrl"));
  menu("mVRML");
  settle();
  const std::string line = messageLine();
  EXPECT_EQ(line.find("mport"), std::string::npos) << line;
  EXPECT_NE(line.find("100"), std::string::npos) << line;
}

// Insert > STL asks for the file to read in an Open dialog, and the model,
// wherever the file put it, is placed by its middle where the user clicks.
TEST_F(MeshExchangeGuiTest, InsertStlOpensTheFileAndPlacesTheModelAtTheClick) {
  ASSERT_NE(newDrawing("Site"), nullptr);
  gridSnapOff();
  // One triangle 40 to 42 metres out along x, 10 to 11 along y.
  writeFile("Drawings/far.stl", OneFacetStl({0, 0, 1, 40, 10, 0, 42, 10, 0, 40, 11, 0}));
  const std::string before = Slurp(drawingFile("far.stl"));
  bool opened = false;
  whenModalShows([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    opened = dialog->acceptMode() == QFileDialog::AcceptOpen;
    dialog->selectFile(QString::fromStdString(drawingFile("far.stl")));
    static_cast<QDialog*>(dialog)->accept();
  });
  menu("mInsertSTL");
  EXPECT_TRUE(opened) << "an Open dialog, not a Save dialog";
  const QPoint at = canvas()->rect().center();
  click(at);
  settle();
  EXPECT_EQ(Slurp(drawingFile("far.stl")), before);
  std::vector<EntRecord> placed;
  for (const EntRecord& e : StoredEntities())
    if (e.kind == kEntSymbol) placed.push_back(e);
  ASSERT_EQ(placed.size(), 1u);
  SymRec sym;
  ASSERT_TRUE(FindSymbolByName(ActiveAddrSpace(), placed[0].sym.symname.str(), sym));
  const mat4 m = placed[0].matrix;
  point middle{(sym.extmin.x + sym.extmax.x) / 2, (sym.extmin.y + sym.extmax.y) / 2, sym.extmin.z};
  pnt_xform(middle, middle, m);
  const point clicked = drawingAt(at);
  EXPECT_NEAR(middle.x, clicked.x, 2 * (drawingAt(at + QPoint(1, 0)).x - clicked.x) + 1e-6);
  EXPECT_NEAR(middle.y, clicked.y, 2 * std::fabs(drawingAt(at + QPoint(0, 1)).y - clicked.y) + 1e-6);
}

// Insert > STL of a file of zero length: the error line names the file and
// no symbol is made.
TEST_F(MeshExchangeGuiTest, InsertStlOfAnEmptyFileSaysSoAndMakesNoSymbol) {
  ASSERT_NE(newDrawing("Site"), nullptr);
  writeFile("Drawings/empty.stl", "");
  whenModalShows([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(QString::fromStdString(drawingFile("empty.stl")));
    static_cast<QDialog*>(dialog)->accept();
  });
  menu("mInsertSTL");
  settle();
  const std::string line = platform::CurrentMessageSink().panelText(platform::Panel::Error);
  EXPECT_NE(line.find(msg_get(kMsgStlNoFacets)), std::string::npos) << line;
  EXPECT_NE(line.find("empty.stl"), std::string::npos) << line;
  std::vector<std::string> names;
  SymNameList(names);
  EXPECT_TRUE(names.empty());
  for (const EntRecord& e : StoredEntities()) EXPECT_NE(+e.kind, kEntSymbol);
  EXPECT_EQ(Slurp(drawingFile("empty.stl")), "");
}

// Insert > STL opens in the drawing's folder, not in the program's; once a
// file was taken, in that file's folder. The first look leaves the folder
// entry as it was: only the dialog starts elsewhere.
TEST_F(MeshExchangeGuiTest, InsertStlOpensInTheDrawingsFolderThenInTheFolderTaken) {
  ASSERT_NE(newDrawing("Site"), nullptr);
  const std::string kept = ReadPathKey(PATH_O2C);
  writeFile("Models/one.stl", OneFacetStl({0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0}));
  const fs::path models = fs::path(drawingFile("one.stl")).parent_path().parent_path() / "Models";
  ASSERT_TRUE(fs::exists(models / "one.stl"));
  struct Case {
    fs::path expected;
    fs::path take;  // empty: cancel
  };
  const fs::path drawings = fs::path(drawingFile("Site.kvd")).parent_path();
  const Case cases[] = {{drawings, {}}, {drawings, models / "one.stl"}, {models, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.take.string());
    std::string shown;
    whenModalShows([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      shown = dialog->directory().absolutePath().toStdString();
      if (c.take.empty()) {
        static_cast<QDialog*>(dialog)->reject();
      } else {
        dialog->selectFile(QString::fromStdString(c.take.string()));
        static_cast<QDialog*>(dialog)->accept();
      }
    });
    menu("mInsertSTL");
    settle();
    EXPECT_EQ(fs::weakly_canonical(shown), fs::weakly_canonical(c.expected));
    if (!c.take.empty()) {
      key(Qt::Key_Escape);
      settle();
    } else if (c.expected == drawings) {
      EXPECT_EQ(ReadPathKey(PATH_O2C), kept);
    }
  }
}

}  // namespace
}  // namespace krvn::test
