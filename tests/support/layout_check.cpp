#include "support/layout_check.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QWidget>

namespace krvn::test {
namespace {

std::string NameOf(const QWidget* w) {
  std::string s = w->metaObject()->className();
  if (!w->objectName().isEmpty()) s += " '" + w->objectName().toStdString() + "'";
  if (const auto* l = qobject_cast<const QLabel*>(w); l && !l->text().isEmpty())
    s += " \"" + l->text().toStdString() + "\"";
  if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
    s += " \"" + b->text().toStdString() + "\"";
  return s;
}

// Controls drawn whole by their own class: their inner widgets are theirs
// to arrange.
bool Composite(const QWidget* w) {
  return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QTabBar*>(w) ||
         qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w);
}

// An edit laid over a combo box's own text field, inside its frame: one
// control of two widgets.
bool EditInCombo(const QWidget* edit, const QWidget* combo) {
  return qobject_cast<const QLineEdit*>(edit) && qobject_cast<const QComboBox*>(combo) &&
         combo->geometry().contains(edit->geometry()) && edit->height() >= edit->minimumSizeHint().height();
}

std::vector<const QWidget*> ShownChildren(const QWidget* w) {
  std::vector<const QWidget*> out;
  for (const QObject* o : w->children()) {
    const auto* c = qobject_cast<const QWidget*>(o);
    if (c && !c->isWindow() && c->isVisible() && c->width() > 0 && c->height() > 0) out.push_back(c);
  }
  return out;
}

// Text that needs more room than it has: a label, button or box narrower or
// lower than its smallest readable size.
bool TextCut(const QWidget* w) {
  const auto* label = qobject_cast<const QLabel*>(w);
  const auto* button = qobject_cast<const QAbstractButton*>(w);
  // A button of an icon alone is drawn at whatever size its owner gives it.
  const bool texty = (label && !label->text().isEmpty() && !label->wordWrap() && label->pixmap().isNull()) ||
                     (button && !button->text().isEmpty()) || qobject_cast<const QComboBox*>(w) ||
                     qobject_cast<const QAbstractSpinBox*>(w);
  if (!texty) return false;
  const QSize need = w->minimumSizeHint().isValid() ? w->minimumSizeHint() : w->sizeHint();
  return w->width() < need.width() || w->height() < need.height();
}

// A marker laid on a picture, such as a gradient's slider: it lies wholly
// inside a label that shows an image.
bool MarkerOnPicture(const QWidget* marker, const QWidget* picture) {
  const auto* l = qobject_cast<const QLabel*>(picture);
  return l && !l->pixmap().isNull() && l->geometry().contains(marker->geometry());
}

// A label that names a control: text that is not a bare number (a value
// read-out beside a slider names nothing).
bool Caption(const QWidget* w) {
  const auto* l = qobject_cast<const QLabel*>(w);
  if (!l || l->text().trimmed().isEmpty()) return false;
  bool number = false;
  l->text().trimmed().toDouble(&number);
  return !number;
}

// A slider with a caption on its row or just above it.
bool Captioned(const QWidget* w, const std::vector<const QWidget*>& siblings) {
  const QRect r = w->geometry();
  for (const QWidget* s : siblings) {
    if (s == w || !Caption(s)) continue;
    const QRect c = s->geometry();
    const bool beside = c.top() <= r.bottom() && c.bottom() >= r.top();
    const bool above = c.bottom() <= r.top() && r.top() - c.bottom() <= 12 && c.left() <= r.right() && c.right() >= r.left();
    if (beside || above) return true;
  }
  return false;
}

// A slider placed by its parent's layout among other controls.
bool LaidOutSlider(const QWidget* w) {
  const QWidget* parent = w->parentWidget();
  return qobject_cast<const QAbstractSlider*>(w) && parent->layout() &&
         parent->layout()->indexOf(const_cast<QWidget*>(w)) >= 0;
}

// A check box without text, or a laid-out slider without a caption, leaves
// the user guessing what it sets. A view's own scroll bars sit outside any
// layout; a titled group or tool window names the one slider in it that has
// no caption of its own.
bool Unlabelled(const QWidget* w, const std::vector<const QWidget*>& siblings) {
  if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
    return static_cast<const QAbstractButton*>(w)->text().isEmpty();
  if (!LaidOutSlider(w) || Captioned(w, siblings)) return false;
  int bare = 0;
  for (const QWidget* s : siblings) bare += LaidOutSlider(s) && !Captioned(s, siblings);
  const QWidget* parent = w->parentWidget();
  const auto* group = qobject_cast<const QGroupBox*>(parent);
  const auto* dock = qobject_cast<const QDockWidget*>(parent->parentWidget());
  const bool titled = (group && !group->title().isEmpty()) || (dock && !dock->windowTitle().isEmpty());
  return !(titled && bare == 1);
}

// A label with neither text nor picture, or a bare frame with nothing in
// it, shown large enough to be taken for a panel that failed to draw.
bool EmptyPanel(const QWidget* w) {
  if (w->width() < 48 || w->height() < 48) return false;
  // A label filled with its background colour is a colour swatch.
  if (const auto* l = qobject_cast<const QLabel*>(w))
    return l->text().isEmpty() && l->pixmap().isNull() && !l->autoFillBackground();
  return w->metaObject() == &QFrame::staticMetaObject && ShownChildren(w).empty();
}

// The view a main window is built around, pressed by its docks to less than
// half as wide as it is high, or half as high as wide.
bool Strip(const QWidget* w) {
  const auto* main = qobject_cast<const QMainWindow*>(w);
  const QWidget* view = main ? main->centralWidget() : nullptr;
  return view && view->isVisible() && (view->width() * 2 < view->height() || view->height() * 2 < view->width());
}

void Check(const QWidget* parent, std::vector<std::string>& faults) {
  const std::vector<const QWidget*> kids = ShownChildren(parent);
  // A stacked widget shows one page at a time over the others' place.
  const bool stacked = qobject_cast<const QStackedWidget*>(parent) != nullptr;
  for (size_t i = 0; i < kids.size(); ++i) {
    const QWidget* c = kids[i];
    if (!parent->rect().contains(c->geometry()))
      faults.push_back(NameOf(c) + " is cut off by " + NameOf(parent));
    if (TextCut(c)) faults.push_back(NameOf(c) + " has less room than its text needs");
    if (Unlabelled(c, kids)) faults.push_back(NameOf(c) + " has no caption");
    if (EmptyPanel(c)) faults.push_back(NameOf(c) + " is an empty panel");
    for (size_t j = i + 1; j < kids.size() && !stacked; ++j)
      if (c->geometry().intersects(kids[j]->geometry()) && !EditInCombo(c, kids[j]) && !EditInCombo(kids[j], c) &&
          !MarkerOnPicture(c, kids[j]) && !MarkerOnPicture(kids[j], c))
        faults.push_back(NameOf(c) + " overlaps " + NameOf(kids[j]));
    if (!Composite(c)) Check(c, faults);
  }
}

}  // namespace

std::vector<std::string> LayoutFaults(const QWidget* window) {
  std::vector<std::string> faults;
  if (!window) return faults;
  if (Strip(window)) faults.push_back(NameOf(window) + "'s view is squeezed to a strip");
  Check(window, faults);
  return faults;
}

}  // namespace krvn::test
