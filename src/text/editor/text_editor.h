// TfTextEditor, the modal editor of paragraph text: the code string shown
// as formatted text (fonts, heights relative to the base height, bold,
// italic, underline, overline, colour and vertical alignment per
// character) and converted back on OK; plain paragraph text; the raw code
// string; and the string editor that other dialogs use for short values.
// The spelling button shows while the speller is available.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QtGui/QFont>
#include <QtWidgets/QDialog>
#include <QtWidgets/QTextEdit>

#include "text/editor/code_text.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QToolButton;
class QWidget;

namespace krvn {

class FormDpi;
class FontSampleDelegate;

// The editor's text control: a rich text edit that tells its owner what a
// paste (keys, menu or dropped data) inserted, after inserting it.
class TKVJvRichEdit : public QTextEdit {
 public:
  using QTextEdit::QTextEdit;
  std::function<void(int start, int end)> OnPasteEvent;

 protected:
  void insertFromMimeData(const QMimeData* source) override;
};

class TfTextEditor : public QDialog {
  Q_OBJECT
 public:
  explicit TfTextEditor(QWidget* parent = nullptr);
  ~TfTextEditor() override;

  // Mode 0 edits rich (or, with plain, plain) text, mode 1 the raw code
  // string. The text goes in as a code string and comes back as one on OK.
  bool Execute(uint8_t colour, int32_t caption, uint8_t mode, bool plain, std::string& text,
               const std::string& fontName, double baseHeight);

  // The steps of Execute around the modal run, for callers that drive it.
  void Prepare(uint8_t colour, int32_t caption, uint8_t mode, bool plain, const std::string& text,
               const std::string& fontName, double baseHeight);
  std::string Result() const;

  // Raw code mode on the current content or on the starting text.
  void ShowRaw(bool original);
  // The height box's value applied to the selection; false (message 4713
  // or 4714, the box back to the current height) outside 0.25..8 x h0.
  bool ApplyHeightText(const std::string& text);
  void ApplyAlignment(int alignment);
  // Shows the content at |zoom| percent; sizes stand for the same heights.
  void SetZoom(int zoom);
  int Zoom() const { return zoom_; }
  // The object's base height h0, which the shown sizes are relative to.
  double TextHeight() const { return h0_; }
  // The check dialog over the shown text; its corrections go into the
  // text in place, keeping the formatting around them.
  void SpellCheck();

  TKVJvRichEdit* Editor = nullptr;
  QWidget* Panel1 = nullptr;
  QToolButton* BtnBold = nullptr;
  QToolButton* BtnItalic = nullptr;
  QToolButton* BtnUnderline = nullptr;
  QToolButton* BtnOverline = nullptr;
  QComboBox* CBFontHeight = nullptr;
  QComboBox* CBFontName = nullptr;
  QComboBox* CBAlignment = nullptr;
  QPushButton* BtnColor = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnCancel = nullptr;
  QPushButton* BtnFormat = nullptr;
  QPushButton* BtnSpellCheck = nullptr;
  QLabel* ZoomLabel = nullptr;
  QSlider* CurrentZoom = nullptr;
  QCheckBox* AllCapsChk = nullptr;

  // The string editor's settings: no returns, a maximum length.
  bool WantReturns = true;
  int MaxLength = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void EditorSelectionChange();
  // Pasted characters take the palette's colours and known faces.
  void EditorPasteEvent(int start, int end);
  void ApplyStyle(int bit, bool on);
  void ApplyFont(const QString& face);
  void PickColour();
  void UpdateOk();
  double CaretHeight() const;
  CodeTextBase Base() const;
  void ShowDefaultSize();
  // Plain and raw modes show one font: |unzoomed| at the zoom.
  void ShowEditorFont(const QFont& unzoomed);

  uint8_t colour_ = 1;
  uint8_t mode_ = 0;
  bool plain_ = false;
  bool raw_ = false;
  bool busy_ = false;
  std::string fontName_;
  double h0_ = 1;
  int zoom_ = 100;
  FontSampleDelegate* fontList_ = nullptr;
  QFont unzoomedFont_;
  std::string original_;
  uint32_t background_ = 0xffffff;
  // Where the user left the editor; saved as it closes.
  std::unique_ptr<FormDpi> dpi_;
};

// The string editor: plain, one line unless returns are wanted; true and
// the text when confirmed.
bool EditString(std::string& text, int maxLength, bool wantReturns, bool wantTabs, int32_t caption);

}  // namespace krvn
