#include "fonts/font_cache.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/folders.h"
#include "core/global_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "platform/paths.h"
#include "fonts/font_upcalls.h"
#include "fonts/shx_shapes.h"
#include "fonts/default_fonts.h"

namespace krvn {

namespace {

// Message numbers of file-format texts.
constexpr int32_t kMsgChrSignature = 1224;
constexpr int32_t kMsgShxExtension = 4790;

constexpr int32_t kCapacityStep = 10;

std::vector<FontEntry> gFonts;
int32_t gCapacity = 0;
FontCacheHooks* gHooks = nullptr;

KRVN_GLOBAL_RESET(&ClearFontCache);

std::string Cut80(std::string_view s) {
  return std::string(s.substr(0, std::min(s.size(), kFontNameMax)));
}

bool SameNameAZ(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

size_t NameStart(std::string_view path) {
  const size_t sep = path.find_last_of("\\/:");
  return sep == std::string_view::npos ? 0 : sep + 1;
}

std::string ChangeExt(std::string_view path, std::string_view ext) {
  const size_t start = NameStart(path);
  const size_t dot = path.rfind('.');
  const size_t stem = dot != std::string_view::npos && dot >= start ? dot : path.size();
  return std::string(path.substr(0, stem)) + std::string(ext);
}

std::string NameWithoutExt(std::string_view path) {
  const std::string s = ChangeExt(path, "");
  return s.substr(NameStart(s));
}

bool ValidIndex(int32_t index) { return index >= 0 && index < static_cast<int32_t>(gFonts.size()); }

int32_t FontCacheAppend(std::string_view name, uint8_t kind) {
  const int32_t index = static_cast<int32_t>(gFonts.size());
  while (gCapacity <= index) gCapacity += kCapacityStep;
  gFonts.reserve(static_cast<size_t>(gCapacity));
  FontEntry e;
  e.name = Cut80(name);
  e.kind = kind;
  gFonts.push_back(std::move(e));
  return index;
}

void LoadTTFEntry(std::string_view name) {
  const int32_t index = FontCacheAppend(name, kFontKindTrueType);
  FontEntry& e = gFonts[static_cast<size_t>(index)];
  int32_t height = 0, width = 0;
  if (FontCacheUp().TrueTypeMetrics(e.name, height, width) ||
      FontCacheUp().TrueTypeMetrics(DefaultFonts.trueTypeFont, height, width)) {
    e.heightUnits = static_cast<int16_t>(std::nearbyint(0.75 * height));
    e.spaceWidth = static_cast<int16_t>(width);
  }
  e.loaded = true;
}

std::string ShxFileFor(std::string_view name) {
  const std::string file = ChangeExt(name, ".shx");
  std::string path = FontsFolder() + file;
  std::string folder;
  bool packed = false;
  if (FontCacheUp().DrawingFolder(folder, packed) &&
      (packed || !platform::FileExists(path)))
    path = folder + file;
  return path;
}

int32_t LoadShxFont(std::string_view name) {
  const int32_t index = FontCacheAppend(name, kFontKindVector);
  const std::string path = ShxFileFor(gFonts[static_cast<size_t>(index)].name);

  auto image = std::make_unique<ShxImage>();
  ShxReadStatus status = ShxReadStatus::kUnreadableFile;
  std::string bytes;
  if (platform::FileSize(path) > 0 && platform::ReadWholeFile(path, bytes) == 0)
    status = ReadShxImage(bytes, *image);

  FontEntry& e = gFonts[static_cast<size_t>(index)];
  e.readStatus = status;
  if (status == ShxReadStatus::kOk) {
    e.shx = std::move(image);
    e.loaded = true;
    e.heightUnits = e.shx->above;
    e.spaceWidth = static_cast<int16_t>(ShxTextUnits(index, " "));
  } else {
    // Drawn with entry 0's shapes at entry 0's proportions.
    e.shx.reset();
    e.heightUnits = gFonts[0].heightUnits;
    e.spaceWidth = gFonts[0].spaceWidth;
  }
  return index;
}

// The files of folder whose names end with suffix (any case), in name order.
std::vector<std::string> FilesEndingWith(const std::string& folder, std::string_view suffix) {
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(platform::ToNativePath(folder), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    if (it->is_directory(ec2)) continue;
    const std::string name = platform::FromNativePath(it->path().filename().string());
    if (name.size() >= suffix.size() &&
        SameTextIgnoringCase(std::string_view(name).substr(name.size() - suffix.size()), suffix))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return AnsiUpperCase(a) < AnsiUpperCase(b);
  });
  return names;
}

}  // namespace

FontCacheHooks& FontCacheUp() {
  // Never destroyed: a font asked for by a static object's destructor at
  // exit still calls through here.
  static FontCacheHooks* none = new FontCacheHooks;
  return gHooks ? *gHooks : *none;
}

FontCacheHooks* SetFontCacheHooks(FontCacheHooks* hooks) {
  FontCacheHooks* old = gHooks;
  gHooks = hooks;
  return old;
}

std::string FontsFolder() { return GetPathFolderDef(PATH_FONT, "Fonts\\"); }

int32_t GetFontIndex(std::string_view name, uint8_t kind) {
  // Entries keep 80 characters of their name, so a longer name is looked up
  // by those; otherwise it would never be found and every call would add an
  // entry.
  const std::string_view key = name.substr(0, std::min(name.size(), kFontNameMax));
  for (size_t i = 0; i < gFonts.size(); ++i)
    if (gFonts[i].kind == kind && SameNameAZ(gFonts[i].name, key)) return static_cast<int32_t>(i);
  if (kind == kFontKindTrueType) {
    LoadTTFEntry(key);
    return static_cast<int32_t>(gFonts.size()) - 1;
  }
  return LoadShxFont(key);
}

bool GetFontIndexOk(std::string_view name, uint8_t kind, int32_t& index) {
  index = GetFontIndex(name, kind);
  return gFonts[static_cast<size_t>(index)].loaded;
}

uint8_t GetFontKind(int32_t index) {
  return ValidIndex(index) ? gFonts[static_cast<size_t>(index)].kind : kFontKindVector;
}

void GetFontName(int32_t index, std::string& name) {
  name = ValidIndex(index) ? gFonts[static_cast<size_t>(index)].name : std::string();
}

void GetFontCellSize(int32_t index, int32_t& heightUnits, int32_t& spaceWidth) {
  heightUnits = spaceWidth = 1;
  if (!ValidIndex(index)) return;
  const FontEntry& e = gFonts[static_cast<size_t>(index)];
  heightUnits = std::max<int32_t>(1, e.heightUnits);
  spaceWidth = std::max<int32_t>(1, e.spaceWidth);
}

int32_t ShxTextUnits(int32_t index, std::string_view text) {
  if (!ValidIndex(index)) return 0;
  const FontEntry& e = gFonts[static_cast<size_t>(index)];
  if (e.kind == kFontKindTrueType) return 0;
  ShxImage* image = e.shx ? e.shx.get() : gFonts[0].shx.get();
  if (image == nullptr) return 0;
  // Measured at text height = the font's height units over its cell height:
  // one drawing unit per font unit for any sound font.
  const double scale = e.heightUnits / static_cast<double>(std::max<int32_t>(1, e.heightUnits));
  int32_t sum = 0;
  for (const char ch : text) {
    const uint8_t c = static_cast<uint8_t>(ch);
    if (image->advance[c] == -1) image->advance[c] = MeasureShxAdvance(*image, c, scale);
    sum += image->advance[c];
  }
  return sum;
}

bool GetFontData(int32_t index, uint8_t kind, FontData& data) {
  data = FontData();
  if (!ValidIndex(index)) return false;
  FontEntry& e = gFonts[static_cast<size_t>(index)];
  if (e.kind != kind) return false;
  data.shx = e.shx.get();
  data.chr = e.chr.get();
  return data.shx != nullptr || data.chr != nullptr;
}

bool GetShxImage(int32_t index, ShxImage*& image) {
  FontData d;
  if (!GetFontData(index, kFontKindVector, d) || d.shx == nullptr)
    GetFontData(0, kFontKindVector, d);
  image = d.shx;
  return image != nullptr;
}

void NormFontKind(uint8_t& kind) {
  if (kind != kFontKindTrueType) kind = kFontKindVector;
}

void ClearFontCache() {
  gFonts.clear();
  gFonts.shrink_to_fit();
  gCapacity = 0;
}

bool ResetFontCache(std::string_view name) {
  ClearFontCache();
  LoadShxFont(name);
  return gFonts[0].loaded;
}

bool LoadDefaultFont() {
  FontCacheUp().BuildFontNameLists();
  std::string name = Cut80(TrimBlanks(Read_Ini_String("General", "FONTNAME")));
  if (name.empty()) name = kDefaultVectorFontName;
  DefaultFonts.vectorFont = name;
  FontCacheUp().ConvertChrFonts();
  if (ResetFontCache(name)) return true;

  for (const std::string& file : FilesEndingWith(FontsFolder(), msg_get(kMsgShxExtension))) {
    if (ResetFontCache(file)) {
      DefaultFonts.vectorFont = Cut80(NameWithoutExt(file));
      Write_Ini_String("General", "FontName", DefaultFonts.vectorFont);
      return true;
    }
  }
  return false;
}

bool LoadChrFont(std::string_view fileName, FontEntry& entry) {
  std::string path(fileName);
  if (NameStart(path) == 0) path = FontsFolder() + path;
  path = ChangeExt(path, ".chr");
  entry = FontEntry();
  entry.name = Cut80(NameWithoutExt(path));
  entry.chr = std::make_unique<ChrGlyphTable>();

  std::string bytes;
  if (platform::FileSize(path) > 0) platform::ReadWholeFile(path, bytes);
  const ChrFontResult r = ReadChrFont(bytes, msg_get(kMsgChrSignature),
                                      Read_Ini_Bool("General", "FixFont", false), *entry.chr);
  entry.loaded = r.loaded;
  entry.heightUnits = r.heightUnits;
  entry.spaceWidth = r.spaceWidth;
  if (!r.loaded) entry.chr.reset();
  return r.loaded;
}

void FreeChrGlyphs(FontEntry& entry) { entry.chr.reset(); }
void FreeShxImage(FontEntry& entry) { entry.shx.reset(); }

int32_t FontCacheCount() { return static_cast<int32_t>(gFonts.size()); }

const FontEntry* FontCacheEntry(int32_t index) {
  return ValidIndex(index) ? &gFonts[static_cast<size_t>(index)] : nullptr;
}


}  // namespace krvn
