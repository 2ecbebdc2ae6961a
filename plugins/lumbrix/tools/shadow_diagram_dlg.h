// The shadow diagram dialog: the options of a diagram, its generation for
// the sun the view shows, the description, label place and label colour of
// every diagram the view holds (parallel to the view's list), and the
// writing of the newest diagram into the host drawing as 3D lines and a
// text. Its texts are fixed English ones.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "lumbrix/corelib/values.h"

class QCheckBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace lumbrix {

class ShadowDiagramDlg : public QDialog {
  Q_OBJECT

 public:
  explicit ShadowDiagramDlg(QWidget* parent);
  ~ShadowDiagramDlg() override;

  void setDescription(const QString& text);
  // Out of range: an empty text, the origin and red.
  QString descriptionAt(int i) const;
  LMX::Vector3Df labelPositionAt(int i) const;
  LMX::Color labelColorAt(int i) const;

  // True when a diagram was made and added to the view's list.
  bool generateDiagram();
  // The view's newest diagram into the host drawing; nothing without one.
  void saveDiagramToDrawing();
  // The texts are fixed: nothing changes.
  void retranslate() {}

  QLabel* descriptionLabel;
  QLineEdit* descriptionEdit;
  QCheckBox* outlineCheck;
  QLabel* helpLinkLabel;
  QLabel* distanceLabel;
  QLineEdit* distanceEdit;
  QLabel* angleLabel;
  QLineEdit* angleEdit;
  QLabel* angleUnitLabel;
  QGroupBox* toleranceGroup;
  QCheckBox* visibleCheck;
  QCheckBox* debugModeCheck;
  QCheckBox* clearAllCheck;
  QDialogButtonBox* buttonBox;

 private Q_SLOTS:
  void _okSlot();
  void _cancelSlot();
  void _generateOutlineCBToggledSlot(bool b);
  void _debugModeCBToggledSlot(bool b);
  void _visibleCBToggledSlot(bool b);
  void _clearAllCBToggledSlot(bool b);

 private:
  std::vector<QString> descriptions;
  std::vector<LMX::Vector3Df> labelPositions;
  std::vector<LMX::Color> labelColors;
};

}  // namespace lumbrix
