#include "support/layout_check.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractScrollArea>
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

void Check(const QWidget* parent, std::vector<std::string>& faults) {
  const std::vector<const QWidget*> kids = ShownChildren(parent);
  // A stacked widget shows one page at a time over the others' place.
  const bool stacked = qobject_cast<const QStackedWidget*>(parent) != nullptr;
  for (size_t i = 0; i < kids.size(); ++i) {
    const QWidget* c = kids[i];
    if (!parent->rect().contains(c->geometry()))
      faults.push_back(NameOf(c) + " is cut off by " + NameOf(parent));
    if (TextCut(c)) faults.push_back(NameOf(c) + " has less room than its text needs");
    for (size_t j = i + 1; j < kids.size() && !stacked; ++j)
      if (c->geometry().intersects(kids[j]->geometry()) && !EditInCombo(c, kids[j]) && !EditInCombo(kids[j], c))
        faults.push_back(NameOf(c) + " overlaps " + NameOf(kids[j]));
    if (!Composite(c)) Check(c, faults);
  }
}

}  // namespace

std::vector<std::string> LayoutFaults(const QWidget* window) {
  std::vector<std::string> faults;
  if (window) Check(window, faults);
  return faults;
}

}  // namespace krvn::test
