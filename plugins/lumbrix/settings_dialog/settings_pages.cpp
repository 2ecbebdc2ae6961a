#include "lumbrix/settings_dialog/settings_pages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>

#include "lumbrix/settings_dialog/settings_dlg.h"
#include "lumbrix/sunstudy/shadow_study_panel.h"
#include "lumbrix/sunstudy/study_texts.h"
#include "lumbrix/view/graphics_panel.h"

namespace lumbrix {

ShadowStudySettingsPage::ShadowStudySettingsPage(SettingsDlg* parent) : QWidget(parent) {
  panel_ = new ShadowStudySettingsPanel(this);
  panel_->resetToNow();
  group_ = new QGroupBox(study::text(161), this);
  auto* inner = new QGridLayout(group_);
  inner->addWidget(panel_, 0, 0);
  auto* grid = new QGridLayout(this);
  grid->addWidget(group_, 0, 0);
  setFixedSize(sizeHint());
}

PerformancePage::PerformancePage(SettingsDlg* parent) : QWidget(parent) {
  wireframeBox_ = new QCheckBox(study::text(281), this);
  wireframeBox_->setChecked(true);
  connect(wireframeBox_, &QCheckBox::toggled, this, &PerformancePage::renderAsWFCBToggledSlot);
  group_ = new QGroupBox(study::text(280), this);
  auto* inner = new QGridLayout(group_);
  inner->addWidget(wireframeBox_, 0, 0);
  auto* grid = new QGridLayout(this);
  grid->addWidget(group_, 0, 0);
  const GraphicsPanel* v = study::view();
  wireframeBox_->setChecked(v && v->wireframeWhileMoving() == 1);
  setFixedSize(sizeHint());
}

void PerformancePage::renderAsWFCBToggledSlot(bool on) {
  if (GraphicsPanel* v = study::view()) v->setWireframeWhileMoving(on ? 1 : 0);
}

void PerformancePage::retranslate() {
  wireframeBox_->setText(study::text(281));
  group_->setTitle(study::text(280));
}

}  // namespace lumbrix
