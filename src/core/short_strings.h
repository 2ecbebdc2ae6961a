// Short strings: a std::string standing for a length byte and at most 255
// characters. Every writer takes the destination's declared width and cuts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace krvn {

inline constexpr int kShortMax = 255;

// Cuts to the width (and to 255).
void strcut(std::string& dest, int max);

void strclr(std::string& dest, int max);
// dest := message N; N > 0 first file, N < 0 second file, N = 0 the empty text.
void strcpyi(std::string& dest, int max, int32_t n);
void msgtostr(std::string& dest, int32_t n);
int strcati(std::string& dest, int max, int32_t n);
void strappend(std::string& dest, int max, std::string_view source);
// The exported name of strappend (distinct from the C library's by its
// arguments; reach the C one as std::strcat).
void strcat(std::string& dest, int max, std::string_view source);
void strcatch(std::string& dest, int max, char c);
void strcattrim(std::string& dest, std::string_view source);

// The exported string helpers of the macro interface used across the program.
void strupcase(std::string& s, int max, bool upper);
void strcase(std::string& s, int max, int caseArg);
void strpad(std::string& s, int max, int length, char c);
void strsetlen(std::string& s, int max, int n);
void stripamp(std::string& s);
char chupcase(char c);
// Copies at most 80 characters of source and removes trailing blanks.
void chars2str(const char* source, std::string& dest, int length);
// Removes leading and trailing blanks and control characters (codes up to 32).
std::string TrimBlanks(std::string_view s);
// The trimmed text's CRC-16 (reflected polynomial 0xA001, initial value 0)
// as decimal text of at most 5 digits: a key of any length made short
// enough to name an attribute.
void crc16str(std::string_view text, std::string& result);
std::string crc16str(std::string_view text);

// Ordinary text strings.
int32_t wordcount(std::string_view text, char delimiter);
std::string wordget(std::string_view text, char delimiter, int32_t n);
std::string StrOemToAnsi(std::string_view text);
std::string StrAnsiToOem(std::string_view text);

// Windows-1252 letter case, for names compared without regard to case.
char AnsiUpper(char c);
char AnsiLower(char c);
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);
bool SameTextIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view s, std::string_view prefix);

}  // namespace krvn
