#include "core/math_constants.h"
#include "files/post_open_fixups.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "commands/input_delivery.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layer_chain_check.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/stored_entity.h"
#include "database/chain_repair.h"
#include "database/drawing_init.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/extents.h"
#include "database/poly_vertices.h"
#include "database/viewer_defaults.h"
#include "display/redraw.h"
#include "files/drawing_audit.h"
#include "files/new_drawing.h"
#include "styles/arch/style_lists.h"
#include "files/drawing_password.h"
#include "files/xref_instances.h"
#include "files/xref_walk.h"
#include "layers_symbols/symbol_browser_settings.h"
#include "database/symbol_table.h"
#include "platform/paths.h"
#include "database/shade_settings.h"

namespace krvn {

namespace {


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


// Every entity of every layer, written back when f changed it; f sees the
// record as stored.
template <typename F>
void EntityPass(F f) {
  TKVAddrSpace* space = ActiveAddrSpace();
  std::vector<EntRecord> changed;
  for (const LyrRecord& l : Layers(space))
    ForEachEntity(space, l, [&](EntRecord& e) {
      if (f(e)) changed.push_back(e);
      return true;
    });
  for (EntRecord& e : changed) ent_updates(e);
}

// One walk of every layer's entities serves the steps of the open that would
// each read the whole drawing again: the references to load, the slabs
// without extrusion, whether any entity lies in paper space. What it read
// holds for a later step only while nothing has been written into the
// drawing since (the store's write clock stands where the walk left it);
// after any write that step walks the drawing itself, as it always did.
struct EntityScan {
  uint64_t clock = 0;
  bool whole = false;            // every chain, the layers' too, read to its nil link
  std::vector<EntRecord> xrefs;  // as XrefInstances() gives them
  std::vector<EntRecord> slabs;  // every slab as stored, in walk order, while few
  bool slabsKept = true;
  bool paperSpace = false;  // an entity read carries the paper-space mark

  bool Current() const {
    const TKVAddrSpace* space = ActiveAddrSpace();
    return space && space->writeClock == clock;
  }
};

// Slab records are large: a drawing of many leaves step 45 its own walk.
constexpr size_t kScanSlabsKept = 256;

// The layers' chains are walked together in file order, which reads a
// drawing whose layers interleave in the store once instead of once a layer;
// the references and slabs found are then put back in the order a walk
// layer by layer finds them.
EntityScan ScanEntities() {
  EntityScan scan;
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return scan;
  const std::vector<LyrRecord> layers = Layers(space);
  scan.whole = layers.empty() ? isnil(space->firstLayer) : isnil(layers.back().next);
  std::vector<lgl_addr> firsts;
  firsts.reserve(layers.size());
  for (const LyrRecord& l : layers) {
    const lgl_addr first = l.entfirst;  // copied: the record is packed
    firsts.push_back(first);
  }
  std::vector<lgl_addr> layerAddrs;
  layerAddrs.reserve(layers.size());
  for (const LyrRecord& l : layers) {
    const lgl_addr addr = l.addr;  // copied: the record is packed
    layerAddrs.push_back(addr);
  }
  // (layer, place in its chain) of each reference and kept slab.
  using Place = std::pair<size_t, size_t>;
  std::vector<std::pair<Place, EntRecord>> xrefs, slabs;
  size_t slabCount = 0;
  // A line without attributes matters to none of the steps. The same walk
  // checks the layers' chains, which the open asks for last: unless a
  // fix-up writes into the drawing, that check then reads nothing. Right
  // after the header's line-type walk this reads only what it cannot take
  // from that walk.
  EntRecord marks;
  const std::vector<bool> whole = WalkEntitiesButBareLines(
      space, firsts,
      [&](size_t i, const EntityHead& h) {
        const Place place{i, h.place};
        if (h.kind == kEntXRef) xrefs.emplace_back(place, *h.record);
        if (h.kind == kEntSlab && ++slabCount <= kScanSlabsKept) slabs.emplace_back(place, *h.record);
        // A record without attributes carries no mark.
        if (!scan.paperSpace && !isnil(h.atrfirst)) {
          marks.space = h.space;
          marks.atrfirst = h.atrfirst;
          if (ent_ispspace(marks, true)) scan.paperSpace = true;
        }
        return true;
      },
      &layerAddrs);
  for (bool w : whole) scan.whole = scan.whole && w;
  const auto byPlace = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::sort(xrefs.begin(), xrefs.end(), byPlace);
  for (auto& [place, e] : xrefs) scan.xrefs.push_back(e);
  // Beyond the kept number, step 45 walks the drawing itself.
  scan.slabsKept = slabCount <= kScanSlabsKept;
  if (scan.slabsKept) {
    std::sort(slabs.begin(), slabs.end(), byPlace);
    for (auto& [place, e] : slabs) scan.slabs.push_back(e);
  }
  scan.clock = space->writeClock;
  return scan;
}

// The attributes of a chain, in order.
std::vector<AtrRecord> Chain(lgl_addr first) {
  std::vector<AtrRecord> out;
  TKVAddrSpace* space = ActiveAddrSpace();
  ChainWalkGuard guard;
  AtrRecord a;
  for (lgl_addr at = first; !isnil(at) && guard.Visit(at) && ReadAttribRecord(a, space, at); at = a.next) out.push_back(a);
  return out;
}

// Later attributes whose names agree with an earlier one in their first 12
// characters, ignoring case; the first one stays.
std::vector<AtrRecord> Duplicates(lgl_addr first, const std::vector<std::string>& kept) {
  std::vector<AtrRecord> out;
  std::vector<std::string> seen;
  for (const AtrRecord& a : Chain(first)) {
    std::string key = AnsiUpperCase(AtrName(a));
    if (key.size() > 12) key.resize(12);
    if (std::find(seen.begin(), seen.end(), key) == seen.end()) {
      seen.push_back(key);
      continue;
    }
    const std::string name = TrimBlanks(AtrName(a));
    if (std::find(kept.begin(), kept.end(), name) == kept.end()) out.push_back(a);
  }
  return out;
}

// Step 13: light intensities in percent become grey colours, once.
void LightIntensities() {
  AtrRecord a;
  if (HeaderAttribute("KV_GlLtCvAtr", a)) return;
  for (int n = 1; n <= 7; ++n) {
    if (!HeaderAttribute("glLtIntsty" + std::to_string(n), a)) continue;
    const int32_t type = a.atrtype;
    double v = -1;
    if (type == kAtrInteger) v = a.value.intVal;
    else if (type == kAtrReal || type == kAtrDistance) v = a.value.realVal;
    if (v < 0 || v > 100) continue;
    // The same conversion as the lights of a reference read on the fly.
    AtrRecord grey = a;
    grey.atrtype = kAtrInteger;
    grey.value.intVal = GLLightGrey(v);
    atr_update(grey);
  }
  AtrRecord mark;
  atr_init(mark, kAtrInteger);
  SetAtrName(mark, "KV_GlLtCvAtr");
  mark.value.intVal = 1;
  atr_add2sys(mark);
}

// Step 24: the layers' marks, their duplicate attributes, then the header's.
void LayerAttributes(int32_t convertedFrom) {
  TKVAddrSpace* space = ActiveAddrSpace();
  const bool dedupe = Read_Ini_Bool("General", "DelDupLyrAttribs", true) && Below(110000);
  for (LyrRecord l : Layers(space)) {
    if (convertedFrom == 600) {
      lgl_addr first = l.atrfirst, last = l.atrlast;
      if (atr_dropbadtypes(first, last, space)) {
        l.atrfirst = first;
        l.atrlast = last;
      }
    }
    l.mark = 0;
    lyr_put(l);
    if (!dedupe) continue;
    for (AtrRecord& a : Duplicates(l.atrfirst, {})) {
      LyrRecord fresh;
      if (!ReadLayerRecord(space, l.addr, fresh)) break;
      lgl_addr first = fresh.atrfirst, last = fresh.atrlast;
      atr_unlink(a, first, last);
      fresh.atrfirst = first;
      fresh.atrlast = last;
      lyr_put(fresh);
    }
  }
  if (AnsiUpperCase(TrimBlanks(Read_Ini_String("General", "DEL_DUP_ATTRIBS"))) != "FALSE" && Below(100000))
    for (AtrRecord& a : Duplicates(SavevarHeaderAtrFirst(), {"KV_o2cGTV", "Atr_LMXView"})) atr_delsys(a);
}

// Step 31: each layer's extents from its entities.
void LayerExtents() {
  TKVAddrSpace* space = ActiveAddrSpace();
  ShowBusyCursor(true);
  for (LyrRecord l : Layers(space)) {
    point lo{0, 0, 0}, hi{0, 0, 0};
    bool first = true;
    ForEachEntity(space, l, [&](EntRecord& e) {
      ent_extentacc(e, lo, hi, first);
      first = false;
      return true;
    });
    LyrRecord fresh;
    if (!ReadLayerRecord(space, l.addr, fresh)) continue;
    fresh.extmin = lo;
    fresh.extmax = hi;
    lyr_put(fresh);
  }
  ShowBusyCursor(false);
}

}  // namespace

PaperSpaceFlags& DrawingPaperSpace() {
  static PaperSpaceFlags flags;
  return flags;
}

namespace {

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
  // Step 12: the object viewer's settings and the symbol browser's came
  // later than these drawings.
  if (Below(120700)) {
    ObjViewerDefaults(isDrawing);
    SetSavevarExplodeGroupEnds(true);
    SetSavevarPasteKeepsGroups(true);
  }
  if (Below(120800)) {
    SetSavevarSymBrowseRemember(false);
    SetSavevarSymBrowseType(1);
    SetSavevarSymBrowseFolder(Read_Ini_String("SymbolBrowser", "SymbolFolder"));
    SetSavevarSymBrowseTemplate(Read_Ini_String("SymbolBrowser", "TemplateFile"));
    SetSavevarSymBrowseAutoDiv(Read_Ini_Bool("SymbolBrowser", "AutoDivisions", true));
    Put<uint8_t>(1918, 0);
  }
  // Step 13.
  LightIntensities();
  // Step 15.
  const std::string folder = SavevarSymBrowseFolder();
  if (folder.empty() || !platform::FolderExists(folder))
    SetSavevarSymBrowseFolder(Read_Ini_String("SymbolBrowser", "SymbolFolder"));
  const std::string templateFile = SavevarSymBrowseTemplate();
  if (templateFile.empty() || !platform::FileExists(templateFile))
    SetSavevarSymBrowseTemplate(Read_Ini_String("SymbolBrowser", "TemplateFile"));
  // Step 16.
  PrinterAttributes();
  // Step 19 (the drawing's part): the current layer and the current styles.
  if (!isnil(SavevarCurrentLayer())) lyr_setcurr(SavevarCurrentLayer(), false, false);
  if (TStyleListObject* styles = SpaceStyleLists(ActiveAddrSpace())) styles->EnsureDefaultStyles();
  // Step 20.
  if (Below(100000) || AuditAskedFor()) RunDrawingAudit(0xFFFF, Read_Ini_String("General", "SSRebuildType"));
  // Step 21.
  ssClear(kSelSetHighlight);
  Sv.Set<double>(36, 1e-5);
  // Step 22.
  // The paper-size, lock-size and text-scale switches (the last no longer
  // at 1924, which is the symbol placement's mirror flag).
  if (Read_Ini_Bool("General", "No Text Scale", false)) {
    for (size_t at : {1367, 1927}) Put<uint8_t>(at, 0);
    SetSavevarTextScale(false);
  }
  // Step 23 (the settings part).
  Put<int32_t>(1174, 0);
  Put<uint8_t>(437, 0);
  // Step 24.
  LayerAttributes(convertedFrom);
  // Step 25: the references.
  bool loadReferences = isDrawing;
  if (DrawingAuditFlags().confirmed) {
    DrawingAuditFlags().confirmed = false;
    loadReferences = loadReferences && ReadAuditOptions().loadXrefs;
  }
  const EntityScan scan = ScanEntities();
  if (loadReferences && !xref_load_all(KeyDown(0x11), XrefSettings().cleanTemporaryMsp, &scan.xrefs))
    xref_msg_missing();
  // Step 27.
  if (TextTrue("General", "CHECK_SYM") && convertedFrom != 600) DeleteOrphanedInstances();
  // Step 31.
  if (Read_Ini_Bool("General", "Fix Drawing Extents", false)) LayerExtents();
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
  // Step 45: a slab without extrusion is a 3D polygon.
  const double tolerance = Sv.Get<double>(36);
  const auto flatten = [tolerance](EntRecord& e) {
    const point top = e.poly.top;
    if (e.kind != kEntSlab || std::fabs(top.x) > tolerance || std::fabs(top.y) > tolerance ||
        std::fabs(top.z) > tolerance)
      return false;
    EntRecord fresh;
    ent_init(fresh, kEntPolygon);
    e.kind = kEntPolygon;
    e.poly.isslab = 0;
    e.poly.top = point{fresh.poly.top};
    return true;
  };
  if (scan.Current() && scan.slabsKept) {
    std::vector<EntRecord> changed;
    for (EntRecord e : scan.slabs)
      if (flatten(e)) changed.push_back(e);
    for (EntRecord& e : changed) ent_updates(e);
  } else {
    EntityPass(flatten);
  }
  // Step 46.
  if (Get<int32_t>(414) < 1) Put<int32_t>(414, 4);
  // Step 47: colour, line type and weight of the state are at least 1.
  if (StateRec.props.color < 1) StateRec.props.color = 1;
  if (StateRec.props.ltype < 1) StateRec.props.ltype = 1;
  lyr_reapplyltype();
  if (StateRec.props.weight < 1) StateRec.props.weight = 1;
  // Step 54.
  if (Read_Ini_Bool("General", "Delete Duplicate Polyline Vertices", false)) polyvert_dedup();
  // Step 60.
  if (ImperialUnits()) Sv.Set<double>(1002, std::round(Sv.Get<double>(1002)));
  // Step 61.
  // The walk by layers reads no entity that the scan did not, when the scan
  // read every chain whole.
  DrawingPaperSpace().entities =
      scan.Current() && scan.whole && !scan.paperSpace ? false : HasPaperSpaceEntities();
  DrawingPaperSpace().views = HasPaperSpaceViews();
  // Step 64 (the instances' attributes and the layer-control mode).
  if (Below(200000)) {
    if (Read_Ini_Bool("XRefs", "Delete Duplicate GTV Attributes", true)) audit_instances(1);
    SetSvSymbolLayerMode(static_cast<uint8_t>(std::clamp(Read_Ini_Integer("Symbols", "Default Layer Control", 0), 0, 2)));
  }
  // Step 75.
  PdfImageDefaults();
  return true;
}

}  // namespace krvn
