// A drawing with door and window styles and the application the style
// dialogs need, with the dialogs' questions answered by the test.
#pragma once

#include "macro/api/api_exports.h"

#include <QtWidgets/QApplication>
#include <deque>
#include <string>
#include <vector>

#include "core/messages.h"
#include "database/undo_buffer.h"
#include "styles/arch_style_fixture.h"
#include "support/real_window.h"

namespace krvn::test {

class StyleDialogTest : public ArchStyleTest {
 protected:
  void SetUp() override {
    ArchStyleTest::SetUp();
    // The edits of the dialogs parse and format through the exported
    // converters, as in the running program.
    RegisterProgramExports();
    if (HasFatalFailure()) return;
    EnsureApplication();
  }

  // Every style of the three lists and the three current names.
  struct Everything {
    std::vector<std::vector<uint8_t>> styles;
    std::string wall, door, window;
    bool operator==(const Everything&) const = default;
  };
  Everything State() {
    return {Lists().Snapshot(), SavevarWallStyle(), SavevarDoorStyle(), SavevarWindowStyle()};
  }

  // A style of the drawing's list made current, changed by edit.
  template <typename Style, typename Edit>
  Style* AddStyle(TStyleStringList& list, const std::string& name, Edit edit) {
    std::string n = name;
    auto* style = dynamic_cast<Style*>(list.GetStyle(n));
    edit(style->Rec());
    return style;
  }

  // Names a name prompt is answered with, in order; none left: cancelled.
  std::deque<std::string> names;
  bool AnswerName(const std::string&, const std::string&, std::string& answer) {
    if (names.empty()) return false;
    answer = names.front();
    names.pop_front();
    return true;
  }
  bool AskedWith(int32_t message) const {
    for (const DialogCall& d : dialogs)
      if (d.text.find(msg_get(message)) != std::string::npos) return true;
    return false;
  }
};

}  // namespace krvn::test
