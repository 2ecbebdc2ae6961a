// The window style dialog: the window record's ten pages on the style
// dialog frame, with the rules of the window types, the unit height, the
// pane counts and the controls' dependent enabling.
#pragma once

#include <QtWidgets/QComboBox>

#include "dialogs/opening_style_dialog.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace krvn {

class TWindowStyleObj;
struct WindowStyleRecord;

std::string WindowStyleExt();

class TFSmartWindowStyle : public TOpeningStyleDialog {
 public:
  explicit TFSmartWindowStyle(QWidget* parent = nullptr);

  QComboBox* CBWindType = nullptr;
  TKVEditDistance* EWindowHeight = nullptr;
  TKVEditInteger* EQty = nullptr;
  TStyleCheckBox* ChkDoSill = nullptr;
  TKVEditDistance* ESillThickness = nullptr;
  TStyleCheckBox* ChkDoSash = nullptr;
  TKVEditDistance* ESashWidth = nullptr;
  TKVEditDistance* ESashThickness = nullptr;
  TStyleCheckBox* ChkSashCentered = nullptr;
  TKVEditDistance* ESashOffset = nullptr;
  QLabel* Label46 = nullptr;
  TKVEditInteger* EPercentOpen3D = nullptr;
  TStyleCheckBox* ChkOpensIn = nullptr;
  TStyleCheckBox* ChkUser_Defined_Window = nullptr;
  QPushButton* SymbolBrowse = nullptr;
  QLabel* LblWindowName = nullptr;
  TStyleCheckBox* ChkReverseOpening = nullptr;
  TStyleCheckBox* ChkDoMuntins = nullptr;
  TStyleCheckBox* ChkMuntinsCentered = nullptr;
  QGroupBox* RGEdge = nullptr;
  TStyleCheckBox* ChkDoGlass = nullptr;
  TStyleCheckBox* ChkGlassCentered = nullptr;
  TKVEditInteger* EPaneHorz = nullptr;
  TKVEditInteger* EPaneVert = nullptr;
  TKVEditInteger* EPaneHorzLower = nullptr;
  TKVEditInteger* EPaneVertLower = nullptr;
  QLabel* Label52 = nullptr;
  QLabel* Label53 = nullptr;
  TStyleCheckBox* ChkDoSill2d = nullptr;
  TStyleCheckBox* ChkDoSash2d = nullptr;
  TStyleCheckBox* ChkDoGlass2d = nullptr;
  TStyleCheckBox* ChkUser_Defined_Window2d = nullptr;
  QPushButton* SymbolBrowse2d = nullptr;
  QLabel* LblWindowName2d = nullptr;
  TKVEditInteger* EPercentOpen2D = nullptr;
  QLabel* Label38 = nullptr;

  void CBWindTypeChange();
  void RGEdgeClick();
  void BtnBrowseSymbolClick(QPushButton* sender) override;
  void SetWindowSymbol3D(const std::string& path);
  void SetWindowSymbol2D(const std::string& path);

  TWindowStyleObj& Edit() const;
  WindowStyleRecord& Rec() const;

 protected:
  std::unique_ptr<TStyleStringListObject> NewStyle(bool loadDefault) const override;
  uint8_t* RecordBytes(TStyleStringListObject& style) const override;
  size_t RecordSize() const override;
  void AfterShowSettings() override;
  void BindPages(bool drawingStyle) override;
  int32_t PageBlock(int32_t page) const override;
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
  void ShowLowerPanes(bool on);
  void PaintPreview(QPainter& p, const QRect& r) const;
};

void ShowWindowStyleDialog();

}  // namespace krvn
