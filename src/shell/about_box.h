// The About box: the version, the program's ownership line, its legal
// notice and a button that starts the system-information tool.
#pragma once

#include <QtWidgets/QDialog>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace krvn {

class FormDpi;

class TAboutBoxFull : public QDialog {
 public:
  explicit TAboutBoxFull(QWidget* parent = nullptr);
  ~TAboutBoxFull() override;

  QWidget* PanelMain = nullptr;
  QLabel* LabelVersion = nullptr;
  QLabel* LabelCopyright = nullptr;
  QLabel* LabelComment = nullptr;
  QPlainTextEdit* MemoWarning = nullptr;
  QPushButton* BtnOK = nullptr;
  QPushButton* BtnSysInfo = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void EXEClick();
  std::unique_ptr<FormDpi> dpi_;
};

// The legal notice the About box shows.
const char* LegalNotice();
// The handler of the Help menus' About items.
void ShowAboutBox();

}  // namespace krvn
