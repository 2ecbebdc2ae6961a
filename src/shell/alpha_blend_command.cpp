#include "shell/alpha_blend_command.h"

#include <QtWidgets/QInputDialog>
#include <cmath>

#include "core/messages.h"
#include "platform/qt_text.h"
#include "shell/drawform.h"
#include "commands/key_input.h"
#include "shell/main_window.h"
#include "shell/window_image.h"

namespace krvn {

namespace {

// The standard input box: the default text comes back when it is cancelled.
std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultText) {
  bool ok = false;
  const QString text = QInputDialog::getText(MainWindow(), platform::Cp1252ToQString(caption),
                                             platform::Cp1252ToQString(prompt), QLineEdit::Normal,
                                             platform::Cp1252ToQString(defaultText), &ok);
  return ok ? platform::QStringToCp1252(text) : defaultText;
}

bool WholeNumber(const std::string& text, int32_t& value) {
  bool ok = false;
  const int v = QString::fromLatin1(text.c_str()).trimmed().toInt(&ok);
  if (ok) value = v;
  return ok;
}

// Halves go to the even neighbour, as the program rounds everywhere.
int32_t RoundWhole(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// The application's key filter is off while the box asks and comes back
// as it was on every way out.
class KeyFilterOff {
 public:
  KeyFilterOff() : mode_(AppMessageHookMode()) { RemoveAppMessageHook(); }
  ~KeyFilterOff() {
    if (mode_ != 0) SetAppMessageHook(mode_ == 1);
  }
  KeyFilterOff(const KeyFilterOff&) = delete;
  KeyFilterOff& operator=(const KeyFilterOff&) = delete;

 private:
  int mode_;
};

}  // namespace

bool InputBoxInteger(const std::string& caption, const std::string& prompt, int32_t minimum, int32_t& value,
                     const std::string& defaultText, int32_t maximum) {
  for (;;) {
    const std::string answer = InputBox(caption, prompt, defaultText);
    if (answer == defaultText) return false;
    int32_t v = 0;
    if (WholeNumber(answer, v) && v >= minimum && v <= maximum) {
      value = v;
      return true;
    }
  }
}

void AlphaBlendCmd() {
  KeyFilterOff filterOff;
  // Blending off shows the window opaque whatever value is stored (a new
  // drawing stores 0): the box offers what the user sees, 100 %.
  const int32_t percent = DrawingAlphaBlend() ? RoundWhole(DrawingAlphaValue() * 100.0 / 255.0) : 100;
  int32_t value = percent;
  if (!InputBoxInteger(msg_get(kMsgTransparencyCaption), msg_get(kMsgTransparencyPrompt), 10, value,
                       std::to_string(percent), 100))
    return;
  SetDrawingAlpha(static_cast<uint8_t>(RoundWhole(value * 255.0 / 100.0)));
  if (value != percent)
    if (TDrawform* d = ActiveDrawingWindow()) {
      ApplyWindowTransparency(d);
      d->update();
    }
}

}  // namespace krvn
