// The settings dialog's small pages: the frame of the shadow-study panel,
// and the drawing option of wireframe while the view moves.
#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;

namespace lumbrix {

class SettingsDlg;
class ShadowStudySettingsPanel;

class ShadowStudySettingsPage : public QWidget {
 public:
  explicit ShadowStudySettingsPage(SettingsDlg* parent);
  ShadowStudySettingsPanel* panel() const { return panel_; }

 private:
  ShadowStudySettingsPanel* panel_ = nullptr;
  QGroupBox* group_ = nullptr;
};

class PerformancePage : public QWidget {
  Q_OBJECT

 public:
  explicit PerformancePage(SettingsDlg* parent);
  void retranslate();
  QCheckBox* wireframeBox() const { return wireframeBox_; }

 public Q_SLOTS:
  void renderAsWFCBToggledSlot(bool on);

 private:
  QCheckBox* wireframeBox_ = nullptr;
  QGroupBox* group_ = nullptr;
};

}  // namespace lumbrix
