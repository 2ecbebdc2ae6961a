// File > Export > DXF with "Xref Export" in the real main window: a drawing
// that references another twice writes two reference inserts of their own
// blocks, and the referenced drawing once, beside the file.
#include <gtest/gtest.h>

#include <QtWidgets/QFileDialog>
#include <QtWidgets/QRadioButton>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "database/entity_store.h"
#include "database/layers.h"
#include "database/symbol_table.h"
#include "exchange/dwg/dwg_exchange.h"
#include "exchange/dwg/dxf_reader.h"
#include "gui/xref_gui_fixture.h"
#include "support/drawing_test.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

class DxfExportXrefGuiTest : public XrefGuiFixture {
 protected:
  void SetUp() override {
    XrefGuiFixture::SetUp();
    if (HasFatalFailure()) return;
    dxf::InstallDwgExchangeServices();
  }
  // File > Export > DXF, release 2000, with the reference choice given.
  void ExportDxf(const std::string& out, const char* xrefChoice) {
    bool asked = false;
    whenModalShows([&asked, out, xrefChoice](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      asked = true;
      dialog->selectNameFilter(dialog->nameFilters()[5]);  // 2000
      auto* choice = dialog->findChild<QRadioButton*>(xrefChoice);
      ASSERT_NE(choice, nullptr);
      choice->setChecked(true);
      dialog->selectFile(QString::fromStdString(out));
      static_cast<QDialog*>(dialog)->accept();
    });
    menu("mDxfAll");
    EXPECT_TRUE(asked);
  }
  // The whole active drawing as bytes: every layer record with its
  // entities' records, then the symbol definitions by name and size.
  static std::string Drawing() {
    std::string out;
    TKVAddrSpace* space = ActiveAddrSpace();
    LyrRecord l;
    int layers = 0;
    for (lgl_addr a = space->firstLayer; !isnil(a) && layers < 100; ++layers) {
      std::memset(&l, 0, sizeof l);
      if (!ReadLayerRecord(space, a, l)) break;
      out.append(reinterpret_cast<const char*>(&l), sizeof l);
      EntRecord e;
      int n = 0;
      for (lgl_addr x = l.entfirst; !isnil(x) && n < 1000; ++n) {
        std::memset(&e, 0, sizeof e);
        if (!ent_getin(e, space, x, false)) break;
        out.append(reinterpret_cast<const char*>(&e), sizeof e);
        {
          const auto nextCopy = e.next;
          x = nextCopy;
        }
      }
      {
        const auto nextCopy = l.next;
        a = nextCopy;
      }
    }
    std::vector<std::string> symbols;
    SymNameList(symbols);
    for (const std::string& n : symbols) out += "symbol " + n + "\n";
    return out;
  }
};

TEST_F(DxfExportXrefGuiTest, ADrawingReferencedTwiceIsWrittenOnce) {
  SaveLineDrawing(QPoint(200, 300), QPoint(400, 300));
  const QPoint at = PlaceReferenceOfB();
  if (HasFailure()) return;
  key(Qt::Key_F10, Qt::ShiftModifier);  // the placement ends
  settle();
  // B placed a second time, from the menu again.
  answerFileDialog(drawingFile("B.kvd"));
  menu("mInsXRef");
  settle();
  click(at + QPoint(150, 0));
  settle();
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  int references = 0;
  for (const EntRecord& e : StoredEntities()) references += e.kind == kEntXRef ? 1 : 0;
  ASSERT_EQ(references, 2);

  const std::string out = drawingFile("APlan.dxf");
  bool asked = false;
  whenModalShows([&asked, out](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    asked = true;
    dialog->selectNameFilter(dialog->nameFilters()[5]);  // 2000
    auto* asReferences = dialog->findChild<QRadioButton*>("RBXref1");
    ASSERT_NE(asReferences, nullptr);
    asReferences->setChecked(true);
    dialog->selectFile(QString::fromStdString(out));
    static_cast<QDialog*>(dialog)->accept();
  });
  menu("mDxfAll");
  ASSERT_TRUE(asked);

  dxf::DxfDrawing a;
  ASSERT_FALSE(dxf::DxfReadFile(out, a));
  std::vector<std::string> inserted;
  for (const dxf::DxfEntity& e : a.modelSpace)
    if (e.kind == dxf::kDxfInsert || e.kind == dxf::kDxfXrefInsert) inserted.push_back(e.blockName);
  EXPECT_EQ(inserted, (std::vector<std::string>{"B1", "B2"}));
  for (const char* name : {"B1", "B2"}) {
    const dxf::DxfBlock* b = a.FindBlock(name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_TRUE(b->isXref());
    // The path in the program's own form, beside the file.
    const std::string path = b->xrefPath;
    EXPECT_EQ(path.substr(path.find_last_of("\\/") + 1), "B.dxf");
  }
  // The referenced drawing once, with its line.
  std::vector<std::string> files;
  for (const auto& f : fs::directory_iterator(drawingFile("")))
    if (f.path().extension() == ".dxf") files.push_back(f.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"APlan.dxf", "B.dxf"}));
  dxf::DxfDrawing b;
  ASSERT_FALSE(dxf::DxfReadFile(drawingFile("B.dxf"), b));
  int lines = 0;
  for (const dxf::DxfEntity& e : b.modelSpace) lines += e.kind == dxf::kDxfLine ? 1 : 0;
  EXPECT_EQ(lines, 1);
}

// "Bind XRefs to Symbols": the reference goes into the file as an INSERT
// of a block holding its drawing's line, and not also as lines of its own;
// afterwards the drawing is exactly as it was before the export.
TEST_F(DxfExportXrefGuiTest, BoundReferenceIsOneInsertAndTheDrawingStaysAsItWas) {
  SaveLineDrawing(QPoint(200, 300), QPoint(400, 300));
  PlaceReferenceOfB();
  if (HasFailure()) return;
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  const std::string before = Drawing();
  std::vector<std::string> symbolsBefore;
  SymNameList(symbolsBefore);

  const std::string out = drawingFile("Bound.dxf");
  ExportDxf(out, "RBXref2");
  dxf::DxfDrawing a;
  ASSERT_FALSE(dxf::DxfReadFile(out, a));
  std::vector<std::string> inserted;
  int lines = 0;
  for (const dxf::DxfEntity& e : a.modelSpace) {
    if (e.kind == dxf::kDxfInsert || e.kind == dxf::kDxfXrefInsert) inserted.push_back(e.blockName);
    lines += e.kind == dxf::kDxfLine ? 1 : 0;
  }
  ASSERT_EQ(inserted.size(), 1u);
  EXPECT_EQ(lines, 0);
  const dxf::DxfBlock* b = a.FindBlock(inserted[0]);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->isXref());
  int blockLines = 0;
  for (const dxf::DxfEntity& e : b->entities) blockLines += e.kind == dxf::kDxfLine ? 1 : 0;
  EXPECT_EQ(blockLines, 1);
  // No reference file beside it: the reference was bound, not exported.
  EXPECT_FALSE(fs::exists(drawingFile("B.dxf")));

  EXPECT_TRUE(Drawing() == before) << "the export changed the drawing";
  std::vector<std::string> symbolsAfter;
  SymNameList(symbolsAfter);
  EXPECT_EQ(symbolsAfter, symbolsBefore);
}

}  // namespace
}  // namespace krvn::test
