// The plot preview's Save As: a file dialog listing PDF first and the
// metafile second, with a panel of PDF options (no layers, drawing layers
// or layout views as optional content). The choice is kept in the INI file
// ("Plot Preview"/"PDFLayering"); the options group serves the batch plot
// setup too.
#pragma once

#include <QtWidgets/QFileDialog>

#include <cstdint>
#include <string>

class QButtonGroup;
class QGroupBox;

namespace krvn {

// The options group: its buttons' ids are 0, 1, 2. With views not
// allowed the third button is disabled; the selection is the INI's option
// index, lowered while beyond the list or on a disabled button.
QGroupBox* BuildPdfOptionsGroup(QWidget* parent, bool viewsAllowed);
// The layering mode of the selected item: 1, 2 or 4.
uint8_t PdfOptionMode(const QGroupBox* group);

// The globals of the save: the last filter index (1 PDF, 2 metafile) and
// the PDF option index (read from the INI at first use).
int32_t& LastSaveFilterIndex();
int32_t& PdfOptionIndex();

class TPlotPreviewSaveAs : public QFileDialog {
 public:
  explicit TPlotPreviewSaveAs(QWidget* owner, bool viewsAllowed);
  // Runs the dialog; on OK mode is the chosen layering mode.
  bool Execute(uint8_t& mode);
  int32_t FilterIndex() const;
  QGroupBox* OptionsGroup() const { return group_; }

 private:
  QGroupBox* group_ = nullptr;
};

}  // namespace krvn
