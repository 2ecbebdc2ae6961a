#include "fonts/font_name_lists.h"
#include "fonts/shx_font_names.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/global_state.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "platform/paths.h"
#include "fonts/font_cache.h"
#include "fonts/default_fonts.h"
#include "fonts/ttf_fonts.h"

namespace krvn {

namespace {

constexpr const char* kDefaultFamily = "Arial";

TFontNameLists g_lists;

void ResetFontNameLists() { g_lists = TFontNameLists{}; }
KRVN_GLOBAL_RESET(&ResetFontNameLists);

bool LessIgnoringCase(const std::string& a, const std::string& b) { return AnsiUpperCase(a) < AnsiUpperCase(b); }

// Names without extension of the files of the fonts folder that end in ext,
// in the order the folder gives them.
std::vector<std::string> FontFiles(std::string_view ext) {
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(platform::ToNativePath(FontsFolder()), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    if (it->is_directory(ec2)) continue;
    const std::string name = platform::FromNativePath(it->path().filename().string());
    if (name.size() <= ext.size() || !SameTextIgnoringCase(std::string_view(name).substr(name.size() - ext.size()), ext))
      continue;
    std::string stem = name.substr(0, name.size() - ext.size());
    if (stem.size() > kFontNameMax) stem.resize(kFontNameMax);
    names.push_back(std::move(stem));
  }
  return names;
}

void EnsureBuilt() {
  if (!g_lists.built) BuildFontNameLists();
}

}  // namespace

std::string capwords(std::string_view text) {
  std::string out = AnsiLowerCase(text);
  bool start = true;
  for (size_t i = 0; i < out.size(); ++i) {
    if (start) out[i] = AnsiUpperCase(out.substr(i, 1))[0];
    start = out[i] == ' ' || out[i] == '\\';
  }
  return out;
}

bool FontKnown(const std::vector<std::string>& list, std::string_view name) {
  const std::string want = capwords(name);
  return std::any_of(list.begin(), list.end(), [&](const std::string& s) { return SameTextIgnoringCase(s, want); });
}

void BuildFontNameLists() {
  g_lists = TFontNameLists{};
  g_lists.built = true;
  g_lists.chr = FontFiles(".chr");
  g_lists.shx = FontFiles(".shx");
  BuildTrueTypeFamilies();
  for (int32_t i = 0; i < TrueTypeFamilyCount(); ++i) {
    std::string name = capwords(TrueTypeFamilyName(i));
    const auto at = std::lower_bound(g_lists.trueType.begin(), g_lists.trueType.end(), name, LessIgnoringCase);
    if (at != g_lists.trueType.end() && SameTextIgnoringCase(*at, name)) continue;
    g_lists.trueType.insert(at, std::move(name));
  }

  std::string family = AnsiUpperCase(TrimBlanks(Read_Ini_String("General", "FONTNAME_TTF")));
  if (family.empty() || !FontKnown(g_lists.trueType, family)) {
    if (FontKnown(g_lists.trueType, kDefaultFamily))
      family = kDefaultFamily;
    else if (!g_lists.trueType.empty())
      family = g_lists.trueType.front();
    else
      family.clear();
    family = AnsiUpperCase(family);
    if (!family.empty()) Write_Ini_String("General", "FONTNAME_TTF", family);
  }
  if (family.size() > kFontNameMax) family.resize(kFontNameMax);
  DefaultFonts.trueTypeFont = family;
}

const TFontNameLists& FontNameLists() {
  EnsureBuilt();
  return g_lists;
}

const std::vector<std::string>& LoadableFontNames(uint8_t kind) {
  EnsureBuilt();
  return kind == kFontKindTrueType ? g_lists.trueType : g_lists.shx;
}

void AddShxFontName(std::string_view name) {
  EnsureBuilt();
  for (const std::string& s : g_lists.shx)
    if (SameTextIgnoringCase(s, name)) return;
  g_lists.shx.emplace_back(name.substr(0, std::min(name.size(), kFontNameMax)));
}

void SetShxFontNames(const std::vector<std::string>& names) {
  EnsureBuilt();
  g_lists.shx.clear();
  for (const std::string& n : names) g_lists.shx.push_back(n.substr(0, std::min(n.size(), kFontNameMax)));
}

void ClearFontNameLists() { g_lists = TFontNameLists{}; }

}  // namespace krvn
