// Where the message line and the error line go. The main window shows them in
// its panels; without a window the headless sink keeps the texts, and tests
// install a recorder that also keeps the message number of each write.
#pragma once

#include <string>

namespace krvn::platform {

enum class Panel { Message, Error };

// The number passed with a panel text that is not one numbered message.
inline constexpr int kNoMessageNumber = 0x7fffffff;

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // text is the panel's whole text, two blanks in front of the message.
  virtual void setPanelText(Panel panel, const std::string& text, int messageNumber) = 0;
  virtual std::string panelText(Panel panel) const = 0;
  virtual void repaintPanel(Panel) {}
  // false shows the "Information" picture, true the "Prompt" picture.
  virtual void setMessageIcon(bool /*prompt*/) {}
  virtual bool messageIconIsPrompt() const { return false; }
  // The input field gives the keyboard back before a message is written.
  virtual bool inputFieldVisible() const { return false; }
  virtual void hideInputField() {}
  // Field 0 of the coordinate toolbar; false when the toolbar does not exist.
  virtual bool hasCoordinateBar() const { return false; }
  virtual bool coordinateBarOneLine() const { return false; }
  virtual void setCoordinateBarText(const std::string&) {}
  // The macro-comment line: text is the panel's whole text; showToolbar
  // makes its tool window visible. hideMacroComment hides the tool window.
  virtual void showMacroComment(const std::string& /*text*/, bool /*showToolbar*/) {}
  virtual void hideMacroComment() {}
};

class HeadlessMessageSink : public MessageSink {
 public:
  void setPanelText(Panel panel, const std::string& text, int) override {
    (panel == Panel::Message ? message_ : error_) = text;
  }
  std::string panelText(Panel panel) const override {
    return panel == Panel::Message ? message_ : error_;
  }
  void setMessageIcon(bool prompt) override { prompt_ = prompt; }
  bool messageIconIsPrompt() const override { return prompt_; }

 private:
  std::string message_;
  std::string error_;
  bool prompt_ = false;
};

// The sink in use; a headless one until a window or a test installs another.
MessageSink& CurrentMessageSink();
// nullptr puts the headless sink back. The caller keeps ownership.
void SetMessageSink(MessageSink* sink);

}  // namespace krvn::platform
