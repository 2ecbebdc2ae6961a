// The template report window: the report forms of the forms folder, the
// drawing's symbols to report on (those without instances in the chosen
// layer search greyed), the report rebuilt on every change and shown in a
// fixed-pitch text, and saved only to a file the user names.
#pragma once

#include <string>
#include <vector>

#include <QtWidgets/QDialog>

#include "layers_symbols/symbol_template_report.h"

class QButtonGroup;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace krvn {

class TFTpl : public QDialog {
 public:
  explicit TFTpl(QWidget* parent, TemplateReport& report);

  void FillFormList();
  void FillSymbolList();
  void RunReport();
  void CheckAll(bool on);
  void SetScope(int scope);
  // Writes the shown report with CR LF line ends; 0 or a Windows file code.
  int32_t SaveReport(const std::string& file) const;
  // The forms folder (with its "\").
  static std::string FormsFolder();

  // The event handlers of the window.
  void BtnFileClick();
  void BtnPrinterClick();
  void BtnDrawingClick();
  void BtnExitClick();
  void BtnAllClick() { CheckAll(true); }
  void BtnNoneClick() { CheckAll(false); }
  void ChkSymbListClickCheck() { RunReport(); }
  void RGLyrSrchClick(int scope) { SetScope(scope); }
  // A forms folder chosen by the user becomes the forms folder; the forms
  // and the report are read again.
  void BitBtnFolderClick();
  // Shows the window; true when it was left to place the report into the
  // drawing.
  bool Execute();
  bool ToDrawing() const { return toDrawing_; }
  // The lines of the report shown, without trailing blanks.
  std::vector<std::string> ReportLines() const;

  QPlainTextEdit* TextMemo;
  QPushButton* BtnFile;
  QPushButton* BtnPrinter;
  QPushButton* BtnDrawing;
  QPushButton* BtnExit;
  QListWidget* ChkSymbList;
  QComboBox* CBFormFiles;
  QButtonGroup* RGLyrSrch;
  QPushButton* BtnAll;
  QPushButton* BtnNone;

 private:
  TemplateReport& report_;
  bool filling_ = false;
  bool toDrawing_ = false;
};

}  // namespace krvn
