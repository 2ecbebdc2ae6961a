#include "commands/input_field.h"

#include "commands/input_delivery.h"

namespace krvn {

namespace {

InputField g_plainField;
InputField* g_field = nullptr;
bool g_keyHandler = false;

}  // namespace

InputField& TheInputField() { return g_field ? *g_field : g_plainField; }

void SetInputField(InputField* field) { g_field = field; }

bool input_field_keypress(int32_t key) {
  if (key == kKeyEnter) {
    // Copied first: each delivered character runs the string state, which
    // writes its own text back into the field.
    const std::string text = TheInputField().Text();
    if (text.empty()) {
      DrawAreaEvent(1, kEvCommand);
    } else {
      for (unsigned char c : text) DrawAreaEvent(c, kEvCommand);
      DrawAreaEvent(kKeyEnter, kEvCommand);
    }
    return true;
  }
  if (key == kKeyEscape) {
    DrawAreaEvent(kKeyEscape, kEvCommand);
    return true;
  }
  return false;
}

void input_field_hide() {
  g_keyHandler = false;
  TheInputField().Hide();
}

bool input_field_active() { return g_keyHandler; }

void input_field_arm() { g_keyHandler = true; }

}  // namespace krvn
