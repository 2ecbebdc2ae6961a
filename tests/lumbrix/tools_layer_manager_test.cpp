// The layer manager on a model of the view: its table, the clicks on the
// state icons over a selection (plain, with Shift or Ctrl held, with the
// right and middle buttons), the actions and the keys, checked by the
// model's layers and the icons the rows show.
#include "lumbrix/tools/layer_manager_dlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/gui/main_window.h"
#include "lumbrix/view/graphics_panel.h"
#include "support/krvn_test.h"
#include "support/real_window.h"
#include "support/lumbrix_plugin.h"

namespace {

struct LayerSpec {
  const char* name;
  bool on;
  int32_t parts;
};

class LayerManager : public krvn::test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    krvn::test::EnsureApplication();
    config = krvn::test::MakeLumbrixConfig(programDirNative());
    // The three state icons in colours of their own.
    for (const auto& [file, colour] : {std::pair{"layerOn.png", Qt::green}, std::pair{"layerOff.png", Qt::gray},
                                       std::pair{"layerActive.png", Qt::blue}}) {
      QImage image(16, 16, QImage::Format_RGB32);
      image.fill(colour);
      ASSERT_TRUE(image.save(QString::fromStdString(nativePath(std::string("Lumbrix/NX/Support Files/Images/") + file))));
    }
    config->readMessageFile();
    window = std::make_unique<lumbrix::MainWindow>();
    lumbrix::state().mainWindow = window.get();
    model = &window->graphicsPanel()->model();
  }
  void TearDown() override {
    window.reset();
    lumbrix::state().mainWindow = nullptr;
    lumbrix::state().config = nullptr;
    config.reset();
    KrvnTest::TearDown();
  }

  // The layers in order, the active one by index; then the dialog, shown.
  void open(const std::vector<LayerSpec>& layers, int32_t active) {
    for (const LayerSpec& s : layers) {
      LMX::Layer l;
      l.setID(static_cast<int32_t>(model->layers().size()));
      l.setName(s.name);
      l.setOn(s.on);
      l.setPartCount(s.parts);
      model->addLayer(l);
    }
    model->setActiveLayer(active);
    dialog = new lumbrix::LayerManagerDlg(window.get());
    dialog->fillLayerTable();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // Keys and shortcuts go to the active window; a server without a window
    // manager can miss a request to activate: ask again, as a user clicks
    // again.
    ASSERT_TRUE(krvn::test::ShowActive(dialog));
    table = dialog->table;
  }
  void openDefault() {
    open({{"A", true, 1}, {"B", true, 2}, {"C", false, 1}, {"D", true, 1}, {"E", true, 0}}, 3);
  }

  QPoint cellCentre(int row, int column) const { return table->visualItemRect(table->item(row, column)).center(); }
  void click(int row, int column, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(table->viewport(), button, Qt::NoModifier, cellCentre(row, column));
  }
  // A click with the modifier's key held down, as a user holds it.
  void clickHolding(Qt::Key key, Qt::KeyboardModifier modifier, int row, int column) {
    QTest::keyPress(table, key, modifier);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, modifier, cellCentre(row, column));
    QTest::keyRelease(table, key, Qt::NoModifier);
  }

  std::string states() const {
    std::string s;
    for (const LMX::Layer& l : model->layers()) s += l.isOn() ? '1' : '0';
    return s;
  }
  std::string selectedRows() const {
    std::string s;
    for (int r = 0; r < table->rowCount(); ++r) s += table->selectionModel()->isRowSelected(r, QModelIndex()) ? '1' : '0';
    return s;
  }
  // The icons the rows show: 'a' active, '1' on, '0' off.
  std::string icons() const {
    std::string s;
    for (int r = 0; r < table->rowCount(); ++r) {
      const QRgb c = table->item(r, 0)->icon().pixmap(16, 16).toImage().pixel(8, 8);
      s += c == QColor(Qt::blue).rgb() ? 'a' : c == QColor(Qt::green).rgb() ? '1' : c == QColor(Qt::gray).rgb() ? '0' : '?';
    }
    return s;
  }

  std::unique_ptr<lumbrix::PluginConfig> config;
  std::unique_ptr<lumbrix::MainWindow> window;
  LMX::Model* model = nullptr;
  lumbrix::LayerManagerDlg* dialog = nullptr;
  QTableWidget* table = nullptr;
};

TEST_F(LayerManager, TheTableListsEveryLayerWithItsStateNameAndParts) {
  openDefault();
  ASSERT_EQ(table->rowCount(), 5);
  EXPECT_EQ(table->columnCount(), 3);
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(table->item(r, 1)->text().toStdString(), model->layers()[static_cast<size_t>(r)].name());
    EXPECT_EQ(table->item(r, 2)->text().toInt(), model->layers()[static_cast<size_t>(r)].partCount());
    EXPECT_FALSE(table->item(r, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(table->item(r, 2)->flags() & Qt::ItemIsEditable);
  }
  EXPECT_EQ(icons(), "110a1");
  EXPECT_EQ(dialog->windowTitle(), config->message(328).text());
  EXPECT_EQ(dialog->okButton->text(), config->message(44).text());
  EXPECT_TRUE(dialog->hideEmptyAct->isEnabled());
  EXPECT_FALSE(dialog->setActiveAct->isEnabled());
  // The context menu: three selection actions, a separator, three more.
  ASSERT_EQ(table->actions().size(), 7);
  EXPECT_TRUE(table->actions()[3]->isSeparator());
  EXPECT_EQ(table->actions()[6], dialog->activeOnlyAct);
}

TEST_F(LayerManager, APlainClickOnAnIconInTheSelectionSwitchesTheWholeSelectionToItsNewState) {
  openDefault();
  click(0, 1);
  clickHolding(Qt::Key_Shift, Qt::ShiftModifier, 2, 1);
  ASSERT_EQ(selectedRows(), "11100");
  ASSERT_EQ(states(), "11011");

  click(1, 0);  // B was on: A, B and C go off, the selection stays
  EXPECT_EQ(states(), "00011");
  EXPECT_EQ(selectedRows(), "11100");
  EXPECT_EQ(icons(), "000a1");
  click(1, 0);
  EXPECT_EQ(states(), "11111");

  // The active layer's icon changes no layer, selected or not (outside the
  // selection the click selects its row, as any click does).
  click(3, 0);
  EXPECT_EQ(states(), "11111");
  EXPECT_EQ(selectedRows(), "00010");
  click(0, 1);
  clickHolding(Qt::Key_Shift, Qt::ShiftModifier, 3, 1);
  ASSERT_EQ(selectedRows(), "11110");
  click(3, 0);
  EXPECT_EQ(states(), "11111");
  EXPECT_EQ(selectedRows(), "11110");
  EXPECT_EQ(icons(), "111a1");

  // Ctrl or Shift held: the click changes the selection alone.
  clickHolding(Qt::Key_Control, Qt::ControlModifier, 1, 0);
  EXPECT_EQ(selectedRows(), "10110");
  EXPECT_EQ(states(), "11111");
  clickHolding(Qt::Key_Shift, Qt::ShiftModifier, 4, 0);
  EXPECT_EQ(states(), "11111");

  // An icon outside the selection: the press selects its row alone, and
  // the click switches that one.
  click(0, 1);
  clickHolding(Qt::Key_Control, Qt::ControlModifier, 2, 1);
  ASSERT_EQ(selectedRows(), "10100");
  click(1, 0);
  EXPECT_EQ(selectedRows(), "01000");
  EXPECT_EQ(states(), "10111");
}

TEST_F(LayerManager, ASingleRowsIconTogglesItAndTheRightAndMiddleButtonsNever) {
  openDefault();
  click(2, 0);
  EXPECT_EQ(states(), "11111");
  click(2, 0);
  EXPECT_EQ(states(), "11011");
  for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
    click(0, 0, b);
    EXPECT_EQ(states(), "11011") << b;
  }
}

TEST_F(LayerManager, TheActionsSetTheActiveLayerShowItAloneHideEmptyRowsAndSelect) {
  openDefault();
  dialog->selectAllAct->trigger();
  EXPECT_EQ(selectedRows(), "11111");
  EXPECT_FALSE(dialog->setActiveAct->isEnabled());
  dialog->invertSelectionAct->trigger();
  EXPECT_EQ(selectedRows(), "00000");
  click(2, 1);
  dialog->invertSelectionAct->trigger();
  EXPECT_EQ(selectedRows(), "11011");
  dialog->deselectAllAct->trigger();
  EXPECT_EQ(selectedRows(), "00000");

  // Active only without a selection: the active layer alone stays on.
  dialog->activeOnlyAct->trigger();
  EXPECT_EQ(states(), "00010");
  click(2, 1);
  EXPECT_TRUE(dialog->setActiveAct->isEnabled());
  dialog->setActiveAct->trigger();
  EXPECT_EQ(model->activeLayer(), 2);
  EXPECT_EQ(states(), "00110");
  EXPECT_EQ(icons(), "00a10");
  click(0, 1);
  dialog->activeOnlyAct->trigger();
  EXPECT_EQ(model->activeLayer(), 0);
  EXPECT_EQ(states(), "10000");
  dialog->allOnAct->trigger();
  EXPECT_EQ(states(), "11111");
  EXPECT_EQ(icons(), "a1111");

  dialog->hideEmptyAct->setChecked(true);
  for (int r = 0; r < 5; ++r) EXPECT_EQ(table->isRowHidden(r), r == 4) << r;
  dialog->hideEmptyAct->setChecked(false);
  for (int r = 0; r < 5; ++r) EXPECT_FALSE(table->isRowHidden(r)) << r;
}

TEST_F(LayerManager, EscLeavesItOpenCtrlAltTShowsTheButtonTextsAndOkCloses) {
  openDefault();
  QTest::keyClick(table, Qt::Key_Escape);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->allOnBtn->toolButtonStyle(), Qt::ToolButtonIconOnly);
  QTest::keyClick(dialog, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(dialog->allOnBtn->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
  EXPECT_EQ(dialog->hideEmptyBtn->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
  QTest::mouseClick(dialog->okButton, Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(LayerManager, ModelsWithoutLayersOrWithoutEmptyOnesDisableHideEmpty) {
  open({}, -1);
  EXPECT_EQ(table->rowCount(), 0);
  EXPECT_FALSE(dialog->hideEmptyAct->isEnabled());
  dialog->allOnAct->trigger();
  dialog->activeOnlyAct->trigger();
  dialog->setActiveAct->trigger();
  dialog->selectAllAct->trigger();
  EXPECT_EQ(model->activeLayer(), -1);
}

TEST_F(LayerManager, AllLayersHoldingPartsDisableHideEmptyAndDuplicateNamesActOnTheFirst) {
  open({{"A", true, 1}, {"A", true, 1}, {"B", true, 1}}, 2);
  EXPECT_FALSE(dialog->hideEmptyAct->isEnabled());
  // Layers are known by name: the second row's icon switches the first layer.
  click(1, 0);
  EXPECT_EQ(states(), "011");
  EXPECT_EQ(icons(), "01a");
}

}  // namespace
