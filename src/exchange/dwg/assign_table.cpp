// Resolution of source line types and fonts through the assignment file.
#include "exchange/dwg/assign_table.h"

#include <cctype>

#include "core/folders.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "platform/paths.h"
#include "style_tables/linetypes/line_type_table.h"
#include "fonts/font_name_lists.h"

namespace krvn::dxf {

namespace {

std::string AssignTrim(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(i);
}

bool AssignSameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A program line type: known to the drawing's table, or a file of the
// line-type folder.
bool AssignLineTypeExists(const std::string& name) {
  if (name.empty()) return false;
  int32_t number = 0;
  if (FindLineType(ActiveAddrSpace(), name, number)) return true;
  return LineTypeNameIsFileSafe(name) && platform::FileExists(LineTypeFolder() + name + LineTypeFileExt());
}

bool AssignListed(const std::vector<std::string>& list, const std::string& name) {
  for (const std::string& n : list)
    if (AssignSameName(n, name)) return true;
  return false;
}

}  // namespace

std::string AssignSettingsFileName() {
  const std::string name = Read_Ini_String("DXF_DWG", "Settings File");
  return name.empty() ? msg_get(kMsgAssignDefaultFile) : name;
}

std::string AssignSettingsFilePath() { return PathInFolder(PATH_SUPPORT, AssignSettingsFileName()); }

void AssignLoad(std::vector<DxfLineType>& lineTypes, std::vector<DxfFontNode>* fonts, bool setNumbers) {
  // A missing file reads as empty: every name falls back.
  const TKVIniFile ini(AssignSettingsFilePath());
  const std::string firstType = BuiltinLineTypeName(1);
  std::string defaultType = AssignTrim(ini.ReadString("DEFAULTS", "LINETYPE", firstType));
  if (!AssignLineTypeExists(defaultType)) defaultType = firstType;
  for (DxfLineType& t : lineTypes) {
    std::string name = AssignTrim(ini.ReadString("LINETYPE", t.name, ""));
    if (name.empty()) name = t.name;
    t.programName = AssignLineTypeExists(name) ? name : defaultType;
    if (setNumbers) {
      int32_t number = 1;
      if (!FindLineType(ActiveAddrSpace(), t.programName, number)) {
        const int32_t loaded = LoadLineType(ActiveAddrSpace(), t.programName, false);
        number = loaded > 0 ? loaded : 1;
      }
      t.number = number;
    }
  }
  if (!fonts) return;
  const TFontNameLists& lists = FontNameLists();
  std::string ttDefault = AssignTrim(ini.ReadString("DEFAULTS", "FONTNAME_TTF", ""));
  if (ttDefault.empty()) ttDefault = Read_Ini_String("General", "FONTNAME_TTF");
  std::string fontDefault = AssignTrim(ini.ReadString("DEFAULTS", "FONTNAME", ""));
  if (fontDefault.empty()) fontDefault = DefaultVectorFontName();
  for (DxfFontNode& f : *fonts) {
    std::string value = AssignTrim(ini.ReadString("FONTS", (f.sourceTrueType ? "*" : "") + f.sourceName, ""));
    if (value.empty()) value = (f.sourceTrueType ? "*" : "") + f.sourceName;
    const bool trueType = !value.empty() && value[0] == '*';
    std::string name = trueType ? value.substr(1) : value;
    if (trueType) {
      if (!AssignListed(lists.trueType, name)) name = ttDefault;
    } else if (!AssignListed(lists.shx, name) && !AssignListed(lists.chr, name)) {
      name = fontDefault;
    }
    if (name.size() > 80) name.resize(80);
    f.programFont = name;
    f.programTrueType = trueType;
  }
}

}  // namespace krvn::dxf
