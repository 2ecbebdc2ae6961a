// Conversion between the program's 8-bit text (Windows-1252, as the files
// store it) and UTF-8 at the boundary to Qt and the file system.
#pragma once

#include <string>
#include <string_view>

namespace krvn::platform {

// Every byte maps; the five unassigned codes 0x81, 0x8D, 0x8F, 0x90, 0x9D pass
// through as the C1 controls of the same value so that a round trip keeps them.
std::string Cp1252ToUtf8(std::string_view text);

// Characters that Windows-1252 cannot hold become '?'; malformed UTF-8 bytes
// are taken as Windows-1252 bytes so that nothing is silently dropped.
std::string Utf8ToCp1252(std::string_view text);

// The Unicode code point of one Windows-1252 byte.
char32_t Cp1252ToCodePoint(unsigned char c);

// The Windows-1252 byte of a code point, or -1 when there is none.
int CodePointToCp1252(char32_t cp);

}  // namespace krvn::platform
