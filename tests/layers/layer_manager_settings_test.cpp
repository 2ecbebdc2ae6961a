// The layer manager's per-layer settings: Z, line type and line spacing by
// layer, material, 2D and 3D display and the scale limits, set through the
// window's own controls on the selected rows and written by Apply as one
// undo step (the whole drawing, with every layer's settings, compared);
// and its list editing: new layers by key, the popup menu, icon clicks where
// they hit, and the saved views box.

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

#include "core/messages.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/upcalls.h"
#include "dialogs/arch_style_controls.h"
#include "commands/status_readouts.h"
#include "core/short_strings.h"
#include "database/entity_attributes.h"
#include "dialogs/layer_manager_dialog.h"
#include "database/symbol_table.h"
#include "macro/api/api_exports.h"
#include "layers_symbols/symbol_view_states.h"
#include "layers_fixture.h"
#include "platform/dialogs.h"
#include "style_tables/linetypes/line_type_table.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class Materials3 : public MaterialHooks {
 public:
  std::vector<std::string> LoadedMaterials() override { return {"None", "Brick", "Glass"}; }
  bool MaterialName(TKVAddrSpace*, int32_t n, std::string& name) override {
    if (n < 1 || n > 2) return false;
    name = n == 1 ? "Brick" : "Glass";
    return true;
  }
  int32_t FindName(TKVAddrSpace*, const std::string& name) override {
    return name == "Brick" ? 1 : (name == "Glass" ? 2 : 0);
  }
};

class LayerSettingsTest : public LayersTest {
 protected:
  void SetUp() override {
    LayersTest::SetUp();
    // The dialog's edits parse and format through the exported converters,
    // which the running program registers at start.
    RegisterProgramExports();
    EnsureApplication();
    SetMaterialHooks(&materials);
    line_desc d;
    d.name = "FENCE";
    d.count = 2;
    d.segments = {{0.5, 0}, {1.5, 0}};
    ActiveAddrSpace()->lineTypes[fence] = NewLineDesc(d, fence);
    ActiveAddrSpace()->symbolEditor = true;
    SetSavevarScaleCount(3);
    const char* names[] = {"1:20", "1:50", "1:100"};
    for (int32_t n = 1; n <= 3; ++n) SetScaleEntryName(ScaleTable, n, names[n - 1]);
    a = AddLayer("A", 1);
    b = AddLayer("B", 2);
    c = AddLayer("C");
    Stop();
  }
  void TearDown() override {
    ActiveAddrSpace()->symbolEditor = false;
    FreeLineTypeSlot(ActiveAddrSpace(), fence);
    SetMaterialHooks(nullptr);
    SetMaterialAssigner(nullptr);
    LayersTest::TearDown();
  }

  // The drawing with every layer's settings as the manager reads them.
  static std::string Whole() {
    std::ostringstream out;
    out << Drawing();
    ForEachLayer([&](const LyrRecord& l) {
      TLyrDataObject it(l.addr, true, 0);
      out << it.Name << " z " << it.ZBase << "/" << it.ZHeight << " lt " << it.LineType << " sp " << it.LineSpacing
          << " mat " << it.Material << " 2d3d " << it.Show2D << it.Show3D << " scales " << it.MinScale << "/"
          << it.MaxScale << "\n";
      return true;
    });
    return out.str();
  }
  static TLyrDataObject Read(lgl_addr at) { return TLyrDataObject(at, true, 0); }
  bool HasAttr(lgl_addr at, const char* name) {
    AtrRecord x;
    return atr_findin(ActiveAddrSpace(), ReadLayer(at).atrfirst, name, x);
  }
  static void Choose(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
    Q_EMIT box->activated(i);
  }
  static void Rows(TLyrMgr& w, std::initializer_list<int> rows) {
    w.List.SelectOnly(-1);
    for (int r : rows) w.List.Select(r, true);
    w.ShowSelection();
    w.UpdateControls();
  }

  static constexpr int32_t fence = 5;
  Materials3 materials;
  lgl_addr a, b, c;
};

TEST_F(LayerSettingsTest, EachSettingGoesToTheSelectedRowsAndApplyWritesThemAsOneStep) {
  const std::string original = Whole();
  TLyrMgr window(nullptr, false);
  window.show();
  ASSERT_EQ(window.LyrList->rowCount(), 4);
  // A symbol edited as a drawing offers the 2D/3D buttons and scale limits,
  // and no saved views.
  EXPECT_TRUE(window.Button2D->isVisible());
  EXPECT_FALSE(window.GBViews->isVisible());
  EXPECT_TRUE(window.MaxScaleGroupBox->isVisible());
  EXPECT_EQ(window.CBMaxScale->count(), 4) << "no limit, then the scale list";

  // Ticking line type and spacing by layer gives every layer the missing
  // attributes at once, as a step of its own.
  window.ChkZByLayer->click();
  window.ChkLTypeByLayer->click();
  window.ChkLSpacingByLayer->click();
  for (lgl_addr at : {layer.addr, a, b, c}) {
    EXPECT_TRUE(HasAttr(at, kLyrAtrLineType)) << NameAt(at);
    EXPECT_TRUE(HasAttr(at, kLyrAtrSpacing)) << NameAt(at);
  }
  const std::string ticked = Whole();

  Rows(window, {1, 2});  // A and B
  EXPECT_TRUE(window.ELyrZb->isEnabled());
  EXPECT_TRUE(window.ELyrZb->text().isEmpty()) << "several rows show no value";
  window.ELyrZb->setText("120");
  window.ELyrZb->Leave();
  window.ELyrZh->setText("240");
  window.ELyrZh->Leave();
  window.ELyrLSpacing->setText("3");
  window.ELyrLSpacing->Leave();
  Choose(window.CBLyrLType, "FENCE");
  Choose(window.CBLyrMaterial, "Glass");
  // The minimum box has no choice: only the maximum is set.
  Choose(window.CBMaxScale, "1:50");
  // Switching 2D off keeps 3D on.
  window.Button2D->setChecked(false);
  window.Button2D->click();
  window.Button2D->click();  // pressed twice: off again after on
  const double zb = window.List.Item(1).ZBase, zh = window.List.Item(1).ZHeight;
  EXPECT_GT(zb, 0.0);
  EXPECT_GT(zh, zb);

  // One row selected shows its own values.
  Rows(window, {2});
  EXPECT_EQ(window.CBLyrLType->currentText().toStdString(), "FENCE");
  EXPECT_EQ(window.CBLyrMaterial->currentText().toStdString(), "Glass");
  EXPECT_EQ(window.CBMaxScale->currentIndex(), 2);
  EXPECT_EQ(window.CBMinScale->currentIndex(), 0);
  EXPECT_FALSE(window.ELyrZb->text().isEmpty());

  QTest::mouseClick(window.ApplyButton, Qt::LeftButton);
  Stop();
  const std::string applied = Whole();
  for (lgl_addr at : {a, b}) {
    const TLyrDataObject it = Read(at);
    EXPECT_EQ(it.ZBase, zb);
    EXPECT_EQ(it.ZHeight, zh);
    EXPECT_EQ(it.LineType, fence);
    EXPECT_GT(it.LineSpacing, 0.0);
    EXPECT_EQ(it.Material, 2);
    EXPECT_EQ(it.MaxScale, 2);
    EXPECT_EQ(it.MinScale, 0);
    EXPECT_TRUE(it.Show2D || it.Show3D);
  }
  for (lgl_addr at : {layer.addr, c}) {
    const TLyrDataObject it = Read(at);
    EXPECT_EQ(it.Material, 0) << NameAt(at);
    EXPECT_EQ(it.MaxScale, 0) << NameAt(at);
    EXPECT_NE(it.LineType, fence) << NameAt(at);
  }
  EXPECT_TRUE(SavevarLayerZ());
  Undo();
  EXPECT_EQ(Whole(), ticked);
  Redo();
  EXPECT_EQ(Whole(), applied);
  Undo();
  Undo();
  EXPECT_EQ(Whole(), original) << "the by-layer attributes go with their own step";
}

TEST_F(LayerSettingsTest, TheShowButtonsKeepOneFlagSetAndSeveralRowsTakeTheFirstRowsFlags) {
  TLyrMgr window(nullptr, false);
  window.show();
  Rows(window, {1});
  window.Button3D->setChecked(true);
  window.Button3D->click();  // 3D off: 2D comes on
  EXPECT_FALSE(window.List.Item(1).Show3D);
  EXPECT_TRUE(window.List.Item(1).Show2D);
  window.Button2D->click();  // 2D off: 3D comes back
  EXPECT_FALSE(window.List.Item(1).Show2D);
  EXPECT_TRUE(window.List.Item(1).Show3D);
  // B and C take A's flags when selected with it, A first.
  Rows(window, {1, 2, 3});
  for (int r : {2, 3}) {
    EXPECT_FALSE(window.List.Item(r).Show2D);
    EXPECT_TRUE(window.List.Item(r).Show3D);
  }
}

TEST_F(LayerSettingsTest, KeptOpenTheMaterialsButtonAssignsAndAppliesAtOnce) {
  TLyrMgr window(nullptr, true);
  window.show();
  EXPECT_TRUE(window.ChkDynamic->isVisible());
  std::string caption;
  SetMaterialAssigner([&](const std::string& text, int32_t& material, QWidget*) {
    caption = text;
    material = 1;
    return true;
  });
  Rows(window, {2, 3});
  ASSERT_TRUE(window.BtnMaterials->isEnabled());
  window.BtnMaterials->click();
  EXPECT_EQ(caption, msg_get(4771));
  EXPECT_EQ(int32_t{ReadLayer(b).material}, 1);
  EXPECT_EQ(int32_t{ReadLayer(c).material}, 1);
  EXPECT_EQ(int32_t{ReadLayer(a).material}, 0);
  // One row: the assignment is captioned with its name.
  Rows(window, {1});
  window.BtnMaterials->click();
  EXPECT_EQ(caption, "A");
  // Materials by colour leave the layers' materials alone.
  SetSvViewerObjectsBy(1);
  window.UpdateControls();
  EXPECT_FALSE(window.BtnMaterials->isEnabled());
  EXPECT_FALSE(window.CBLyrMaterial->isEnabled());
  SetSvViewerObjectsBy(0);
}

TEST_F(LayerSettingsTest, NewLayersGoBeforeOrAfterTheSelectionByKeyAndButton) {
  AddLayer("D");
  AddLayer("E");
  Stop();
  SetNewLayerCountAsker([](int32_t& count, int32_t, QWidget*) {
    count = 2;
    return true;
  });
  struct Case {
    const char* how;
    int at;          // the first new row
    int32_t added;
    bool newActive;  // the first new row becomes the active one
  };
  // Rows 3 and 5 (1-based) are B and D.
  const Case cases[] = {{"Insert", 2, 1, false}, {"plus", 5, 1, false}, {"button", 3, 2, false},
                        {"Shift+Insert", 2, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TLyrMgr window(nullptr, false);
    window.show();
    Rows(window, {2, 4});
    const std::string how = c.how;
    if (how == "button")
      window.NewLayerButton->click();
    else if (how == "plus")
      QTest::keyClick(window.LyrList, Qt::Key_Plus);
    else
      QTest::keyClick(window.LyrList, Qt::Key_Insert, how == "Insert" ? Qt::NoModifier : Qt::ShiftModifier);
    ASSERT_EQ(window.List.Count(), 6 + c.added);
    EXPECT_TRUE(isnil(window.List.Item(c.at).Address));
    EXPECT_FALSE(isnil(window.List.Item(c.at - 1).Address));
    EXPECT_TRUE(window.Editing()) << "the name editor opens on the first new row";
    EXPECT_EQ(window.EditIndex, c.at);
    EXPECT_EQ(isnil(window.List.ActiveAddress), c.newActive);
    window.EndNameEdit(false);
  }
  SetNewLayerCountAsker(nullptr);
}

TEST_F(LayerSettingsTest, ThePopupMenuSelectsAndActsOnTheRows) {
  TLyrMgr window(nullptr, false);
  window.show();
  window.mSelectAllLyrs->trigger();
  EXPECT_EQ(window.List.SelectedCount(), 4);
  Rows(window, {1});
  window.mInvertSelection->trigger();
  EXPECT_EQ(window.List.SelectedCount(), 3);
  EXPECT_FALSE(window.List.Selected(1));
  window.mUnSelectAll->trigger();
  EXPECT_EQ(window.List.SelectedCount(), 0);
  Rows(window, {3});
  window.mSetAsActive->trigger();
  EXPECT_TRUE(eq_lgl_addr(window.List.ActiveAddress, c));
  window.mActiveOnly->trigger();
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(window.List.Item(i).IsOn, i == 3) << i;
  window.mAllOn->trigger();
  for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(window.List.Item(i).IsOn) << i;
  dialogAnswers.push_back(platform::kMrYes);
  window.mDeleteEmpty->trigger();  // Main and C hold nothing; C is active
  ASSERT_EQ(window.List.Count(), 2);
  EXPECT_TRUE(eq_lgl_addr(window.List.ActiveAddress, a) || eq_lgl_addr(window.List.ActiveAddress, b))
      << "the active layer moves to a layer that stays";
}

TEST_F(LayerSettingsTest, AClickOnALockIconLocksTheWholeSelection) {
  TLyrMgr window(nullptr, false);
  window.show();
  Rows(window, {1, 2, 3});
  const QRect cell = window.LyrList->visualItemRect(window.LyrList->item(2, kColLock));
  QTest::mouseClick(window.LyrList->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  for (int32_t i = 1; i <= 3; ++i) EXPECT_TRUE(window.List.Item(i).Locked) << i;
  EXPECT_FALSE(window.List.Item(0).Locked);
  // A click on a name is the list's own: no icon acts.
  int row = -1;
  const QRect name = window.LyrList->visualItemRect(window.LyrList->item(0, kColName));
  EXPECT_EQ(window.HitIconColumn(name.center(), row), -1);
  EXPECT_EQ(row, 0);
}

TEST_F(LayerSettingsTest, ASavedViewSwitchesTheRowsAndTakesThemBackOnUpdate) {
  AddView("North", {b, c}, b);
  Stop();
  TLyrMgr window(nullptr, false);
  window.show();
  ASSERT_EQ(window.CBViews->count(), 2);
  Choose(window.CBViews, "North");
  EXPECT_TRUE(window.BtnViewUpdate->isEnabled());
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(window.List.Item(i).IsOn, i >= 2) << i;
  EXPECT_TRUE(eq_lgl_addr(window.List.ActiveAddress, b)) << "the view's current layer becomes active";

  // A new layer that is on cannot be named by the view before Apply.
  window.List.InsertNewItems(4, 1, 0, false);
  const std::string before = Views();
  window.BtnViewUpdate->click();
  ASSERT_FALSE(dialogs.empty());
  EXPECT_NE(dialogs.back().text.find(msg_get(4743)), std::string::npos);
  EXPECT_EQ(Views(), before);
  window.List.items.pop_back();
  window.List.selected.pop_back();

  // Update writes the rows that are on and the active layer.
  window.List.Item(0).IsOn = true;
  window.List.SelectOnly(3);
  window.List.SetActiveFromSelection();
  window.BtnViewUpdate->click();
  EXPECT_EQ(Views(), "view North [ Main B C ] current C\n");
  EXPECT_EQ(Drawing().find("?dangling"), std::string::npos);
}

TEST_F(LayerSettingsTest, AViewUpdateAndItsLinkedSheetAreOneUndoStep) {
  const lgl_addr north = AddView("North", {b, c}, b);
  // A sheet view linked to North follows North's layers; being internal it
  // is not offered in the box.
  const lgl_addr sheet = AddView("Sheet", {a}, a);
  {
    ViewRecord s;
    ASSERT_TRUE(view_get(s, sheet));
    s.isSheet = 1;
    AtrRecord link;
    atr_init(link, kAtrString);
    SetAtrName(link, crc16str("North"));
    SetAtrString(link, "North");
    ASSERT_TRUE(atr_link2view(link, s, ActiveAddrSpace()));
    ASSERT_TRUE(view_update(s, false));
  }
  SetSavevarSheetViewsFollowLayers(true);
  SetCurrentSavedView(NilAddr());
  Stop();
  {
    TLyrMgr window(nullptr, false);
    window.show();
    ASSERT_EQ(window.CBViews->count(), 2);
    EXPECT_EQ(window.CBViews->currentIndex(), 0) << "no current saved view";
    Choose(window.CBViews, "North");
    EXPECT_TRUE(eq_lgl_addr(CurrentSavedView(), north));
    const std::string before = Drawing();
    window.List.Item(1).IsOn = true;  // A joins B and C
    window.BtnViewUpdate->click();
    const std::string after = Drawing();
    EXPECT_NE(after.find("view North [ A B C ] current B\n"), std::string::npos) << after;
    EXPECT_NE(after.find("view Sheet [ A B C ]"), std::string::npos) << after;
    Undo();
    EXPECT_EQ(Drawing(), before);
    Redo();
    EXPECT_EQ(Drawing(), after);
  }
  // Opened again, the box shows the drawing's current saved view.
  TLyrMgr again(nullptr, false);
  EXPECT_EQ(again.CBViews->currentText(), "North");
  EXPECT_TRUE(again.BtnViewUpdate->isEnabled());
  SetCurrentSavedView(NilAddr());
}

TEST_F(LayerSettingsTest, ChoosingAViewBringsBackTheSymbolLayersSavedWithIt) {
  AddView("North", {b, c}, b);
  // An instance linked to the views hides DOORS; the state saved with North
  // shows it.
  lgl_addr def;
  ASSERT_TRUE(sym_appendCur(def));
  SymRec r;
  sym_mustget(r, def);
  SetSymName(r, "BOX");
  sym_update(r);
  EntRecord e;
  ent_init(e, kEntSymbol);
  e.sym.symname.set("BOX");
  SetSymInstViewLinked(e, true);
  AddEntity(e, a);
  auto add = [&](const std::string& name, bool shown) {
    AtrRecord x;
    atr_init(x, kAtrString);
    SetAtrName(x, name);
    SetAtrString(x, "DOORS");
    x.marked = shown ? 1 : 0;
    ASSERT_TRUE(atr_add2ent(x, e));
  };
  add("SYM-LAYER-", false);
  add(crc16str("North"), true);
  SetSvSymbolLayerMode(2);
  Stop();
  TLyrMgr window(nullptr, false);
  window.show();
  Choose(window.CBViews, "North");
  const EntRecord now = ReadEntity(e.addr);
  AtrRecord x;
  EXPECT_TRUE(atr_findin(ActiveAddrSpace(), now.atrfirst, "SYM-LAYER+", x));
  EXPECT_FALSE(atr_findin(ActiveAddrSpace(), now.atrfirst, "SYM-LAYER-", x));
  SetSvSymbolLayerMode(0);
}

TEST_F(LayerSettingsTest, DraggedRowsDropBeforeOrAfterTheRowUnderTheCursor) {
  TLyrMgr window(nullptr, false);
  window.show();
  Rows(window, {1});  // A
  auto point = [&](int row, bool lower) {
    const QRect r = window.LyrList->visualItemRect(window.LyrList->item(row, kColName));
    return QPoint(r.center().x(), lower ? r.bottom() - 1 : r.top() + 1);
  };
  EXPECT_EQ(window.DropTarget(point(3, false)), 3);
  EXPECT_EQ(window.DropTarget(point(3, true)), 4);
  EXPECT_EQ(window.DropTarget(point(0, true)), -1) << "before the selected row itself";
  EXPECT_EQ(window.DropTarget(point(1, false)), -1);
  EXPECT_EQ(window.DropTarget(QPoint(5, window.LyrList->viewport()->height() - 2)), 4) << "below the rows: the end";
  window.DropRows(point(1, false));  // onto the selected row itself: refused
  window.DropRows(point(3, true));
  std::vector<std::string> rows;
  for (int32_t i = 0; i < window.List.Count(); ++i) rows.push_back(window.List.Item(i).DisplayName);
  EXPECT_EQ(rows, (std::vector<std::string>{"Main", "B", "C", "A"}));
  EXPECT_TRUE(window.SaveNewLayerOrder->isChecked()) << "a move ticks the order box";
  QTest::mouseClick(window.OkButton, Qt::LeftButton);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Main", "B", "C", "A"}));
}

}  // namespace
}  // namespace krvn::test
