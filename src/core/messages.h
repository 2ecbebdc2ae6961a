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

// Full names of the two files in folder-table entry 71, cut to 255 characters.
std::string MainMessageFileName();
std::string SecondMessageFileName();

// Loads both files; 0, or the Windows code of the first file that failed
// (the lists of files not loaded stay empty). failedName names that file.
int msg_load(std::string* failedName = nullptr);
int msg_reload(std::string* failedName = nullptr);
// Empties both lists (test reset, program end).
void msg_clear();

// Loads one list from a buffer: lines end with CR LF, LF or CR.
void msg_load_lines(const std::string& bytes, std::vector<std::string>& list);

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
