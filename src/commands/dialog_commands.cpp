#include "commands/dialog_commands.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/root_menu.h"
#include "commands/shell_services.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/preferences.h"
#include "core/short_strings.h"
#include "database/entity_store.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "database/symbol_table.h"
#include "display/cached_drawing.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "database/shade_settings.h"

namespace krvn {

int32_t pending_cmd = 0;
lgl_addr pending_addr{-1, 0};
std::string pending_text;
point pending_point{};

namespace {

void ResetDialogCommands() {
  pending_cmd = 0;
  pending_addr = NilAddr();
  pending_text.clear();
  pending_point = point{};
}
KRVN_GLOBAL_RESET(&ResetDialogCommands);

using K = DialogCommandKind;

// Command 197's clip and placement request: the placement keeps pointers to
// them while it runs, and one placement runs at a time.
SymRec g_clipSymbol{};
SymPlaceRequest g_clipPlace{};

// The object-snap distance and the three reals of commands 3000 to 3003.
constexpr size_t kSavevarObjSnapDistance = 1847;
constexpr size_t kSavevarReal462 = 462;
constexpr size_t kSavevarReal470 = 470;
constexpr size_t kSavevarReal478 = 478;
constexpr size_t kSavevarAltInput = 1814;
constexpr int32_t kRealDecimals = 6;
constexpr int32_t kPromptEditText = 968;
constexpr int32_t kLabelEditTextExit = 231;
constexpr int32_t kCmdAliasList = 3020;

// The row of a number that enters a menu.
constexpr DialogCommandRow Menu(int32_t command, int32_t menu) { return {command, command, K::Enter, menu, 0, 0}; }

// The table: every number of the dispatcher, in number order. Rows of kind
// Unbuilt name a window, dialog or display mode of a subsystem the program
// does not have yet.
constexpr DialogCommandRow kRows[] = {
    {1, 1, K::Enter2D, 500, 1027, 0},
    {2, 2, K::Enter2D, 501, 1028, 0},
    {3, 3, K::Enter2D, 516, 1029, 0},
    {4, 4, K::Enter2D, 518, 1044, 0},
    {5, 5, K::Enter2D, 563, 1045, 0},
    {6, 6, K::Enter2D, 517, 1030, 0},
    Menu(7, 533),
    {8, 8, K::Enter2D, 562, 1031, 0},
    {9, 9, K::Enter2D, 566, 1026, 0},
    Menu(10, 540), Menu(11, 390),
    {12, 12, K::EnterByte, 539, 1212, 0},
    {13, 13, K::EnterMode, 360, 0, 0},
    {14, 14, K::EnterMode, 250, 0, 0},
    Menu(15, 510), Menu(16, 351), Menu(17, 1063), Menu(18, 512), Menu(19, 535), Menu(20, 560), Menu(21, 1006),
    Menu(22, 507), Menu(23, 519), Menu(24, 400), Menu(25, 100), Menu(26, 200),
    {27, 27, K::EnterPrinter, 330, 0, 0},
    Menu(28, 300), Menu(29, 549), Menu(30, 515), Menu(31, 550), Menu(32, 565),
    {33, 33, K::Done, 0, 0, 0},
    Menu(35, 361), Menu(36, 364), Menu(37, 365), Menu(38, 366), Menu(39, 367), Menu(40, 363), Menu(41, 368),
    Menu(42, 369), Menu(43, 370), Menu(44, 371),
    {45, 45, K::EnterMode, 567, 0, 0},
    Menu(46, 513), Menu(47, 514), Menu(48, 541), Menu(49, 542), Menu(50, 546), Menu(51, 543), Menu(52, 544),
    Menu(53, 547), Menu(54, 548),
    {55, 55, K::EnterAlt, 4004, 394, 0},
    {56, 56, K::EnterAlt, 4015, 393, 0},
    {57, 57, K::EnterAlt, 4032, 392, 0},
    Menu(58, 553), Menu(59, 554), Menu(60, 569),
    {61, 61, K::EnterMode, 561, 0, 0},
    Menu(62, 1001), Menu(63, 1018), Menu(64, 1060), Menu(65, 1051), Menu(66, 1059), Menu(67, 1073), Menu(68, 1065),
    Menu(69, 1005), Menu(70, 1006),
    {71, 71, K::EnterMode, 1007, 1, 0},
    Menu(72, 1042), Menu(73, 1033), Menu(74, 1009), Menu(75, 1024), Menu(76, 1014), Menu(77, 1016), Menu(78, 1017),
    Menu(79, 1036), Menu(80, 1019), Menu(81, 1021), Menu(82, 1020), Menu(83, 1022), Menu(84, 1072), Menu(85, 1064),
    {86, 86, K::EnterMode, 1066, 1, 0},
    Menu(87, 1067),
    // 88 to 95 set the 3D entry variant, which the 3D menus read.
    {88, 95, K::Unbuilt, 0, 0, 0},
    Menu(96, 1023), Menu(97, 1051),
    {98, 98, K::Enter3D, 1027, 500, 0},
    {99, 99, K::Enter3D, 1028, 501, 0},
    {100, 100, K::Enter3D, 1029, 516, 0},
    {101, 101, K::Enter3D, 1030, 517, 0},
    {102, 102, K::Enter3D, 1026, 566, 0},
    {103, 103, K::Enter3D, 1045, 563, 0},
    Menu(104, 1031), Menu(105, 1032), Menu(106, 1000), Menu(107, 1008),
    {109, 109, K::Unbuilt, 0, 0, 0},  // linear dimension with default settings
    Menu(110, 522), Menu(111, 525), Menu(112, 557),
    {113, 113, K::Unbuilt, 0, 0, 0},  // import of the main window
    {115, 115, K::Done, 0, 0, 0},
    Menu(116, 538), Menu(117, 1100), Menu(118, 407),
    {119, 119, K::Undo, 0, 0, 0},
    {120, 120, K::Redo, 0, 0, 0},
    {121, 121, K::EnterMode, 596, 0, 0},
    {122, 122, K::EnterMode, 597, 1, 0},
    {125, 125, K::EnterMode, 561, 1, 0},
    {126, 126, K::EnterMode, 599, 1, 996},  // Text In of the clipboard's text
    {127, 127, K::Done, 0, 0, 0},
    {128, 129, K::LeaveRequest, 0, 0, 0},
    {130, 130, K::Done, 0, 0, 0},
    Menu(132, 601),
    {133, 134, K::LeaveRequest, 0, 0, 0},
    {135, 137, K::Done, 0, 0, 0},
    {138, 138, K::More, 0, 0, 0},     // image insertion (dialog_commands_more.cpp)
    {140, 140, K::More, 0, 0, 0},
    {141, 141, K::LayerManager, 0, 0, 0},
    {142, 142, K::WallTypes, 0, 0, 0},
    {143, 143, K::EnterMode, 602, 1, 1281},
    {144, 144, K::More, 0, 0, 0},     // the plot stamp as text (state 599)
    {145, 145, K::EnterMode, 602, 1, 1293},
    {146, 160, K::Done, 0, 0, 0},
    Menu(161, 417), Menu(162, 413), Menu(163, 428), Menu(164, 420), Menu(165, 426), Menu(166, 427), Menu(167, 404),
    {168, 168, K::EnterMode, 250, 1, 0},
    Menu(169, 607), Menu(170, 439), Menu(171, 581),
    {172, 172, K::EnterByte, 539, 1212, 1},
    Menu(173, 254), Menu(174, 1105), Menu(175, 1126), Menu(176, 1120), Menu(177, 1044),
    {178, 178, K::EnterMode, 602, 0, 1281},
    {179, 179, K::EnterMode, 596, 1, 0},
    {180, 180, K::EnterMode, 602, 0, 1293},
    {181, 181, K::EnterMode, 596, 0, 1},
    {182, 186, K::Unbuilt, 0, 0, 0},  // reference and view names, plot layouts
    Menu(187, 4031),
    {188, 188, K::EnterMode, 596, 0, 2},
    {189, 189, K::Unbuilt, 0, 0, 0},  // plot layout of a view
    Menu(190, 4033),
    {191, 191, K::Chain, 192, 0, 0},
    {192, 192, K::AskObjSnap, 0, 0, 0},
    {193, 193, K::Chain, 194, 0, 0},
    Menu(194, 539), Menu(195, 4004), Menu(196, 4015),
    {197, 197, K::EnterMode, 416, 1, 0},  // the stored clips on the function keys
    {198, 198, K::EnterMode, 597, 1, 1},  // paste, the clip kept as a symbol
    Menu(199, 4034),
    {200, 200, K::EnterMode, 596, 0, 0},
    {1000, 1001, K::SavevarByte, 1186, 1, 0},
    {1002, 1003, K::SavevarByte, 1188, 1, 0},
    {1004, 1005, K::SavevarByte, 1187, 1, 0},
    {1006, 1007, K::SavevarByte, 1212, 1, 0},
    {1008, 1009, K::SavevarByte, 279, 1, 0},
    {1010, 1011, K::Unbuilt, 0, 0, 0},  // symbol browser
    {1012, 1013, K::SavevarByte, 418, 1, 0},
    {1014, 1015, K::SvByte, 1073, 1, 0},
    {1016, 1017, K::SavevarByte, 1741, 1, 0},
    {1018, 1019, K::SavevarByte, 1846, 1, 0},
    {1020, 1020, K::Chain, 191, 0, 0},
    {1021, 1021, K::Chain, 193, 0, 0},
    {1022, 1022, K::Unbuilt, 0, 0, 0},  // default 3D view
    {1024, 1025, K::SavevarByte, 1814, 1, 0},
    {1026, 1026, K::Unwind, 0, 0, 0},
    {1027, 1028, K::Unbuilt, 0, 0, 0},  // bitmap fills
    {1030, 1030, K::Done, 0, 0, 0},
    {1033, 1035, K::Unbuilt, 0, 0, 0},   // wall style display values
    {1040, 1041, K::Unbuilt, 0, 0, 0},   // viewer, marker
    {1042, 1043, K::Unbuilt, 0, 0, 0},  // text regeneration
    {1044, 1045, K::SavevarByte, 8, 1, 0},
    {1046, 1047, K::SavevarByte, 9, 1, 0},
    {1048, 1048, K::Unbuilt, 0, 0, 0},  // the text-size lock
    {1049, 1049, K::SavevarByte, 1927, 0, 0},
    {1050, 1050, K::Unbuilt, 0, 0, 0},  // with the drawing window's copy
    {1051, 1051, K::SavevarByte, 540, 0, 0},
    Menu(1052, 5017),
    {1054, 1055, K::SavevarByte, 1938, 1, 0},
    {1056, 1057, K::SavevarByte, 1945, 1, 0},
    {1058, 1059, K::SavevarByte, 1947, 1, 0},
    {1060, 1061, K::SavevarByte, 1948, 1, 0},
    {1062, 1065, K::Unbuilt, 0, 0, 0},  // display modes
    {1066, 1067, K::SavevarByte, 1946, 0, 1},
    {1068, 1069, K::SavevarByte, 1989, 1, 0},
    {1070, 1070, K::Unbuilt, 0, 0, 0},  // curves with the record's option
    {1071, 1072, K::SavevarByte, 1992, 1, 0},
    {1073, 1074, K::SavevarByte, 1993, 1, 0},
    {1075, 1076, K::SavevarByte, 1994, 1, 0},
    {1077, 1078, K::SavevarByte, 1995, 1, 0},
    {1079, 1084, K::Unbuilt, 0, 0, 0},  // display modes
    {1085, 1086, K::SavevarByte, 2005, 0, 1},
    {1087, 1088, K::SavevarByte, 2006, 0, 1},
    {1089, 1090, K::SavevarByte, 2007, 1, 0},
    {1091, 1092, K::SavevarByte, 2008, 1, 0},
    {1094, 1095, K::SvByte, 17, 1, 0},
    {1096, 1099, K::Unbuilt, 0, 0, 0},  // text defaults, symbol purge and reload
    {1100, 1100, K::Done, 0, 0, 0},
    {1101, 1102, K::SavevarByte, 1561, 1, 0},
    {1103, 1104, K::SavevarByte, 1352, 1, 0},
    {1105, 1108, K::Unbuilt, 0, 0, 0},  // paired settings (below, not yet)
    {1109, 1112, K::Unbuilt, 0, 0, 0},  // inference snapping, display mode
    {1113, 1114, K::Unbuilt, 0, 0, 0},  // with their messages
    {1115, 1116, K::SvByte, 1010, 1, 0},
    {1117, 1119, K::Unbuilt, 0, 0, 0},  // Z offset
    {1120, 2000, K::Done, 0, 0, 0},
    {3000, 3000, K::AskReal, static_cast<int32_t>(kSavevarReal462), 0, 0},
    {3001, 3001, K::AskReal, static_cast<int32_t>(kSavevarReal470), 0, 0},
    {3002, 3002, K::AskReal, static_cast<int32_t>(kSavevarReal478), 0, 0},
    {3003, 3003, K::AskReal, static_cast<int32_t>(kSavevarReal462), 1, 0},
    Menu(3019, 1114),
    {3020, 3020, K::Done, 0, 0, 0},  // the alias list (below)
    {5002, 5002, K::EnterMode, 415, 0, 0},  // placement from the symbol browser
    Menu(5003, 1128),                       // the Create menu's Boolean item
    {5000, 5000, K::EnterMode, 423, 0, 0},  // redefine, from the symbol browser
    {5001, 5001, K::EnterMode, 424, 0, 0},  // reload, from the symbol compare window
    {5016, 5016, K::EditText, 0, 0, 0},     // Edit Text... of a text's popup menu
    // The commands of dialog_commands_more.cpp.
    {3006, 3013, K::More, 0, 0, 0},
    {3016, 3016, K::More, 0, 0, 0},
    {3021, 3023, K::More, 0, 0, 0},
    {3025, 3025, K::More, 0, 0, 0},
    {3027, 3028, K::More, 0, 0, 0},
    {5004, 5004, K::More, 0, 0, 0},
    {5008, 5009, K::More, 0, 0, 0},
    {5011, 5011, K::More, 0, 0, 0},
    {5014, 5014, K::More, 0, 0, 0},
    {5017, 5023, K::More, 0, 0, 0},
};

// The numbers the subsystems added, with the routines that carry them out.
struct AddedCommands {
  DialogCommandRow row;
  DialogCommandRoutines routines;
};
std::deque<AddedCommands>& Added() {
  static std::deque<AddedCommands> added;
  return added;
}

const DialogCommandRoutines* RoutinesOf(int32_t command) {
  for (const AddedCommands& a : Added())
    if (command >= a.row.first && command <= a.row.last) return &a.routines;
  return nullptr;
}

bool PrintJobRunning() { return PrintJob() != nullptr; }

// What the dispatcher shows for a menu without a state, for a command whose
// target the program does not have.
void ReportUnbuilt(int32_t command) {
  std::string text = std::to_string(command);
  strappend(text, kShortMax, kNoStateText);
  wrterr(text, true);
}

// A setting's pair of numbers shares one row: the first sets the byte to
// b, the second to c.
uint8_t SwitchValue(const DialogCommandRow& row, int32_t command) {
  return static_cast<uint8_t>(command == row.first ? row.b : row.c);
}

double SavevarReal(int32_t offset) { return Savevar.Get<double>(static_cast<size_t>(offset)); }
void SetSavevarReal(int32_t offset, double v) { Savevar.Set<double>(static_cast<size_t>(offset), v); }

// A menu with its mode argument (the row's b and c).
int32_t EnterWithMode(DialogCommandRecord& r, const DialogCommandRow& row, int32_t command) {
  int32_t next = kResultDone;
  const auto b = static_cast<uint8_t>(row.b);
  switch (row.a) {
    case 360:
      menuCurves(&next, &r.curves, b, nullptr, nullptr);
      return next;
    case 250: {
      // The text menu reads its mode from a one-byte argument.
      r.request.first = b;
      next = 250;
      MState().next_args = &r.request.first;
      return next;
    }
    case 567:
      menuMovedrag(0, 363, 1594, &r.movedrag, &next);
      return next;
    case 561:
      menuSS(b, &r.selSet, &next);
      return next;
    case 596:
      callMenu596(b, static_cast<uint8_t>(row.c), &r.xref, &next);
      if (command == 200) {
        r.xref.nameFlag = 1;
        r.xref.name.set(pending_text.substr(0, 255));
      }
      return next;
    case 597:
      callPaste(b, 0, std::string(), &r.paste, &next);
      r.paste.zero = static_cast<uint8_t>(row.c);
      return next;
    case 599:
      callMenu599(b, std::string(), 0, row.c, r.more.textIn, &next);
      return next;
    case 416:
      // No clip yet: the placement offers the stored clips.
      std::memset(static_cast<void*>(&g_clipSymbol), 0, sizeof g_clipSymbol);
      g_clipSymbol.addr = NilAddr();
      menuSymPlace(&g_clipSymbol, point{0, 0, 0}, &g_clipPlace, &next);
      g_clipPlace.zero1 = 1;
      return next;
    case 602: {
      // Mode 1 picks the entity itself; mode 0 works on the one handed over.
      callMenu602(b, b != 0 ? NilAddr() : pending_addr, row.c, row.c == 1293 ? 1 : 0, &r.clip, &next);
      return next;
    }
    case 1007: {
      // Mode 1 and the current layer's address.
      const lgl_addr layer = SavevarCurrentLayer();
      std::memcpy(&r.request.point, &layer, sizeof layer);
      r.request.first = b;
      MState().next_args = &r.request;
      return 1007;
    }
    case 415:
      menuSub415Browse(&r.symInsert, &next);
      return next;
    case 1066:
      r.request.first = b;
      MState().next_args = &r.request;
      return 1066;
    default:
      return row.a;
  }
}


// Edit an entity's text: the text entity at pending_addr offers its text
// for editing in the value entry. Anything else there ends the command.
int32_t AskEntityText(DialogCommandRecord& r) {
  EntRecord e;
  if (isnil(pending_addr) || !ent_get(e, pending_addr, false) || e.kind != kEntText) {
    r.command = 0;
    return kResultDone;
  }
  r.editAddr = pending_addr;
  Lblsinit();
  Lblseti(20, kLabelEditTextExit);
  lblson(false);
  wrtmsgi(kPromptEditText, true);
  SetSavevarTextEditing(true);
  const std::string text = e.text.text.str();
  r.editText[0] = static_cast<uint8_t>(std::min<size_t>(text.size(), 255));
  std::memcpy(r.editText + 1, text.data(), r.editText[0]);
  int32_t next = kResultDone;
  callDGetstr255(r.editText, 255, &r.field, &next);
  return next;
}

// The answer replaces the text unless the entry was left by a key or
// emptied: a text entity without characters could not be picked again.
void TakeEntityText(DialogCommandRecord& r) {
  SetSavevarTextEditing(false);
  EntRecord e;
  if (r.field.answerKind != 0 || !ent_get(e, r.editAddr, false) || e.kind != kEntText) return;
  std::string typed(reinterpret_cast<const char*>(r.editText + 1), r.editText[0]);
  while (!typed.empty() && typed.back() == ' ') typed.pop_back();
  ent_draw_dl(e, 0, true);
  if (!typed.empty()) {
    e.text.text.set(typed.substr(0, 255));
    ent_update(e);
  }
  ent_draw_dl(e, 1, true);
  MyBitBlast();
}

// The step of the current command number: the state's result.
int32_t Step(DialogCommandRecord& r) {
  const int32_t command = r.command;
  if (command == kCmdAliasList) {
    r.command = 0;
    Dialogs().RunAliasList();
    return kResultDone;
  }
  const DialogCommandRow* row = FindDialogCommand(command);
  if (!row) {
    r.command = 0;
    return kResultDone;
  }
  switch (row->kind) {
    case K::Done:
      r.command = 0;
      return kResultDone;
    case K::Enter:
    case K::Enter2D:
    case K::Enter3D:
    case K::EnterAlt:
      r.command = 0;
      // The entered menu takes no argument: it gets this frame's zeroed
      // request, which lives until it returns.
      MState().next_args = &r.request;
      return DialogCommandMenu(command);
    case K::EnterByte:
      Savevar.Set<uint8_t>(static_cast<size_t>(row->b), static_cast<uint8_t>(row->c));
      r.command = 0;
      return row->a;
    case K::EnterPrinter:
      r.command = 0;
      return PrinterInstalled() ? row->a : kResultDone;
    case K::EnterMode:
      r.command = 0;
      return EnterWithMode(r, *row, command);
    case K::Undo:
    case K::Redo:
      if (TKVUndoBuf* buf = GetCurrentUndoBuf()) {
        if (row->kind == K::Undo)
          buf->UndoStep();
        else
          buf->RedoStep();
      }
      r.command = 0;
      return kResultDone;
    case K::SavevarByte:
    case K::SvByte:
      if (row->kind == K::SavevarByte)
        Savevar.Set<uint8_t>(static_cast<size_t>(row->a), SwitchValue(*row, command));
      else
        Sv.Set<uint8_t>(static_cast<size_t>(row->a), SwitchValue(*row, command));
      r.command = 0;
      return kResultAgain;
    case K::Chain:
      r.chained = row->a;
      return kResultAgain;
    case K::AskObjSnap: {
      r.value = Savevar.Get<double>(kSavevarObjSnapDistance);
      int32_t next = kResultDone;
      callDGetDis(&r.value, &r.fieldDis, &next);
      return next;
    }
    case K::AskReal: {
      r.value = SavevarReal(row->a);
      int32_t next = kResultDone;
      callDGetReal(&r.value, kRealDecimals, &r.field, &next);
      return next;
    }
    case K::LeaveRequest: {
      if (command == 133 || command == 134) r.request.first = command == 133 ? 1 : 0;
      // The record is the next argument record only while this frame lives;
      // the frame is popped now, so nothing may keep pointing into it.
      MState().next_args = nullptr;
      r.command = 0;
      return kResultDone;
    }
    case K::Unwind: {
      r.command = 0;
      int32_t code = 0;
      input_unwind(code);
      // The unwind cancelled and popped this frame too and left the root
      // waiting: the result must not pop anything more, only wait again.
      return kResultWait;
    }
    case K::LayerManager:
      r.command = 0;
      Dialogs().SwitchLayerManager();
      return kResultDone;
    case K::WallTypes:
      r.command = 0;
      if (Dialogs().WallTypes())
        Shell().RedrawMain();
      else
        ReportUnbuilt(command);
      return kResultDone;
    case K::Unbuilt:
      ReportUnbuilt(command);
      r.command = 0;
      return kResultDone;
    case K::EditText:
      return AskEntityText(r);
    case K::More:
      return MoreDialogStep(r);
    case K::Routines:
      if (const DialogCommandRoutines* routines = RoutinesOf(command)) return routines->step(r);
      break;
  }
  r.command = 0;
  return kResultDone;
}

// The continuation of the current command (action 2): the command that runs
// next, or 0 when the command is finished.
int32_t Continuation(DialogCommandRecord& r) {
  const DialogCommandRow* row = FindDialogCommand(r.command);
  if (!row) return 0;
  switch (row->kind) {
    case K::Chain:
      return r.chained;
    case K::AskObjSnap:
      if (r.fieldDis.answerKind == 0) Savevar.Set<double>(kSavevarObjSnapDistance, r.value);
      return 0;
    case K::AskReal:
      if (r.field.answerKind == 0) {
        if (row->b != 0) {
          SetSavevarReal(static_cast<int32_t>(kSavevarReal462), r.value);
          SetSavevarReal(static_cast<int32_t>(kSavevarReal470), r.value);
          SetSavevarReal(static_cast<int32_t>(kSavevarReal478), r.value);
        } else {
          SetSavevarReal(row->a, r.value);
        }
      }
      return 0;
    case K::EditText:
      TakeEntityText(r);
      return 0;
    case K::More:
      return MoreDialogContinue(r);
    case K::Routines: {
      const DialogCommandRoutines* routines = RoutinesOf(r.command);
      return routines && routines->next ? routines->next(r) : 0;
    }
    default:
      return 0;
  }
}

}  // namespace

const DialogCommandRow* FindDialogCommand(int32_t command) {
  for (const DialogCommandRow& row : kRows)
    if (command >= row.first && command <= row.last) return &row;
  for (const AddedCommands& a : Added())
    if (command >= a.row.first && command <= a.row.last) return &a.row;
  return nullptr;
}

bool AddDialogCommands(int32_t first, int32_t last, const DialogCommandRoutines& routines, int32_t menu) {
  if (first <= 0 || last < first || !routines.step) return false;
  for (const DialogCommandRow& row : kRows)
    if (first <= row.last && row.first <= last) return false;
  for (const AddedCommands& a : Added()) {
    if (first > a.row.last || a.row.first > last) continue;
    const bool same = a.row.first == first && a.row.last == last && a.row.a == menu &&
                      a.routines.step == routines.step && a.routines.next == routines.next &&
                      a.routines.cancel == routines.cancel;
    return same;
  }
  Added().push_back({{first, last, K::Routines, menu, 0, 0}, routines});
  return true;
}

bool prefer_2d() {
  return SvViewMode() == 0 || Prefs.EditForceTo2D || Use2DEdit();
}

bool prefer_3d() {
  return SvViewMode() != 0 || Prefs.EditForceTo3D || KeyStringPlaysUnswitched();
}

int32_t DialogCommandMenu(int32_t command) {
  const DialogCommandRow* row = FindDialogCommand(command);
  if (!row) return 0;
  switch (row->kind) {
    case K::Enter:
    case K::EnterByte:
    case K::EnterMode:
    case K::EnterPrinter:
    case K::Routines:
      return row->a;
    case K::Enter2D:
      return prefer_2d() ? row->a : row->b;
    case K::Enter3D:
      return prefer_3d() ? row->a : row->b;
    case K::EnterAlt:
      return Savevar.Get<uint8_t>(kSavevarAltInput) != 0 ? row->a : row->b;
    default:
      return 0;
  }
}

bool DialogCommandBuilt(int32_t command) {
  const DialogCommandRow* row = FindDialogCommand(command);
  if (!row || row->kind == K::Unbuilt) return false;
  if (row->kind == K::Chain) return DialogCommandBuilt(row->a);
  if (const int32_t menu = DialogCommandMenu(command)) return RegisteredStateProc(menu) != nullptr;
  return true;
}

int32_t ExecuteMenuCommand(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(DialogCommandRecord));
    return kResultDone;
  }
  auto& r = *static_cast<DialogCommandRecord*>(*record);
  switch (action) {
    case kActionEnter: {
      int32_t command = 0;
      if (args && *args) std::memcpy(&command, *args, sizeof command);
      r.command = command;
      break;
    }
    case kActionCancel:
      if (const DialogCommandRow* row = FindDialogCommand(r.command); row && row->kind == K::EditText)
        SetSavevarTextEditing(false);
      if (const DialogCommandRoutines* routines = RoutinesOf(r.command); routines && routines->cancel)
        routines->cancel(r);
      r.command = 0;
      break;
    default:
      r.command = Continuation(r);
      break;
  }
  if (r.command == 0) return kResultDone;
  return Step(r);
}

void RegisterDialogCommandState() { RegisterStateProc(kMenuDialogCommand, &ExecuteMenuCommand); }

void menu_cmd_run_args(int32_t command, const int32_t* values, int32_t last) {
  if (PrintJobRunning() || command <= 0) return;
  pending_cmd = command;
  CommandShell().DispatchKey(kKeyDialogCommand);
  for (int32_t i = 0; values && i <= last; ++i) DrawAreaEvent(values[i], kEvCommand);
  pending_cmd = 0;
}

void menu_cmd_run(int32_t command) { menu_cmd_run_args(command, nullptr, -1); }

void menu_cmd_run_addr(int32_t command, lgl_addr addr) {
  pending_addr = addr;
  menu_cmd_run(command);
}

void menu_cmd_run_text(int32_t command, const std::string& text) {
  pending_text = text;
  menu_cmd_run(command);
}

void menu_cmd_run_text_pt(int32_t command, const std::string& text, point pt) {
  pending_text = text;
  pending_point = pt;
  menu_cmd_run(command);
}

}  // namespace krvn
