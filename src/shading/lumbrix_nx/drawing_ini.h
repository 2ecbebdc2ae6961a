// The per-drawing sun-shading settings file: the drawing's "LMX" header
// attributes, its OpenGL lights 1 to 5 and its base angle written to a plain
// INI file beside the drawing before the plug-in runs, and read back into
// the drawing afterwards. The plug-in reads and writes the same sections,
// keys and formats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace krvn {

class TKVIniFile;

struct LmxIniKey {
  const char* section;
  std::string key;
  std::string attribute;
  int32_t type;  // attribute value type: 0 integer, 1 real, 8 long string
  std::string defaultText;
  std::string fallback;  // for a present text that does not convert
};

// The key table in its order: 85 rows, the matrix keys by index.
const std::vector<LmxIniKey>& LmxIniKeys();

// The drawing's file name with its last three characters replaced by "tmp".
std::string DrawingIniPath(const std::string& drawingFile);

// Drawing to file; nothing when the file exists already. False (and the
// log line) when the file cannot be written.
bool WriteDrawingIni(const std::string& path, std::string* logLine = nullptr);
// File to the drawing's attributes, every row of the table in order.
bool ReadDrawingIni(const std::string& path, std::string* logLine = nullptr);
// The five "CUSTOM_LIGHT_" sections to the drawing's lights 1 to 5.
bool ReadCustomLights(const std::string& path, std::string* logLine = nullptr);
// One key into the header attribute of that name, made when missing.
void IniValueToAttr(const TKVIniFile& ini, const std::string& name, int32_t type, const std::string& section,
                    const std::string& key, const std::string& defaultText, const std::string& fallback);

// Reals as the file holds them: "." written; "." or "," read.
std::string LmxRealText(double v);
bool LmxTextToReal(const std::string& text, double& v);

}  // namespace krvn
