#include "lumbrix/ui/ground_plane_page.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/ui/page_support.h"
#include "lumbrix/view/graphics_panel.h"

namespace lumbrix {
namespace {

QString heightText(const GraphicsPanel* view) {
  return view ? pageNumber(view->groundPlaneHeight() / pageLengthFactor()) : QString();
}

QString enlargementText(const GraphicsPanel* view) {
  return view ? pageNumber(view->groundPlaneEnlargement()) : QString();
}

}  // namespace

GroundPlanePage::GroundPlanePage(QWidget* parent) : QWidget(parent) {
  GraphicsPanel* view = pageView();

  displayCB_ = new QCheckBox(pageText(162));
  displayCB_->setChecked(view && view->model().groundPlane()->isVisible());
  connect(displayCB_, &QCheckBox::toggled, this, &GroundPlanePage::toggleGroundPlaneDisplaySlot);

  enlargementLabel_ = new QLabel(pageLabel(163));
  enlargementEdit_ = new QLineEdit;
  enlargementEdit_->setValidator(new QDoubleValidator(0.009, 1000.001, 2, enlargementEdit_));
  enlargementEdit_->setText(enlargementText(view));
  enlargementEdit_->setFixedWidth(45);
  connect(enlargementEdit_, &QLineEdit::editingFinished, this, &GroundPlanePage::setEnlargementFacSlot);
  enlargementGroup_ = new QGroupBox(pageText(164));
  auto* enlargementBox = new QHBoxLayout(enlargementGroup_);
  enlargementBox->addWidget(enlargementLabel_);
  enlargementBox->addWidget(enlargementEdit_);
  enlargementBox->addStretch(0);

  atBaseCB_ = new QCheckBox(pageText(165));
  atBaseCB_->setChecked(view && view->groundPlaneAtBase());
  connect(atBaseCB_, &QCheckBox::toggled, this, &GroundPlanePage::groundPlaneAtBaseCBToggledSlot);

  heightLabel_ = new QLabel(pageLabel(166));
  heightEdit_ = new QLineEdit;
  heightEdit_->setValidator(new QDoubleValidator(heightEdit_));
  unitLabel_ = new QLabel(pageLengthUnitLabel());
  heightEdit_->setText(heightText(view));
  heightEdit_->setFixedWidth(45);
  connect(heightEdit_, &QLineEdit::editingFinished, this, &GroundPlanePage::setGroundPlaneHeightSlot);

  groundPlaneAtBaseCBToggledSlot();

  auto* heightFrame = new QFrame;
  heightFrame->setFrameShape(QFrame::NoFrame);
  auto* heightBox = new QHBoxLayout(heightFrame);
  heightBox->addWidget(heightLabel_);
  heightBox->addWidget(heightEdit_);
  heightBox->addWidget(unitLabel_);
  heightBox->addStretch(0);
  heightGroup_ = new QGroupBox(pageText(168));
  auto* heightGrid = new QGridLayout(heightGroup_);
  heightGrid->addWidget(atBaseCB_, 0, 0);
  heightGrid->addWidget(heightFrame, 1, 0, 1, 2);

  materialLabel_ = new QLabel(pageLabel(169));
  materialTB_ = new QToolButton;
  materialTB_->setIcon(pageIcon(QStringLiteral("material.png")));
  materialTB_->setToolTip(pageTip(170));
  connect(materialTB_, &QToolButton::clicked, this, &GroundPlanePage::materialTBClickedSlot);
  materialFileEdit_ = new QLineEdit(view ? view->groundPlaneMaterialFile() : QString());
  materialGroup_ = new QGroupBox(pageText(169));
  auto* materialGrid = new QGridLayout(materialGroup_);
  materialGrid->addWidget(materialLabel_, 0, 0);
  materialGrid->addWidget(materialTB_, 0, 1);
  materialGrid->addWidget(materialFileEdit_, 1, 0, 1, 2);

  outerGroup_ = new QGroupBox(pageText(171));
  auto* outerGrid = new QGridLayout(outerGroup_);
  outerGrid->addWidget(displayCB_, 0, 0);
  outerGrid->addWidget(enlargementGroup_, 1, 0);
  outerGrid->addWidget(heightGroup_, 1, 1);
  outerGrid->addWidget(materialGroup_, 2, 0, 1, 2);
  auto* pageGrid = new QGridLayout(this);
  pageGrid->addWidget(outerGroup_, 0, 0);
  setFixedSize(sizeHint());
}

void GroundPlanePage::toggleGroundPlaneDisplaySlot() {
  const bool shown = displayCB_->isChecked();
  enlargementGroup_->setEnabled(shown);
  heightGroup_->setEnabled(shown);
  materialGroup_->setEnabled(shown);
  GraphicsPanel* view = pageView();
  if (!view) return;
  view->model().groundPlane()->setVisible(shown);
  view->update();
}

void GroundPlanePage::setEnlargementFacSlot() {
  GraphicsPanel* view = pageView();
  if (!view) return;
  view->setGroundPlaneEnlargement(enlargementEdit_->text().toFloat());  // no number: 0
  view->updateGroundPlane(false, true);
}

void GroundPlanePage::storeTypedHeight() {
  if (GraphicsPanel* view = pageView())
    view->setGroundPlaneHeight(static_cast<float>(static_cast<double>(heightEdit_->text().toFloat()) * pageLengthFactor()));
}

void GroundPlanePage::groundPlaneAtBaseCBToggledSlot() {
  const bool atBase = atBaseCB_->isChecked();
  if (GraphicsPanel* view = pageView()) view->setGroundPlaneAtBase(atBase);
  if (atBase) storeTypedHeight();
  heightLabel_->setEnabled(!atBase);
  heightEdit_->setEnabled(!atBase);
  unitLabel_->setEnabled(!atBase);
  if (GraphicsPanel* view = pageView()) view->updateGroundPlane(false, true);
}

void GroundPlanePage::setGroundPlaneHeightSlot() {
  storeTypedHeight();
  if (GraphicsPanel* view = pageView()) view->updateGroundPlane(false, true);
}

void GroundPlanePage::materialTBClickedSlot() {
  const PluginConfig* config = state().config;
  const QString folder = (config ? config->rootDir().path() : QString()) + QStringLiteral("/Materials");
  const QString file = QFileDialog::getOpenFileName(pageDialogParent(), pageText(251), folder,
                                                    pageText(252) + QStringLiteral(" (*.ini)"));
  if (file.isEmpty()) return;  // cancelled
  GraphicsPanel* view = pageView();
  if (view) {
    view->setGroundPlaneMaterialFile(file);
    // A file that cannot be read is the view's to report.
    view->updateGroundPlane(true, true);
  }
  materialFile_ = file;
  materialFileEdit_->setText(file);
}

void GroundPlanePage::retranslate() {
  GraphicsPanel* view = pageView();
  displayCB_->setText(pageText(162));
  enlargementLabel_->setText(pageLabel(163));
  enlargementEdit_->setText(enlargementText(view));
  enlargementGroup_->setTitle(pageText(164));
  atBaseCB_->setText(pageText(165));
  heightLabel_->setText(pageLabel(166));
  heightEdit_->setText(heightText(view));
  heightGroup_->setTitle(pageText(168));
  materialLabel_->setText(pageLabel(169));
  materialTB_->setToolTip(pageTip(170));
  materialFileEdit_->setText(view ? view->groundPlaneMaterialFile() : QString());
  materialGroup_->setTitle(pageText(169));
  outerGroup_->setTitle(pageText(171));
}

}  // namespace lumbrix
