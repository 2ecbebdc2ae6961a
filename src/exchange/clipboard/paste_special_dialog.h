// The paste-special dialog: the formats of the system clipboard that the
// program can paste, in the clipboard's order; the chosen format number is
// the dialog's result, 512 when it ends in any other way.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QtWidgets/QDialog>

class QListWidget;
class QPushButton;

namespace krvn {

class FormDpi;

inline constexpr int32_t kMsgPasteSpecialCaption = 3968;
inline constexpr int32_t kMsgPasteSpecialOk = 2753;
inline constexpr int32_t kMsgPasteSpecialCancel = 2754;

struct TClipFormats {
  std::string caption;
  uint32_t format = 0;
};

class TfPasteSpecial : public QDialog {
 public:
  explicit TfPasteSpecial(QWidget* parent = nullptr);
  ~TfPasteSpecial() override;
  // Fills the list and shows the dialog modally: the chosen format or 512.
  int32_t Execute();
  const std::vector<TClipFormats>& Entries() const { return entries_; }
  QListWidget* FormatList() const { return formatList_; }
  QPushButton* OkButton() const { return okButton_; }
  QPushButton* CancelButton() const { return cancelButton_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void reject() override;

 private:
  void FormShow();
  void OkButtonClick();
  void LayOut();

  QListWidget* formatList_;
  QPushButton* okButton_;
  QPushButton* cancelButton_;
  std::vector<TClipFormats> entries_;
  std::unique_ptr<FormDpi> dpi_;
  bool ready_ = false;
};

// The dialog made once, parented to the main window.
TfPasteSpecial& PasteSpecialForm();
void FreePasteSpecialForm();
// Shows it: the chosen format number, or 512.
int32_t ShowPasteSpecialDialog();

}  // namespace krvn
