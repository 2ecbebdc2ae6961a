#include "shell/main_input_field.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <algorithm>

#include "commands/input_delivery.h"
#include "commands/pick_state.h"
#include "platform/qt_text.h"
#include "commands/key_input.h"
#include "shell/main_window.h"

namespace krvn {

using platform::Cp1252ToQString;
using platform::QStringToCp1252;

namespace {

// Pixels between the prompt text and the field.
constexpr int kPromptGap = 5;

}  // namespace

MainInputField::MainInputField(TfTalvex& window, QLabel* panel, QLineEdit* edit)
    : window_(window), panel_(panel), edit_(edit) {}

void MainInputField::Place() {
  // The prompt keeps the width of its text; the field takes the rest of
  // the panel's line.
  const int prompt = panel_->fontMetrics().horizontalAdvance(panel_->text());
  panel_->setMaximumWidth(prompt + kPromptGap);
}

void MainInputField::SetText(const std::string& text) {
  InputField::SetText(text);
  edit_->setText(Cp1252ToQString(text));
}

std::string MainInputField::Text() const { return QStringToCp1252(edit_->text()); }

void MainInputField::Select(int32_t start, int32_t length) {
  InputField::Select(start, length);
  edit_->setSelection(start, length);
}

void MainInputField::SetCaret(int32_t position) {
  InputField::SetCaret(position);
  edit_->setCursorPosition(position);
}

void MainInputField::SetMaxLength(int32_t n) {
  // Lengths come from macro requests too: kept within a short string.
  const int32_t max = std::clamp<int32_t>(n, 0, 255);
  InputField::SetMaxLength(max);
  // The box drops its selection when its limit changes; the entry keeps it.
  const int start = edit_->selectionStart();
  const int length = static_cast<int>(edit_->selectedText().size());
  const int caret = edit_->cursorPosition();
  edit_->setMaxLength(max);
  if (start >= 0 && length > 0) edit_->setSelection(start, length);
  else edit_->setCursorPosition(caret);
}

void MainInputField::Focus() { edit_->setFocus(); }

void MainInputField::Show() {
  InputField::Show();
  window_.SetInputFieldMode(true);
  SetAppMessageHook(false);
}

void MainInputField::Hide() {
  InputField::Hide();
  SetAppMessageHook(true);
  window_.SetInputFieldMode(false);
  panel_->setMaximumWidth(QWIDGETSIZE_MAX);
}

int32_t MainInputField::VisibleChars() const {
  const int average = edit_->fontMetrics().averageCharWidth();
  if (average <= 0 || edit_->width() <= 0) return 255;
  return std::max(1, edit_->width() / average);
}

bool MainInputField::KeyPressed(int qtKey, int modifiers) {
  if (!input_field_active() || (modifiers & (Qt::ControlModifier | Qt::AltModifier))) return false;
  if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) return input_field_keypress(kKeyEnter);
  // Escape in a point's typed value leaves the value, not the point prompt.
  if (qtKey == Qt::Key_Escape) return pick_typed_entry_escape() || input_field_keypress(kKeyEscape);
  return false;
}

}  // namespace krvn
