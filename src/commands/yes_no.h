// The two yes/no question states. A command writes its question on the
// message line, then asks through callAnswer (menu 530) or callAnswerA
// (menu 531); the state labels the Yes and No keys, waits for one key or
// character and writes the answer into the caller's record.
//
// The keys that carry Yes and No are set by messages 1776 and 1777; each
// answer can also be typed as the first letter of its caption. Menu 530
// runs inside one nested undo step, so whatever the caller does between
// asking and ending its own step undoes together.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

namespace krvn {

inline constexpr int32_t kMenuYesNo = 530;
inline constexpr int32_t kMenuYesNoPlain = 531;
inline constexpr int32_t kMsgYesKey = 1776;
inline constexpr int32_t kMsgNoKey = 1777;
inline constexpr int32_t kDefaultYesKey = 5;
inline constexpr int32_t kDefaultNoKey = 6;
// The third answer of menu 531 sits on key 1 with this label.
inline constexpr int32_t kLabelThirdAnswer = 559;
// Captions of menu 531, and of kind 0 of menu 530.
inline constexpr int32_t kLabelYes = 459;
inline constexpr int32_t kLabelNo = 460;
// The captions of menu 530 are cut to this many characters.
inline constexpr int kYesNoCaptionWidth = 8;

// Answers of menu 531.
inline constexpr int32_t kAnswerNo = 0;
inline constexpr int32_t kAnswerYes = 1;
inline constexpr int32_t kAnswerThird = 2;

// The first non-blank character among the first 8 of a caption, upper-cased;
// 0 when there is none.
char label_hotkey(const std::string& caption);
// The function-key numbers of Yes and No: the texts of messages 1776 and
// 1777 as integers, 5 and 6 for a text that is not a number.
void yesno_keys_get(int32_t& yesKey, int32_t& noKey);

// The state record of menu 530.
struct YesNoRecord {
  int32_t subState;  // 1 waiting, 0 done
  int32_t yesKey;
  int32_t noKey;
  uint8_t yesCaption[kYesNoCaptionWidth + 1];  // short strings
  uint8_t noCaption[kYesNoCaptionWidth + 1];
  char yesHot;
  char noHot;
  int32_t key;  // the key read
  uint8_t yesHint[256];
  uint8_t noHint[256];
  int32_t undoToken;
};
static_assert(sizeof(YesNoRecord) == 552);

// The state record of menu 531. Its captions are shown whole.
struct YesNoPlainRecord {
  int32_t subState;
  int32_t yesKey;
  int32_t noKey;
  uint8_t yesCaption[256];
  uint8_t noCaption[256];
  char yesHot;
  char noHot;
  int32_t key;
};
static_assert(std::is_trivially_copyable_v<YesNoRecord> && std::is_trivially_copyable_v<YesNoPlainRecord>);

int32_t yesno_state(int32_t menu, uint8_t action, void** record, void** args);
int32_t yesno_plain_state(int32_t menu, uint8_t action, void** record, void** args);

// Binds menus 530 and 531.
void RegisterYesNoStates();

}  // namespace krvn
