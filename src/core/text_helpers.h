// Short-string helpers used across the program beside those of
// short_strings.h: substrings, the counter at the end of a name, fixed-width
// fields, the token search-and-replace engine, colour texts, CRC-16 steps,
// string-list union and difference, file-name checks and extensions, and
// the lines of a text.
//
// Short strings are std::string holding at most 255 characters; a routine
// that writes one takes its maximum and cuts to it (a maximum outside 0..255
// counts as its nearest bound).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace krvn {

// out := count characters of s from start (first = 1); a range past the end
// stops there, a start past the end gives "".
void strsub(std::string_view s, int32_t start, int32_t count, std::string& out, int max);
// The same, and "" as well when start is below 1.
void strcopysub(std::string_view s, int32_t start, int32_t count, std::string& out);
// Counts up the decimal number at the end of s in place ("X009" gives "X010");
// true when the scan stopped at a digit, false when s is empty, does not end
// in a digit or a carry reached a non-digit. A carry out of the first
// character is lost ("999" gives "000").
bool strinc(std::string& s);
// Writes c at positions length + 1 to n, then sets the length to n (at most 255).
void strfill(std::string& s, int32_t n, char c);
char chlowcase(char c);
// Position (first = 1) of c among the first 81 characters of s; 0 when absent.
int32_t charpos(char c, std::string_view s);
// The first n characters of s (s taken as at most 81), trailing blanks removed.
void strfromfield(std::string_view s, std::string& out, int32_t n);
// Lower case, then the first character and each one after a blank or "\" upper.
void capwords(std::string_view s, std::string& out);
// The characters of s, at most 81, into chars (no length byte, no terminator);
// the number written. Nothing past size is written.
int32_t strtochars(std::string_view s, char* chars, size_t size);
// out := the first n characters (n at most 80, at most size) of chars.
void charstostr(const char* chars, size_t size, int32_t n, std::string& out);

// The token search-and-replace engine: true when the token occurs in text.
// In test mode out is left alone. A marker before an occurrence ("^name")
// inserts the replacement upper-cased, the doubled marker lower-cased.
bool strreplace_ex(std::string_view text, std::string_view token, std::string_view replacement, int max,
                   std::string& out, bool testMode, std::string_view marker, bool caseSensitive);
bool strreplace_prefixed(std::string_view text, std::string_view token, std::string_view replacement,
                         std::string& out, std::string_view marker, bool caseSensitive);
bool strreplace_all(std::string_view text, std::string_view token, std::string_view replacement,
                    std::string& out, bool caseSensitive);
bool strcontains_token(std::string_view text, std::string_view token, bool caseSensitive);

// "R G B" of a platform colour value (0x00BBGGRR).
void rgb2str(uint32_t colour, std::string& out);
// Three integers of the text as red, green and blue (each modulo 256); the
// default for an empty or blank text.
uint32_t str2rgb(std::string_view text, uint32_t def);
// Takes the next blank-separated word off s as an integer; 0 when empty or
// not an integer.
int32_t strnextint(std::string& s);

// One byte of CRC-16/ARC into crc.
void crc16upd(uint8_t byte, int32_t& crc);

// Sorted union without duplicates (compared without regard to case).
void StringListUnion(const std::vector<std::string>& a, const std::vector<std::string>& b,
                     std::vector<std::string>& out);
// a sorted, one matching entry removed for each string of b.
void StringListDifference(const std::vector<std::string>& a, const std::vector<std::string>& b,
                          std::vector<std::string>& out);

bool ValidFileName(std::string_view name, bool allowPaths);
void FileNameSafe(std::string_view s, char c, std::string& out);
// Copies s cut to max characters; true when nothing was cut.
bool strcopyfit(std::string& dest, std::string_view s, int32_t max);
bool strcopymax(std::string& dest, int32_t max1, std::string_view s, int32_t max2);
// The name with the extension (dot included) in place of the part after its
// last ".", or appended when it holds none.
void replaceext(std::string_view name, std::string_view ext, std::string& out);
// Every character replaced by 255 minus its code.
void StrComplement(std::string_view s, std::string& out);

// The lines of a text split at CR, LF or CR LF, each cut to maxWidth
// characters; a last line without its end counts when it is not empty.
std::vector<std::string> SplitTextLines(std::string_view text, size_t maxWidth = std::string::npos);

}  // namespace krvn
