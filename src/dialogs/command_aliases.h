// Command aliases: short names the user types at the prompt to replay a
// stored key sequence. They live in "KRVNWIN.KVA" in the support folder,
// one INI section per alias with the keys "comment" and "alias" (the key
// sequence). The alias command (menu 1114) asks for a name and plays it;
// "?" or "/" opens the list of aliases, F1 the alias manager.
//
// The file is read afresh for every look-up; nothing is cached.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "commands/request_functions.h"

namespace krvn {

inline constexpr int32_t kMenuAlias = 1114;
inline constexpr const char* kAliasFileName = "KRVNWIN.KVA";
inline constexpr const char* kAliasKeyComment = "comment";
inline constexpr const char* kAliasKeySequence = "alias";

inline constexpr int32_t kMsgAliasCaption = 1019;
inline constexpr int32_t kMsgAliasPrompt = 3167;
inline constexpr int32_t kLabelAliasManager = 2;
// The name the command asks for, and the longest name a pick hands on.
inline constexpr int32_t kAliasNameTyped = 64;
inline constexpr size_t kAliasNameMax = 133;

// The full name of the alias file; its folder is created when the settings
// allow it.
std::string AliasFilePath();

// The key sequence of the alias of that name (any case); empty when the
// file, the section or the key is missing.
std::string AliasLookup(const std::string& name);

// Plays the alias of that name: its sequence into the key queue, then key
// 3 in front, so that the command loop reads it first. Nothing for an empty
// name or sequence.
void AliasPlay(const std::string& name);

// The alias command's state.
struct AliasCommandRecord {
  int32_t stage;     // 0 done, 1 asking for a name, 2 showing the list
  uint8_t name[134];  // short string of up to 133 characters
  FieldRequest request;
};
static_assert(std::is_trivially_copyable_v<AliasCommandRecord>);

int32_t AliasCommandState(int32_t menu, uint8_t action, void** record, void** args);

// Runs the alias the user picks from the alias list (command 3020).
void RunAliasFromList();

void RegisterAliasStates();

}  // namespace krvn
