// The input field: the one-line edit box the main window shows inside its
// message panel while a state asks for typed text. The value-entry states
// reach it only through this interface; the main window installs its own
// field, and until it does (or without a window) a plain field keeps its
// text, selection and caret in memory, so that typing into it behaves the
// same headless.
#pragma once

#include <cstdint>
#include <string>

namespace krvn {

class InputField {
 public:
  virtual ~InputField() = default;

  // Into the message panel right of the prompt text, to the panel's right
  // edge, the panel's height.
  virtual void Place() {}
  virtual void SetText(const std::string& text) { text_ = text; }
  virtual std::string Text() const { return text_; }
  virtual void Select(int32_t start, int32_t length) {
    selStart_ = start;
    selLength_ = length;
  }
  virtual void SetCaret(int32_t position) {
    caret_ = position;
    selLength_ = 0;
  }
  virtual void SetMaxLength(int32_t n) { maxLength_ = n; }
  virtual void Focus() {}
  virtual void Show() { shown_ = true; }
  virtual void Hide() { shown_ = false; }
  // Characters that fit the field's width; the headless field shows all.
  virtual int32_t VisibleChars() const { return 255; }

  bool Shown() const { return shown_; }
  int32_t SelStart() const { return selStart_; }
  int32_t SelLength() const { return selLength_; }
  int32_t Caret() const { return caret_; }
  int32_t MaxLength() const { return maxLength_; }

 private:
  std::string text_;
  int32_t selStart_ = 0;
  int32_t selLength_ = 0;
  int32_t caret_ = 0;
  int32_t maxLength_ = 255;
  bool shown_ = false;
};

// The installed field; the plain one while none is.
InputField& TheInputField();
// Installs a field (null puts the plain one back). The caller keeps it alive.
void SetInputField(InputField* field);

// The field's key handler while the string state runs: Enter hands the
// field's text to the waiting state one character at a time, then Enter
// (an empty field gives the code 1 instead); Escape hands on 27. True when
// the key was taken.
bool input_field_keypress(int32_t key);
// Installs the field's key handler (the string state does, on entry).
void input_field_arm();
// Ends the field's part in an entry: hidden, its key handler gone.
void input_field_hide();
// True while the field's key handler is installed.
bool input_field_active();

// Codes that are characters of a text: 32 to 255.
inline bool is_char_key(int32_t code) { return code >= 32 && code <= 255; }

}  // namespace krvn
