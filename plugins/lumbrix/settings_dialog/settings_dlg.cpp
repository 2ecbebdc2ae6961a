#include "lumbrix/settings_dialog/settings_dlg.h"

// Qt's OpenGL header first: it brings gl.h and its own glext.h.
#include <QtGui/QOpenGLContext>

#include <GL/gl.h>

#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "lumbrix/settings_dialog/settings_pages.h"
#include "lumbrix/ui/background_page.h"
#include "lumbrix/ui/ground_plane_page.h"
#include "lumbrix/ui/light_settings_panel.h"
#include "lumbrix/ui/lights_page.h"
#include "lumbrix/sunstudy/shadow_study_panel.h"
#include "lumbrix/sunstudy/study_texts.h"
#include "lumbrix/view/graphics_panel.h"

namespace lumbrix {
namespace {

// The list's texts, row i naming page i of the stack.
const int kPageNames[] = {247, 188, 186, 187, 189};

}  // namespace

SettingsDlg::SettingsDlg(QWidget* parent) : QDialog(parent) {
  const QString images = study::supportPath(QStringLiteral("Images/"));
  pageList_ = new QListWidget(this);
  pageList_->setViewMode(QListView::ListMode);
  pageList_->setMovement(QListView::Static);
  pageList_->setMaximumWidth(128);

  shadowStudyPage_ = new ShadowStudySettingsPage(this);
  lightsPage_ = new LightsPage(this);
  backgroundPage_ = new BackgroundPage(this);
  groundPlanePage_ = new GroundPlanePage(this);
  performancePage_ = new PerformancePage(this);

  pageStack_ = new QStackedWidget(this);
  for (QWidget* page : std::initializer_list<QWidget*>{shadowStudyPage_, lightsPage_, groundPlanePage_,
                                                       backgroundPage_, performancePage_})
    pageStack_->addWidget(page);
  buildPageList();
  pageList_->setCurrentRow(0);

  applyButton_ = new QPushButton(study::text(41), this);
  connect(applyButton_, &QPushButton::clicked, this, &SettingsDlg::applySlot);
  okButton_ = new QPushButton(study::text(42), this);
  connect(okButton_, &QPushButton::clicked, this, &SettingsDlg::okSlot);

  auto* pages = new QHBoxLayout;
  pages->addWidget(pageList_, 0);
  pages->addWidget(pageStack_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(applyButton_);
  buttons->addWidget(okButton_);
  auto* layout = new QVBoxLayout;
  layout->addLayout(pages);
  layout->addStretch(1);
  layout->addSpacing(12);
  layout->addLayout(buttons);
  setLayout(layout);

  setWindowTitle(study::text(185));
  setWindowIcon(QIcon(images + QStringLiteral("settings.png")));
  setFixedWidth(sizeHint().width());
  setFixedHeight(sizeHint().height());
}

void SettingsDlg::buildPageList() {
  for (int n : kPageNames) {
    auto* item = new QListWidgetItem(pageList_);
    item->setText(study::text(n));
    item->setTextAlignment(Qt::AlignLeft);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  }
  connect(pageList_, &QListWidget::currentItemChanged, this, &SettingsDlg::changePage);
}

void SettingsDlg::changePage(QListWidgetItem* current, QListWidgetItem* previous) {
  QListWidgetItem* item = current ? current : previous;
  if (!item) return;
  const int row = pageList_->row(item);
  if (row >= 0 && row < pageStack_->count()) pageStack_->setCurrentIndex(row);
}

void SettingsDlg::restoreDefaultsSlot() {
  GraphicsPanel* v = study::view();
  if (!v) return;
  // Only the clear colour: the background page's colour stays as chosen.
  const QColor c = v->defaultBackgroundColour();
  if (v->context()) {
    v->makeCurrent();
    glClearColor(c.redF(), c.greenF(), c.blueF(), c.alphaF());
    v->doneCurrent();
  }
  v->update();
}

void SettingsDlg::applySlot() {
  ShadowStudySettingsPanel* panel = shadowStudyPage_->panel();
  if (!panel->validateTimeWindow()) return;
  panel->applySlot();
  // A text that is no number counts as 0.
  QLineEdit* enlargement = groundPlanePage_->enlargementEdit();
  if (enlargement->text().toFloat() < 0.01f) {
    enlargement->setText(QString::number(0.01f, 'g', 6));
    groundPlanePage_->setEnlargementFacSlot();
  } else if (enlargement->text().toFloat() > 1000.0f) {
    enlargement->setText(QString::number(1000.0f, 'g', 6));
    groundPlanePage_->setEnlargementFacSlot();
  }
}

void SettingsDlg::okSlot() {
  if (!shadowStudyPage_->panel()->validateTimeWindow()) return;
  applySlot();
  close();
}

void SettingsDlg::retranslate() {
  applyButton_->setText(study::text(41));
  okButton_->setText(study::text(42));
  setWindowTitle(study::text(185));
  shadowStudyPage_->panel()->retranslate();
  lightsPage_->lightSettingsPanel()->retranslate();
  groundPlanePage_->retranslate();
  backgroundPage_->retranslate();
  performancePage_->retranslate();
}

}  // namespace lumbrix
