// The value-entry states every command uses to ask for a key, a string, an
// integer or a real number, and the number parsers of typed values.
//
// Menu 2 fetches one key. Menu 8 edits a string in the input field key by
// key (each key fetched through menu 2); menus 9 and 10 parse what menu 8
// returns as an integer or a real and ask again until it is one. Menu 4
// repeats menu 8 until text or the exit key arrives.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "commands/escape_input_state.h"
#include "commands/request_functions.h"

namespace krvn {

inline constexpr int32_t kMenuKey = 2;
inline constexpr int32_t kMenuString = 4;
inline constexpr int32_t kMenuInt = 5;
inline constexpr int32_t kMenuReal = 7;
inline constexpr int32_t kMenuFieldString = 8;
inline constexpr int32_t kMenuFieldInt = 9;
inline constexpr int32_t kMenuFieldReal = 10;

// Codes the entry states read beyond input_delivery.h's.
inline constexpr int32_t kKeyEmptyEnter = 1;  // Enter on an empty input field
inline constexpr int32_t kKeyBackspace = 8;
inline constexpr int32_t kKeyHome = 327;
inline constexpr int32_t kKeyEnd = 335;
inline constexpr int32_t kKeyInsert = 338;
inline constexpr int32_t kKeyDelete = 339;
inline constexpr int32_t kKeyNoValue = 346;  // function key 17
inline constexpr int32_t kKeyIgnored = 6100;

inline constexpr int32_t kMsgNoValueWord = 5704;  // the word typed for "no value"
inline constexpr int32_t kMsgValueKeysHint = 866;
inline constexpr int32_t kMsgValueTooLong = 868;
inline constexpr int32_t kLabelNoValue = 1522;
inline constexpr int32_t kLabelSignPlus = 401;
inline constexpr int32_t kLabelSignMinus = 400;
inline constexpr int32_t kLabelZero = 1137;

// Answer kinds of a FieldRequest.
inline constexpr uint8_t kAnswerText = 0;
inline constexpr uint8_t kAnswerKey = 2;

// Typed text longer than this is cut before it is parsed.
inline constexpr int32_t kParserTextMax = 81;

// An expression ("?" or "=" first) or a plain integer of at most max
// characters. An expression's value is truncated toward zero and clamped to
// +-2147483647; the length limit does not apply to it. On an expression
// error the text comes back with "$" where evaluation stopped.
bool Str2ParserInteger(std::string& text, int32_t max, int32_t& value, bool& isExpression);
// The same for a real number.
bool Str2ParserReal(std::string& text, int32_t max, double& value, bool& isExpression);

// The exported forms for macro libraries: the text is a short string read,
// not written (the error marker stays with callers of the forms above).
bool Str2ParserIntegerExport(const uint8_t* text, int32_t max, int32_t* value, uint8_t* isExpression);
bool Str2ParserRealExport(const uint8_t* text, int32_t max, double* value, uint8_t* isExpression);

// The states' own records; the arena zero-fills them.
struct KeyStateRecord {
  SelfRequest Request;  // the next event lands here
  uint8_t Active;
  uint8_t Comment;      // macro-comment state
};
static_assert(std::is_trivially_copyable_v<KeyStateRecord>);

struct FieldStrRecord {
  uint8_t Mode;       // 1 fresh, 2 editing, 0 done
  int32_t Key;        // menu 2 writes the next key here
  uint8_t Text[256];  // short string
  uint8_t Entry[256]; // the text as it was at entry
  int32_t Scroll;
  int32_t Column;
  int32_t Caret;      // characters before the caret
  int32_t VisibleWidth;
  int32_t MaxLen;
  uint8_t Insert;
  uint8_t Comment;
};
static_assert(std::is_trivially_copyable_v<FieldStrRecord>);

struct StringStateRecord {
  uint8_t Active;
  uint8_t Comment;
  FieldRequest Field;
};

struct FieldNumberRecord {
  uint8_t Text[kParserTextMax + 1];  // short string
  FieldRequest Field;
  uint8_t SubMode;  // 1 show the value, 2 show the typed text again, 0 done
  uint8_t Comment;
};

struct IntStateRecord {
  uint8_t Active;
  uint8_t Prompt[256];  // short string
  FieldRequest Field;
  int32_t Sign;         // +1 or -1
  uint8_t Comment;
  uint8_t Fresh;        // the next value key starts from 0
  int32_t ValueKeys;
};

struct RealStateRecord {
  uint8_t Active;
  uint8_t Prompt[256];  // short string
  uint8_t Fresh;
  uint8_t Comment;
  int32_t Sign;
  int32_t MaxLen;       // always 15
  double Value;         // the value being built
  FieldRequest Field;
};

// The next string entry (menu 8) opens holding this text in place of its
// caller's, the caret behind it: an entry given back after something else
// took its place holds what the user had typed. Taken by that entry alone.
void field_str_open_with(const std::string& text);

int32_t key_state(int32_t menu, uint8_t action, void** record, void** args);
int32_t field_str_state(int32_t menu, uint8_t action, void** record, void** args);
int32_t string_state(int32_t menu, uint8_t action, void** record, void** args);
int32_t int_state(int32_t menu, uint8_t action, void** record, void** args);
int32_t real_state(int32_t menu, uint8_t action, void** record, void** args);
int32_t field_int_state(int32_t menu, uint8_t action, void** record, void** args);
int32_t field_real_state(int32_t menu, uint8_t action, void** record, void** args);

// Binds the states above to their menu numbers and registers the exported
// parsers.
void RegisterValueEntryStates();

}  // namespace krvn
