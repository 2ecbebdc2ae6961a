// The input field the value-entry states type into, as the main window
// shows it: a one-line edit box inside the message panel, right of the
// prompt text. While it shows, the application's key filter is in its
// input-field mode and Enter or Escape typed into it go to the waiting
// state (input_field_keypress); the box edits every other key itself.
#pragma once

#include <cstdint>
#include <string>

#include "commands/input_field.h"

class QLabel;
class QLineEdit;

namespace krvn {

class TfTalvex;

class MainInputField : public InputField {
 public:
  MainInputField(TfTalvex& window, QLabel* panel, QLineEdit* edit);

  void Place() override;
  void SetText(const std::string& text) override;
  std::string Text() const override;
  void Select(int32_t start, int32_t length) override;
  void SetCaret(int32_t position) override;
  void SetMaxLength(int32_t n) override;
  void Focus() override;
  void Show() override;
  void Hide() override;
  int32_t VisibleChars() const override;

  // The field's part of the main window's key preview: Enter and Escape
  // pressed in the box while a state waits on it; true when taken.
  bool KeyPressed(int qtKey, int modifiers);

 private:
  TfTalvex& window_;
  QLabel* panel_;
  QLineEdit* edit_;
};

}  // namespace krvn
