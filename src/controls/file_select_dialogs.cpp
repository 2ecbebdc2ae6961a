#include "controls/file_select_dialogs.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QVBoxLayout>

#include "core/key_queue.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "commands/key_input.h"

namespace krvn {

namespace {

QFrame* MakeHostPanel(QWidget* parent, const char* name) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameShape(QFrame::NoFrame);
  auto* box = new QVBoxLayout(panel);
  box->setContentsMargins(0, 0, 0, 0);
  panel->hide();
  return panel;
}

// Puts a frame into its panel with its own colours, at the system's icon
// font, the panel sized to the frame.
void Host(QFrame* panel, QWidget* frame) {
  frame->setParent(panel);
  frame->setFont(QApplication::font("QAbstractItemView"));
  panel->layout()->addWidget(frame);
  panel->setMinimumSize(frame->size());
  frame->show();
  panel->show();
}

void UnHost(QFrame* panel, QWidget* frame) {
  if (!frame || frame->parent() != panel) return;
  panel->layout()->removeWidget(frame);
  frame->hide();
  frame->setParent(nullptr);
}

}  // namespace

void SetStandardFileDialogOptions(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setSizeGripEnabled(true);
}

std::string CurrentDialogFile(const QFileDialog& dialog) {
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return {};
  return platform::FromNativePath(files.front().toStdString());
}

TFileSelectOpenDialog::TFileSelectOpenDialog(QWidget* owner, bool oldStyle)
    : QFileDialog(owner), OldStyle(oldStyle), savedHook_(AppMessageHookMode()) {
  RemoveAppMessageHook();
  SetStandardFileDialogOptions(*this);
  setFileMode(QFileDialog::ExistingFile);
  setAcceptMode(QFileDialog::AcceptOpen);
  connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) {
    if (OnFileSelected) OnFileSelected(this, platform::FromNativePath(path.toStdString()));
  });
}

TFileSelectOpenDialog::~TFileSelectOpenDialog() {
  // The click that closed the dialog must not reach the drawing beneath.
  if (!OldStyle) waitmouseup();
  if (savedHook_ != 0) SetAppMessageHook(savedHook_ == 1);
}

TFrameFileDialog::TFrameFileDialog(QWidget* owner) : QFileDialog(owner) {
  SetStandardFileDialogOptions(*this);
  rightPanel_ = MakeHostPanel(this, "RightPanel");
  bottomPanel_ = MakeHostPanel(this, "BottomPanel");
  connect(this, &QFileDialog::currentChanged, this, [this](const QString&) { RefreshSelection(); });
}

TFrameFileDialog::~TFrameFileDialog() { ReleaseFrames(); }

void TFrameFileDialog::SetFrame(QWidget* frame, int position) {
  (position == 1 ? rightFrame_ : bottomFrame_) = frame;
}

bool TFrameFileDialog::Execute() {
  setAcceptMode(SaveMode ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  setFileMode(SaveMode ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  return exec() == QDialog::Accepted;
}

void TFrameFileDialog::RefreshSelection() {
  if (!OnFileSelected) return;
  std::string file = CurrentDialogFile(*this);
  OnFileSelected(this, file);
}

void TFrameFileDialog::HostFrames() {
  if (hosted_ || (!rightFrame_ && !bottomFrame_)) return;
  hosted_ = true;
  auto* grid = qobject_cast<QGridLayout*>(layout());
  const int rw = rightFrame_ ? rightFrame_->width() : 0;
  const int bh = bottomFrame_ ? bottomFrame_->height() : 0;
  const QSize before = size();
  if (grid) {
    const int rows = grid->rowCount(), cols = grid->columnCount();
    if (rightFrame_) {
      Host(rightPanel_, rightFrame_);
      rightPanel_->setMinimumWidth(rw + 12);
      grid->addWidget(rightPanel_, 0, cols, rows, 1);
    }
    if (bottomFrame_) {
      Host(bottomPanel_, bottomFrame_);
      bottomPanel_->setMinimumHeight(bh + 6);
      grid->addWidget(bottomPanel_, rows, 0, 1, cols);
    }
  }
  // The dialog grows by the frames, its position kept: to the right by the
  // right frame (or just the margin) and downwards by the bottom frame.
  resize(before.width() + rw + 12, before.height() + (bottomFrame_ ? bh + 6 : 0));
}

void TFrameFileDialog::ReleaseFrames() {
  UnHost(rightPanel_, rightFrame_);
  UnHost(bottomPanel_, bottomFrame_);
  rightPanel_->hide();
  bottomPanel_->hide();
  hosted_ = false;
}

void TFrameFileDialog::showEvent(QShowEvent* event) {
  HostFrames();
  QFileDialog::showEvent(event);
}

void TFrameFileDialog::done(int result) {
  // The frames outlive the dialog window: they are the caller's.
  ReleaseFrames();
  QFileDialog::done(result);
}

}  // namespace krvn
