// The view's saved cameras: adding one under a name, showing, updating and
// deleting it. The main window's views combo holds exactly the records'
// names, sorted without regard to letter case.
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QStatusBar>
#include <cstdio>

#include "lumbrix/gui/main_window_interface.h"
#include "lumbrix/output/add_view_dlg.h"
#include "lumbrix/output/output_messages.h"
#include "lumbrix/view/graphics_panel.h"
#include "lumbrix/view/saved_views.h"

namespace lumbrix {
namespace {

QString viewName(const SavedView& v) { return QString::fromLatin1(v.name()); }

void showStatus(int messageNumber, const QString& name) {
  if (MainWindowInterface* mw = mainWindowPtr())
    mw->statusBar()->showMessage(outputText(messageNumber) + QStringLiteral(": ") + name);
}

QComboBox* viewsCombo() {
  MainWindowInterface* mw = mainWindowPtr();
  return mw ? mw->savedViewsCombo : nullptr;
}

// OK and Cancel, OK the default; true on OK.
bool confirm(int titleNumber, int textNumber, const QString& name) {
  QMessageBox box(QMessageBox::Question, outputText(titleNumber),
                  outputText(textNumber) + QStringLiteral(": ") + name + QStringLiteral("?"),
                  QMessageBox::Ok | QMessageBox::Cancel, mainWindowPtr());
  box.setDefaultButton(QMessageBox::Ok);
  return box.exec() == QMessageBox::Ok;
}

}  // namespace

void sortSavedViewsCombo(QComboBox* combo) {
  if (!combo) return;
  const bool blocked = combo->blockSignals(true);
  QMap<QString, QString> byKey;
  for (int i = 0; i < combo->count(); ++i) byKey.insert(combo->itemText(i).toLower(), combo->itemText(i));
  combo->clear();
  for (const QString& text : byKey) combo->addItem(QIcon(), text, QVariant());
  combo->blockSignals(blocked);
}

QString defaultViewNameFor(const QComboBox* combo, const QString& stem) {
  int n = combo ? combo->count() : 0;
  QString prefix = stem;
  if (n >= 0 && n <= 8)
    prefix += QStringLiteral("00");
  else if (n >= 9 && n <= 98)
    prefix += QStringLiteral("0");
  QString name = prefix + QString::number(n + 1);
  while (combo && combo->findText(name, Qt::MatchFixedString) >= 0) name = prefix + QString::number(++n + 1);
  return name;
}

int GraphicsPanel::findView(const QString& name) const {
  for (size_t i = 0; i < savedViews_.size(); ++i)
    if (viewName(savedViews_[i]).compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

QString GraphicsPanel::defaultViewName() const { return defaultViewNameFor(viewsCombo(), outputText(320)); }

void GraphicsPanel::sortViewCombo() { sortSavedViewsCombo(viewsCombo()); }

void GraphicsPanel::addViewSlot() {
  MainWindowInterface* mw = mainWindowPtr();
  if (!mw) return;
  if (!mw->addViewDlg) mw->addViewDlg = new AddViewDlg(this);
  mw->addViewDlg->nameEdit->setText(defaultViewName());
  mw->addViewDlg->exec();
  mw->addViewDlg->activateWindow();
}

void GraphicsPanel::addView_OKSlot() {
  MainWindowInterface* mw = mainWindowPtr();
  if (!mw || !mw->addViewDlg) return;
  SavedView record;
  double l, r, b, t, n, f;
  bool ortho;
  readProjection(l, r, b, t, n, f, ortho);
  const QString name = mw->addViewDlg->nameEdit->text().trimmed();
  if (name.isEmpty()) {
    std::printf("\n NULL name");
    std::fflush(stdout);
    mw->addViewDlg->close();
    return;
  }
  QComboBox* combo = mw->savedViewsCombo;
  if (combo->findText(name, Qt::MatchFixedString) >= 0) {
    QMessageBox::information(mw, outputText(311),
                             outputText(318) + QStringLiteral(": ") + name + QStringLiteral(" ") + outputText(319),
                             QMessageBox::Ok);
    return;
  }
  record.setName(name.toLatin1().toStdString());
  record.setModelViewMatrix(modelView_.data());
  record.setProjection(l, r, b, t, n, f, ortho);
  record.setFixedDistance(fixedDistance_);
  record.setCameraDistance(cameraDistance_);
  savedViews_.push_back(record);
  const bool blocked = combo->blockSignals(true);
  combo->addItem(QIcon(), name, QVariant());
  sortViewCombo();
  combo->setCurrentIndex(combo->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive));
  combo->blockSignals(blocked);
  mw->addViewDlg->close();
  showStatus(317, name);
}

void GraphicsPanel::addView_CancelSlot() {
  if (MainWindowInterface* mw = mainWindowPtr())
    if (mw->addViewDlg) mw->addViewDlg->close();
}

void GraphicsPanel::updateViewSlot() {
  QComboBox* combo = viewsCombo();
  if (!combo) return;
  const QString name = combo->currentText();
  const int i = findView(name);
  if (i < 0 || !confirm(314, 321, name)) return;
  double l, r, b, t, n, f;
  bool ortho;
  readProjection(l, r, b, t, n, f, ortho);
  SavedView& record = savedViews_[static_cast<size_t>(i)];
  record.setModelViewMatrix(modelView_.data());
  record.setProjection(l, r, b, t, n, f, ortho);
  record.setFixedDistance(fixedDistance_);
  record.setCameraDistance(cameraDistance_);
  showStatus(322, name);
}

void GraphicsPanel::deleteViewSlot() {
  QComboBox* combo = viewsCombo();
  if (!combo) return;
  const QString name = combo->currentText();
  const int i = findView(name);
  if (i < 0 || !confirm(315, 323, name)) return;
  savedViews_.erase(savedViews_.begin() + i);
  const bool blocked = combo->blockSignals(true);
  combo->removeItem(combo->currentIndex());
  combo->blockSignals(blocked);
  showStatus(324, name);
}

void GraphicsPanel::displayViewSlot() {
  QComboBox* combo = viewsCombo();
  if (!combo) return;
  const QString name = combo->currentText();
  const int i = findView(name);
  if (i < 0) return;
  applyView(savedViews_[static_cast<size_t>(i)]);
  showStatus(327, name);
}

}  // namespace lumbrix
