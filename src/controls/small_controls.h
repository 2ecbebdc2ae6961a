// The small controls of the program's own set: a panel that reports mouse
// entry, exit and painting; a check box that keeps a caller's boolean up to
// date; an image list of PNG images that grows at run time; a colour swatch
// with a caption; and a distance field with a drop-down of the drawing's
// preset distances. The suspendable timer is in kv_timer.h.
#pragma once

#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QEvent;
class QLabel;
class QLineEdit;

namespace krvn {

using NotifyEvent = std::function<void(QObject* sender)>;

// A panel whose owner hears of the mouse entering and leaving it and
// paints over it after the panel has painted itself.
class TKVPanel : public QFrame {
 public:
  explicit TKVPanel(QWidget* parent = nullptr);
  NotifyEvent OnMouseEnter;
  NotifyEvent OnMouseLeave;
  NotifyEvent OnPaint;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// A check box bound to a caller's boolean, which must outlive its use:
// every change of the check state, by the user or from code, is stored
// there before OnClick runs.
class TKVCheckBox : public QCheckBox {
 public:
  explicit TKVCheckBox(QWidget* parent = nullptr);
  // Null unbinds; a bound variable's value is shown at once.
  void BindValue(bool* value);
  NotifyEvent OnClick;

 private:
  bool* bound_ = nullptr;
};

// PNG images in order, each with the icon the toolbars and lists show; an
// image added at run time shows a blank placeholder until it is rendered.
class TKVPngImageList {
 public:
  TKVPngImageList();
  // Appends the image; its index.
  int32_t AddPng(const QImage& png);
  int32_t Count() const { return static_cast<int32_t>(pngs_.size()); }
  const QImage& Png(int32_t index) const { return pngs_.at(static_cast<size_t>(index)); }
  // The icon at the index: the placeholder until Render has run for it.
  const QIcon& Icon(int32_t index) const { return icons_.at(static_cast<size_t>(index)); }
  void Render(int32_t index);
  const QIcon& Placeholder() const { return placeholder_; }

 private:
  QIcon placeholder_;
  std::vector<QImage> pngs_;
  std::vector<QIcon> icons_;
};

// An 18 x 18 colour swatch with a caption two pixels to its right.
class TFrameColorCaption : public QFrame {
 public:
  explicit TFrameColorCaption(QWidget* parent = nullptr);
  // colour as 0x00BBGGRR.
  void SetColorCaption(uint32_t color, const std::string& caption);
  void SetColorMessage(uint32_t color, int32_t messageNumber);
  uint32_t Color() const { return color_; }
  // The swatch, whose font callers change to style it.
  QFrame* PColor() const { return pColor_; }
  QLabel* LCap() const { return lCap_; }

 private:
  QFrame* pColor_;
  QLabel* lCap_;
  uint32_t color_ = 0;
};

// A distance typed in an edit laid over a combo box of the drawing's preset
// distances (the second preset value list); picking a preset types it.
class TDistDropDown : public QFrame {
 public:
  explicit TDistDropDown(QWidget* parent = nullptr);
  void InitDistances(bool allowZero, bool allowNegative, double value);
  // The initial value shown as the drawing displays a distance, with its
  // unit marks, where the plain editable text would leave the unit unsaid;
  // left as shown, it reads back as the initial value.
  void ShowInitialAsDisplayed();
  // The edit still holds the text the control put there.
  bool TextUnchanged() const;
  // The typed distance; the initial value for empty text, for text that is
  // no distance and for zero when zero is not allowed; never negative
  // unless allowed.
  double GetDistance() const;
  void SetFrameEnabled(bool on);
  void SetFrameVisible(bool on);
  // The user picked the combo's item at the index.
  void ComboChange(int itemIndex);

  QComboBox* ComboBox() const { return combo_; }
  QLineEdit* Edit() const { return edit_; }
  // As large as the combo box it lies over wants to be.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  int32_t HiddenCount() const { return hidden_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LayOut();

  QComboBox* combo_;
  QLineEdit* edit_;
  bool allowZero_ = false;
  bool allowNegative_ = false;
  double initial_ = 0.0;
  int32_t hidden_ = 0;
  std::string shown_;
  bool displayed_ = false;
};

// The keys and buttons every dialog shares: Enter or a middle click
// confirms, Escape or a right click cancels. True when the event was one of
// them and was handled.
bool ConfirmCancelEvent(QEvent* event, const std::function<void()>& confirm, const std::function<void()>& cancel);

// A dialog that takes those keys and buttons wherever the focus is inside it,
// for as long as it is shown.
class TConfirmCancelDialog : public QDialog {
 public:
  explicit TConfirmCancelDialog(QWidget* parent = nullptr) : QDialog(parent) {}
  ~TConfirmCancelDialog() override;

 protected:
  virtual void ConfirmAction() { accept(); }
  virtual void CancelAction() { reject(); }
  // An event inside the dialog that the dialog handles before the shared
  // keys; true when it was taken.
  virtual bool OwnEvent(QWidget* /*target*/, QEvent* /*event*/) { return false; }
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void StopFiltering();
  bool filtering_ = false;
};

}  // namespace krvn
