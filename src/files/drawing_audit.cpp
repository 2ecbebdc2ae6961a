#include "files/drawing_audit.h"

#include <QtCore/QVariant>

#include <cstdio>
#include <set>
#include <stdexcept>
#include <vector>

#include "core/folders.h"
#include "core/message_lines.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/chain_repair.h"
#include "database/entity_names.h"
#include "database/entity_settings.h"
#include "database/entity_store.h"
#include "database/entity_valid.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/selection_sets.h"
#include "database/stored_entity.h"
#include "files/audit_form.h"
#include "files/audit_form_zrange.h"
#include "display/redraw.h"
#include "files/drawing_names.h"
#include "files/xref_spaces.h"
#include "files/xref_walk.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "database/upcalls.h"

namespace krvn {

namespace {

AuditFormRunner& FormRunner() {
  static AuditFormRunner runner;
  return runner;
}
ZRangeRunner& ZRunner() {
  static ZRangeRunner runner;
  return runner;
}

const AuditOptionKey kKeys[] = {
    {"Polyline Duplicate Vertices", &AuditOptions::plineDupeVert},
    {"Entity Invalid", &AuditOptions::entInvalid},
    {"Symbol Entity Invalid", &AuditOptions::symEntInvalid},
    {"Extraordinary Values", &AuditOptions::extraordinary},
    {"Entity 2D Flatten", &AuditOptions::ent2DFlat},
    {"SWOTHLUDFBK Off", &AuditOptions::swothludOff},
    {"Regen On Load", &AuditOptions::regenOnLoad},
    {"Load XRefs", &AuditOptions::loadXrefs},
    {"XRef/Symbol Insertion Zero", &AuditOptions::xrefToZero},
    {"3DLine To 2DLines Flatten", &AuditOptions::line3DTo2D},
    {"Entities In Symbols 2D Flatten", &AuditOptions::symbol2DFlat},
    {"Symbol Count", &AuditOptions::symCount},
    {"Layer Audit", &AuditOptions::lyrAudit},
    {"Layer Rebuild Table Forward", &AuditOptions::lyrTableFwd},
    {"Layer Active Missing", &AuditOptions::lyrActiveMissing},
    {"Layer Rebuild Table Backward", &AuditOptions::lyrTableBkwd},
    {"Entity Repair Chain", &AuditOptions::entChainRepair},
    {"Symbol Repair Chain", &AuditOptions::symChainRepair},
    {"SelSet Rebuild", &AuditOptions::ssRebuild},
    {"SelSet Validate", &AuditOptions::ssValid},
    {"Polyline Invalid Vertex Chains", &AuditOptions::plineVertexChain},
    {"XREF Duplicate Attributes", &AuditOptions::xrefDupAttrib},
    {"Entity Matrix Scan", &AuditOptions::matScan},
    {"Aggressive Entity Check", &AuditOptions::validFloat},
};

bool Yes(const std::string& question) {
  return platform::ShowMessageDialog(question, platform::kMtConfirmation, platform::kMbYesNo) == platform::kMrYes;
}

std::string Padded(const EntRecord& e) {
  std::string name;
  entname(name, 12, e, false, 0);
  name.resize(12, ' ');
  return name;
}

std::string LayerNameAt(TKVAddrSpace* space, lgl_addr addr) {
  LyrRecord l;
  return ReadLayerRecord(space, addr, l) ? TrimBlanks(LyrFullName(l)) : std::string();
}

void LogTableHeader(const std::string& title, const std::string& column, const std::string& rule) {
  AuditLog(title);
  AuditLog("");
  AuditLog("\tEntity Type\t\t" + column);
  AuditLog("\t==========\t\t" + rule);
  AuditLog("");
}

// Every entity of every layer of the active drawing.
std::vector<EntRecord> AllEntities() {
  std::vector<EntRecord> out;
  TKVAddrSpace* space = ActiveAddrSpace();
  for (const LyrRecord& l : Layers(space))
    ForEachEntity(space, l, [&](EntRecord& e) {
      out.push_back(e);
      return true;
    });
  return out;
}

// Runs f with the entity's layer unlocked, locking it again afterwards.
template <typename F>
auto WithLayerUnlocked(lgl_addr layer, F f) {
  const bool locked = !lyr_islocked(layer);
  if (locked) lyr_lock(layer, false);
  auto result = f();
  if (locked) lyr_lock(layer, true);
  return result;
}

// The audit log of the active drawing window, made on first use as the
// drawing's name with ".audit" in the current folder; the window closes it.
void OpenAuditLog() {
  DrawingLogs* logs = ActiveDrawingLogs();
  if (!logs || logs->audit) return;
  std::string name = CurrentXRefList() ? CurrentXRefList()->DrawingName() : std::string();
  if (name.empty() && ActiveAddrSpace()) name = ActiveAddrSpace()->fileName;
  if (name.empty()) return;
  name = FileNameOf(name);
  if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  logs->audit = std::fopen(platform::ToNativePath(name + ".audit").c_str(), "wb");
}

bool VersionName(const std::string& n) {
  if (n.size() < 8 || n[2] != '.' || n[5] != '.') return false;
  if (n.size() == 8) return std::isdigit(static_cast<unsigned char>(n[6])) && std::isdigit(static_cast<unsigned char>(n[7]));
  return n.size() > 9 && n[8] == '.';
}

void VersionHistory() {
  std::string name = CurrentXRefList() ? CurrentXRefList()->DrawingName() : std::string();
  if (name.empty() && ActiveAddrSpace()) name = ActiveAddrSpace()->fileName;
  AuditLog("\t\t\tVersion History for:\r\n\t\t\"" + FileNameOf(name) + "\"");
  AuditLog("");
  AuditLog("\tVersion\t\t\tSave Date and Time");
  AuditLog("\t=======\t\t\t=================");
  AuditLog("");
  TKVAddrSpace* space = ActiveAddrSpace();
  ChainWalkGuard guard;
  AtrRecord a;
  for (lgl_addr at = SavevarHeaderAtrFirst(); !isnil(at) && guard.Visit(at) && ReadAttribRecord(a, space, at);
       at = a.next) {
    if (a.atrtype != kAtrString && a.atrtype != kAtrLongString) continue;
    std::string n = TrimBlanks(AtrName(a));
    if (!VersionName(n)) continue;
    if (n.size() == 8) n += ".00";
    AuditLog("\t" + n + "\t\t" + AtrString(a));
  }
  AuditLog("");
  AuditLog("");
}

std::vector<SymRec> Symbols() {
  std::vector<SymRec> out;
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return out;
  ChainWalkGuard guard;
  SymRec s;
  for (lgl_addr a = SymAnchorOf(space).first; !isnil(a) && guard.Visit(a) && sym_getin(space, s, a, false); a = lgl_addr{s.next.page, s.next.offset})
    out.push_back(s);
  return out;
}

std::vector<EntRecord> SymbolEntities(const SymRec& s) {
  std::vector<EntRecord> out;
  TKVAddrSpace* space = ActiveAddrSpace();
  ChainWalkGuard guard;
  EntRecord e;
  for (lgl_addr a = s.entfirst; !isnil(a) && guard.Visit(a) && ent_getin(e, space, a, false); a = e.next)
    out.push_back(e);
  return out;
}

// Takes the entity out of its symbol's chain and releases it.
void RemoveFromSymbol(SymRec& sym, EntRecord& e) {
  const lgl_addr next = e.next, prev = e.prev, self = e.addr;
  ent_freedata(e);
  if (eq_lgl_addr(sym.entfirst, self)) sym.entfirst = next;
  if (eq_lgl_addr(sym.entlast, self)) sym.entlast = prev;
  if (sym.entcount > 0) sym.entcount = sym.entcount - 1;
}

void SymbolDeletedLines(const std::string& name, const std::function<void(const std::string&)>& log) {
  log("");
  log("  Attention! Symbol " + name + " has been deleted as it contained no valid entities!");
  log("");
}

void SymbolQuestion() {
  TKVAddrSpace* space = ActiveAddrSpace();
  const std::vector<SymRec> defs = Symbols();
  std::set<std::string> usedNames;
  std::vector<EntRecord> instances;
  for (const EntRecord& e : AllEntities())
    if (e.kind == kEntSymbol) {
      instances.push_back(e);
      usedNames.insert(AnsiUpperCase(TrimBlanks(e.sym.symname.str())));
    }
  if (defs.empty()) {
    platform::ShowMessageDialog("No Symbols were found in the drawing header.", platform::kMtInformation,
                                platform::kMbOK);
    return;
  }
  std::vector<std::string> unused;
  for (const SymRec& s : defs)
    if (!usedNames.count(AnsiUpperCase(TrimBlanks(SymName(s))))) unused.push_back(SymName(s));
  const size_t used = defs.size() - unused.size();
  std::string q = "Do you want to keep all of the Symbols that are in this drawing?\r\rThere are " +
                  std::to_string(defs.size()) + " Symbol definitions in the drawing header.\r";
  const std::string total = "There are a total of " + std::to_string(instances.size()) + " Symbol instances in the drawing.";
  if (unused.empty())
    q += "All " + std::to_string(used) + " of these Symbols are used in the drawing.\r" + total;
  else if (used > 0)
    q += std::to_string(used) + " out of " + std::to_string(defs.size()) + " of these Symbols are used in the drawing.\r" + total;
  else
    q += "None of these Symbols are used in the drawing.";
  if (Yes(q)) {
    if (!unused.empty() && Yes("Would you like to Purge unused symbols?")) PurgeNamedSymbols(unused);
    SymAnchor anchor = SymAnchorOf(space);
    anchor.count = static_cast<int32_t>(Symbols().size());
    SetSymAnchor(space, anchor);
    return;
  }
  SymAnchor anchor = SymAnchorOf(space);
  anchor.first = NilAddr();
  anchor.last = NilAddr();
  anchor.count = 0;
  SetSymAnchor(space, anchor);
  DrawingAuditFlags().symbolsDropped = true;
  for (EntRecord& e : instances) {
    EntRecord fresh;
    if (ent_get(fresh, e.addr, false)) WithLayerUnlocked(fresh.layer, [&] { return ent_del(fresh); });
  }
}

}  // namespace

const AuditOptionKey* AuditOptionKeys(int& count) {
  count = static_cast<int>(std::size(kKeys));
  return kKeys;
}

int32_t AuditExponent(int32_t typed) { return typed >= 1 && typed <= 127 ? typed : 40; }

AuditOptions ReadAuditOptions() {
  AuditOptions o;
  for (const AuditOptionKey& k : kKeys) o.*k.field = Read_Ini_Bool("Audit", k.key, o.*k.field);
  o.matExponent = AuditExponent(Read_Ini_Integer("Debug", "Max Matrix Exponent", 40));
  return o;
}

void WriteAuditOptions(const AuditOptions& o) {
  for (const AuditOptionKey& k : kKeys) Write_Ini_Bool("Audit", k.key, o.*k.field);
  Write_Ini_Integer("Debug", "Max Matrix Exponent", AuditExponent(o.matExponent));
}

AuditFlags& DrawingAuditFlags() {
  static AuditFlags flags;
  return flags;
}

bool AuditAskedFor() {
  const AuditFlags& f = DrawingAuditFlags();
  return f.request || (f.modifierKey && Read_Ini_Bool("Debug", "Allow Drawing Audit", false));
}

void SetAuditFormRunner(AuditFormRunner runner) { FormRunner() = std::move(runner); }
bool RunAuditForm(AuditOptions& o, bool advanced) {
  return FormRunner() ? FormRunner()(o, advanced) : ShowAuditForm(o, advanced);
}
void SetZRangeRunner(ZRangeRunner runner) { ZRunner() = std::move(runner); }

void AuditLog(const std::string& line) { wrtauditlog(line); }

void DrawingAuditQuestion() {
  AuditFlags& f = DrawingAuditFlags();
  if (!AuditAskedFor()) return;
  f.modifierKey = false;
  AuditOptions o = ReadAuditOptions();
  const bool ok = RunAuditForm(o, !f.request);
  if (ok) WriteAuditOptions(o);
  f.confirmed = ok;
  f.symbolsDropped = false;
  if (!ok) {
    f.request = false;
    return;
  }
  f.modifierKey = !f.request;
  if (o.symCount && !f.request) SymbolQuestion();
}

int32_t ScanDrawingEntities() {
  const bool numbers = ReadAuditOptions().validFloat;
  ShowBusyCursor(true);
  int32_t xrefs = 0;
  std::vector<EntRecord> invalid;
  for (const EntRecord& e : AllEntities()) {
    if (e.kind == kEntXRef) ++xrefs;
    if (!ent_valid(e, true, numbers)) invalid.push_back(e);
  }
  ShowBusyCursor(false);
  if (invalid.empty() || !Yes(std::to_string(invalid.size()) + " invalid entities found, would you like to delete them?"))
    return xrefs;
  LogTableHeader("\t\tScan For Invalid Geometry Results", "Layer Name", "==========");
  TKVAddrSpace* space = ActiveAddrSpace();
  for (EntRecord& e : invalid) {
    AuditLog("\t" + Padded(e) + "\t\t\t" + LayerNameAt(space, e.layer));
    EntRecord fresh;
    if (!ent_get(fresh, e.addr, false)) continue;
    if (WithLayerUnlocked(fresh.layer, [&] { return ent_del(fresh); }) && e.kind == kEntXRef) --xrefs;
  }
  AuditLog("");
  AuditLog("");
  return xrefs;
}

void ScanSymbolEntities() {
  const bool numbers = ReadAuditOptions().validFloat;
  ShowBusyCursor(true);
  struct Bad {
    SymRec sym;
    std::vector<EntRecord> entities;
  };
  std::vector<Bad> found;
  size_t count = 0;
  for (const SymRec& s : Symbols()) {
    Bad b{s, {}};
    for (const EntRecord& e : SymbolEntities(s))
      if (!ent_valid(e, true, numbers)) b.entities.push_back(e);
    count += b.entities.size();
    if (!b.entities.empty()) found.push_back(b);
  }
  ShowBusyCursor(false);
  if (found.empty() || !Yes(std::to_string(count) + " invalid entities found in " + std::to_string(found.size()) +
                            " Symbol Definitions, would you like to delete them?"))
    return;
  LogTableHeader("\tScan For Invalid Geometry Within Symbol Definitions Results", "Symbol Name", "============");
  for (Bad& b : found) {
    SymRec sym;
    if (!sym_get(sym, b.sym.addr)) continue;
    for (EntRecord& e : b.entities) {
      AuditLog("\t" + Padded(e) + "\t\t\t" + SymName(sym));
      EntRecord fresh;
      if (ent_get(fresh, e.addr, false)) RemoveFromSymbol(sym, fresh);
    }
    if (isnil(sym.entfirst)) {
      SymbolDeletedLines(SymName(sym), AuditLog);
      sym_delete(sym);
    } else {
      sym_update(sym);
    }
  }
}

void ScanEntityMatrices() {
  const int16_t limit = static_cast<int16_t>(ReadAuditOptions().matExponent);
  ShowBusyCursor(true);
  // Read as stored: the reader's own repair would hide what is logged here.
  const bool was = NoEntRepair;
  NoEntRepair = true;
  const std::vector<EntRecord> all = AllEntities();
  NoEntRepair = was;
  bool headed = false;
  TKVAddrSpace* space = ActiveAddrSpace();
  for (EntRecord e : all) {
    mat4 m = e.matrix;
    if (mat_valid(m, limit, false)) continue;
    e.matrix = m;
    if (!WithLayerUnlocked(e.layer, [&] { return ent_store(e); })) continue;
    if (!headed) LogTableHeader("\t\tScan For Invalid Matrix Results", "Layer Name", "==========");
    headed = true;
    AuditLog("\t" + Padded(e) + "\t\t\t" + LayerNameAt(space, e.layer));
  }
  if (headed) {
    AuditLog("");
    AuditLog("");
  }
  ShowBusyCursor(false);
}

void RebuildSelectionSets(uint16_t mask, const std::string& mode) {
  const std::string m = AnsiUpperCase(TrimBlanks(mode));
  int passes = 0;
  if (m == "FULL") passes = 1;
  else if (m == "CHECK" || m.empty()) passes = 2;
  else return;
  for (int pass = 1; pass <= passes; ++pass) {
    const bool counting = passes == 2 && pass == 1;
    if (!counting)
      for (int32_t n = 0; n < 16; ++n) {
        if (!(mask & (1u << n))) continue;
        try {
          ssClearIn(n, false, false);
        } catch (const std::exception&) {
          ssClearIn(n, false, true);
        }
      }
    int32_t counts[16] = {};
    ShowBusyCursor(true);
    for (EntRecord e : AllEntities())
      for (int32_t n = 0; n < 16; ++n) {
        if (!(mask & (1u << n)) || !ssMember(n, e)) continue;
        if (counting) {
          ++counts[n];
          continue;
        }
        e.ssbits = e.ssbits & ~(1 << n);
        ssAddIn(n, e, true, SelSetTable);
      }
    ShowBusyCursor(false);
    if (counting)
      for (int32_t n = 0; n < 16; ++n)
        if ((mask & (1u << n)) && ssLength(n) == counts[n]) mask = static_cast<uint16_t>(mask & ~(1u << n));
  }
}

void RunDrawingAudit(uint16_t mask, const std::string& mode) {
  AuditFlags& f = DrawingAuditFlags();
  std::string rebuild = mode;
  if (AuditAskedFor()) {
    const AuditOptions o = ReadAuditOptions();
    OpenAuditLog();
    VersionHistory();
    f.running = true;
    if (o.ent2DFlat) {
      ent_flattenall(o.line3DTo2D, false);
      if (o.symbol2DFlat) sym_flattenall(o.line3DTo2D);
    }
    if (o.xrefToZero) inst_zeroinsertion();
    if (o.swothludOff)
      for (size_t at : {492, 1137, 494, 412, 1056, 495, 543}) Savevar.Set<uint8_t>(at, 0);
    if (o.lyrAudit && !f.request) {
      if (o.lyrTableFwd) lyr_repairfwd();
      if (o.lyrActiveMissing && !isnil(SavevarCurrentLayer())) lyr_findlast(SavevarCurrentLayer());
      if (o.lyrTableBkwd) lyr_repairback();
    }
    if (o.entChainRepair && !f.request) ent_repairchains(true, true);
    if (o.symChainRepair && !f.request && !f.symbolsDropped) sym_repairlast();
    rebuild = !o.ssRebuild || f.request ? "NONE" : (o.ssValid ? "CHECK" : "FULL");
    // Polylines read from here on take a vertex link that leads nowhere as
    // the end of the chain.
    if (o.plineVertexChain && !f.request)
      Shell().SetRepairSwitch();
    if (o.plineDupeVert) polyvert_dedup();
    int32_t xrefs = 0;
    if (o.entInvalid) xrefs = ScanDrawingEntities();
    if (o.symEntInvalid && !f.symbolsDropped) ScanSymbolEntities();
    if (o.matScan && !f.request) ScanEntityMatrices();
    if (o.extraordinary) {
      const int32_t unit = Savevar.Get<int32_t>(572);
      if (unit == 10) Savevar.Set<int32_t>(572, 7);
      if (ZRunner())
        ZRunner()();
      else
        ShowZMinMax(true);
      if (unit == 10) Savevar.Set<int32_t>(572, 10);
    }
    if (xrefs > 0) audit_instances(0);
    f.skipRegen = !o.regenOnLoad;
    f.modifierKey = false;
    f.symbolsDropped = false;
    f.running = false;
    f.request = false;
  }
  RebuildSelectionSets(mask, rebuild);
}

bool RepairSymbolDefinition(SymRec& sym, const std::string& symbolFile) {
  std::FILE* log = nullptr;
  auto write = [&](const std::string& line) {
    if (!log) return;
    const std::string l = line + "\r\n";
    std::fwrite(l.data(), 1, l.size(), log);
  };
  bool removed = false;
  for (EntRecord& e : SymbolEntities(sym)) {
    if (ent_valid(e, true, true)) continue;
    if (!removed) {
      std::string logName = symbolFile;
      const size_t slash = logName.find_last_of("/\\");
      const size_t dot = logName.rfind('.');
      if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) logName.resize(dot);
      log = std::fopen(platform::ToNativePath(logName + ".log").c_str(), "wb");
      write("\tScan For Invalid Geometry Within Symbol Definition Results For");
      write("\t\t" + FileNameOf(symbolFile));
      write("");
      write("\t\tEntity Type");
      write("\t\t==========");
    }
    removed = true;
    write("\t\t" + Padded(e));
    EntRecord fresh;
    if (ent_getin(fresh, ActiveAddrSpace(), e.addr, false)) RemoveFromSymbol(sym, fresh);
  }
  if (removed && isnil(sym.entfirst)) {
    SymbolDeletedLines(SymName(sym), write);
    sym_delete(sym);
    // The user's file is kept, out of the way, in the recovery folder.
    const std::string folder = GetPathFolder(PATH_RECOVERY, true);
    const std::string kept = folder + FileNameOf(symbolFile);
    if (platform::FileExists(symbolFile) && !folder.empty() && platform::RenameFile(symbolFile, kept) != 0 &&
        platform::CopyFile(symbolFile, kept) == 0)
      platform::DeleteFile(symbolFile);
  } else if (removed) {
    sym_update(sym);
  }
  if (log) std::fclose(log);
  return removed;
}

void SelSetCopy(int32_t from, int32_t to, bool move) {
  ShowBusyCursor(true);
  std::vector<lgl_addr> members;
  SelSetCursor c;
  lgl_addr a;
  for (ss_first(from, c, a); !isnil(a); ss_next(c, a)) members.push_back(a);
  for (lgl_addr m : members) {
    EntRecord e;
    if (!ent_get(e, m, false)) continue;
    ssAdd(to, e);
    if (move) ssDel(from, e);
  }
  ShowBusyCursor(false);
}

}  // namespace krvn
