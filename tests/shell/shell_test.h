// The shell's fixture: the program's application object for the whole test
// program (offscreen), a temporary program folder with the support files the
// start-up checks, and a recorder standing in for the active drawing window.
#pragma once

#include <QtWidgets/QApplication>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "commands/key_input.h"
#include "support/krvn_test.h"
#include "support/real_window.h"

namespace krvn::test {

// The drawing window as the key input sees it: records every code delivered.
class RecordingKeyTarget : public KeyInputTarget {
 public:
  bool readyForInput() override { return ready; }
  void deliverKey(int32_t code) override {
    codes.push_back(code);
    if (onKey) onKey(code);
  }
  int32_t currentMenuNumber() override { return menuNumber; }
  bool cursorMarkerShown() override { return marker; }
  void newDrawingCommand() override { ++newDrawings; }

  bool ready = true;
  bool marker = false;
  int32_t menuNumber = 0;
  int newDrawings = 0;
  std::vector<int32_t> codes;
  std::function<void(int32_t)> onKey;
};

class ShellTest : public KrvnTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The support files the installation check asks for, the palette named by
  // message 2619 ("KRVNWIN.RGB" here) and the program's vector font.
  void writeSupportFiles();
  // Runs fn once the next modal dialog shows (from inside its event loop).
  static void whenModalShows(std::function<void(QWidget*)> fn);

  RecordingKeyTarget target;
};


}  // namespace krvn::test
