#include "files/drawing_palette.h"

#include <cstring>
#include <sstream>

#include "core/folders.h"
#include "core/global_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/drawing_init.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

namespace krvn {

namespace {

std::string PaletteName;
const GlobalResetRegistration kReset([] { PaletteName.clear(); });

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

}  // namespace

const std::string& CurrentPaletteName() { return PaletteName; }

bool PaletteFileLoad(const std::string& name) {
  const std::string path = GetPathFolder(PATH_PALETTES, false) + name;
  std::string bytes;
  if (platform::ReadWholeFile(path, bytes, int64_t{4} << 20) != 0) {
    platform::ShowMessageDialog("Error opening : " + path, platform::kMtError, platform::kMbOK);
    return false;
  }
  std::istringstream in(bytes);
  std::string line;
  for (int n = 0; n < kPaletteEntries && std::getline(in, line); ++n) {
    std::istringstream words(line);
    std::string r, g, b;
    long rv = 0, gv = 0, bv = 0;
    if (!(words >> r >> g >> b) || !ParseNumber(r, rv) || !ParseNumber(g, gv) || !ParseNumber(b, bv)) break;
    std::string rest;
    std::getline(words, rest);
    rest = Trim(rest);
    if (rest.size() > 81) rest.resize(81);
    TPaletteEntry& e = Palette[static_cast<size_t>(n)];
    e.red = static_cast<uint8_t>(rv & 0xFF);
    e.green = static_cast<uint8_t>(gv & 0xFF);
    e.blue = static_cast<uint8_t>(bv & 0xFF);
    SetPaletteEntryName(e, Trim(rest));
  }
  PaletteFixNames();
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

bool LoadDrawingPalette(bool useDrawing) {
  AtrRecord r;
  std::string name;
  if (useDrawing && atr_find(SavevarHeaderAtrFirst(), kAtrPaletteName, r)) {
    const std::string stored = Trim(AtrString(r));
    if (!stored.empty() && platform::FileExists(GetPathFolder(PATH_PALETTES, false) + stored)) name = stored;
  }
  if (name.empty()) {
    name = Trim(Read_Ini_String("PaletteFile", "RGBFile"));
    if (name.empty()) name = msg_get(kMsgDefaultPaletteFile);
    PaletteNameStore(name);
  }
  PaletteName = name;
  return PaletteFileLoad(name);
}

void ApplyPaletteTable(const uint8_t* table, int32_t length) {
  if (!table || length != kPaletteTableBytes) return;
  std::memcpy(Palette.data(), table, static_cast<size_t>(kPaletteTableBytes));
  PaletteFixNames();
  if (SessionBackgroundColor() >= 0) PaletteAdjustToBackground(static_cast<uint32_t>(SessionBackgroundColor()));
}

}  // namespace krvn
