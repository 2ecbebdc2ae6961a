// The run-macro command (menu 538): the user picks a macro file, or the
// command takes the next queued name, and starts it. A macro file is either
// a macro library (a shared library exporting Main, whose states 8100 to
// 8200 the dispatcher reaches through Main) or a compiled macro image that
// the macro machine runs (state 2014). When the macro's states end, the
// command closes the image or frees the library.
//
// Also here: whether a macro is active or running, opening and closing a
// macro, and the queue of macro names waiting for the command (the tool
// box's pending list; the newest name is started first).
#pragma once

#include <cstdint>
#include <string>

#include "commands/request_functions.h"
#include "macro/machine/machine_registers.h"

namespace krvn {

inline constexpr int32_t kMenuRunMacro = 538;
inline constexpr int32_t kMenuMacroLibraryFirst = 8100;

// Messages.
inline constexpr int32_t kMsgMacroCaption = 511;      // label of the menu-level caption
inline constexpr int32_t kMsgMacroExt = 1153;         // the compiled macro's extension
inline constexpr int32_t kMsgMacroTitle = 1154;
inline constexpr int32_t kMsgMacroNoImage = 1578;
inline constexpr int32_t kMsgMacroLayerLocked = 2497;
inline constexpr int32_t kMsgMacroFilter = 4615;
inline constexpr int32_t kMsgMacroExt2 = 4616;        // the second macro extension
// The folder of the folder table that holds macros.
inline constexpr int32_t kMacroFolderEntry = 4;

struct RunMacroState {
  int32_t phase;        // 0 done, 1 choosing, 2 image running, 3 library running
  uint8_t name[256];    // short string: the name as typed, or a full path's name part
  uint8_t path[256];    // short string: the full path
  uint8_t fromqueue;
  FileNameRequest request;
};

int32_t RunMacroCommand(uint8_t action, RunMacroState& r);
// The state procedure of menu 538.
int32_t RunMacroStateProc(int32_t menu, uint8_t action, void** record, void** args);

// The last macro name run, offered as the default file name: the session
// string of the drawing settings (Savevar 7046, 255 characters, beyond the
// stored part) that no other setting holds.
std::string LastMacroName();
void SetLastMacroName(const std::string& name);

bool evm_open(const std::string& path);
void evm_close();
void macro_clear_clip_attrs();

// The queue of names waiting for the run command: at most ten; a name
// beyond them is dropped (false). macroq_pop gives the newest and removes
// it, or false with an empty name.
bool macroq_push(const std::string& name);
bool macroq_pop(std::string& name);
void macroq_clear();

// Whether a macro file's header is one the machine runs: format mark -2 or
// -1, then 0, and the entry and the stack base inside the image.
bool EvmHeaderValid(const uint8_t header[12]);

// Binds the states 538, 2014 and 2000, makes the machine's registers part
// of every drawing window's context and installs the macro hooks. Called
// once at start-up and by the tests' fixture.
void InstallMacroMachine();

}  // namespace krvn
