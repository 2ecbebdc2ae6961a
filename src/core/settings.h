// Settings files with Windows INI semantics over the main INI file.
#pragma once

#include <cstdint>
#include <string>

namespace krvn {

std::string Read_Ini_String(const std::string& section, const std::string& key);
bool Read_Ini_Bool(const std::string& section, const std::string& key, bool def);
int32_t Read_Ini_Integer(const std::string& section, const std::string& key, int32_t def);
bool Read_Debug_Bool(const std::string& key, bool def);

}  // namespace krvn
