// The support settings file of the 3D processing tools: one INI file in the
// support folder (folder entry 6), named by message -1235, with a section
// per tool. Every read names the key's default; the default is turned into
// its text first, and when the text read equals it (a missing key reads as
// the default) the key is written back with it at once, so that a file
// gains every key a tool reads on its first use. Booleans are "Y"/"N".
//
// The tools write their real defaults in one of three text forms, kept
// here so that each file stays the way its tool has always written it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/ini_file.h"

namespace krvn {

enum class RealText : uint8_t {
  Shortest,     // the shortest text that reads back to the same value
  Trimmed8,     // 8 decimals, trailing zeros cut down to one after the point
  Scientific23  // " d.ddddddddddddddE+dddd", 23 characters
};

// What a text that is not a number yields.
enum class BadNumber : uint8_t {
  Default,  // the key's default
  Partial   // the number its leading part spells, 0 when none
};

std::string RealToText(double value, RealText form);
// The real a text spells ('.' or ',' as separator); false when the whole
// text is not one number. value gets the leading part's number (0 if none).
bool TextToReal(std::string_view text, double& value);

// The file's path: the support folder (created when missing) and the name
// of message -1235.
std::string SupportSettingsPath();

class SupportSettings {
 public:
  explicit SupportSettings(std::string section, std::string path = SupportSettingsPath());

  bool ReadBool(std::string_view key, bool def);
  int32_t ReadInt(std::string_view key, int32_t def, BadNumber bad = BadNumber::Default);
  char ReadChar(std::string_view key, char def);
  double ReadReal(std::string_view key, double def, RealText form, BadNumber bad = BadNumber::Default);
  // The stored text; a missing key gives def and is written back.
  std::string ReadText(std::string_view key, const std::string& def);

  const std::string& Path() const { return ini_.FileName(); }

 private:
  std::string section_;
  TKVIniFile ini_;
};

}  // namespace krvn
