// The Testing page of the configuration dialog: switches and limits for
// in-house testing and fine tuning. Its tab shows only with Debug/
// "InHouseTesting"; it is loaded always and stored only while shown. Apart
// from the New Crossing Fence switch, which the program takes at once, its
// keys are only written: the parts that use them read the INI file.
#pragma once

#include <QtWidgets/QWidget>
#include <map>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace krvn {

class TfConfig;

class TTestingPage : public QWidget {
 public:
  TTestingPage(TfConfig& owner, QWidget* parent);
  void LoadTestingPage();
  // Reset on this page stores what it shows too: it has no reset values.
  void StoreTestingPage();

  // A control by its name ("ChkAutoFence", "SpinMaxVec", "CBDefWall", ...).
  QWidget* Control(const std::string& name) const;
  QCheckBox* chkNewCrossFence = nullptr;
  QComboBox* CBHyperKey = nullptr;
  QComboBox* CBDefInputMode = nullptr;

 private:
  TfConfig& owner_;
  std::map<std::string, QWidget*> controls_;
};

}  // namespace krvn
