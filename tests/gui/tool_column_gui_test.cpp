// The context toolbar in the left tool column takes the toolbar file of the
// command context a drawing opens in. Its buttons are there, painted, by the
// time the drawing's first picture shows: the rest of the open and the
// listing of a large drawing while the window waits keep the event loop from
// turning for seconds, and a button waiting for the next turn showed that
// much later.
#include <gtest/gtest.h>

#include <QtCore/QObject>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <set>
#include <string>

#include "shell/drawform.h"
#include "shell/toolbar_user.h"
#include "shell/toolbars.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

// Watches the paints of the context toolbar's buttons and of every drawing
// canvas; at each canvas paint after the toolbar has loaded "Draw" it notes
// the buttons that are not shown and painted yet.
class ColumnWatch final : public QObject {
 public:
  explicit ColumnWatch(QToolBar& bar) : bar_(bar) { qApp->installEventFilter(this); }
  ~ColumnWatch() override { qApp->removeEventFilter(this); }

  int canvasPaints = 0;
  std::set<std::string> missing;  // hints of buttons missing at a canvas paint

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return false;
    if (w->parentWidget() == &bar_ && qobject_cast<QToolButton*>(w)) {
      if (e->type() == QEvent::Show || e->type() == QEvent::Hide) painted_.erase(w);
      if (e->type() == QEvent::Paint) painted_.insert(w);
      return false;
    }
    auto* form = w->parentWidget() ? dynamic_cast<TDrawform*>(w->parentWidget()) : nullptr;
    if (e->type() != QEvent::Paint || !form || form->widget() != w) return false;
    const TUserDefinedToolbar* context = ContextToolbar();
    if (!context || context->FileBaseName() != "Draw") return false;
    ++canvasPaints;
    for (QAction* a : bar_.actions()) {
      if (!a->isVisible() || a->isSeparator()) continue;
      QWidget* button = bar_.widgetForAction(a);
      if (!button || !button->isVisible() || !painted_.count(button)) missing.insert(a->toolTip().toStdString());
    }
    return false;
  }

 private:
  QToolBar& bar_;
  std::set<QObject*> painted_;
};

class ToolColumnGuiTest : public RealWindowTest {};

TEST_F(ToolColumnGuiTest, TheContextToolbarIsCompleteWhenTheFirstPictureShows) {
  TMainToolbars* toolbars = MainToolbars();
  ASSERT_NE(toolbars, nullptr);
  // Wide enough for the context toolbar to stand in the left column.
  mainWindow().resize(1600, 1000);
  toolbars->toolbars_default_layout(1600);
  settle();
  QToolBar* bar = toolbars->Bar("TBContext");
  ASSERT_TRUE(bar && bar->isVisible());
  ASSERT_NE(ContextToolbar()->FileBaseName(), "Draw") << "the placeholder until a drawing opens";
  ColumnWatch watch(*bar);
  ASSERT_NE(newDrawing("Column.kvd"), nullptr);
  ASSERT_EQ(ContextToolbar()->FileBaseName(), "Draw");
  EXPECT_GT(watch.canvasPaints, 0);
  std::string missing;
  for (const std::string& hint : watch.missing) missing += " \"" + hint + "\"";
  EXPECT_TRUE(watch.missing.empty()) << "not yet shown at a picture:" << missing;
  // And the column shows them all: the arc, circle, ellipse, freehand and
  // linked-lines buttons of the Draw file, each inside the toolbar.
  int shown = 0;
  for (QAction* a : bar->actions()) {
    if (!a->isVisible() || a->isSeparator()) continue;
    QWidget* button = bar->widgetForAction(a);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible()) << a->toolTip().toStdString();
    EXPECT_TRUE(bar->rect().contains(button->geometry())) << a->toolTip().toStdString();
    ++shown;
  }
  EXPECT_GE(shown, 5);
}

}  // namespace
}  // namespace krvn::test
