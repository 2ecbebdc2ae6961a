// The two dialogs of the PDF tools: the reader permissions a secured file
// withholds (every ticked box disables one), and the drawing's settings for
// turning PDF pages into images. Enter and the middle mouse button close
// them as confirmed by the keyboard, Esc and the right button as cancelled;
// neither runs the OK button's action.
#pragma once

#include <array>
#include <cstdint>

#include <QtWidgets/QDialog>

#include "plotting/pdf/pdf_security.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;

namespace krvn {

class TPDFPermissions : public QDialog {
 public:
  explicit TPDFPermissions(QWidget* parent = nullptr);
  ~TPDFPermissions() override;

  QCheckBox* CBPrint;
  QCheckBox* CBChange;
  QCheckBox* CBCopy;
  QCheckBox* CBAnnotate;
  QCheckBox* CBFill;
  QCheckBox* CBCopyAccess;
  QCheckBox* CBAssemble;
  QCheckBox* CBPrintFull;
  QCheckBox* CBCanExtractPages;

  // print, copy, change, annotate, fill, copy access, assemble, print full
  PdfDisableFlags flags{};
  uint8_t confirmed = 0;

  void CBPrintClick();
  void CBChangeClick();
  void CBCanExtractPagesClick();
  void BtnOkClick();
  void BtnCancelClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class TPDFSettings : public QDialog {
 public:
  explicit TPDFSettings(QWidget* parent = nullptr);
  ~TPDFSettings() override;

  QButtonGroup* RGResolution;  // ids 0..5 the items "100".."600", 6 custom
  QButtonGroup* RGImageType;   // ids 0..4
  QLineEdit* EditDpi;

  void EditDpiExit();
  void BtnOkClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// The permissions dialog, modal: true and the flags when confirmed by OK.
bool AskPdfPermissions(PdfDisableFlags& disable);
// The settings dialog, modal (command 3043, PDF > Settings).
void ShowPdfSettings();

inline constexpr int32_t kMsgPdfCustomResolution = 7090;

}  // namespace krvn
