// Attribute values in the real main window: a symbol placed by a click asks
// for its values in the grid dialog, and menu 439 picks the instance on the
// canvas and asks again; the values end in the instance's values text.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include "attributes/assign/att_def_assign_dialog.h"
#include "attributes/assign/attribute_assign.h"
#include "attributes/links/entity_links.h"
#include "attributes/symfields/sym_edit_field_dialog.h"
#include "commands/symbol_place.h"
#include "dialogs/symlayer_manager_dialog.h"
#include "database/attributes.h"
#include "attributes/links/hyperlink_menu.h"
#include <QtWidgets/QLineEdit>
#include "commands/state_machine.h"
#include "commands/symbol_place_state.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "database/stored_texts.h"
#include "database/symbol_table.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class AttributeAssignGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Attributes.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }

  lgl_addr Store(const std::string& s) {
    lgl_addr a = NilAddr();
    EXPECT_TRUE(WriteStoredStrCur(a, s));
    return a;
  }
  lgl_addr Append(EntRecord& e) {
    LyrRecord layer;
    lyr_fetchcurr(layer);
    lgl_addr first = sym.entfirst, last = sym.entlast, at;
    int32_t count = 0;
    EXPECT_TRUE(WriteNewEntity(ActiveAddrSpace(), e, StateRec.props, layer.addr, at, count, nullptr, nullptr, false,
                               last, first, true));
    sym.entfirst = first;
    sym.entlast = last;
    sym_update(sym);
    return at;
  }
  // A square symbol of the given side with one variable attribute "ROOM".
  void DefineRoom(double side) {
    lgl_addr a;
    ASSERT_TRUE(sym_appendCur(a));
    sym_mustget(sym, a);
    SetSymName(sym, "ROOMTAG");
    sym.extmin = point{0, 0, 0};
    sym.extmax = point{side, side, 0};
    sym_update(sym);
    const point corners[4] = {{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}};
    for (int i = 0; i < 4; ++i) {
      EntRecord line;
      ent_init(line, kEntLine);
      line.line.p1 = corners[i];
      line.line.p2 = corners[(i + 1) % 4];
      line.color = 1;
      Append(line);
    }
    EntRecord att;
    ent_init(att, kEntAtrText);
    att.atext.size = 1;
    att.atext.atpart = 7;
    EntRecord stored;
    ASSERT_TRUE(ent_get(stored, Append(att), false));
    stored.atext.atown = Store("ROOM");
    stored.atext.atshared = Store("NONE");
    ASSERT_TRUE(ent_update(stored));
  }
  static EntRecord Instance() {
    EntRecord found{};
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kEntSymbol) found = e;
    return found;
  }
  // The next values dialog gets the value typed into its only row, then OK.
  void AnswerValue(const std::string& value) {
    whenModalShows([this, value](QWidget* w) {
      auto* d = dynamic_cast<TfAttDefAssign*>(w);
      if (!d) return;
      ++dialogs;
      d->SetValue(1, value);
      d->BtnOk->click();
    });
  }

  SymRec sym{};
  SymPlaceRequest request{};
  int dialogs = 0;
};

TEST_F(AttributeAssignGuiTest, PlacementAndMenu439AskForTheValues) {
  const QPoint at(300, 220);
  const double side = drawingAt(QPoint(at.x() + 80, at.y())).x - drawingAt(at).x;
  ASSERT_GT(side, 0);
  DefineRoom(side);

  AnswerValue("KITCHEN");
  int32_t next = 0;
  menuSymPlace(&sym, point{0, 0, 0}, &request, &next);
  mstate_result(next);
  moveTo(at);
  click(at);
  ASSERT_EQ(dialogs, 1);
  EntRecord inst = Instance();
  EXPECT_EQ(ReadStoredStr(ActiveAddrSpace(), inst.sym.symdata), ObjTextMarker(7) + "KITCHEN" + '\0');
  key(Qt::Key_F10, Qt::ShiftModifier);

  // Menu 439: a click on the square's lower side picks the instance.
  AnswerValue("HALL");
  mstate_result(kMenuAttribAssign);
  const QPoint onSide(at.x() + 40, at.y());
  moveTo(onSide);
  click(onSide);
  ASSERT_EQ(dialogs, 2);
  inst = Instance();
  EXPECT_EQ(ReadStoredStr(ActiveAddrSpace(), inst.sym.symdata), ObjTextMarker(7) + "HALL" + '\0');
  key(Qt::Key_F10, Qt::ShiftModifier);

  // One Undo takes the second assignment back.
  menu("mEditUndo");
  inst = Instance();
  EXPECT_EQ(ReadStoredStr(ActiveAddrSpace(), inst.sym.symdata), ObjTextMarker(7) + "KITCHEN" + '\0');
}

// A Ctrl double click on a placed instance shows its symbol-layer manager
// while instances keep their own layer states, and nothing otherwise.
TEST_F(AttributeAssignGuiTest, CtrlDoubleClickOnAnInstanceShowsItsLayersWhenInstancesKeepTheirOwn) {
  const QPoint at(300, 220);
  const double side = drawingAt(QPoint(at.x() + 80, at.y())).x - drawingAt(at).x;
  ASSERT_GT(side, 0);
  DefineRoom(side);
  AnswerValue("KITCHEN");
  int32_t next = 0;
  menuSymPlace(&sym, point{0, 0, 0}, &request, &next);
  mstate_result(next);
  moveTo(at);
  click(at);
  key(Qt::Key_F10, Qt::ShiftModifier);
  const QPoint onSide(at.x() + 40, at.y());
  int managers = 0;
  whenModalShows([&managers](QWidget* w) {
    if (dynamic_cast<TSymLyrMgr*>(w)) ++managers;
    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
  });
  for (uint8_t mode : {uint8_t{0}, uint8_t{2}}) {
    SCOPED_TRACE(int{mode});
    SetSvSymbolLayerMode(mode);
    moveTo(onSide);
    QTest::mouseDClick(canvas(), Qt::LeftButton, Qt::ControlModifier, onSide);
    settle();
    EXPECT_EQ(managers, mode == 2 ? 1 : 0);
  }
  SetSvSymbolLayerMode(0);
}

// Menu 607: a click on a drawn line opens the link editor; the address
// typed there becomes the line's "KV_URL" link.
TEST_F(AttributeAssignGuiTest, HyperlinkMenuAttachesAUrlToAPickedLine) {
  const QPoint a(200, 300), b(400, 300);
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p1 = drawingAt(a);
  line.line.p2 = drawingAt(b);
  LyrRecord layer;
  lyr_fetchcurr(layer);
  ASSERT_TRUE(ent_add2lyr(line, StateRec.props, layer.addr));
  UndoSetStopPoint(GetCurrentUndoBuf());

  int editors = 0;
  whenModalShows([&editors](QWidget* w) {
    auto* f = dynamic_cast<TInputForm*>(w);
    if (!f) return;
    ++editors;
    f->edInput->setText("https://example.org/site");
    f->BitBtn1->click();
  });
  mstate_result(kMenuHyperlink);
  const QPoint on(300, 300);
  moveTo(on);
  click(on);
  ASSERT_EQ(editors, 1);
  EntRecord stored;
  ASSERT_TRUE(ent_get(stored, line.addr, false));
  AtrRecord link;
  ASSERT_TRUE(atr_findin(ActiveAddrSpace(), stored.atrfirst, kLinkUrl, link));
  EXPECT_EQ(AtrString(link), "https://example.org/site");
  key(Qt::Key_F10, Qt::ShiftModifier);

  menu("mEditUndo");
  ASSERT_TRUE(ent_get(stored, line.addr, false));
  EXPECT_FALSE(atr_findin(ActiveAddrSpace(), stored.atrfirst, kLinkUrl, link));
}

// Menu 417: a click on a placed symbol opens its fields window; the
// description typed there is stored with the symbol.
TEST_F(AttributeAssignGuiTest, SymbolFieldsByClick) {
  const QPoint at(300, 220);
  const double side = drawingAt(QPoint(at.x() + 80, at.y())).x - drawingAt(at).x;
  ASSERT_GT(side, 0);
  DefineRoom(side);
  lgl_addr added = NilAddr();
  ASSERT_TRUE(AddSymbolInstance(sym, false, false, 0, point{0, 0, 0}, drawingAt(at), 0, added, false, false, false));

  int windows = 0;
  whenModalShows([&windows](QWidget* w) {
    auto* f = dynamic_cast<TFSymEditField*>(w);
    if (!f) return;
    ++windows;
    f->ESymDesc->setText("Room tag");
    f->BtnOk->click();
  });
  mstate_result(kMenuSymFields);
  const QPoint onSide(at.x() + 40, at.y());
  moveTo(onSide);
  click(onSide);
  ASSERT_EQ(windows, 1);
  key(Qt::Key_F10, Qt::ShiftModifier);
  SymRec fresh;
  ASSERT_TRUE(sym_get(fresh, sym.addr));
  EXPECT_EQ(ReadSymbolFields(fresh).description, "Room tag");

}

}  // namespace
}  // namespace krvn::test
