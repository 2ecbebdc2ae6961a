#include "files/post_open_fixups.h"

#include <cmath>
#include <string>
#include <vector>

#include "commands/input_delivery.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/stored_entity.h"
#include "files/drawing_audit.h"
#include "files/drawing_password.h"
#include "files/xref_instances.h"
#include "files/xref_walk.h"
#include "layers_symbols/symbol_table.h"

namespace krvn {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool Below(int32_t v) { return SavevarVersion() < v; }
bool TextTrue(const std::string& section, const std::string& key) {
  return AnsiUpperCase(TrimBlanks(Read_Ini_String(section, key))) == "TRUE";
}

template <typename T>
void Put(size_t offset, T v) {
  Savevar.Set<T>(offset, v);
}
template <typename T>
T Get(size_t offset) {
  return Savevar.Get<T>(offset);
}

bool ImperialUnits() {
  const int32_t unit = Get<int32_t>(572);
  return unit == 0 || unit == 1 || unit == 2 || unit == 4 || unit == 5;
}

// Header attributes: delete the named one (all of them).
void DeleteHeaderAttribute(const std::string& name) {
  TKVAddrSpace* space = ActiveAddrSpace();
  for (int guard = 0; guard < 1000; ++guard) {
    AtrRecord a;
    if (!atr_findin(space, SavevarHeaderAtrFirst(), name, a)) return;
    atr_delsys(a);
  }
}

bool HeaderAttribute(const std::string& name, AtrRecord& a) {
  return atr_findin(ActiveAddrSpace(), SavevarHeaderAtrFirst(), name, a);
}

// Step 16: the printer names under their newer attribute names.
void PrinterAttributes() {
  const std::pair<const char*, const char*> pairs[] = {{"KV-PrnName", "KV-Printer"}, {"KV-PrnNameTo", "KV-PrinterTo"}};
  for (const auto& [from, to] : pairs) {
    AtrRecord a, b;
    if (!HeaderAttribute(from, a) || HeaderAttribute(to, b)) continue;
    AtrRecord copy;
    atr_init(copy, kAtrLongString);
    SetAtrName(copy, to);
    SetAtrString(copy, AtrString(a));
    atr_add2sys(copy);
  }
}

// Step 27: instances whose definition is not in the symbol chain.
void DeleteOrphanedInstances() {
  TKVAddrSpace* space = ActiveAddrSpace();
  std::vector<EntRecord> orphans;
  for (const LyrRecord& l : Layers(space))
    ForEachEntity(space, l, [&](EntRecord& e) {
      SymRec s;
      if (e.kind == kEntSymbol && !FindSymbolByName(space, e.sym.symname.str(), s)) orphans.push_back(e);
      return true;
    });
  for (EntRecord& e : orphans) ent_del(e);
}

// Step 34: unnamed selection sets get their numbered names.
void NameSelectionSets() {
  for (int32_t n = 0; n <= 7; ++n) {
    std::string name;
    ssGetName(n, name, 8);
    if (!TrimBlanks(name).empty()) continue;
    std::string fresh = msg_get(kMsgSelSetName) + std::to_string(n + 1);
    fresh.resize(8, ' ');
    ssSetName(n, fresh);
    ssClear(n);
  }
}

// Step 75: the PDF image defaults from the INI file.
void PdfImageDefaults() {
  if (Below(210306)) Put<int32_t>(2124, 150);
  const std::string resolution = TrimBlanks(Read_Ini_String("PDF", "Default Image Resolution"));
  char* end = nullptr;
  const long dpi = resolution.empty() ? 0 : std::strtol(resolution.c_str(), &end, 10);
  if (dpi != 0 && end && *end == 0) {
    if (dpi % 100 == 0 && dpi >= 100 && dpi <= 600) {
      Put<uint8_t>(2118, static_cast<uint8_t>(dpi / 100));
    } else {
      Put<uint8_t>(2118, 0);
      Put<int32_t>(2124, static_cast<int32_t>(std::clamp<long>(dpi, 72, 1200)));
    }
  }
  const std::string type = AnsiUpperCase(TrimBlanks(Read_Ini_String("PDF", "Default Image Type")));
  const char* const kinds[] = {"BMP", "GIF", "JPG", "PNG", "TIF"};
  for (int i = 0; i < 5; ++i)
    if (type == kinds[i]) Put<uint8_t>(2119, static_cast<uint8_t>(i + 1));
}

}  // namespace

void UpgradeSavevarSteps(int32_t version) {
  auto below = [version](int32_t v) { return version < v; };
  // Steps 4 to 6.
  if (below(110700)) Put<double>(1733, 1.0);
  if (below(110701) && Get<uint8_t>(1729) == 1) Put<uint8_t>(1729, 14);
  if (below(110800)) {
    const int32_t base = Get<int32_t>(1657) | 1;
    Put<int32_t>(1742, base);
    Put<uint8_t>(1746, 0);
    Put<double>(1747, 0.0);
    Put<int32_t>(1755, base);
    Put<uint8_t>(1759, 0);
    Put<double>(1760, 0.0);
    Sv.Set<uint8_t>(1073, 0);
  }
  // Step 9.
  const int32_t v1795 = Get<int32_t>(1795);
  if (v1795 < 0 || v1795 > 110) Put<int32_t>(1795, 0);
  // Step 10.
  if (below(120100)) Put<uint8_t>(1889, Get<uint8_t>(1679) != 0 ? 1 : 0);
  // Step 14 (the settings byte).
  if (below(130000)) Put<uint8_t>(1921, 1);
  // Step 18.
  if (Get<double>(1864) == 0.0) {
    Put<double>(1864, 1.0);
    Put<double>(1872, 1.0);
    Put<double>(1880, 1.0);
  }
  // Steps 38, 39, 44, 49.
  if (below(140000)) {
    Put<uint8_t>(1948, 1);
    Put<uint8_t>(1950, 1);
    Put<uint8_t>(1951, 1);
  }
  if (below(140005))
    for (size_t at : {1957, 1965, 1973, 1981}) Put<double>(at, 1.0);
  if (below(140302))
    for (size_t at = 1997; at <= 2004; ++at) Put<uint8_t>(at, 0);
  if (below(150100)) {
    Put<uint8_t>(2005, 0);
    Put<uint8_t>(2006, 0);
  }
  if (below(150101)) {
    Put<uint8_t>(2007, 0);
    Put<uint8_t>(2008, 0);
  }
  // Step 53.
  Put<uint8_t>(2015, 0);
  for (size_t at : {1957, 1965, 1973, 1981})
    if (Get<double>(at) < 1e-12) Put<double>(at, 1.0);
  // Step 62, 63.
  if (below(190100)) {
    Put<uint8_t>(2045, 0);
    Put<int32_t>(2046, 9);
    Put<uint8_t>(2050, 1);
    Put<uint8_t>(2051, 0);
    Put<double>(2052, 0.0);
    Put<uint8_t>(2060, 1);
    Put<double>(2061, 8.0);
  }
  if (below(190300))
    for (size_t at : {1770, 1912, 1913}) Put<uint8_t>(at, 1);
  // Steps 65, 66.
  const double tangentDefaults[] = {6.0, 25.0 * kPi / 180.0, 8.0, ImperialUnits() ? 12.0 : 10.0};
  const size_t tangentFields[] = {2072, 2080, 2090, 2102};
  for (int i = 0; i < 4; ++i)
    if (below(200100) || std::fabs(Get<double>(tangentFields[i])) < 1e-5) Put<double>(tangentFields[i], tangentDefaults[i]);
  // Steps 68, 70, 72, 74.
  if (below(200202)) {
    Sv.Set<double>(1128, 384.0);
    Sv.Set<double>(1136, 384.0);
  }
  if (below(210000)) Put<int32_t>(2112, 2);
  if (below(210201)) {
    Put<uint8_t>(2118, 3);
    Put<uint8_t>(2119, 4);
  }
  Put<uint8_t>(2121, 0);
  Put<uint8_t>(2122, 255);
}

bool PostOpenFixups(int32_t convertedFrom, bool full, bool isDrawing) {
  (void)full;
  // Step 1: the password, compared exactly as the header keeps it.
  const std::string password = SavevarDrawingPassword();
  if (!password.empty() && !AskForPassword(password, msg_get(kMsgPasswordOpen), kSavevarDrawingPasswordWidth))
    return false;
  // A password of an older file, kept as plain text, is saved as its digest.
  ProtectStoredPassword(Savevar);
  // Step 2.
  DeleteHeaderAttribute("KV-LASTVER");
  UpgradeSavevarSteps(SavevarVersion());
  // Step 16.
  PrinterAttributes();
  // Step 20.
  if (Below(100000) || AuditAskedFor()) RunDrawingAudit(0xFFFF, Read_Ini_String("General", "SSRebuildType"));
  // Step 21.
  ssClear(kSelSetHighlight);
  Sv.Set<double>(36, 1e-5);
  // Step 22.
  if (Read_Ini_Bool("General", "No Text Scale", false))
    for (size_t at : {1367, 1927, 1924}) Put<uint8_t>(at, 0);
  // Step 23 (the settings part).
  Put<int32_t>(1174, 0);
  Put<uint8_t>(437, 0);
  // Step 25: the references.
  bool loadReferences = isDrawing;
  if (DrawingAuditFlags().confirmed) {
    DrawingAuditFlags().confirmed = false;
    loadReferences = loadReferences && ReadAuditOptions().loadXrefs;
  }
  if (loadReferences && !xref_load_all(KeyDown(0x11), XrefSettings().cleanTemporaryMsp)) xref_msg_missing();
  // Step 27.
  if (TextTrue("General", "CHECK_SYM") && convertedFrom != 600) DeleteOrphanedInstances();
  // Step 32.
  Put<int32_t>(618, Read_Ini_Integer("General", "Autosave Interval", Get<int32_t>(618)));
  // Step 33.
  if (isDrawing || !Read_Ini_Bool("SymbolBrowser", "Inherit Parent Input Mode", true))
    Put<int32_t>(192, Read_Ini_Integer("General", "Default Input Mode", Get<int32_t>(192)));
  // Step 34.
  NameSelectionSets();
  // Step 35.
  Put<uint8_t>(1890, Read_Ini_Bool("General", "Symbol Attribute AllCaps", Get<uint8_t>(1890) != 0) ? 1 : 0);
  // Step 44.
  if (Read_Ini_Bool("General", "No LockSize", false)) Put<uint8_t>(1927, 0);
  // Step 46.
  if (Get<int32_t>(414) < 1) Put<int32_t>(414, 4);
  // Step 60.
  if (ImperialUnits()) Sv.Set<double>(1002, std::round(Sv.Get<double>(1002)));
  // Step 75.
  PdfImageDefaults();
  return true;
}

}  // namespace krvn
