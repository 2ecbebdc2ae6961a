// The window style dialog: the window record's ten pages on the style
// dialog frame, with the rules of the window types, the unit height, the
// pane counts and the controls' dependent enabling.
#pragma once

#include <QtWidgets/QComboBox>

#include "dialogs/arch_style_dialog.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace krvn {

class TWindowStyleObj;
struct WindowStyleRecord;

std::string WindowStyleExt();

class TFSmartWindowStyle : public TStyleDialog {
 public:
  explicit TFSmartWindowStyle(QWidget* parent = nullptr);

  // Windows placed by their sill (see the door dialog).
  bool BySill = false;
  std::function<bool(int32_t titleMsg, std::string& path)> AskSymbol;

  QComboBox* CBWindType = nullptr;
  TKVEditDistance* EWindowHeight = nullptr;
  TStyleCheckBox* ChkFixedWidth = nullptr;
  TKVEditDistance* EFixedWidth = nullptr;
  TKVEditDistance* EHeadHeight = nullptr;
  TKVEditDistance* ESillHeight = nullptr;
  TKVEditInteger* EQty = nullptr;
  TStyleCheckBox* ChkDoHeader = nullptr;
  TKVEditDistance* EHeaderThickness = nullptr;
  TStyleCheckBox* ChkHeaderFlush = nullptr;
  TStyleCheckBox* ChkHeaderCentered = nullptr;
  TKVEditDistance* EHeaderDepth = nullptr;
  TKVEditDistance* EHeaderOffset = nullptr;
  QLabel* Label14 = nullptr;
  QLabel* Label32 = nullptr;
  QGroupBox* HeaderOffsetRadioGroup = nullptr;
  TStyleCheckBox* ChkDoJamb = nullptr;
  TKVEditDistance* EJambThickness = nullptr;
  TStyleCheckBox* ChkJambIn = nullptr;
  TStyleCheckBox* ChkJambFlush = nullptr;
  TStyleCheckBox* ChkJambCentered = nullptr;
  TKVEditDistance* EJambDepth = nullptr;
  TKVEditDistance* EJambOffset = nullptr;
  QLabel* Label49 = nullptr;
  QLabel* Label50 = nullptr;
  QGroupBox* JambOffsetRadioGroup = nullptr;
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
  void HeaderOffsetRadioClick(QGroupBox* group);
  void BtnBrowseSymbolClick(QPushButton* sender);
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
  void HeightsBySill();
  void ShowHeights();
  void ShowLowerPanes(bool on);
  void PaintPreview(QPainter& p, const QRect& r) const;
};

void ShowWindowStyleDialog();

}  // namespace krvn
