// The plug-in's settings dialog: a list of five page names beside the page
// chosen. The pages write into the view as their controls change; Apply
// and OK check the shadow-study page's time window, run its Apply and keep
// the ground plane's enlargement within its bounds.
#pragma once

#include <QDialog>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;

namespace lumbrix {

class ShadowStudySettingsPage;
class LightsPage;
class GroundPlanePage;
class BackgroundPage;
class PerformancePage;

class SettingsDlg : public QDialog {
  Q_OBJECT

 public:
  explicit SettingsDlg(QWidget* parent);

  void buildPageList();
  void retranslate();

  ShadowStudySettingsPage* shadowStudyPage() const { return shadowStudyPage_; }
  LightsPage* lightsPage() const { return lightsPage_; }
  GroundPlanePage* groundPlanePage() const { return groundPlanePage_; }
  BackgroundPage* backgroundPage() const { return backgroundPage_; }
  PerformancePage* performancePage() const { return performancePage_; }
  QListWidget* pageList() const { return pageList_; }
  QStackedWidget* pageStack() const { return pageStack_; }
  QPushButton* applyButton() const { return applyButton_; }
  QPushButton* okButton() const { return okButton_; }

 public Q_SLOTS:
  void changePage(QListWidgetItem* current, QListWidgetItem* previous);
  void restoreDefaultsSlot();
  void applySlot();
  void okSlot();

 private:
  ShadowStudySettingsPage* shadowStudyPage_ = nullptr;
  LightsPage* lightsPage_ = nullptr;
  GroundPlanePage* groundPlanePage_ = nullptr;
  BackgroundPage* backgroundPage_ = nullptr;
  PerformancePage* performancePage_ = nullptr;
  QListWidget* pageList_ = nullptr;
  QStackedWidget* pageStack_ = nullptr;
  QPushButton* applyButton_ = nullptr;
  QPushButton* okButton_ = nullptr;
};

}  // namespace lumbrix
