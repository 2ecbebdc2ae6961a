// Request functions: how a state asks another state for input. The asking
// state fills a request record through one of these, which also makes the
// record the next state's argument record (next_args) and writes the menu
// number of the answering state into the caller's result variable; the
// state then returns that number, the machine enters the answering state,
// and when it ends the asking state reads the answer from the same record.
//
// Request records are packed and little-endian, as macro libraries fill and
// read them. Their pointers into caller memory are native pointers, so on
// this platform a record with pointers is longer than its 32-bit form; every
// field keeps its order. A nil record is not written (the menu number and
// next_args still are); a nil result variable is not written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "commands/command_state.h"
#include "core/lgl_addr.h"
#include "core/point.h"

namespace krvn {

#pragma pack(push, 1)

// Menu 3, the pick state's request.
struct PointRequest {
  uint8_t kind;         // 0 a point was entered, 2 a key was pressed
  double point[3];
  int32_t key;
  int32_t fnKey;        // function-key number of the key, -1 for others
  uint8_t directKeys;   // in: direct-key mode; out: 1 when an object snap gave the point
  uint8_t unused34[2];
  uint8_t callFlag;     // call_flag when the request was made
  int32_t viewMode;     // view mode while picking; 5 leaves the view as it is
  uint8_t unused41[24];
  uint8_t noSymbolClicks;  // 1: the symbol browser takes no clicks during this pick
  uint8_t navigationEnds;  // 1: a key handed to the view navigation ends the pick
  uint8_t key552Ends;      // 1: key 552 ends the pick
};
static_assert(offsetof(PointRequest, key) == 25 && offsetof(PointRequest, directKeys) == 33);
static_assert(offsetof(PointRequest, callFlag) == 36 && offsetof(PointRequest, viewMode) == 37);
static_assert(offsetof(PointRequest, noSymbolClicks) == 65 && sizeof(PointRequest) == 68);

// Menu 5.
struct IntRequest {
  int32_t* result;
  int32_t maxLen;
  int32_t prompt;        // message number; 0 keeps the message line
  uint8_t absolute;
  uint8_t noneAllowed;   // -1 then stands for no value
};
static_assert(offsetof(IntRequest, maxLen) == sizeof(void*) && sizeof(IntRequest) == sizeof(void*) + 10);

// Menu 7.
struct RealRequest {
  double* result;
  int32_t maxLen;
  int32_t prompt;
  uint8_t absolute;
};
static_assert(sizeof(RealRequest) == sizeof(void*) + 9);

// Menu 4; the string is a short string (length byte, then characters).
struct StrRequest {
  uint8_t* text;
  int32_t maxLen;
};
static_assert(sizeof(StrRequest) == sizeof(void*) + 4);

// Menus 8, 9 and 10: the value is a short string, an int32 or a double.
struct FieldRequest {
  void* value;
  int32_t maxLen;
  uint8_t answerKind;   // out: 0 text entered, 2 a key ended the entry
  int32_t key;          // out: the key that ended it (13 for Enter)
  uint8_t noneAllowed;  // menu 9 only
};
static_assert(offsetof(FieldRequest, answerKind) == sizeof(void*) + 4);
static_assert(offsetof(FieldRequest, noneAllowed) == sizeof(void*) + 9);

// Menu 11: wait for a function key. Shared with macro libraries.
struct EscapeRequest {
  uint8_t StandardPrompts;  // the state shows its own prompts; else the caller's stays
  int32_t KeyCode;          // out: the function key that ended the wait; 0 for none
};
static_assert(sizeof(EscapeRequest) == 5 && offsetof(EscapeRequest, KeyCode) == 1);

// Menus 13 and 15: a distance or an angle with a prompt.
struct DisRequest {
  double* result;
  int32_t prompt;
  uint8_t reserved[4];
  uint8_t option;
};
static_assert(offsetof(DisRequest, option) == sizeof(void*) + 8);

// Menus 12 and 14: a distance or an angle in the input field. The answer
// fields sit where a FieldRequest keeps them.
struct FieldDisRequest {
  double* result;
  uint8_t reserved[4];
  uint8_t answerKind;  // out: 0 a value was entered, 2 a key ended the entry
  int32_t key;         // out: the key that ended it
  uint8_t option;      // menu 14: the angle is relative
};
static_assert(offsetof(FieldDisRequest, answerKind) == offsetof(FieldRequest, answerKind));
static_assert(offsetof(FieldDisRequest, key) == offsetof(FieldRequest, key));
static_assert(offsetof(FieldDisRequest, option) == sizeof(void*) + 9);

// Menu 257: a text size.
struct TxtSizRequest {
  double* result;
  int32_t prompt;
  uint8_t option;
};
static_assert(sizeof(TxtSizRequest) == sizeof(void*) + 5);

// Menu 508: a colour.
struct ClrRequest {
  int32_t* result;
  int32_t prompt;
  uint8_t flag1;
  uint8_t flag2;
};
static_assert(sizeof(ClrRequest) == sizeof(void*) + 6);

// Menu 534.
struct ScaleRequest {
  void* scale;
};

// Menus 537 and 6000: one value.
struct ValueRequest {
  int32_t value;
};

// Menu 530: a yes/no question of a kind.
struct AnswerRequest {
  uint8_t answer;  // out: 1 yes, 0 no
  uint8_t exit;    // out: 1 when the exit key left a question of kind 3
  int32_t kind;    // which pair of captions the question shows (0 to 3)
};
static_assert(offsetof(AnswerRequest, kind) == 2);

// Most filter messages a request of menu 504 may name.
inline constexpr int32_t kMaxFilterMessages = 32;

// Menu 504: a file name, the filter made of the texts of Filters[0 ..
// FilterCount - 1], the dialog starting in (and afterwards remembering) the
// folder of a folder-table entry. The setters fill the first filter and
// FilterMessage with the same message. Name and FullPath point to short
// strings of the caller; either may be null, and what it would receive is
// then dropped.
struct FileNameRequest {
  int32_t Capacity;       // longest name and path result (255 or 80)
  uint8_t Cut;            // out: the full path did not fit
  char* Name;             // in: a current name; out: the chosen name
  int32_t FolderEntry;    // negative: none
  int32_t FilterMessage;
  int32_t TitleMessage;   // 0: the message line's current text
  uint8_t Flag1;          // passed through; no state reads them
  uint8_t Flag2;
  char* FullPath;         // out
  uint8_t KeepExtension;
  uint8_t ResultKind;     // out: 0 accepted, 2 cancelled
  int32_t KeyCode;        // out: 349 when cancelled
  int32_t Reserved;       // -1 from the setters
  int32_t FilterIndex;    // out
  int32_t FilterCount;
  int32_t Filters[kMaxFilterMessages];
};
inline constexpr size_t kPtrExtra = sizeof(void*) - 4;

// Menu 16: polyline input. The state builds a vertex chain whose first and
// last addresses live in the caller's variables; the caller's option bytes
// (closed, filled, input mode) are changed in place, so a toggle made while
// drawing stays with the caller.
struct PlineRequest {
  int32_t prompt_msg;        // 0: prompt_text instead
  uint8_t draw_building;     // draw the chain while it grows
  uint8_t closing_keys;      // F5 closed, F7 filled; returned keys start at 7
  uint8_t* start_new;        // non-zero: start a new chain (the state clears it)
  uint8_t* closed;
  lgl_addr* first_vertex;
  lgl_addr* last_vertex;
  uint8_t result;            // out: 0 finished, 1 the chain cannot be read, 2 a key
  uint8_t escape_keys;       // unhandled keys go to the global escape first
  uint8_t caller_keys;       // Shift+F1..F3 before the first vertex: voids, editor, segment flags
  int32_t key_code;          // out: the returned key; -1 when none ended the state
  int32_t key_number;        // out: its function-key number, -1 for others
  int32_t pick_mode;
  uint8_t* prompt_text;      // short string
  uint8_t boundary_key;      // F2 before the first vertex: boundary trace
  uint8_t* filled;
  uint8_t* input_mode;       // 0 vertices, 1 rectangle, 2 boundary, 3-7 an arc to resume
  uint8_t curves_key;        // F3 before the first vertex: the Curves menu
  lgl_addr redraw_layer;
  uint8_t redraw_undo;
  uint8_t undo_escape;
  uint8_t rect_key;          // F1 before the first vertex: rectangle
  uint8_t erase_on_finish;
  uint8_t arc_keys;          // F1..F3 with vertices: arc segments
  uint8_t resumable;
  point* saved_point;        // receives an arc's first point; nil when not used
  uint8_t ref_at_entry;
  uint8_t fkeys_to_caller;
  uint8_t reserved;          // only suppresses the length readout
};
static_assert(offsetof(PlineRequest, closed) == 10 + kPtrExtra);
static_assert(offsetof(PlineRequest, result) == 22 + 4 * kPtrExtra);
static_assert(offsetof(PlineRequest, key_code) == 25 + 4 * kPtrExtra);
static_assert(offsetof(PlineRequest, pick_mode) == 33 + 4 * kPtrExtra);
static_assert(offsetof(PlineRequest, boundary_key) == 41 + 5 * kPtrExtra);
static_assert(offsetof(PlineRequest, input_mode) == 46 + 6 * kPtrExtra);
static_assert(offsetof(PlineRequest, curves_key) == 50 + 7 * kPtrExtra);
static_assert(offsetof(PlineRequest, redraw_layer) == 51 + 7 * kPtrExtra);
static_assert(offsetof(PlineRequest, saved_point) == 65 + 7 * kPtrExtra);
static_assert(offsetof(PlineRequest, ref_at_entry) == 69 + 8 * kPtrExtra);
static_assert(sizeof(PlineRequest) == 72 + 8 * kPtrExtra);
static_assert(offsetof(FileNameRequest, FolderEntry) == 9 + kPtrExtra);
static_assert(offsetof(FileNameRequest, Flag1) == 21 + kPtrExtra);
static_assert(offsetof(FileNameRequest, FullPath) == 23 + kPtrExtra);
static_assert(offsetof(FileNameRequest, KeepExtension) == 27 + 2 * kPtrExtra);
static_assert(offsetof(FileNameRequest, Reserved) == 33 + 2 * kPtrExtra);
static_assert(offsetof(FileNameRequest, FilterCount) == 41 + 2 * kPtrExtra);
static_assert(offsetof(FileNameRequest, Filters) == 45 + 2 * kPtrExtra);

// Menu 505: a file name, the file types given as text: a bare extension
// starting with "." or a filter of description|patterns pairs.
struct FileNameSpecRequest {
  int32_t Capacity;
  uint8_t Cut;           // out; callGetflname1_80 sets it to 1, the state clears it
  char* Name;            // in: a current name; out: the chosen name
  char* Folder;          // in: start folder; out (dialog only): the chosen folder
  uint8_t Spec[256];     // short string
  int32_t TitleMessage;
  uint8_t Flag1;
  uint8_t Flag2;
  char* FullPath;        // out
  uint8_t KeepExtension;
  uint8_t ResultKind;    // out: 0 accepted, 2 cancelled
  int32_t KeyCode;       // out: 349 when cancelled
  int32_t Reserved;      // -1 from the setters
  int32_t FilterIndex;   // out
};
static_assert(offsetof(FileNameSpecRequest, Spec) == 13 + 2 * kPtrExtra);
static_assert(offsetof(FileNameSpecRequest, TitleMessage) == 269 + 2 * kPtrExtra);
static_assert(offsetof(FileNameSpecRequest, FullPath) == 275 + 2 * kPtrExtra);
static_assert(offsetof(FileNameSpecRequest, KeepExtension) == 279 + 3 * kPtrExtra);
static_assert(offsetof(FileNameSpecRequest, Reserved) == 285 + 3 * kPtrExtra);
static_assert(sizeof(FileNameSpecRequest) == 293 + 3 * kPtrExtra);

#pragma pack(pop)

// The program-wide file-dialog mode: 1 before an opening input, any other
// value makes the input a save dialog. Reset to 0 after every dialog.
int32_t FileDialogMode();
void SetFileDialogMode(int32_t mode);

// ---- exported -----------------------------------------------------------------------------

void callGetchar(int32_t* key, int32_t* next);
void callGetint(int32_t prompt, int32_t* result, int32_t maxLen, uint8_t absolute, IntRequest* rec, int32_t* next);
void callGetReal(int32_t prompt, int32_t maxLen, double* result, uint8_t absolute, RealRequest* rec,
                 int32_t* next);
void callDgetstr132(uint8_t* text, int32_t maxLen, FieldRequest* rec, int32_t* next);
void callDGetstr255(uint8_t* text, int32_t maxLen, FieldRequest* rec, int32_t* next);
void callDGetint(int32_t* result, int32_t maxLen, FieldRequest* rec, int32_t* next);
void callDGetReal(double* result, int32_t maxLen, FieldRequest* rec, int32_t* next);
void callGetesc(uint8_t option, EscapeRequest* rec, int32_t* next);
void callDGetDis(double* result, FieldDisRequest* rec, int32_t* next);
void callGetDis(int32_t prompt, double* result, uint8_t option, DisRequest* rec, int32_t* next);
void callDGetang(double* result, uint8_t option, FieldDisRequest* rec, int32_t* next);
void callGetang(int32_t prompt, double* result, uint8_t option, DisRequest* rec, int32_t* next);
void callGetPlin(int32_t prompt, int32_t pickMode, uint8_t drawBuilding, uint8_t closingKeys, uint8_t* startNew,
                 uint8_t* closed, lgl_addr* firstVertex, lgl_addr* lastVertex, uint8_t* filled, uint8_t* inputMode,
                 uint8_t curvesKey, PlineRequest* rec, int32_t* next);
void callGetTxtSiz(int32_t prompt, double* result, uint8_t option, TxtSizRequest* rec, int32_t* next);
void callDimLin(int32_t* next);
void callDimAng(int32_t* next);
void callDimDia(int32_t* next);
void callDimRad(int32_t* next);
void callDimXplode(int32_t* next);
void callGetflname255(uint8_t* name, int32_t folderEntry, int32_t filter, int32_t title, uint8_t* fullPath,
                      uint8_t keepExtension, uint8_t flag1, uint8_t flag2, FileNameRequest* rec, int32_t* next);
void callGetflname80(uint8_t* name, int32_t folderEntry, int32_t filter, int32_t title, uint8_t* fullPath,
                     uint8_t keepExtension, uint8_t flag1, uint8_t flag2, FileNameRequest* rec, int32_t* next);
void callgetflname1_255(uint8_t* name, uint8_t* folder, const std::string& spec, int32_t title, uint8_t* fullPath,
                        uint8_t keepExtension, uint8_t flag1, uint8_t flag2, FileNameSpecRequest* rec, int32_t* next);
void callGetflname1_80(uint8_t* name, uint8_t* folder, const std::string& spec, int32_t title, uint8_t* fullPath,
                       uint8_t keepExtension, uint8_t flag1, uint8_t flag2, FileNameSpecRequest* rec, int32_t* next);
void callNone(int32_t* next);
void callGetclr(int32_t prompt, int32_t* result, ClrRequest* rec, int32_t* next);
void callAnswerA(void* rec, int32_t* next);
void callGetscale(void* scale, ScaleRequest* rec, int32_t* next);
void callView(int32_t value, ValueRequest* rec, int32_t* next);
void menuDivide(int32_t* next);
void menuIntrsect(int32_t* next);
void callGlobalesc(int32_t code, ValueRequest* rec, int32_t* next);
// The hatch-pattern pick (menu 352) with the caller's record, which keeps
// the page of names between picks.
void callGetHatch(void* rec, int32_t* next);
// Menu 251, the font choice: the name (a short string of 80) and kind it
// starts from; the choice leaves the confirmed font in the record.
struct FontRequest {
  uint8_t name[81];
  uint8_t kind;  // 0 vector, 1 TrueType
};
static_assert(sizeof(FontRequest) == 82);
void callGetFont(const std::string& name, uint8_t kind, FontRequest* rec, int32_t* next);

// ---- the program's own ----------------------------------------------------------------------

// The state waits on its own record: the next event lands in it.
void input_req_self(uint8_t flag, void* ownRecord, int32_t* next);
void callGetpoint(int32_t viewMode, PointRequest* rec, uint8_t value, int32_t* next);
void callGetpointNoSym(int32_t viewMode, PointRequest* rec, int32_t* next);
void callGetstr(uint8_t* text, int32_t maxLen, StrRequest* rec, int32_t* next);
void callDGetstr_fill(uint8_t* text, int32_t maxLen, FieldRequest* rec, int32_t* next);
void callGetDis_r(int32_t prompt, double* result, uint8_t option, int32_t* next, DisRequest* rec);
void callGetang_r(int32_t prompt, double* result, uint8_t option, int32_t* next, DisRequest* rec);
void callGetint_r(int32_t prompt, int32_t* result, int32_t maxLen, uint8_t absolute, int32_t* next, IntRequest* rec);
void callGetReal_r(int32_t prompt, int32_t maxLen, double* result, uint8_t absolute, int32_t* next,
                   RealRequest* rec);
void callGetclr_r(int32_t prompt, int32_t* result, int32_t* next, ClrRequest* rec);
// As callGetPlin without the global escape, the boundary key and the
// Curves key; saved_point and reserved stay as the caller had them.
void callGetPlin_r(int32_t prompt, int32_t pickMode, uint8_t drawBuilding, uint8_t closingKeys, uint8_t* startNew,
                   uint8_t* closed, lgl_addr* firstVertex, lgl_addr* lastVertex, uint8_t* filled, uint8_t* inputMode,
                   PlineRequest* rec, int32_t* next);
void callMenu18(void* rec, int32_t* next);
void callMenu305(int32_t value, void* rec, int32_t* next);
void callMenu306(int32_t value, void* rec, int32_t* next);
void callMenu307(int32_t value, void* rec, int32_t* next);
void callMenu308(int32_t* next);
void callMenu314(int32_t* next);
void callMenu309(void* p, const std::string& s1, const std::string& s2, const std::string& s3, void* obj1,
                 void* obj2, void* rec, int32_t* next);
void callMenu310(void* p1, void* p2, void* p3, uint8_t b1, uint8_t b2, void* rec, int32_t* next);
void callMenu312(void* p1, void* p2, void* p3, void* rec, int32_t* next);
void callMenu313(void* p1, void* p2, void* rec, int32_t* next);
void callMenu315(double value, void* obj1, void* obj2, void* rec, int32_t* next);
void callMenu316(const int32_t values[12], void* rec, int32_t* next);
void callMenu439(int32_t* next);
void callMenu551(int32_t* next);
void callMenu574(int32_t* next);
void callMenu607(int32_t* next);
void callMenu5012(int32_t* next);
void callMenu5015(int32_t* next);
void callMenu5017(int32_t* next);
void callMenu511(const int32_t first[6], const int32_t second[6], void* rec, int32_t* next);
void callAnswer(int32_t kind, AnswerRequest* rec, int32_t* next);
void callMenu545(int32_t value, void* rec, int32_t* next);
void callMenu576(const int32_t values[6], void* rec, int32_t* next);
void callMenu577(const int32_t values[6], void* rec, int32_t* next);
// k1 the prompt (0 none), k2 the keys with names on the first page.
void callMenu595(void* p1, void* p2, int32_t k1, int32_t k2, void* rec, int32_t* next);
void callMenu599(uint8_t flag, const std::string& text, int32_t k1, int32_t k2, void* rec, int32_t* next);
void callMenu608(void* p1, void* p2, void* rec, int32_t* next);
void callMenu4031(int32_t value, void* rec, int32_t* next);
void callMenu5013(const std::string& text, void* rec, int32_t* next);
void callMenu5016(void* rec, int32_t* next);
// call_flag of the active drawing window.
uint8_t in_flag_get();

// The common steps of every request and menu entry: the result variable
// gets the menu number; with a record, the record becomes the next state's
// argument record and comes back for its fields (nil when the caller gave
// none). Without a record next_args stays as the previous request left it.
template <typename R>
R* BeginRequest(int32_t menu, R* rec, int32_t* next) {
  if (next) *next = menu;
  MState().next_args = rec;
  return rec;
}
inline void SetNextMenu(int32_t menu, int32_t* next) {
  if (next) *next = menu;
}

// Registers the exported request functions.
void RegisterRequestExports();

// Writes n bytes of a short string (length byte then at most n - 1
// characters) at dest, cutting the text to the smaller of its cap and n - 1.
void PutShortString(void* dest, size_t n, const std::string& text, int cap);
// The text of a short string (length byte then the characters) at s.
std::string ShortStringText(const uint8_t* s);
// The message line as it stands, kept as a short string of n bytes at dest:
// a caller's prompt, shown again once what came over it is done.
void PutMessageLine(void* dest, size_t n);

}  // namespace krvn
