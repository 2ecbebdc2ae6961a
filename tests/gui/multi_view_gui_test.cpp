// The multi-view windows in the real main window: Qt's own mouse events on
// a window's paint box store the current view (Shift+click) and bring it
// back (click); the stored view undoes and redoes as one step, and the
// windows that follow the drawing redraw for the layers their view shows.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <algorithm>
#include <QtGui/QScreen>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QMenu>
#include <cstddef>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/layers.h"
#include "database/views.h"
#include "platform/message_sink.h"
#include "shell/drawform.h"
#include "shell/main_window.h"
#include "shell/multi_view.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class MultiViewGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("MultiView.kvd"), nullptr);
    gridSnapOff();
    ASSERT_NE(MultiViews(), nullptr);
  }

  // The window floats, so that the canvas keeps its size and the pixels of
  // what was drawn stay where they were.
  QWidget* box(int n) {
    TMViewClass* views = MultiViews();
    views->Window(n)->setFloating(true);
    views->ShowWindow(n, true);
    QWidget* b = views->PaintBox(n);
    b->resize(160, 120);
    settle();
    return b;
  }
  void clickBox(int n, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(box(n), Qt::LeftButton, mods, QPoint(40, 30));
    settle();
  }
  void line(QPoint a, QPoint b) {
    click(a);
    click(b);
    key(Qt::Key_F10, Qt::ShiftModifier);
  }
  static std::string padded(std::string s) {
    s.resize(80, ' ');
    return s;
  }
  // Each input box that shows gets the next answer (null: Cancel).
  void answerInputs(std::vector<const char*> answers, std::vector<QString>* titles = nullptr) {
    answers_ = std::move(answers);
    titles_ = titles;
    whenModalShows([this](QWidget* w) { answerOne(w); });
  }
  void answerOne(QWidget* w) {
    auto* edit = w->findChild<QLineEdit*>(QStringLiteral("Edit"));
    ASSERT_NE(edit, nullptr);
    if (titles_) titles_->push_back(w->windowTitle());
    const char* text = answers_.empty() ? nullptr : answers_.front();
    if (!answers_.empty()) answers_.erase(answers_.begin());
    if (!answers_.empty()) QTimer::singleShot(0, [this] { whenModalShows([this](QWidget* next) { answerOne(next); }); });
    if (!text) {
      static_cast<QDialog*>(w)->reject();
      return;
    }
    edit->setText(QString::fromLatin1(text));
    static_cast<QDialog*>(w)->accept();
  }
  std::vector<const char*> answers_;
  std::vector<QString>* titles_ = nullptr;

  std::string errorLine() const { return mainWindow().panelText(platform::Panel::Error); }

  // The whole drawing as text: layers with their entities, and every saved
  // view with its settings, layer list and attributes (addresses of views
  // and attributes left out: undo makes them anew).
  static std::string At(lgl_addr a) { return std::to_string(a.page) + ":" + std::to_string(a.offset); }
  static std::string Drawing() {
    std::ostringstream out;
    out << "entities";
    for (const EntRecord& e : StoredEntities()) out << " " << int{e.kind} << "@" << At(Copy(e.layer));
    out << "\nlayers";
    for (lgl_addr a = lyr_first(); !isnil(a); a = lyr_next(a)) {
      LyrRecord r;
      if (!ReadLayerRecord(ActiveAddrSpace(), a, r)) break;
      out << " " << At(a) << (r.on ? "+" : "-");
    }
    ViewRecord v;
    for (lgl_addr at = SvFirstView(); !isnil(at) && view_get(v, at); at = v.next) {
      out << "\nview '" << ViewName(v) << "' mode " << Copy(v.mode) << " flag " << int{v.keepFlag} << " at "
          << Copy(v.winX) << "," << Copy(v.winY) << " scale " << Copy(v.scaleFactor) << "/" << Copy(v.scaleIndex)
          << " layers";
      ListRecord node;
      for (lgl_addr l = v.lyrFirst; !isnil(l) && list_get(node, l); l = node.next)
        for (int i = 0; i < kListEntries; ++i) {
          lgl_addr e;
          std::memcpy(&e, reinterpret_cast<const uint8_t*>(&node) + offsetof(ListRecord, entries) + i * sizeof e, sizeof e);
          if (!isnil(e)) out << " " << At(e);
        }
      AtrRecord a;
      for (lgl_addr l = v.atrFirst; !isnil(l) && atr_get(a, l); atr_next(l, a)) {
        std::string text;
        atr_2str(a, text, 255);
        out << " [" << AtrName(a) << "=" << text << "]";
      }
    }
    return out.str() + "\n";
  }

  static int inkIn(const QImage& image, QRgb background) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xffffff) != (background & 0xffffff);
    return n;
  }
};

TEST_F(MultiViewGuiTest, ShiftClickStoresTheCurrentViewAsOneUndoStep) {
  line(QPoint(200, 200), QPoint(400, 260));
  const std::string before = Drawing();

  clickBox(3, Qt::ShiftModifier);
  ViewRecord stored;
  ASSERT_TRUE(MultiViewFindView(3, stored));
  EXPECT_EQ(ViewName(stored), padded(msg_get(kMsgMultiViewName) + "3"));
  EXPECT_EQ(int{stored.keepFlag}, 1) << "marked as a view of a multi-view window";
  EXPECT_DOUBLE_EQ(Copy(stored.winX), Copy(ScaleTable.cornerX));
  EXPECT_DOUBLE_EQ(Copy(stored.winY), Copy(ScaleTable.cornerY));
  AtrRecord a;
  EXPECT_TRUE(atr_viewfind(stored, kViewAtrPlotScale, a));
  EXPECT_TRUE(atr_viewfind(stored, kMultiViewAtrAuto, a));
  const std::string after = Drawing();
  ASSERT_NE(after, before);

  // The window shows the line.
  QImage* bitmap = MultiViewBitmap(3, nullptr);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_GT(inkIn(*bitmap, background()), 10);
  EXPECT_GT(inkIn(box(3)->grab().toImage(), background()), 10);

  menu("mEditUndo");
  EXPECT_EQ(Drawing(), before);
  EXPECT_FALSE(MultiViewFindView(3, stored));
  menu("mEditRedo");
  EXPECT_EQ(Drawing(), after);
  EXPECT_TRUE(MultiViewFindView(3, stored));
  menu("mEditUndo");
  EXPECT_EQ(Drawing(), before);
}

TEST_F(MultiViewGuiTest, APlainClickAfterAZoomMakesTheStoredViewCurrentAgain) {
  line(QPoint(200, 200), QPoint(400, 260));
  const double scale = ScaleTable.currentFactor, x = ScaleTable.cornerX, y = ScaleTable.cornerY;
  const QPoint endPixel = pixelOf(drawingAt(QPoint(400, 260)));

  clickBox(3, Qt::ShiftModifier);

  wheel(QPoint(300, 230), 3);
  settle();
  ASSERT_NE(Copy(ScaleTable.currentFactor), scale) << "the wheel zoomed";

  clickBox(3);
  EXPECT_DOUBLE_EQ(Copy(ScaleTable.currentFactor), scale);
  EXPECT_DOUBLE_EQ(Copy(ScaleTable.cornerX), x);
  EXPECT_DOUBLE_EQ(Copy(ScaleTable.cornerY), y);
  const QImage shown = screen();
  EXPECT_GT(inkAlong(shown, QPoint(200, 200), endPixel), 0.8) << "the line is back where it was drawn";
}

TEST_F(MultiViewGuiTest, AWindowWhoseViewIsGoneReportsAndChangesNothing) {
  line(QPoint(200, 200), QPoint(400, 260));
  // Window 5 never had a view; window 2's view is deleted behind its back.
  clickBox(2, Qt::ShiftModifier);
  ViewRecord v;
  ASSERT_TRUE(MultiViewFindView(2, v));
  ASSERT_TRUE(view_del(v));
  wheel(QPoint(300, 230), 2);
  settle();
  const double scale = ScaleTable.currentFactor;

  for (int n : {5, 2}) {
    SCOPED_TRACE(n);
    const std::string before = Drawing();
    mainWindow().setPanelText(platform::Panel::Error, "", platform::kNoMessageNumber);
    clickBox(n);
    EXPECT_EQ(Drawing(), before);
    EXPECT_DOUBLE_EQ(Copy(ScaleTable.currentFactor), scale) << "the view stays as it is";
    EXPECT_NE(errorLine().find(msg_get(kMsgMultiViewEmpty)), std::string::npos) << errorLine();
    EXPECT_EQ(MultiViewBitmap(n, nullptr), nullptr);
  }

  // The window stays usable: Shift+click stores into it again.
  clickBox(2, Qt::ShiftModifier);
  EXPECT_TRUE(MultiViewFindView(2, v));
}

TEST_F(MultiViewGuiTest, AFollowingWindowRedrawsOnlyForLayersItsViewShows) {
  line(QPoint(200, 200), QPoint(260, 200));
  clickBox(4, Qt::ShiftModifier);
  MultiViews()->ToggleAuto(4);
  ViewRecord v;
  ASSERT_TRUE(MultiViewFindView(4, v));
  AtrRecord a;
  ASSERT_TRUE(atr_viewfind(v, kMultiViewAtrAuto, a));
  EXPECT_EQ(Copy(a.value.intVal), 1);
  const int firstInk = inkIn(*MultiViewBitmap(4, nullptr), background());

  // A line on the view's layer shows in the window.
  line(QPoint(200, 300), QPoint(420, 330));
  const int secondInk = inkIn(*MultiViewBitmap(4, nullptr), background());
  EXPECT_GT(secondInk, firstInk);

  // A layer made after the view was stored is not one it shows.
  ASSERT_TRUE(lyr_create("Later"));
  lgl_addr later = NilAddr();
  for (lgl_addr at = lyr_first(); !isnil(at); at = lyr_next(at)) later = at;
  lyr_setcurr(later, false, false);
  const QImage untouched = *MultiViewBitmap(4, nullptr);
  line(QPoint(100, 100), QPoint(450, 120));
  EXPECT_EQ(*MultiViewBitmap(4, nullptr), untouched);
}

// In the drawing's update mode 1 a following window takes each entity as
// it is drawn, onto the picture it has, without drawing itself anew.
TEST_F(MultiViewGuiTest, InUpdateModeOneTheEntityIsDrawnAtOnce) {
  SetMultiViewUpdateMode(1);
  clickBox(4, Qt::ShiftModifier);
  MultiViews()->ToggleAuto(4);
  const int before = inkIn(*MultiViewBitmap(4, nullptr), background());
  line(QPoint(200, 300), QPoint(420, 330));
  EXPECT_GT(inkIn(*MultiViewBitmap(4, nullptr), background()), before + 10);
  SetMultiViewUpdateMode(0);
}

// A window shorter than its bitmap shows the bitmap's bottom rows.
TEST_F(MultiViewGuiTest, AShortWindowShowsTheBottomOfThePicture) {
  line(QPoint(100, 100), QPoint(500, 400));
  QWidget* b = box(0);
  clickBox(0, Qt::ShiftModifier);
  b->resize(160, 30);
  settle();
  b->update();
  settle();
  QImage* bitmap = MultiViewBitmap(0, nullptr);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_GT(bitmap->height(), b->height());
  const QImage shown = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage bottom = bitmap->copy(0, bitmap->height() - b->height(), b->width(), b->height());
  EXPECT_EQ(shown.copy(0, 0, b->width(), b->height()), bottom.convertToFormat(QImage::Format_RGB32));
}

TEST_F(MultiViewGuiTest, ThePopupActsOnItsWindowAndHidingAllBringsBackTheSameWindows) {
  TMViewClass& views = *MultiViews();
  box(1);
  box(6);
  views.PreparePopup(6);
  QMenu* popup = views.Popup();
  auto item = [popup](const char* name) { return popup->findChild<QAction*>(QString::fromLatin1(name)); };
  EXPECT_FALSE(item("mvGoTo")->isEnabled()) << "no view yet";
  EXPECT_FALSE(item("mvSavedViews")->isEnabled()) << "the drawing has no saved view to offer";

  clickBox(6, Qt::ShiftModifier);
  views.PreparePopup(6);
  EXPECT_TRUE(item("mvGoTo")->isEnabled());
  EXPECT_FALSE(item("mvSavedViews")->isEnabled()) << "views of the windows are not offered";
  item("mvDelete")->trigger();
  ViewRecord v;
  EXPECT_FALSE(MultiViewFindView(6, v));

  views.PreparePopup(1);
  item("mvHide")->trigger();
  EXPECT_FALSE(views.IsShown(1));
  EXPECT_TRUE(views.IsShown(6));
  box(8);

  SetMultiViewWindowOn(false);
  EXPECT_FALSE(MultiViewWindowOn());
  SetMultiViewWindowOn(true);
  for (int n = 0; n < kMultiViewCount; ++n) EXPECT_EQ(views.IsShown(n), n == 6 || n == 8) << n;
}

// The View menu's item switches the windows as a whole and is ticked
// while any of them shows.
TEST_F(MultiViewGuiTest, TheViewMenusItemSwitchesTheWindowsAndIsTickedWhileTheyShow) {
  QAction* item = mainWindow().FindMenuItem("mMultiView", false);
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isEnabled());
  const auto ticked = [this, item] {
    QMenu* view = mainWindow().FindMenuItem("mView", false)->menu();
    view->popup(QPoint(0, 0));
    settle();
    const bool on = item->isChecked();
    view->hide();
    settle();
    return on;
  };
  EXPECT_FALSE(MultiViewWindowOn());
  EXPECT_FALSE(ticked());
  menu("mMultiView");
  EXPECT_TRUE(MultiViewWindowOn());
  EXPECT_TRUE(ticked());
  // They show floating at their default size, whole on the screen, not
  // squeezed into a row of a dock.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  for (int n = 0; n < kMultiViewCount; ++n) {
    QDockWidget* w = MultiViews()->Window(n);
    EXPECT_TRUE(w->isVisible() && w->isFloating()) << n;
    EXPECT_TRUE(screen.contains(w->frameGeometry())) << n << " " << w->frameGeometry().x() << "," << w->frameGeometry().y() << " " << w->frameGeometry().width() << "x" << w->frameGeometry().height() << " in " << screen.width() << "x" << screen.height();
    EXPECT_GE(MultiViews()->PaintBox(n)->width(), std::max(32, screen.width() / 11)) << n;
  }
  menu("mMultiView");
  EXPECT_FALSE(MultiViewWindowOn());
  EXPECT_FALSE(ticked());
}

// Renaming asks until the name is usable as a view name; the name becomes
// the window's caption, and cancelling takes it away again.
TEST_F(MultiViewGuiTest, RenamingAsksUntilTheNameIsUsableAndCancelDropsIt) {
  clickBox(7, Qt::ShiftModifier);
  std::vector<QString> prompts;
  answerInputs({"a|b", "  Kitchen  "}, &prompts);
  EXPECT_TRUE(MultiViews()->Rename(7));
  EXPECT_EQ(prompts.size(), 2u) << "the unusable name is asked again";
  EXPECT_NE(errorLine().find(msg_get(kMsgMultiViewBadName)), std::string::npos) << errorLine();
  ViewRecord v;
  ASSERT_TRUE(MultiViewFindView(7, v));
  AtrRecord a;
  ASSERT_TRUE(atr_viewfind(v, kMultiViewAtrName, a));
  EXPECT_EQ(AtrString(a), "Kitchen");
  EXPECT_EQ(MultiViews()->Window(7)->windowTitle(), QStringLiteral("Kitchen"));

  answerInputs({nullptr});
  EXPECT_FALSE(MultiViews()->Rename(7));
  ASSERT_TRUE(MultiViewFindView(7, v));
  EXPECT_FALSE(atr_viewfind(v, kMultiViewAtrName, a));
  EXPECT_EQ(MultiViews()->Window(7)->windowTitle().toStdString(), TrimBlanks(MultiViewName(7)));
}

// A saved view chosen from the popup's submenu becomes a copy in the window,
// named after it; the saved view itself stays.
TEST_F(MultiViewGuiTest, ASavedViewChosenFromThePopupIsCopiedIntoTheWindow) {
  line(QPoint(200, 200), QPoint(400, 260));
  wheel(QPoint(300, 230), 2);
  settle();
  ViewRecord plan;
  view_init(plan);
  view_getcurr(plan);
  SetViewName(plan, "Plan A");
  ASSERT_TRUE(view_add(plan));
  wheel(QPoint(300, 230), -4);
  settle();

  TMViewClass& views = *MultiViews();
  box(9);
  views.PreparePopup(9);
  QMenu* saved = views.Popup()->findChild<QAction*>(QStringLiteral("mvSavedViews"))->menu();
  ASSERT_TRUE(saved->isEnabled());
  ASSERT_EQ(saved->actions().size(), 1);
  EXPECT_EQ(saved->actions()[0]->text(), QStringLiteral("Plan A"));
  saved->actions()[0]->trigger();

  ViewRecord v;
  ASSERT_TRUE(MultiViewFindView(9, v));
  EXPECT_EQ(Copy(v.scaleFactor), Copy(plan.scaleFactor));
  EXPECT_EQ(Copy(v.winX), Copy(plan.winX));
  EXPECT_EQ(int{v.keepFlag}, 1);
  AtrRecord a;
  ASSERT_TRUE(atr_viewfind(v, kMultiViewAtrName, a));
  EXPECT_EQ(AtrString(a), "Plan A");
  EXPECT_EQ(views.Window(9)->windowTitle(), QStringLiteral("Plan A"));
  lgl_addr at;
  EXPECT_TRUE(view_findtrim("Plan A", at)) << "the saved view stays";
  EXPECT_NE(Copy(ScaleTable.currentFactor), Copy(plan.scaleFactor)) << "the current view is not changed";
}

// The scale correction asks until the percentage is at least 1, keeps it in
// the settings and draws the windows again at the new zoom.
TEST_F(MultiViewGuiTest, TheScaleCorrectionTakesAPercentageOfAtLeastOne) {
  line(QPoint(300, 250), QPoint(340, 250));
  clickBox(5, Qt::ShiftModifier);
  const QImage before = *MultiViewBitmap(5, nullptr);
  std::vector<QString> prompts;
  answerInputs({"0", "300"}, &prompts);
  EXPECT_TRUE(MultiViewScaleCmd());
  settle();
  EXPECT_EQ(prompts.size(), 2u);
  EXPECT_EQ(Read_Ini_Integer("MultiView Windows", "Scale Correction Percentage", 100), 300);
  EXPECT_NE(*MultiViewBitmap(5, nullptr), before) << "drawn again at the new zoom";

  answerInputs({nullptr});
  EXPECT_FALSE(MultiViewScaleCmd());
  EXPECT_EQ(Read_Ini_Integer("MultiView Windows", "Scale Correction Percentage", 100), 300);
}

}  // namespace
}  // namespace krvn::test
