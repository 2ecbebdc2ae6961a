#include "style_tables/colours/palette_files.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/drawing_init.h"
#include "database/undo_buffer.h"
#include "database/stored_texts.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

namespace krvn {

namespace {

std::string g_name;
KRVN_GLOBAL_RESET([] { g_name.clear(); });

// A palette file is 256 short lines: anything much larger is no palette.
constexpr int64_t kPaletteFileMax = 1 << 20;

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

bool ParseNumber(const std::string& word, long& v) {
  if (word.empty()) return false;
  size_t i = word[0] == '-' || word[0] == '+' ? 1 : 0;
  if (i == word.size()) return false;
  long n = 0;
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
    n = (n * 10 + (word[i] - '0')) & 0xFFFFFF;
  }
  v = word[0] == '-' ? -n : n;
  return true;
}

std::string PalettePath(const std::string& name) { return GetPathFolder(PATH_PALETTES, false) + name; }

void AdjustToBackground() { PaletteAdjustToCanvas(); }

}  // namespace

const std::string& CurrentPaletteName() { return g_name; }
void SetCurrentPaletteName(const std::string& name) { g_name = name; }

bool PaletteFileNameSafe(const std::string& name) {
  return !name.empty() && name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos;
}

std::string PaletteFileText(const PaletteTable& table) {
  std::string out;
  for (const TPaletteEntry& e : table) {
    char head[16];
    std::snprintf(head, sizeof head, "%3u %3u %3u ", e.red, e.green, e.blue);
    out += head;
    out += PaletteEntryName(e);
    out += "\r\n";
  }
  return out;
}

void PaletteFileParse(const std::string& bytes, PaletteTable& table) {
  std::istringstream in(bytes);
  std::string line;
  for (int n = 0; n < kPaletteEntries && std::getline(in, line); ++n) {
    std::istringstream words(line);
    std::string r, g, b;
    long rv = 0, gv = 0, bv = 0;
    if (!(words >> r >> g >> b) || !ParseNumber(r, rv) || !ParseNumber(g, gv) || !ParseNumber(b, bv)) break;
    std::string rest;
    std::getline(words, rest);
    // The drawing stores the names NUL-separated: a name ends at its first NUL.
    if (const size_t nul = rest.find('\0'); nul != std::string::npos) rest.resize(nul);
    rest = Trim(rest);
    if (rest.size() > 81) rest.resize(81);
    TPaletteEntry& e = table[static_cast<size_t>(n)];
    e.red = static_cast<uint8_t>(rv & 0xFF);
    e.green = static_cast<uint8_t>(gv & 0xFF);
    e.blue = static_cast<uint8_t>(bv & 0xFF);
    SetPaletteEntryName(e, Trim(rest));
  }
}

bool PaletteLoad(const std::string& name, bool writeIni, bool fromDrawingFirst, bool storeInDrawing,
                 bool adjustToBackground) {
  if (fromDrawingFirst && PaletteReadFromDrawing(adjustToBackground)) return true;
  // A name from a drawing or the INI file never reaches outside the
  // palettes folder.
  if (!PaletteFileNameSafe(name)) {
    platform::ShowMessageDialog("Error opening : " + name, platform::kMtError, platform::kMbOK);
    return false;
  }
  const std::string path = PalettePath(name);
  std::string bytes;
  if (platform::ReadWholeFile(path, bytes, kPaletteFileMax) != 0) {
    platform::ShowMessageDialog("Error opening : " + path, platform::kMtError, platform::kMbOK);
    return false;
  }
  PaletteFileParse(bytes, Palette);
  if (writeIni) Write_Ini_String("PaletteFile", "RGBFile", AnsiUpperCase(name));
  PaletteFixNames();
  if (storeInDrawing) PaletteStoreInDrawing();
  if (adjustToBackground) AdjustToBackground();
  return true;
}

bool PaletteWrite(const std::string& name, bool writeIni, bool storeInDrawing) {
  if (!PaletteFileNameSafe(name)) {
    platform::ShowMessageDialog("Error opening : " + name, platform::kMtError, platform::kMbOK);
    return false;
  }
  const std::string path = PalettePath(name);
  if (const int code = platform::WriteWholeFile(path, PaletteFileText(Palette)); code != 0) {
    platform::ShowMessageDialog(IoErrorText(code, path), platform::kMtError, platform::kMbOK);
    return false;
  }
  if (writeIni) Write_Ini_String("PaletteFile", "RGBFile", AnsiUpperCase(name));
  if (storeInDrawing) PaletteStoreInDrawing();
  return true;
}

void PaletteStoreInDrawing() {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  std::string bytes;
  bytes.reserve(kStoredPaletteColours + 255 * 8);
  for (int n = 1; n < kPaletteEntries; ++n) {
    const TPaletteEntry& e = Palette[static_cast<size_t>(n)];
    bytes += static_cast<char>(e.red);
    bytes += static_cast<char>(e.green);
    bytes += static_cast<char>(e.blue);
  }
  for (int n = 1; n < kPaletteEntries; ++n) {
    // A NUL inside a name (from a settings trailer's raw table) would split it
    // on reading and shift every later name.
    std::string name = PaletteEntryName(Palette[static_cast<size_t>(n)]);
    if (const size_t nul = name.find('\0'); nul != std::string::npos) name.resize(nul);
    name = Trim(name);
    // Only the standard name in its own spelling is left to the reader: an
    // empty name reads back as the standard name, which would change the
    // case of "YEllow".
    if (name != PaletteDefaultName(n)) bytes += name.substr(0, 80);
    bytes += '\0';
  }
  lgl_addr at = SavevarPaletteAddr();
  if (!addrSpcValid(space, at)) at = NilAddr();
  if (WriteStoredStr(space, at, bytes)) SetSavevarPaletteAddr(at);
}

bool PaletteReadFromDrawing(bool adjustToBackground) {
  TKVAddrSpace* space = ActiveAddrSpace();
  const lgl_addr at = SavevarPaletteAddr();
  if (!space || isnil(at) || !addrSpcValid(space, at)) return false;
  std::string bytes = ReadStoredStr(space, at);
  if (bytes.empty()) return false;
  if (bytes.size() > static_cast<size_t>(kStoredPaletteMax)) bytes.resize(kStoredPaletteMax);
  size_t i = 0;
  for (int n = 1; n < kPaletteEntries && i + 3 <= bytes.size(); ++n, i += 3) {
    TPaletteEntry& e = Palette[static_cast<size_t>(n)];
    e.red = static_cast<uint8_t>(bytes[i]);
    e.green = static_cast<uint8_t>(bytes[i + 1]);
    e.blue = static_cast<uint8_t>(bytes[i + 2]);
  }
  i = std::min(bytes.size(), static_cast<size_t>(kStoredPaletteColours));
  for (int n = 1; n < kPaletteEntries && i < bytes.size(); ++n) {
    size_t end = bytes.find('\0', i);
    if (end == std::string::npos) end = bytes.size();
    SetPaletteEntryName(Palette[static_cast<size_t>(n)], bytes.substr(i, std::min<size_t>(end - i, 81)));
    i = end + 1;
  }
  PaletteFixNames();
  if (adjustToBackground) AdjustToBackground();
  return true;
}

void PaletteNameStore(const std::string& name) {
  AtrRecord r;
  // Every "KV_RGB" goes; the chain walk is bounded by the finder.
  for (int guard = 0; guard < 10000 && atr_find(SavevarHeaderAtrFirst(), kAtrPaletteName, r); ++guard) atr_delsys(r);
  atr_init(r, kAtrString);
  SetAtrName(r, kAtrPaletteName);
  SetAtrString(r, name.substr(0, 80));
  atr_add2sys(r);
}

void PaletteOnOpen(bool checkAttribute) {
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  std::string name;
  AtrRecord r;
  if (checkAttribute && atr_find(SavevarHeaderAtrFirst(), kAtrPaletteName, r)) {
    const std::string stored = Trim(AtrString(r));
    if (PaletteFileNameSafe(stored) && platform::FileExists(PalettePath(stored))) name = stored;
  }
  if (name.empty()) {
    name = Trim(Read_Ini_String("PaletteFile", "RGBFile"));
    if (name.empty()) name = msg_get(kMsgDefaultPaletteFile);
    PaletteNameStore(name);
  }
  g_name = name;
  const bool inDrawing = Prefs.PaletteStoreInDrawing;
  PaletteLoad(name, false, inDrawing, inDrawing, true);
  UndoEndNested(undo, token);
}

int32_t ReadClrIndexTable(TKVAddrSpace* space, lgl_addr addr, ClrIndexTable& table) {
  table.fill(0);
  if (!space || isnil(addr) || !addrSpcValid(space, addr)) return 0;
  std::string bytes = ReadStoredStr(space, addr);
  if (bytes.empty()) return 0;
  if (bytes.size() > static_cast<size_t>(kClrIndexTableMax)) bytes.resize(kClrIndexTableMax);
  int32_t records = 0;
  for (size_t i = 0; i + 3 <= bytes.size(); i += 3, ++records) {
    const auto colour = static_cast<uint8_t>(bytes[i]);
    if (colour == 0) continue;  // never stored: a damaged record
    const auto value = static_cast<uint16_t>(static_cast<uint8_t>(bytes[i + 1]) |
                                             (static_cast<uint8_t>(bytes[i + 2]) << 8));
    table[colour] = value;
  }
  return records + 1;
}

bool WriteClrIndexTable(TKVAddrSpace* space, lgl_addr& addr, const ClrIndexTable& table) {
  std::string bytes;
  for (int n = 1; n < kPaletteEntries; ++n) {
    const uint16_t v = table[static_cast<size_t>(n)];
    if (v == 0) continue;
    bytes += static_cast<char>(n);
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>(v >> 8);
  }
  return WriteStoredStr(space, addr, bytes);
}

}  // namespace krvn
