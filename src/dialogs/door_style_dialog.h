// The door style dialog: the door record's ten pages on the style dialog
// frame, with the rules that tie the door type to the opening angles, the
// unit height to the head and sill heights, and the controls to the boxes
// that govern them.
#pragma once

#include <QtWidgets/QComboBox>

#include "dialogs/opening_style_dialog.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace krvn {

class TDoorStyleObj;
struct DoorStyleRecord;

inline constexpr int32_t kMsgDoorDimension = -1624;

// The style-file extension of doors, with its dot.
std::string DoorStyleExt();

class TFSmartDoorStyle : public TOpeningStyleDialog {
 public:
  explicit TFSmartDoorStyle(QWidget* parent = nullptr);

  QComboBox* CBDoorType = nullptr;
  TKVEditDistance* EDoorHeight = nullptr;
  QGroupBox* GroupBox3 = nullptr;
  TStyleCheckBox* ChkDoSill = nullptr;
  TKVEditDistance* ESillThickness = nullptr;
  TStyleCheckBox* ChkDoDoor = nullptr;
  TKVEditDistance* EDoorThickness = nullptr;
  TStyleCheckBox* ChkDoorFlush = nullptr;
  TKVEditDistance* EDoorOffset = nullptr;
  TStyleCheckBox* ChkUser_Defined_Door = nullptr;
  QPushButton* SymbolBrowse = nullptr;
  QLabel* LblDoorName = nullptr;
  QLabel* Label11 = nullptr;
  QGroupBox* GroupBox2DDoor = nullptr;
  TStyleCheckBox* ChkUser_Defined_Door2D = nullptr;
  TStyleCheckBox* ChkDoDoor2D = nullptr;
  QPushButton* SymbolBrowse2D = nullptr;
  QLabel* LblDoorName2D = nullptr;
  TStyleCheckBox* ChkDoKnob = nullptr;
  TKVEditDistance* EKnobDiameter = nullptr;
  TKVEditDistance* EKnobExtension = nullptr;
  TStyleCheckBox* ChkUser_Defined_Knob = nullptr;
  QPushButton* KnobBrowse = nullptr;
  QLabel* LblKnobName = nullptr;
  TStyleCheckBox* ChkDoSwing = nullptr;
  QGroupBox* SwingTypeRadioGroup = nullptr;
  TKVColorCombo* SwingColor = nullptr;
  TStyleCheckBox* ChkMatchDoor = nullptr;
  TKVEditInteger* EPercentOpen2D = nullptr;
  TKVEditInteger* EPercentOpen3D = nullptr;
  QWidget* TabTrim = nullptr;

  void CBDoorTypeChange();
  void SwingTypeClick();
  void BtnBrowseSymbolClick(QPushButton* sender) override;
  void ShowDoorDimension();
  void SetDoorSymbol3D(const std::string& path);
  void SetDoorSymbol2D(const std::string& path);
  void SetKnobSymbol(const std::string& path);

  TDoorStyleObj& Edit() const;
  DoorStyleRecord& Rec() const;

 protected:
  std::unique_ptr<TStyleStringListObject> NewStyle(bool loadDefault) const override;
  uint8_t* RecordBytes(TStyleStringListObject& style) const override;
  size_t RecordSize() const override;
  void ShowSettings() override;
  void BindPages(bool drawingStyle) override;
  int32_t PageBlock(int32_t page) const override;
  void PageChanged() override;
  void DialogValueChanged(QObject* sender) override;
  void DialogCheckChanged(QObject* sender) override;
  void DialogRefreshState() override;
  bool Inverts(const QObject* box) const override;
  bool AlwaysEnables(const QObject* box) const override;
  bool WalksNoGroup(const QObject* box) const override;
  std::vector<SymbolUse> SymbolsUsed() override;
  bool FixedWidth(double& width) const override;

 private:
  void BuildPages();
  void PaintPreview(QPainter& p, const QRect& r) const;
};

void ShowDoorStyleDialog();

}  // namespace krvn
