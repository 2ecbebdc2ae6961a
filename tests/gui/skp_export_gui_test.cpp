// File > Export > 3D model in the real window: the save dialog with its
// reference choice writes the drawing as a model of the chosen type through
// the exporter plug-in; a version only SketchUp's converter writes is
// refused with our message and nothing is written.
#include <gtest/gtest.h>

#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QRadioButton>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/messages.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "exchange/sketchup/skp_export_bridge.h"
#include "exchange/sketchup/skp_import_bridge.h"
#include "su_api.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

class SkpExportGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    const fs::path folder = nativePath("SketchUp/Import-Export");
    fs::create_directories(folder / "Support Files");
    fs::copy_file(KRVN_SKP_EXPORTER, folder / kSkpExporterLibrary, fs::copy_options::overwrite_existing);
    fs::copy_file(KRVN_SKP_EXPORT_MESSAGES, folder / "Support Files" / "KvSkpExporter_Messages.txt",
                  fs::copy_options::overwrite_existing);
    setMessageTexts("KrvnWin.Msg", {{kMsgSkpExportVersionRefused, "version refused"}});
  }

  // The next file dialog answered with the type entry and file, the
  // reference choice set to item; what the choice showed comes back.
  void Answer(int entry, const std::string& nativeFile, int item, QString& caption, bool& asSymbolsShown) {
    whenModalShows([=, &caption, &asSymbolsShown](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      auto* group = dialog->findChild<QGroupBox*>("RGSkpXrefs");
      ASSERT_NE(group, nullptr);
      caption = group->title();
      auto* asSymbols = dialog->findChild<QRadioButton*>("RBSkpXrefs1");
      ASSERT_NE(asSymbols, nullptr);
      asSymbolsShown = asSymbols->isChecked();
      dialog->findChild<QRadioButton*>(QStringLiteral("RBSkpXrefs%1").arg(item))->setChecked(true);
      dialog->selectNameFilter(dialog->nameFilters()[entry - 1]);
      dialog->selectFile(QString::fromStdString(nativeFile));
      static_cast<QDialog*>(dialog)->accept();
    });
  }

  static int32_t SavedVersion(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    char b[27] = {};
    in.read(b, sizeof b);
    int32_t v = 0;
    std::memcpy(&v, b + 23, 4);
    return v;
  }
};

TEST_F(SkpExportGuiTest, TheModelItemWritesTheChosenVersionAndRefusesNewerOnes) {
  ASSERT_NE(newDrawing("Plan.kvd"), nullptr);
  EntRecord square;
  ent_init(square, kEntPolygon);
  EntPolygon p = square.poly;
  p.nverts = 4;
  const point v[4] = {{0, 0, 0}, {320, 0, 0}, {320, 320, 0}, {0, 320, 0}};
  for (int i = 0; i < 4; ++i) {
    p.verts[i] = v[i];
    p.edgeflags[i] = 1;
  }
  square.poly = p;
  ASSERT_TRUE(ent_add(square));
  Write_Ini_Bool("SketchUp", "Export XRefs as Symbols", true);

  // Entry 5 of the type list is version 2015.
  const std::string file = drawingFile("Plan.skp");
  QString caption;
  bool asSymbolsShown = false;
  Answer(5, file, 0, caption, asSymbolsShown);
  menu("mExportskp");
  EXPECT_EQ(caption.toStdString(), msg_get(kMsgSkpXrefGroup));
  EXPECT_TRUE(asSymbolsShown) << "set from the setting";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(SavedVersion(file), 8);
  SUModelRef model = SU_INVALID;
  ASSERT_EQ(SUModelCreateFromFile(&model, file.c_str()), SU_ERROR_NONE);
  SUEntitiesRef top = SU_INVALID;
  SUModelGetEntities(model, &top);
  size_t faces = 0;
  SUEntitiesGetNumFaces(top, &faces);
  EXPECT_EQ(faces, 1u);
  SUModelRelease(&model);
  EXPECT_FALSE(Read_Ini_Bool("SketchUp", "Export XRefs as Symbols", true));
  EXPECT_EQ(Read_Ini_Integer("SketchUp", "Last Export", 0), 5);

  // Entry 3 is version 2017: our message, and no file.
  const size_t before = dialogs.size();
  const std::string newer = drawingFile("Newer.skp");
  Answer(3, newer, 1, caption, asSymbolsShown);
  menu("mExportskp");
  EXPECT_FALSE(asSymbolsShown);
  ASSERT_EQ(dialogs.size(), before + 1);
  EXPECT_EQ(dialogs.back().text, "version refused");
  EXPECT_FALSE(fs::exists(newer));
  EXPECT_TRUE(Read_Ini_Bool("SketchUp", "Export XRefs as Symbols", false));
}

}  // namespace
}  // namespace krvn::test
