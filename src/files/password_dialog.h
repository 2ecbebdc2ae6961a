// The program's one password prompt: caption, label, a hint line, a masked
// edit and a box that shows the text plainly. Enter and the middle mouse
// button confirm, Esc and the right mouse button cancel (and empty the
// edit), wherever the pointer is while the prompt is up.
#pragma once

#include <cstdint>
#include <string>

#include <QtWidgets/QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace krvn {

// The two program-wide switches the drawing-file and reference code set:
// with the first on and the second off the prompt starts with the text the
// caller's result already holds.
extern uint8_t g_passwordPrefill;
extern uint8_t g_passwordPrefillBlock;

inline constexpr int32_t kMsgShowPassword = 6807;
inline constexpr int32_t kMsgPasswordOk = 2654;
inline constexpr int32_t kMsgPasswordCancel = 2655;

class TFPassword : public QDialog {
 public:
  explicit TFPassword(QWidget* parent = nullptr);
  ~TFPassword() override;

  void SetTexts(const std::string& caption, const std::string& label, const std::string& hint);
  void SetText(const std::string& text);
  std::string Text() const;
  bool Confirmed() const { return confirmed_ != 0; }

  QLabel* PassLabel() const { return passLabel_; }
  QLabel* LblHint() const { return lblHint_; }
  QLineEdit* EPassword() const { return ePassword_; }
  QCheckBox* CBShowPass() const { return cbShowPass_; }

  void BtnOkClick();
  void BtnCancelClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  QLabel* passLabel_;
  QLabel* lblHint_;
  QLineEdit* ePassword_;
  QCheckBox* cbShowPass_;
  uint8_t confirmed_ = 0;
  bool hooked_ = false;
};

// Shows the prompt modally; the edit's text, cut to maxLength, goes to
// result (also after a cancel). True when confirmed.
bool RunPasswordPrompt(const std::string& caption, const std::string& label, const std::string& hint,
                       int maxLength, std::string& result);

}  // namespace krvn
