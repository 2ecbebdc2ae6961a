// Menu 3003, the dialog command dispatcher: menu items, toolbar buttons,
// aliases and commands start most commands by a dialog command number. The
// state receives the number as its argument and carries the command out:
// most numbers enter the menu of an interactive command, others switch a
// drawing setting, run one undo or redo step, or ask one value. The numbers
// are one table of rows (dialog_commands.cpp), to which each subsystem
// adds the numbers it carries out itself when it registers its commands; a
// row whose target the program does not have reports that no state has the
// number, as a menu without a state does.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <type_traits>

#include "commands/dialog_commands_more.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kMenuDialogCommand = 3003;
// The key code that tells the waiting state a dialog command is pending.
inline constexpr int32_t kKeyDialogCommand = 6198;

// Values handed to a dialog command by its caller.
extern int32_t pending_cmd;
extern lgl_addr pending_addr;
extern std::string pending_text;
extern point pending_point;

#pragma pack(push, 1)
// The request record the standard requests fill, with the option bytes and
// the name that the reference, image and symbol commands read.
struct DialogCommandRequest {
  uint8_t first;  // 1 for command 133, 0 for 134
  PointRequest point;
  uint8_t options[3];
  uint8_t nameFlag;
  PackedShortString<255> name;
};
// Menu 596's argument: mode, option, name flag and name.
struct XrefMenuRequest {
  uint8_t mode;
  uint8_t option;
  uint8_t nameFlag;
  PackedShortString<255> name;
};
#pragma pack(pop)

// The state record of menu 3003 (zero-filled on entry).
struct DialogCommandRecord {
  int32_t command;  // the current command number; 0 when finished
  double value;     // the value slot of real and distance requests
  int32_t chained;  // the command that runs after a continuation step
  DialogCommandRequest request;
  XrefMenuRequest xref;
  CurveReqRec curves;
  SelSetRequest selSet;
  MovedragArgs movedrag;
  PasteRequest paste;
  ClipRequest clip;
  FieldRequest field;
  FieldDisRequest fieldDis;
  char fileName[256];
  Sub415Request symInsert;
  lgl_addr editAddr;        // the text entity being edited
  uint8_t editText[256];    // its text, a length byte first
  DialogCommandMore more;   // the commands of dialog_commands_more.cpp
  // What the routines of a subsystem keep between their steps (see
  // DialogCommandPart).
  alignas(8) unsigned char part[1024];
};

// The record's part a subsystem's routines keep their own values in, zero
// when the command starts. Part must be a plain record that zero bytes make
// valid.
template <class Part>
Part& DialogCommandPart(DialogCommandRecord& r) {
  static_assert(std::is_trivially_copyable_v<Part> && std::is_trivially_default_constructible_v<Part>);
  static_assert(sizeof(Part) <= sizeof r.part && alignof(Part) <= 8);
  return *std::launder(reinterpret_cast<Part*>(r.part));
}

// What a number of the table does (exposed for the menus that enable their
// items by it and for the tests).
enum class DialogCommandKind : uint8_t {
  Done,        // nothing; done
  Enter,       // enters menu a
  Enter2D,     // 2D menu a, 3D menu b, by prefer_2d
  Enter3D,     // 3D menu a, 2D menu b, by prefer_3d
  EnterByte,   // enters menu a and sets Savevar byte b to c
  EnterAlt,    // menu a when Savevar byte 1814 is set, else menu b
  EnterPrinter,// menu a when a printer is installed
  EnterMode,   // menu a with a mode argument (the row's b and c)
  Undo,
  Redo,
  SavevarByte, // Savevar byte a := b, or c for the row's second number
  SvByte,      // Sv byte a := b, or c for the row's second number
  Chain,       // done; command a runs next
  AskObjSnap,  // asks the object-snap distance
  AskReal,     // asks a real into Savevar double a (3003: all three)
  LeaveRequest,// done; the request record is the next argument record
  Unwind,      // unwinds the stack to the root
  Unbuilt,     // the target is not in the program: reported
  LayerManager,// opens the layer manager (kept open: shows or hides it)
  WallTypes,   // runs the wall types dialog of the classic walls
  EditText,    // edits the text of the text entity at pending_addr
  More,        // a command of dialog_commands_more.cpp
  Routines,    // carried out by the routines a subsystem added (a: the menu they enter, or 0)
};
struct DialogCommandRow {
  int32_t first;
  int32_t last;
  DialogCommandKind kind;
  int32_t a;
  int32_t b;
  int32_t c;
};
// The row of a number; null for a number the table does not name.
const DialogCommandRow* FindDialogCommand(int32_t command);

// How a subsystem carries out numbers of its own: the step sets up what the
// command asks for and returns the state's result (setting r.command to 0
// when the command ends with it); the continuation (action 2) returns the
// command that runs next, 0 when it is finished; the cancel closes what the
// command holds open. Only the step is needed.
struct DialogCommandRoutines {
  int32_t (*step)(DialogCommandRecord& r) = nullptr;
  int32_t (*next)(DialogCommandRecord& r) = nullptr;
  void (*cancel)(DialogCommandRecord& r) = nullptr;
};
// Adds the numbers first to last to the table, carried out by the routines;
// menu is the one they enter (whose state decides whether they are built),
// or 0. A number the table has already (the dispatcher's own, or added with
// other routines) is refused, and nothing is added: false. Adding the same
// numbers with the same routines again changes nothing, so the order in
// which subsystems register does not matter.
bool AddDialogCommands(int32_t first, int32_t last, const DialogCommandRoutines& routines, int32_t menu = 0);
// The menu a number enters now (the 2D or 3D form as the view asks); 0 when
// it enters none.
int32_t DialogCommandMenu(int32_t command);
// The command can do its work in this program: its menu has a state, or it
// acts without one.
bool DialogCommandBuilt(int32_t command);

bool prefer_2d();
bool prefer_3d();

// The state procedure of menu 3003.
int32_t ExecuteMenuCommand(int32_t menu, uint8_t action, void** record, void** args);
void RegisterDialogCommandState();

// Runs a dialog command through the waiting state: the number becomes
// pending, key 6198 is delivered, then values 0 to last as input events.
void menu_cmd_run_args(int32_t command, const int32_t* values, int32_t last);
void menu_cmd_run(int32_t command);
void menu_cmd_run_addr(int32_t command, lgl_addr addr);
void menu_cmd_run_text(int32_t command, const std::string& text);
void menu_cmd_run_text_pt(int32_t command, const std::string& text, point pt);

}  // namespace krvn
