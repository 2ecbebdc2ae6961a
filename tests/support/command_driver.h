// The fixture of the tests that run commands: a drawing in memory with a
// current layer, default entity properties and an undo buffer; a headless
// drawing surface, ready for input, showing a plan view in which one drawing
// unit is one pixel; the real dispatcher and arena with the command states
// registered and the root menu entered, as a drawing window does when it
// becomes ready. Input is scripted the way the user gives it: clicks at
// points with their event codes, keys and command codes as a key press
// delivers them, and typed text. Messages, dialogs and the main window's
// answers are recorded.
//
// A case may bind throw-away states to any number of the dispatch table
// (Script); every call of a scripted state is logged.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_state.h"
#include "commands/input_delivery.h"
#include "commands/shell_services.h"
#include "commands/state_machine.h"
#include "database/entity_record.h"
#include "display/drawing_surface.h"
#include "support/drawing_test.h"

namespace krvn::test {

// The main window as the command machine meets it: it records what it is
// asked and answers as told.
class RecordingShell : public CommandShellServices {
 public:
  bool CloseMainWindow() override {
    ++closeQueries;
    return allowClose;
  }
  bool MainFormClose() override {
    ++formCloses;
    return allowClose;
  }
  void Terminate() override { ++terminations; }
  void InputRefresh() override { ++refreshes; }
  void DispatchKey(int32_t code) override {
    dispatched.push_back(code);
    CommandShellServices::DispatchKey(code);
  }
  bool SunShadingLoaded() override { return sunShading; }

  bool allowClose = false;  // the close query and handler agree
  bool sunShading = false;
  int closeQueries = 0;
  int formCloses = 0;
  int terminations = 0;
  int refreshes = 0;
  std::vector<int32_t> dispatched;  // codes handed to DispatchKey
};

// One call of a scripted state.
struct StateCall {
  int32_t menu;
  uint8_t action;
  bool operator==(const StateCall& o) const { return menu == o.menu && action == o.action; }
};
inline std::ostream& operator<<(std::ostream& os, const StateCall& c) {
  return os << "{" << c.menu << ", " << static_cast<int>(c.action) << "}";
}

// Whether a state is on the command stack: the current one, or one that
// waits below the pick or key state holding its input.
bool StateOnStack(int32_t menu);

class CommandTest : public DrawingTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // What a scripted state does for an action (0, 1, 2; the size query is
  // answered from Script's size): its result. record is the state's own
  // record, args its argument record.
  using StateScript = std::function<int32_t(uint8_t action, void* record, void* args)>;
  // Binds a throw-away state to a number of the dispatch table.
  void Script(int32_t menu, int32_t size, StateScript script);
  // A state that waits for input on its own record on entry and on every
  // continue, and ends (0) on a key whose code is endKey.
  void ScriptWaiting(int32_t menu, int32_t endKey = kKeyExitCode);
  std::vector<StateCall> calls;

  // The drawing window becomes ready: the stack is emptied, call_flag 1,
  // the root entered, the refresh code delivered. SetUp does it once.
  void Ready();

  // ---- input, as the user gives it ----
  // A click at a point of the drawing (the cursor moves there first).
  void Click(double x, double y, int32_t code = kEvClick);
  // A key or command code, as a key press, a menu item or a toolbar button
  // delivers it: through the command path, then queued keys while the
  // current menu waits for keys.
  void Key(int32_t code);
  // Function key 1..20 (F1..F10, Shift+F1..Shift+F10).
  void FnKey(int32_t n) { Key(n <= 10 ? kKeyF1 + n - 1 : kKeyShiftF1 + n - 11); }
  void Exit() { Key(kKeyExitCode); }
  // Characters as the input field delivers them, then Enter.
  void Type(const std::string& text);
  // A value typed into the main window's input field, then Enter there.
  void TypeInField(const std::string& text);
  // The cursor moved to a point, then a click there.
  void Pick(double x, double y) {
    Move(x, y);
    Click(x, y);
  }
  // Keys put in the key queue, as a key string or toolbar does.
  void Queue(std::initializer_list<int32_t> keys);

  // The drawing's entities in the order a plain walk meets them.
  static std::vector<EntRecord> Stored();

  // Texts for messages of the first file. The message line keeps a text
  // that does not change, so prompts a case tells apart need texts that
  // differ (the frozen file's are empty).
  void MessageTexts(const std::map<int, std::string>& texts) { setMessageTexts("KrvnWin.Msg", texts); }

  // ---- mouse moves ----
  // The mouse moves to a point of the drawing, as the drawing window moves
  // it: the raw cursor, the snap, then the preview taken off where the last
  // move drew it and drawn at the snapped point. Returns that point.
  point Move(double x, double y);
  // ---- end of mouse moves ----

  // ---- what the machine shows ----
  int32_t Menu() const { return MState().cur_menu; }
  int32_t Depth() const { return MState().mstate_depth; }
  void* Pending() const { return surface->pending_request; }
  // The head of the pending request; zeros while none is pending.
  DrawAreaInput PendingInput() const;
  // The error and message lines' numbered writes so far.
  std::vector<int> Errors() const { return sink.numbers(platform::Panel::Error); }
  std::vector<int> Prompts() const { return sink.numbers(platform::Panel::Message); }

  std::unique_ptr<DrawingSurface> surface;
  RecordingShell shell;
  LyrRecord layer{};

 private:
  struct Scripted {
    int32_t size;
    StateScript script;
  };
  static int32_t ScriptedProc(int32_t menu, uint8_t action, void** record, void** args);
  static CommandTest* current_;
  std::map<int32_t, Scripted> scripts_;
};

}  // namespace krvn::test
