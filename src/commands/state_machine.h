// The command state machine: the dispatcher that calls the state procedure
// of a menu number, the stack of state frames in the arena, and the rules by
// which a state's result decides what runs next. There is no loop: the
// machine runs when input arrives, when a command code is delivered, or when
// a result asks for another call, and it nests by recursion.
//
// A frame is an MStateHeader followed by the state's zero-filled record.
// The header keeps what the push replaced: the menu number, the argument
// record and the frame offset of the state below. The argument record is a
// native pointer, so the header is 16 bytes rather than the 12 of a 32-bit
// build; every offset uses sizeof(MStateHeader), and the header is read and
// written through memcpy because it sits packed in the byte arena.
#pragma once

#include <cstdint>

#include "commands/command_state.h"

namespace krvn {

#pragma pack(push, 1)
struct MStateHeader {
  int32_t prev_menu;   // cur_menu before the push
  void* prev_args;     // cur_args before the push
  int32_t prev_frame;  // mstate_frame before the push
};
#pragma pack(pop)
static_assert(sizeof(MStateHeader) == 8 + sizeof(void*));

// Every state procedure has this one signature: its menu number (so that one
// procedure can serve several numbers), the action, and the places that hold
// cur_record and cur_args. Most states read through the places; the few that
// replace their record or argument pointer write through them.
using StateProc = int32_t (*)(int32_t menu, uint8_t action, void** record, void** args);

// The macro library's "Main", called for the menus 8100 to 8200.
using MacroMainFn = int32_t (*)(int32_t menu, uint8_t action, void* record, void* args);

// Binds a state procedure to a number of the dispatch table. False (and
// nothing bound) for a number the table does not hold. Owners call this from
// their registration function at start-up; a null procedure empties the slot.
// The global reset empties every slot.
bool RegisterStateProc(int32_t menu, StateProc proc);
StateProc RegisteredStateProc(int32_t menu);

int32_t menu_dispatch(int32_t menu, uint8_t action);
void menu_enter(int32_t menu);
void mstate_result(int32_t result);
// The same rules on the command path (input_cmd): when the root itself
// ends, the main window's close handler decides at once.
void mstate_result_cmd(int32_t result);
int32_t mstate_size(int32_t menu);
bool mstate_push(int32_t size, void*& record);
void mstate_pop(void*& record);
void mstate_clear();
void mstate_reset();
void input_unwind(int32_t& code);
void menu_ctxbar(int32_t menu);
// The context toolbar of a menu number; 0 for none.
int32_t menu_ctxbar_toolbar(int32_t menu);

// The menu number of the state `below` frames under the top (0: the top
// itself), and the arena offset of its record; false past the bottom.
bool mstate_frame_below(int32_t below, int32_t& menu, int32_t& recordOffset);
// The arena offset of the top frame's record.
inline int32_t mstate_record_offset() { return MState().mstate_frame + static_cast<int32_t>(sizeof(MStateHeader)); }

// The byte that request functions copy into point requests.
void setcallflag(uint8_t flag);

// Exported for macro libraries.
void SetArgs(void* args);
void SetLocalSize(int32_t size);
// What the menus 8100 to 8200 do when the library has no "Main".
int32_t menu_fallback(int32_t menu, uint8_t action, void* record, void* args);

// The loaded macro library (a handle released by platform::SharedLibrary);
// null while none is loaded.
void* macro_lib_handle();
void set_macro_lib_handle(void* handle);

// The texts the machine shows.
inline constexpr const char* kNoStateText =
    ". There is no state corresponding to this action. Please select from menu whatever operation you want "
    "to perform";
inline constexpr const char* kNilArgsText = "Argument Pointer cannot be nil";
inline constexpr int32_t kMsgStackOverflow = 1367;

// Registers SetArgs and SetLocalSize in the export registry.
void RegisterStateMachineExports();

}  // namespace krvn
