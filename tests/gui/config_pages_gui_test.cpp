// The configuration dialog's Drawing and Misc. pages in the real window,
// opened from Options: a background colour chosen and OK repaints the open
// drawing in it, the auto-save timers follow at once, a print row set to
// Never is stored, and reference instances are bound again only when the
// nesting box really changed.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

#include "core/preferences.h"
#include "core/settings.h"
#include "database/upcalls.h"
#include "platform/dialogs.h"
#include "dialogs/config/config_dialog.h"
#include "dialogs/config/drawing_page.h"
#include "display/instance_draw.h"
#include "dialogs/config/menus_page.h"
#include "dialogs/config/misc_page.h"
#include "controls/small_controls.h"
#include "files/xref_hooks.h"
#include "gui/xref_gui_fixture.h"
#include "shell/drawform.h"
#include "shell/main_window.h"

namespace krvn::test {
namespace {

void ClickConfigTab(TfConfig& d, int page) {
  QTabBar* bar = d.PageControl->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(page).center());
}

TfConfig* AsConfig(QWidget* w) { return dynamic_cast<TfConfig*>(w); }

class ConfigPagesGuiTest : public XrefGuiFixture {
 protected:
  void SetUp() override {
    XrefGuiFixture::SetUp();
    setMessageTexts("KrvnWin.Msg", {{6498, "Print Text"}});
  }
};

TEST_F(ConfigPagesGuiTest, BackgroundColourPrintRowAndAutosaveTakeEffectOnOk) {
  TDrawform* w = newDrawing("Colour.kvd");
  ASSERT_NE(w, nullptr);
  settle();
  const QRgb chosen = qRgb(200, 30, 40);
  ASSERT_NE(background() & 0xFFFFFF, chosen & 0xFFFFFF);
  whenModalShows([&](QWidget* widget) {
    TfConfig* d = AsConfig(widget);
    ASSERT_NE(d, nullptr);
    d->PickColor = [](uint32_t& c, std::vector<uint32_t>&) {
      c = 200 | 30 << 8 | 40 << 16;
      return true;
    };
    ClickConfigTab(*d, kTabDrawing);
    QTest::mouseClick(d->DrawingPage->FrDwgClr->PColor(), Qt::LeftButton);
    ClickConfigTab(*d, kTabMisc);
    QTest::mouseClick(d->MiscPage->PrintRows[0]->button(kPrintNever), Qt::LeftButton);
    QSpinBox* spin = d->MiscPage->AutosaveSpin;
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("7"));
    QTest::mouseClick(d->BitBtnOk, Qt::LeftButton);
  });
  menu("mPrefOptions");
  settle();
  const QImage shown = screen();
  ASSERT_FALSE(shown.isNull());
  int inColour = 0;
  for (int y = 0; y < shown.height(); y += 7)
    for (int x = 0; x < shown.width(); x += 7) inColour += (shown.pixel(x, y) & 0xFFFFFF) == (chosen & 0xFFFFFF);
  const int samples = ((shown.height() + 6) / 7) * ((shown.width() + 6) / 7);
  EXPECT_GT(inColour, samples * 9 / 10);
  EXPECT_EQ(Read_Ini_String("BackGroundColor", "DrawingAreaColor"), "200 30 40");
  EXPECT_EQ(Read_Ini_String("Printer", "Print Text"), "FALSE");
  EXPECT_EQ(w->AutoSaveIntervalMs(), 7 * 60000);
}

// A menu font picked on the Menus page holds while the dialog is left for
// another window and comes back, up to OK or Cancel.
TEST_F(ConfigPagesGuiTest, APickedMenuFontHoldsWhenTheDialogIsActivatedAgain) {
  ASSERT_NE(newDrawing("Fonts.kvd"), nullptr);
  settle();
  std::string family;
  int size = 0;
  whenModalShows([&](QWidget* widget) {
    TfConfig* d = AsConfig(widget);
    ASSERT_NE(d, nullptr);
    d->PickFont = [](QFont& f, bool) {
      f = QFont(QStringLiteral("Arial"), 14);
      return true;
    };
    // The dialog is in front, as when the user starts on it.
    d->activateWindow();
    settle();
    QEvent opened(QEvent::ActivationChange);
    QApplication::sendEvent(d, &opened);
    ClickConfigTab(*d, kTabMenus);
    QTest::mouseClick(d->FrMenuFont->PColor(), Qt::LeftButton);
    ASSERT_EQ(d->MenuFontSize, 14);
    // Away to the main window and back, as a user switches windows.
    QEvent away(QEvent::ActivationChange);
    mainWindow().activateWindow();
    QApplication::sendEvent(d, &away);
    d->activateWindow();
    settle();
    QEvent back(QEvent::ActivationChange);
    QApplication::sendEvent(d, &back);
    family = d->FrMenuFont->PColor()->font().family().toStdString();
    size = d->MenuFontSize;
    QTest::mouseClick(d->BitBtnCancel, Qt::LeftButton);
  });
  menu("mPrefOptions");
  settle();
  EXPECT_EQ(family, "Arial");
  EXPECT_EQ(size, 14);
}

// Counts the bindings the store asks for and binds as the program does.
class CountingFileHooks final : public XrefFileHooks {
 public:
  void XrefRebind(EntRecord& e) override {
    ++rebinds;
    XrefFileHooks::XrefRebind(e);
  }
  int rebinds = 0;
};

TEST_F(ConfigPagesGuiTest, NestingBoxBindsReferencesOnlyWhenItChanged) {
  SaveLineDrawing(QPoint(200, 300), QPoint(400, 300));
  PlaceReferenceOfB();
  if (HasFailure()) return;
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  CountingFileHooks counting;
  FileHooks* previous = SetFileHooks(&counting);
  const auto toggleAndOk = [&](int clicks) {
    whenModalShows([clicks](QWidget* widget) {
      TfConfig* d = AsConfig(widget);
      ASSERT_NE(d, nullptr);
      ClickConfigTab(*d, kTabDrawing);
      for (int i = 0; i < clicks; ++i) QTest::mouseClick(d->DrawingPage->DoNestingChk, Qt::LeftButton);
      QTest::mouseClick(d->BitBtnOk, Qt::LeftButton);
    });
    menu("mPrefOptions");
    settle();
  };
  const bool before = XrefDisplayNesting();
  toggleAndOk(2);
  EXPECT_EQ(counting.rebinds, 0);
  EXPECT_EQ(XrefDisplayNesting(), before);
  toggleAndOk(1);
  EXPECT_EQ(counting.rebinds, 1);
  EXPECT_EQ(XrefDisplayNesting(), !before);
  EXPECT_EQ(Read_Ini_String("XRefs", "Display Nesting"), before ? "FALSE" : "TRUE");
  SetFileHooks(previous);
}

TEST_F(ConfigPagesGuiTest, MenusResetScalesTheButtonWidthByTheMainWindow) {
  ASSERT_NE(newDrawing("Menus.kvd"), nullptr);
  // The main window laid out for 144 pixels per inch.
  mainWindow().setProperty("krvnPixelsPerInch", 144);
  int width = -1;
  std::string stored;
  whenModalShows([&](QWidget* widget) {
    TfConfig* d = AsConfig(widget);
    ASSERT_NE(d, nullptr);
    ClickConfigTab(*d, kTabMenus);
    dialogAnswers.push_back(platform::kMrYes);
    QTest::mouseClick(d->BitBtnReset, Qt::LeftButton);
    width = d->MenusPage->SpinBtnWidth->value();
    stored = Read_Ini_String("MenuBtn", "BTN_WIDTH");
    QTest::mouseClick(d->BitBtnCancel, Qt::LeftButton);
  });
  menu("mPrefOptions");
  EXPECT_EQ(width, 18);
  EXPECT_EQ(stored, "");  // nothing written by Reset
  EXPECT_EQ(Read_Ini_String("MenuBtn", "BTN_WIDTH"), "");
}

}  // namespace
}  // namespace krvn::test
