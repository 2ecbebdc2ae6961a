// The two smaller open dialogs: TFileSelectOpenDialog for files without a
// preview (macros, text and data files, support files), and
// TFrameFileDialog, an open or save dialog that hosts up to two frames of
// the caller, one right of the file list and one below the standard
// controls. Both are Qt's own (not the desktop's) file dialog, so that
// frames can be placed inside it.
//
// The view mode of the file list is not remembered: the INI key for it
// applies only to systems whose dialogs lack their own memory of it.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QFileDialog>
#include <functional>
#include <string>

class QFrame;

namespace krvn {

// The file under the selection, as a program path; called at every change.
using FileSelectedEvent = std::function<void(QObject* sender, const std::string& fileName)>;

// The options both dialogs and the plain save dialog run with: read-only
// hidden, sizeable, nothing added to recent documents.
void SetStandardFileDialogOptions(QFileDialog& dialog);

class TFileSelectOpenDialog : public QFileDialog {
 public:
  // The application's key filter is off for the dialog's whole life and
  // comes back as it was.
  // oldStyle: the older form (INI General "Old File Dialogs"), which does
  // not wait for the mouse button when it goes.
  explicit TFileSelectOpenDialog(QWidget* owner = nullptr, bool oldStyle = false);
  ~TFileSelectOpenDialog() override;
  FileSelectedEvent OnFileSelected;
  const bool OldStyle;

 private:
  int savedHook_;
};

class TFrameFileDialog : public QFileDialog {
 public:
  explicit TFrameFileDialog(QWidget* owner = nullptr);
  ~TFrameFileDialog() override;

  // Position 1 the right frame, any other the bottom one. The frames stay
  // the caller's: they are lent between showing and closing.
  void SetFrame(QWidget* frame, int position);
  bool SaveMode = false;
  FileSelectedEvent OnFileSelected;

  // Runs the dialog modally; true when a file was chosen.
  bool Execute();
  // A hosted frame changed an option: the selection is reported again.
  void RefreshSelection();

  QFrame* RightPanel() const { return rightPanel_; }
  QFrame* BottomPanel() const { return bottomPanel_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void HostFrames();
  void ReleaseFrames();

  QFrame* rightPanel_;
  QFrame* bottomPanel_;
  // Frames belong to the caller, who may free them first.
  QPointer<QWidget> rightFrame_;
  QPointer<QWidget> bottomFrame_;
  bool hosted_ = false;
};

// The current file of a dialog as a program path ("" when none).
std::string CurrentDialogFile(const QFileDialog& dialog);

}  // namespace krvn
