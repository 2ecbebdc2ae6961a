#include "core/version_info.h"

#include <utility>

namespace krvn {

namespace {

constexpr const char* kKeyNames[kVersionTypeCount] = {
    "CompanyName",      "FileDescription", "FileVersion", "InternalName",   "LegalCopyright",
    "LegalTradeMark",   "OriginalFileName", "ProductName", "ProductVersion", "Comments"};

// What a version resource would hold, in the order of its string table.
constexpr std::pair<const char*, const char*> kVersionBlock[] = {
    {"CompanyName", "Korvane"},
    {"FileDescription", "Korvane CAD"},
    {"FileVersion", "21.03.08.00"},
    {"InternalName", "krvnwin"},
    {"LegalCopyright", "Copyright (C) Korvane"},
    {"LegalTradeMark", "Korvane"},
    {"OriginalFileName", "krvnwin"},
    {"ProductName", "Korvane"},
    {"ProductVersion", "21.03.08.00"},
    {"Comments", ""},
};

}  // namespace

const char* VersionKeyName(TVersionType kind) {
  return kind >= 0 && kind < kVersionTypeCount ? kKeyNames[kind] : "";
}

std::string VersionBlockValue(const std::string& key) {
  for (const auto& [name, value] : kVersionBlock)
    if (key == name) return value;
  return {};
}

std::string TrpVersionInfo::GetString(TVersionType kind) const {
  return kind >= 0 && kind < kVersionTypeCount ? texts_[kind] : std::string();
}

void TrpVersionInfo::ReadVersionInfo() {
  for (int k = 0; k < kVersionTypeCount; ++k) texts_[k] = VersionBlockValue(kKeyNames[k]);
}

std::string VersionText() { return "Version: " + TrpVersionInfo().ProductVersion(); }
std::string ProductVersionText() { return TrpVersionInfo().ProductVersion(); }
int32_t Korvane_Version() { return 210308; }
std::string ProductTitle() { return "Korvane 21"; }

}  // namespace krvn
