// The fixture every test folder uses: the program's global state reset, a
// temporary program folder holding the frozen message and label files and
// the INI, and recorders for the message and error lines (by message number)
// and for modal dialogs.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/message_sink.h"

namespace krvn::test {

struct PanelWrite {
  platform::Panel panel;
  std::string text;   // as the panel holds it: two blanks, then the message
  int number;         // message number, or platform::kNoMessageNumber
};

class RecordingMessageSink : public platform::HeadlessMessageSink {
 public:
  void setPanelText(platform::Panel panel, const std::string& text, int number) override {
    HeadlessMessageSink::setPanelText(panel, text, number);
    writes.push_back({panel, text, number});
  }
  void repaintPanel(platform::Panel panel) override { repaints.push_back(panel); }
  // Numbers of the numbered writes to one panel, in order.
  std::vector<int> numbers(platform::Panel panel) const;
  // The panel's text without its two leading blanks.
  std::string line(platform::Panel panel) const;

  std::vector<PanelWrite> writes;
  std::vector<platform::Panel> repaints;
};

struct DialogCall {
  std::string text;
  int kind;
  int buttons;
};

class KrvnTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The temporary program folder, in native form and in program form.
  const std::string& programDirNative() const { return dirNative_; }
  std::string programDir() const;  // program form, trailing backslash
  // A native path below the program folder.
  std::string nativePath(const std::string& relative) const;
  // Writes a file below the program folder (folders created).
  void writeFile(const std::string& relative, const std::string& bytes) const;
  std::string readFile(const std::string& relative) const;
  // Sets message lines of the temporary copy of a message file ("KrvnWin.Msg"
  // or "KrvnWin3.Msg"; numbers by absolute value) and reloads the messages.
  void setMessageTexts(const std::string& file, const std::map<int, std::string>& texts) const;
  // The frozen fixture folder.
  static std::string fixturePath(const std::string& name);
  // A path below the program folder in program form ("/" becomes "\\").
  std::string path(const std::string& relative) const;
  // Copies the shipped scale, angle, distance and decimal tables and the
  // default palette into the program folder, as a new drawing reads them.
  void writeDrawingDefaults() const;

  RecordingMessageSink sink;
  std::vector<DialogCall> dialogs;
  std::deque<int> dialogAnswers;  // answers given in order; empty: No/OK

 private:
  std::string dirNative_;
};

}  // namespace krvn::test

namespace krvn {

// A field of a packed record as a value. GoogleTest's assertions and the
// containers take their operands by reference, and a reference bound to a
// packed field may be misaligned: hand them Copy(r.field) instead.
template <typename T>
T Copy(T v) {
  return v;
}

// Stored bytes as hex digits, two per byte, for golden-byte comparisons:
// run together, or with a blank between bytes.
std::string Hex(const uint8_t* p, size_t n);
std::string SpacedHex(const uint8_t* p, size_t n);

}  // namespace krvn
