// The two message files and lookups by message number. Message N > 0 is line
// N of "KrvnWin.Msg"; N <= 0 is line |N| of "KrvnWin3.Msg".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace krvn {

inline constexpr const char* kMsgUnreadable = "Unable to read message from message file.";
inline constexpr const char* kMainMessageFile = "KrvnWin.Msg";
inline constexpr const char* kSecondMessageFile = "KrvnWin3.Msg";

// Empties both lists (test reset, program end).
void msg_clear();

// Loads one list from a buffer: lines end with CR LF, LF or CR.
void msg_load_lines(const std::string& bytes, std::vector<std::string>& list);
// Fills the main list (second: the second list) from a message file's bytes.
void msg_load_list(bool second, const std::string& bytes);

std::string msg_get(int32_t n);
void msg_get(int32_t n, std::string& dest);
// Negative index: std::out_of_range, as the list's index check.
void msg_get1(int32_t index, std::string& dest, int max);
void msg_get3(int32_t index, std::string& dest, int max);
void msg_lookup(int32_t index, std::string& dest, int max, const std::vector<std::string>& list);
std::string msg_text(const std::string& line);

// The debug switch that shows "(index+1) " in front of every message.
bool MsgDebugNumbers();
void SetMsgDebugNumbers(bool on);

// Number of lines loaded (tests, start-up report).
size_t MainMessageCount();
size_t SecondMessageCount();

}  // namespace krvn
