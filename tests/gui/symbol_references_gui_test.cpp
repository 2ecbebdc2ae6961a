// Symbol instances turned into references and symbols edited as drawings,
// reached from the entity popup of the real main window: a real Ctrl+right
// click on the instance's line opens the popup; Explode to External
// Reference writes the symbol as a drawing and references it where the
// instance was (Undo and Redo from the Edit menu take it back and bring it
// again); a locked current layer refuses the conversions; Edit Symbol opens
// the symbol in a window of its own whose Save puts the edited contents
// back into the drawing it came from.
#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QDropEvent>
#include <QtGui/QImage>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>
#include <map>
#include <string>

#include "attributes/links/entity_links.h"
#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "display/redraw.h"
#include "files/drawing_names.h"
#include "files/xref_attributes.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
#include "platform/message_sink.h"
#include "platform/paths.h"
#include "shell/context_menus.h"
#include "shell/drawform.h"
#include "shell/drawing_windows.h"
#include "files/exchange_services.h"
#include "shell/main_window.h"
#include "shell/menu_items.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "support/symbol_definition.h"

namespace krvn::test {
namespace {

QAction* FindItem(const QMenu* m, const std::string& name) {
  for (QAction* a : m->actions()) {
    if (a->objectName().toStdString() == name) return a;
    if (a->menu() && a->menu() != m)
      if (QAction* found = FindItem(a->menu(), name)) return found;
  }
  return nullptr;
}

class SymbolReferencesGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    setMessageTexts("KrvnWin.Msg", {{5017, "CURRENT LAYER LOCKED"}});
    ASSERT_NE(newDrawing("Plan.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }

  static int Count(int32_t kind) {
    int n = 0;
    for (const EntRecord& e : StoredEntities()) n += e.kind == kind;
    return n;
  }
  static EntRecord First(int32_t kind) {
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kind) return e;
    return EntRecord{};
  }

  // The symbol BEAM holding one line from a to b (pixels), and an instance
  // of it at the origin, drawn, as a step of its own.
  EntRecord PlaceBeam(QPoint a, QPoint b) {
    LyrRecord current;
    lyr_fetchcurr(current);
    lgl_addr at;
    EXPECT_TRUE(sym_appendCur(at));
    SymRec def;
    sym_mustget(def, at);
    SetSymName(def, "BEAM");
    def.extmin = drawingAt(a);
    def.extmax = drawingAt(b);
    sym_update(def);
    EntRecord line;
    ent_init(line, kEntLine);
    line.line.p1 = drawingAt(a);
    line.line.p2 = drawingAt(b);
    AppendToSymbol(def, line, current.addr);
    EntRecord inst;
    ent_init(inst, kEntSymbol);
    inst.sym.symname.set("BEAM");
    inst.sym.symaddr = def.addr;
    EXPECT_TRUE(ent_add2lyr(inst, StateRec.props, current.addr));
    ent_draw_dl(inst, 1, true);
    MyBitBlast();
    UndoSetStopPoint(GetCurrentUndoBuf());
    settle();
    return inst;
  }

  QMenu* PopupAt(QPoint at) {
    moveTo(at);
    press(at, Qt::RightButton, Qt::ControlModifier);
    release(at, Qt::RightButton, Qt::ControlModifier);
    settle();
    return mainWindow().CrcMenu();
  }

  QImage Resting() {
    moveTo(QPoint(2, canvas()->height() - 3));
    settle();
    return screen();
  }

  std::string ErrorLine() const { return mainWindow().panelText(platform::Panel::Error); }
};

// The symbol becomes a drawing file of its own beside the drawing, and a
// reference of that file takes the instance's place: the canvas still shows
// the line, now through the reference.
TEST_F(SymbolReferencesGuiTest, ExplodeToExternalReferenceWritesTheDrawingAndReferencesIt) {
  const QPoint a(150, 300), b(550, 300), mid(350, 300);
  PlaceBeam(a, b);
  ASSERT_GT(inkAlong(Resting(), a, b), 0.9);

  QMenu* popup = PopupAt(mid);
  ASSERT_TRUE(popup->isVisible());
  QAction* item = FindItem(popup, "mSymbolExplode2XRef");
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isEnabled());
  const std::string file = drawingFile("Beam.kvd");
  answerFileDialog(file);
  item->trigger();
  popup->hide();
  settle();

  EXPECT_TRUE(platform::FileExists(platform::FromNativePath(file)));
  EXPECT_EQ(Count(kEntSymbol), 0);
  ASSERT_EQ(Count(kEntXRef), 1);
  const EntRecord xref = First(kEntXRef);
  std::string stored, layer;
  EXPECT_TRUE(XrefAtrText(xref, "KV-XREF", stored));
  EXPECT_EQ(AnsiUpperCase(FileNameOf(stored)), "BEAM.KVD");
  EXPECT_TRUE(XrefAtrText(xref, "XREF-LAYER", layer)) << "the reference shows the new drawing's layer";
  EXPECT_EQ(ssLength(kSelSetContext), 0);
  EXPECT_GT(inkAlong(Resting(), a, b), 0.9) << "the reference shows the symbol's line";

  menu("mEditUndo");
  settle();
  EXPECT_EQ(Count(kEntSymbol), 1);
  EXPECT_EQ(Count(kEntXRef), 0);
  menu("mEditRedo");
  settle();
  EXPECT_EQ(Count(kEntSymbol), 0);
  EXPECT_EQ(Count(kEntXRef), 1);
}

// Both conversions place the reference on the current layer: locked, it
// refuses them with message 5017 before anything is asked or changed.
TEST_F(SymbolReferencesGuiTest, ALockedCurrentLayerRefusesTheConversions) {
  EntRecord inst = PlaceBeam(QPoint(150, 300), QPoint(550, 300));
  LyrRecord current;
  lyr_fetchcurr(current);
  current.lock = 1;
  lyr_put(current);
  UndoSetStopPoint(GetCurrentUndoBuf());
  const std::vector<EntRecord> before = StoredEntities();
  for (const char* name : {"mSymbolExplode2XRef", "mSymbolExplode2SelfXRef"}) {
    SCOPED_TRACE(name);
    RightClickEntity() = inst;
    RightClickAddress() = inst.addr;
    ssAdd(kSelSetContext, inst);
    const MenuHandler handler = ContextItemHandler(name);
    ASSERT_TRUE(handler);
    QAction item;
    item.setObjectName(name);
    handler(&item);
    settle();
    EXPECT_NE(ErrorLine().find("CURRENT LAYER LOCKED"), std::string::npos) << ErrorLine();
    EXPECT_EQ(StoredEntities().size(), before.size());
    EXPECT_EQ(Count(kEntSymbol), 1);
    EXPECT_EQ(ssLength(kSelSetContext), 0);
  }
}

// Edit Symbol opens the symbol in a window captioned with its symbol file;
// a line drawn there and the window's Save put the edited contents into the
// drawing it came from, whose instance then shows both lines. Closing the
// editor lets the drawing forget it.
TEST_F(SymbolReferencesGuiTest, EditSymbolSavesTheEditedContentsBackIntoTheDrawing) {
  const QPoint a(150, 300), b(550, 300), mid(350, 300);
  PlaceBeam(a, b);
  TDrawform* owner = window();
  QMenu* popup = PopupAt(mid);
  ASSERT_TRUE(popup->isVisible());
  QAction* edit = FindItem(popup, "mcrcEditSymbol");
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(edit->isEnabled());
  edit->trigger();
  popup->hide();
  settle();

  TDrawform* editor = window();
  ASSERT_NE(editor, owner) << "the symbol has a window of its own";
  EXPECT_EQ(AnsiUpperCase(editor->Caption()), "BEAM.KSF");
  ASSERT_TRUE(editor->Space() && editor->Space()->symbolEditor);
  EXPECT_EQ(Count(kEntLine), 1) << "the editor holds the symbol's line";

  // A second line, added as a drawing command leaves it.
  LyrRecord layer;
  lyr_fetchcurr(layer);
  EntRecord second;
  EntInitDefault(second, kEntLine, 0);
  second.line.p1 = point{0, 0, 0};
  second.line.p2 = point{0, 100, 0};
  ASSERT_TRUE(ent_add2lyr(second, StateRec.props, layer.addr));
  UndoSetStopPoint(GetCurrentUndoBuf());
  menu("mSave");
  settle();

  SymRec def;
  ASSERT_TRUE(FindSymbolByName(owner->Space(), "BEAM", def));
  EXPECT_EQ(+def.entcount, 2) << "the drawing's symbol holds the edited contents";
  SymRec leftover;
  EXPECT_FALSE(FindSymbolByName(editor->Space(), "BEAM", leftover)) << "the editor keeps no symbol";

  EXPECT_EQ(Exchange().SymbolEditOwner("BEAM.ksf"), "PLAN.KVD");
  menu("mClose");
  settle();
  EXPECT_EQ(window(), owner);
  EXPECT_EQ(Exchange().SymbolEditOwner("BEAM.ksf"), "") << "the closed editor is forgotten";
}


// A symbol file dropped with Ctrl on the drawing window opens the symbol in
// a window of its own, after bringing it into the drawing that lacked it.
TEST_F(SymbolReferencesGuiTest, ASymbolFileDroppedWithCtrlIsInsertedAndOpenedForEditing) {
  PlaceBeam(QPoint(150, 300), QPoint(550, 300));
  SymRec beam;
  ASSERT_TRUE(FindSymbolByName(window()->Space(), "BEAM", beam));
  const std::string file = drawingFile("BEAM.ksf");
  ASSERT_EQ(SaveSymbolFile(beam, file, false), 0);

  ASSERT_NE(newDrawing("Other.kvd"), nullptr);
  TDrawform* owner = window();
  SymRec none;
  ASSERT_FALSE(FindSymbolByName(owner->Space(), "BEAM", none));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
  const QPoint at = canvas()->mapTo(&mainWindow(), QPoint(20, 20));
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::ControlModifier);
  static_cast<QObject&>(mainWindow()).event(&enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::ControlModifier);
  static_cast<QObject&>(mainWindow()).event(&drop);
  settle();

  SymRec inserted;
  EXPECT_TRUE(FindSymbolByName(owner->Space(), "BEAM", inserted)) << "brought into the drawing";
  TDrawform* editor = window();
  ASSERT_NE(editor, owner) << "the symbol has a window of its own";
  EXPECT_EQ(AnsiUpperCase(editor->Caption()), "BEAM.KSF");
  EXPECT_EQ(Count(kEntLine), 1) << "the editor holds the symbol's line";
}
}  // namespace
}  // namespace krvn::test
