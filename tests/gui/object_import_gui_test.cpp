// Insert > 3DS in the real window: the file chosen in the import dialog is
// brought in as a symbol and placed where the user clicks, Undo takes the
// placement and then the import back (the material table aside, which keeps
// no undo records) and Redo brings both again; cancelling the dialog ends the command with nothing
// placed.
#include <gtest/gtest.h>

#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <sstream>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/symbol_table.h"
#include "o2c/export/scene_export.h"
#include "support/command_driver.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class ObjectImportGuiTest : public RealWindowTest {
 protected:
  // A 3DS file of one triangle, written by the program's own 3DS export of
  // a scratch entity list (the drawing keeps nothing of it).
  void WriteTriangle3ds(const std::string& file) {
    EntRecord e;
    ent_init(e, kEntPolygon);
    e.poly.nverts = 3;
    const point v[3] = {{0, 0, 0}, {3200, 0, 0}, {0, 3200, 0}};
    for (int i = 0; i < 3; ++i) {
      e.poly.verts[i] = v[i];
      e.poly.edgeflags[i] = 1;
    }
    e.layer = SavevarCurrentLayer();
    const std::vector<EntRecord> only{e};
    TViewVazez vazez(false);
    vazez.settings.threeDs = true;
    ASSERT_TRUE(vazez.Export(file, &only));
  }

  // The stored drawing as text: entities, layers, symbols. The material
  // table keeps no undo records and is left out.
  static std::string Whole() {
    std::ostringstream out;
    for (const EntRecord& e : StoredEntities()) {
      out << int{e.kind} << " c" << int32_t{e.color};
      if (e.kind == kEntSymbol) out << " sym";
      out << "\n";
    }
    TKVAddrSpace* space = ActiveAddrSpace();
    lgl_addr a;
    lyr_firstin(space, a);
    LyrRecord l;
    for (int n = 0; n < 1000 && ReadLayerRecord(space, a, l); ++n, a = l.next)
      out << "layer " << GetFullLayerName(l) << " m" << int16_t{l.material} << "\n";
    std::vector<std::string> names;
    SymNameList(names);
    for (const std::string& n : names) out << "symbol " << n << "\n";
    return out.str();
  }

  static int Instances() {
    int n = 0;
    for (const EntRecord& e : StoredEntities()) n += e.kind == kEntSymbol;
    return n;
  }
};

TEST_F(ObjectImportGuiTest, Insert3dsPlacesTheChosenFileAsASymbolAndUndoTakesItBack) {
  ASSERT_NE(newDrawing("Yard"), nullptr);
  gridSnapOff();
  WriteTriangle3ds(drawingFile("tri.3ds"));
  const std::string before = Whole();

  answerFileDialog(drawingFile("tri.3ds"));
  menu("mInsert3ds");
  const QPoint at = canvas()->rect().center();
  click(at);
  settle();
  ASSERT_EQ(Instances(), 1);
  std::vector<std::string> names;
  SymNameList(names);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_NE(names[0].find("tri"), std::string::npos);
  key(Qt::Key_Escape);
  settle();
  const std::string after = Whole();
  ASSERT_NE(after, before);

  // The placement is a step of its own after the import's: the first Undo
  // takes the instance, the second the symbol with its layer.
  menu("mEditUndo");
  EXPECT_EQ(Instances(), 0);
  menu("mEditUndo");
  EXPECT_EQ(Whole(), before);
  menu("mEditRedo");
  menu("mEditRedo");
  EXPECT_EQ(Whole(), after);
}

TEST_F(ObjectImportGuiTest, CancellingTheDialogEndsTheCommandWithNothingPlaced) {
  ASSERT_NE(newDrawing("Empty"), nullptr);
  const std::string before = Whole();
  whenModalShows([](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
  });
  menu("mInsert3ds");
  click(canvas()->rect().center());
  settle();
  EXPECT_EQ(Instances(), 0);
  EXPECT_EQ(Whole(), before);
  EXPECT_FALSE(StateOnStack(5016));
}

}  // namespace
}  // namespace krvn::test
