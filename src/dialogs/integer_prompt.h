// uGetIntDlg, the integer prompt: a small modal dialog with a prompt, an optional range
// line and a spin box, which answers a whole number within its range. The
// layer manager asks through it how many new layers to insert.
#pragma once

#include <QtWidgets/QDialog>
#include <cstdint>
#include <string>

class QLabel;
class QPushButton;
class QSpinBox;

namespace krvn {

inline constexpr int32_t kMsgIntPromptOk = 3728;
inline constexpr int32_t kMsgIntPromptCancel = 3729;
inline constexpr int32_t kMsgIntPromptFrom = 3725;
inline constexpr int32_t kMsgIntPromptTo = 3726;
inline constexpr int32_t kMsgIntPromptEnd = 3727;

class TIntegerPrompt : public QDialog {
 public:
  TIntegerPrompt(const std::string& caption, const std::string& prompt, int32_t value, bool showRange,
                       int32_t maximum, int32_t minimum, QWidget* owner);

  // The number typed, when it lies within the range.
  bool Confirmable() const;

  QLabel* Prompt = nullptr;
  QLabel* RangeString = nullptr;
  QSpinBox* SpinEdit1 = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Layout();
  bool pinned_ = false;
  int32_t minimum_ = 0, maximum_ = 0;
};

// True when the user confirmed with OK; the value then holds the number,
// else it stays as it was. Left and top -1 with no owner centre it on the
// screen; with an owner it is centred over the owner, top not above 0.
bool IntegerPrompt(const std::string& caption, const std::string& prompt, int32_t& value, int32_t left, int32_t top,
                   QWidget* owner, bool showRange, int32_t maximum, int32_t minimum);
bool IntegerPromptOver(const std::string& caption, const std::string& prompt, int32_t& value, QWidget* owner,
                       bool showRange, int32_t maximum, int32_t minimum);

}  // namespace krvn
