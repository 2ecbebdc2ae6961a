// The import's driver.
#include "exchange/dwg/import_dwg_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <unordered_map>
#include <set>
#include <vector>

#include "core/drawing_state.h"
#include "core/ini_file.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/program_folder.h"
#include "core/settings.h"
#include "core/folders.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/undo_scopes.h"
#include "edit2d/unit_lists.h"
#include "exchange/dwg/assign_form.h"
#include "exchange/dwg/assign_table.h"
#include "exchange/dwg/dxf_layer_line_types.h"
#include "exchange/dwg/dxf_library.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/export_settings.h"
#include "exchange/dwg/import_blocks.h"
#include "exchange/dwg/import_driver.h"
#include "exchange/dwg/import_records.h"
#include "exchange/dwg/kv_names.h"
#include "exchange/dwg/symbol_xref_convert.h"
#include "database/blocks.h"
#include "database/entity_store.h"
#include "database/entity_transform.h"
#include "database/extents.h"
#include "database/views.h"
#include "display/entity_extent.h"
#include "database/upcalls.h"
#include "files/drawing_names.h"
#include "files/xref_instances.h"
#include "files/xref_spaces.h"
#include "core/short_strings.h"
#include "commands/key_input.h"
#include "commands/status_readouts.h"
#include "exchange/dwg/import_entity.h"
#include "exchange/dwg/layout_delegate.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "views3d/zoom_window.h"
#include "database/upcalls.h"

namespace krvn::dxf {

namespace {

// One layer of the import: the drawing layer (nil for a layer that
// depends on a reference) and whether it was locked before the import.
struct ImportLayerNode {
  lgl_addr addr = NilAddr();
  bool relock = false;
};

// The file's layers and the drawing's, by full upper-case name, with the
// layer found last: a name that is not listed goes there.
struct ImportLayerList {
  std::map<std::string, ImportLayerNode> byName;
  lgl_addr cursor = NilAddr();
  // The drawing layer each name of the file's records found (nil: none,
  // the cursor answers), so that a name is turned into its key once; the
  // list does not change while records are read.
  std::unordered_map<std::string, lgl_addr> found;
  // The name asked last and its answer: records come in runs of one layer,
  // and a repeat need not be hashed.
  std::string lastName;
  lgl_addr lastFound = NilAddr();
  bool haveLast = false;

  lgl_addr Find(const std::string& fileName) {
    if (!haveLast || fileName != lastName) {
      auto known = found.find(fileName);
      if (known == found.end()) {
        const auto it = byName.find(ImportLayerKey(fileName));
        known = found.emplace(fileName, it != byName.end() ? it->second.addr : NilAddr()).first;
      }
      lastName = fileName;
      lastFound = known->second;
      haveLast = true;
    }
    if (!isnil(lastFound)) cursor = lastFound;
    return cursor;
  }
};

// The attribute chained to the layer's own, the layer record written back.
bool LinkLayerAttribute(LyrRecord& r, AtrRecord& a) {
  lgl_addr first = r.atrfirst, last = r.atrlast;  // by value: the record is packed
  if (!atr_linkto(a, ActiveAddrSpace(), first, last)) return false;
  r.atrfirst = first;
  r.atrlast = last;
  lyr_put(r);
  return true;
}

bool ImportAddLayerString(LyrRecord& r, std::string_view name, std::string_view value) {
  AtrRecord a;
  atr_init(a, kAtrLongString);
  SetAtrName(a, std::string(name.substr(0, 12)));
  SetAtrString(a, value.substr(0, kAtrLongStringWidth));
  return LinkLayerAttribute(r, a);
}

bool ImportAddLayerInt(LyrRecord& r, std::string_view name, int32_t value) {
  AtrRecord a;
  atr_init(a, kAtrInteger);
  SetAtrName(a, std::string(name.substr(0, 12)));
  a.value.intVal = value;
  return LinkLayerAttribute(r, a);
}

// The drawing's layers first (locked ones unlocked for the import), then
// the file's: new ones made from the current layer's settings. False when
// the file has no layer list, no layer could be added or End was pressed.
bool ImportReadLayers(ImportLayerList& list, const std::string& importedName) {
  TKVAddrSpace* space = ActiveAddrSpace();
  for (lgl_addr a = space->firstLayer; !isnil(a);) {
    LyrRecord r;
    if (!ReadLayerRecord(space, a, r)) break;
    ImportLayerNode node;
    node.addr = r.addr;
    if (r.lock == 1) {
      r.lock = -1;
      lyr_put(r);
      node.relock = true;
    }
    std::string name = GetFullLayerName(r);
    for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    list.byName.emplace(name, node);
    if (isnil(list.cursor)) list.cursor = r.addr;
    const lgl_addr next = r.next;
    if (eq_lgl_addr(next, a) || list.byName.size() > 100000) break;
    a = next;
  }
  std::vector<DxfLayer> layers;
  std::string current;
  if (GetAcadLayers(layers, current) == -1) return false;
  std::set<std::string> listed;
  for (const auto& [name, node] : list.byName) listed.insert(name);
  bool ok = true;
  for (const DxfLayer& l : layers) {
    if (endpressed()) {
      ok = false;
      break;
    }
    const std::string name = ImportLayerName(l.name, listed);
    if (listed.count(name)) continue;
    listed.insert(name);
    ImportLayerNode node;
    if (!ImportLayerIsXrefDependent(name)) {
      LyrRecord r;
      std::memset(&r, 0, sizeof r);
      if (lyr_new(r) != 0) {
        wrterr(kImportLayerLimitText, true);
        ok = false;
        break;
      }
      // The current layer's settings, the file layer's colour and state,
      // and the layer count minus one as its number.
      lyr_setdefaults(r);
      r.ordinal = lyr_countfrom(space, space->firstLayer) - 1;
      r.color = DxfImportColour(l.colour);
      r.on = l.on ? 1 : 0;
      lyr_put(r);
      SetFullLayerName(r, true, name, false);
      ImportAddLayerString(r, "LYR_ACAD", importedName);
      if (l.lineWeight != -3) ImportAddLayerInt(r, kKvLineWeight.name, l.lineWeight);
      KeepFileLayerLineType(r, l);
      node.addr = r.addr;
    }
    list.byName.emplace(name, node);
    if (l.on && ImportLayerIsXrefDependent(name)) DxfBlockImport().xrefLayers.push_back(name);
  }
  FreeLayerMem(layers);
  return ok;
}

void ImportRelockLayers(const ImportLayerList& list) {
  for (const auto& [name, node] : list.byName) {
    if (!node.relock) continue;
    LyrRecord r;
    if (!ReadLayerRecord(ActiveAddrSpace(), node.addr, r)) continue;
    r.lock = 1;
    lyr_put(r);
  }
}

int32_t ImportLineTypeNumber(const std::vector<DxfLineType>& lineTypes, const std::string& name) {
  for (const DxfLineType& t : lineTypes)
    if (t.name == name) return t.number > 0 ? t.number : 1;
  return 1;
}

struct ImportProgress {
  int32_t total = 0;
  int32_t read = 0;
  int32_t shown = -1;
  void Step() {
    ++read;
    if (total <= 0) return;
    const auto percent = static_cast<int32_t>(std::lround(100.0 * read / total));
    if (percent == shown) return;
    shown = percent;
    wrtmsg(msg_get(kMsgImportProgress) + " " + std::to_string(percent) + " " + msg_get(kMsgImportProgressTail), false);
  }
};

// One space's records into the drawing; false when a conversion failed
// (its End key press is consumed).
// The records GetEntity delivers, converted; false when a conversion
// failed (its End key press is consumed).
bool ImportReadRecords(ImportLayerList& layers, const std::vector<DxfLineType>& lineTypes, ImportProgress& progress,
                       int32_t sheetIndex, bool paper, int32_t& status) {
  status = 0;
  while (const DxfEntity* e = GetEntity(status)) {
    progress.Step();
    const lgl_addr layer = layers.Find(e->layer);
    const int32_t lineType = ImportLineTypeNumber(lineTypes, e->lineType);
    const bool ok = ImportEntity(*e, layer, lineType, sheetIndex, paper, true, e->lineTypeScale);
    FreeEntity(e);
    if (!ok) {
      ImportDropPending();
      (void)endpressed();
      return false;
    }
  }
  return true;
}

void ImportAddViewString(ViewRecord& v, const char* name, std::string_view value) {
  AtrRecord a;
  atr_init(a, kAtrLongString);
  SetAtrName(a, name);
  SetAtrString(a, value.substr(0, kAtrLongStringWidth));
  atr_link2view(a, v, ActiveAddrSpace());
}

// Paper space read as sheets: each layout a saved view of its name, then
// each layout's records as paper-space entities of its index. A sheet
// whose conversion fails ends only its own records.
void ImportReadSheets(ImportLayerList& layers, const std::vector<DxfLineType>& lineTypes, ImportProgress& progress,
                      const std::string& importedName) {
  const int32_t count = getAutoCADSheetCount();
  if (count <= 0) return;
  std::vector<DxfSheetRec> sheets = importSheets();
  for (const DxfSheetRec& sheet : sheets) {
    if (sheet.name == kDxfSheetReadError) continue;
    DxfProgramSheet ps;
    DxfSheetRecConvert(sheet, ps);
    ViewRecord v;
    view_init(v);
    SetViewName(v, ps.name);
    v.winX = ps.limitsMin.x;
    v.winY = ps.limitsMin.y;
    if (!view_add(v)) continue;
    ImportAddViewString(v, kImportSheetFile, importedName);
    AtrRecord marker;
    atr_init(marker, kAtrInteger);
    SetAtrName(marker, kViewAtrSheet);
    marker.value.intVal = 1;
    atr_link2view(marker, v, ActiveAddrSpace());
    view_update(v, true);
  }
  freeSheets(sheets);
  for (int32_t i = 0; i < count; ++i) {
    std::string buffer;
    if (!startSheetEntityGet(i, buffer)) continue;
    int32_t status = 0;
    ImportReadRecords(layers, lineTypes, progress, i, true, status);
  }
}

// One space's records into the drawing; false when a conversion failed.
// A record the reader left out as damaged ends nothing: the paper-space pass
// reads the model space's records too, so one bad number there would
// otherwise cost the whole model space. The damage is reported at close.
bool ImportReadSpace(const char* spaceName, DxfDwgRec& rec, ImportLayerList& layers,
                     const std::vector<DxfLineType>& lineTypes, ImportProgress& progress,
                     const std::string& importedName) {
  const bool paper = std::strcmp(spaceName, "*PAPER_SPACE") == 0;
  if (paper && DxfImport().includePaperSpace) {
    ImportReadSheets(layers, lineTypes, progress, importedName);
    return true;
  }
  if (ReadSpace(spaceName, rec) == -1) return true;
  int32_t status = 0;
  return ImportReadRecords(layers, lineTypes, progress, 0, paper, status);
}

// The instances this import placed take the spacing of one foot per unit
// of their X scale.
void ImportScaleInstanceSpacing() {
  for (const lgl_addr a : DxfBlockImport().instances) {
    EntRecord e;
    if (!ent_get(e, a, false) || e.kind != kEntSymbol) continue;
    e.spacing = e.spacing * kImportInstanceSpacing;
    ent_update(e);
  }
}

// The entities the paper space brought, by layer: the places [first, end)
// in the layer's chain. The first view leaves them out: a sheet's frame and
// title block lie far from the model the sheet's viewports show.
using ImportLayerKey = std::pair<int32_t, int32_t>;
std::map<ImportLayerKey, std::pair<int32_t, int32_t>>& ImportPaperRanges() {
  static std::map<ImportLayerKey, std::pair<int32_t, int32_t>> ranges;
  return ranges;
}

std::map<ImportLayerKey, int32_t> ImportLayerCounts() {
  std::map<ImportLayerKey, int32_t> counts;
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return counts;
  ChainWalkGuard guard;
  for (lgl_addr l = space->firstLayer; !isnil(l) && guard.Visit(l);) {
    LyrRecord r;
    if (!ReadLayerRecord(space, l, r)) break;
    counts[{l.page, l.offset}] = r.entcount;
    l = r.next;
  }
  return counts;
}

void ImportNotePaperRanges(const std::map<ImportLayerKey, int32_t>& before) {
  ImportPaperRanges().clear();
  for (const auto& [layer, count] : ImportLayerCounts()) {
    const auto was = before.find(layer);
    const int32_t first = was == before.end() ? 0 : was->second;
    if (count > first) ImportPaperRanges()[layer] = {first, count};
  }
}

// The extents the first view frames: those of the drawing, without the
// paper space's entities when it brought any.
bool ImportFrameExtents(point& lo, point& hi) {
  point centre;
  dwg_extents(lo, hi, centre, false);
  if (!ImportPaperRanges().empty()) {
    TKVAddrSpace* space = ActiveAddrSpace();
    bool any = false;
    ChainWalkGuard guard;
    for (lgl_addr l = space->firstLayer; !isnil(l) && guard.Visit(l);) {
      LyrRecord r;
      if (!ReadLayerRecord(space, l, r)) break;
      const auto paper = ImportPaperRanges().find({l.page, l.offset});
      lgl_addr a = lyr_counts(l) ? r.entfirst : NilAddr();
      for (int32_t n = 0; !isnil(a) && n < r.entcount; ++n) {
        EntRecord e;
        if (!ent_getin(e, space, a, false)) break;
        a = e.next;
        if (paper != ImportPaperRanges().end() && n >= paper->second.first && n < paper->second.second) continue;
        point a0, a1;
        if (!ent_extent(e, a0, a1, false) || !ext_finite(a0, a1) || a0.x > a1.x || a0.y > a1.y) continue;
        lo = any ? point{std::min(lo.x, a0.x), std::min(lo.y, a0.y), std::min(lo.z, a0.z)} : a0;
        hi = any ? point{std::max(hi.x, a1.x), std::max(hi.y, a1.y), std::max(hi.z, a1.z)} : a1;
        any = true;
      }
      l = r.next;
    }
    // A sheet with nothing else keeps the drawing's extents.
    if (!any) dwg_extents(lo, hi, centre, false);
  }
  return ext_finite(lo, hi) && lo.x <= hi.x && lo.y <= hi.y;
}

// The first view: the frame's extents with a twentieth of their larger
// side all round, so the outline stands clear of the window's edges.
void ImportFirstView() {
  lyr_recalc_extents();
  point lo, hi;
  const bool framed = ImportFrameExtents(lo, hi);
  ImportPaperRanges().clear();
  if (!framed) return;
  double margin = 0.05 * std::max(hi.x - lo.x, hi.y - lo.y);
  if (!(margin > 0)) margin = 1;
  point p{lo.x - margin, lo.y - margin, lo.z}, q{hi.x + margin, hi.y + margin, hi.z};
  ZoomWindow(p, q, true, true);
}

// Every entity of every layer moved so that the drawing's extents start at
// the origin.
void ImportMoveToOrigin() {
  lyr_recalc_extents();
  point lo, hi, centre;
  dwg_extents(lo, hi, centre, true);
  if (!ext_finite(lo, hi) || (lo.x == 0 && lo.y == 0 && lo.z == 0)) return;
  const point by{-lo.x, -lo.y, -lo.z};
  TKVAddrSpace* space = ActiveAddrSpace();
  ChainWalkGuard layerGuard;
  for (lgl_addr l = space->firstLayer; !isnil(l) && layerGuard.Visit(l);) {
    LyrRecord r;
    if (!ReadLayerRecord(space, l, r)) break;
    lgl_addr a = r.entfirst;
    for (int32_t n = 0; !isnil(a) && n < r.entcount; ++n) {
      EntRecord e;
      if (!ent_getin(e, space, a, false)) break;
      const lgl_addr next = e.next;
      if (ent_movein(e, by, true)) ent_update(e);
      a = next;
    }
    l = r.next;
  }
  lyr_recalc_extents();
}

bool ImportDwgFileSteps(const std::string& fileName) {
  const DxfTextSizeRun sizes;
  // The assignment table must be there; its defaults are repaired.
  const std::string tablePath = AssignSettingsFilePath();
  if (!platform::FileExists(tablePath)) {
    wrterri(kMsgImportTableMissing, true);
    wrtmsgi(kMsgImportTableMissingHint, true);
    return false;
  }
  TKVIniFile table(tablePath);
  const double enlargementValue = ParseEnlargement(table.ReadString("DEFAULTS", "ENLARGEMENT", "1"));
  int32_t baseUnit = table.ReadInteger("DEFAULTS", "BASE UNIT", 0);
  if (baseUnit < 0 || baseUnit > 5) baseUnit = 0;

  DxfDwgRec rec;
  rec.enlargement = 1.0;
  wrtmsgi(kMsgImportOpening, false);
  wrtmsgi(kMsgImportReading, false);
  int32_t result = InitAcadR(fileName, ExeFolder(), rec);
  if (result < 1 || result > 5) {
    // The older and newer versions would go through a converter first;
    // no converter exists on this platform, so each attempt fails at once.
    if (Read_Ini_Bool(kDxfSection, "Try R14 Conversion", true)) wrtmsgi(kMsgImportTryR14, false);
    if (Read_Ini_Bool(kDxfSection, "Try R12 Conversion", true)) wrtmsgi(kMsgImportTryR12, false);
    wrtmsgi(kMsgImportFailed, true);
    platform::ShowMessageDialog(msg_get(kMsgImportFailed), platform::kMtError, platform::kMbOK);
    clrerr();
    if (!rec.messageText.empty()) wrterr(rec.messageText, true);
    return false;
  }
  // Only a file that opened changes the drawing: a damaged one leaves it
  // as it was, settings included.
  SetSavevarExchangeUnitScale(32.0);
  ImportProgress progress;
  progress.total = AcadNumEntities(rec);

  // Options.
  std::vector<DxfLineType> lineTypes = GetAcadLineTypes();
  std::vector<DxfFontNode> fonts = GetFontList();
  const bool interactive = Read_Ini_Bool(kDxfSection, "Interactive", true);
  bool useColourTable = Read_Ini_Bool(kDxfSection, "TBL File", false);
  AssignLoad(lineTypes, &fonts, !interactive);
  const int32_t oldType = SavevarUnitSystem();
  int32_t unitType = ImportUnitType(baseUnit, result, oldType, AcadInsUnits());
  bool moveToOrigin = Read_Ini_Bool(kDxfSection, "ToAbsZero", false);
  bool knockOut = Read_Ini_Bool(kDxfSection, "KnockOut Borders On", SavevarTextKnockBorder());
  double enlargement = enlargementValue;
  bool go = true;
  if (interactive) {
    DxfAssignOptions o;
    o.enlargement = table.ReadString("DEFAULTS", "ENLARGEMENT", "1");
    o.moveToOrigin = moveToOrigin;
    o.useColourTable = useColourTable;
    o.knockOut = knockOut;
    o.includePaperSpace = DxfIncludePaperSpace();
    static constexpr int32_t kItemOfType[11] = {0, 1, 0, 4, 0, 0, 3, 2, 2, 2, 2};
    o.baseUnitItem = unitType >= 0 && unitType <= 10 ? kItemOfType[unitType] : 0;
    go = AssignShow(lineTypes, fonts, o);
    if (go) {
      static constexpr int32_t kTypeOfItem[5] = {0, 1, 7, 6, 3};
      moveToOrigin = o.moveToOrigin;
      useColourTable = o.useColourTable;
      knockOut = o.knockOut;
      DxfSetIncludePaperSpace(o.includePaperSpace);
      unitType = kTypeOfItem[o.baseUnitItem >= 0 && o.baseUnitItem <= 4 ? o.baseUnitItem : 0];
      enlargement = ParseEnlargement(o.enlargement);
    }
  }
  ImportLayerList layers;
  std::string report;
  bool leftOut = false;
  const bool knockBefore = SavevarTextKnockBorder();
  if (go) {
    if (unitType != oldType) SetSvRoundOffIncrement(ImportConvertRounding(SvRoundOffIncrement(), oldType, unitType));
    SetSavevarUnitSystem(unitType);
    TakeUnitFamilyLists(oldType, unitType);
    // The Z boxes are written only when a height changes: left alone they
    // went on showing the heights in the unit the drawing had before.
    if (unitType != oldType) wrtzreadout();
    // A file that declares its unit comes in at its size whichever unit the
    // drawing is given: the unit answered names how it is shown.
    const double scale = ImportEnlargementInDrawingUnits(enlargement, ImportValuesUnitType(AcadInsUnits(), unitType));
    LayoutLastImportScale() = scale;
    const bool newMove = Read_Ini_Bool(kDxfSection, "New Move To Origin", true);
    DxfColorMapLoad(true, useColourTable);
    SetSavevarTextKnockBorder(knockOut);
    wrtmsgi(kMsgImportOptions, false);
    SetMoveOrigin(moveToOrigin && !newMove, scale);

    DxfImportBegin();
    ImportBlocksBegin(fileName);
    DxfImport().fonts = &fonts;
    DxfImport().layerOf = [&layers](const std::string& name) { return layers.Find(name); };
    DxfImport().lineTypeOf = [&lineTypes](const std::string& name) { return ImportLineTypeNumber(lineTypes, name); };
    const std::string importedName = std::filesystem::path(fileName).filename().string();
    if (ImportReadLayers(layers, importedName)) {
      wrtmsgi(kMsgImportBlocks, false);
      ReadBlocks(nullptr);
      wrtmsgi(kMsgImportBlocksDone, false);
      const std::map<ImportLayerKey, int32_t> beforePaper = ImportLayerCounts();
      if (!endpressed() && ImportReadSpace("*PAPER_SPACE", rec, layers, lineTypes, progress, importedName)) {
        ImportNotePaperRanges(beforePaper);
        ImportReadSpace("*MODEL_SPACE", rec, layers, lineTypes, progress, importedName);
      }
      ImportScaleInstanceSpacing();
      if (moveToOrigin && newMove) ImportMoveToOrigin();
    }
    report = ImportReport(progress.read, DxfImport().tally, AcadUnknownKinds());
    leftOut = DxfImport().tally.LeftOut() > 0 || !AcadUnknownKinds().empty();
    DxfImportEnd();
    DxfImport().layerOf = nullptr;
    DxfImport().lineTypeOf = nullptr;
    SetSavevarTextKnockBorder(knockBefore);
  }
  AtrRecord imported;
  atr_init(imported, kAtrLongString);
  SetAtrName(imported, "IMP_DWG");
  SetAtrString(imported, std::filesystem::path(fileName).filename().string().substr(0, kAtrLongStringWidth));
  atr_add2sys(imported);
  // One, of the latest import.
  AtrRecord units;
  for (int guard = 0; guard < 1000 && atr_find(SavevarHeaderAtrFirst(), std::string(kKvInsUnits.name), units); ++guard)
    atr_delsys(units);
  atr_init(units, kAtrInteger);
  SetAtrName(units, std::string(kKvInsUnits.name));
  units.value.intVal = AcadInsUnits();
  atr_add2sys(units);

  ImportRelockLayers(layers);
  FreeLineTypeMem(lineTypes);
  FreeFontList(fonts);
  CloseAllR(rec);
  if (!report.empty()) wrtmsg(report, true);
  if (!rec.messageText.empty()) wrterr(rec.messageText, true);
  else if (leftOut) wrterr(report, true);
  return true;
}

}  // namespace

std::string ImportReport(int32_t read, const DxfImportTally& tally, const std::map<std::string, int32_t>& unknownKinds) {
  std::map<std::string, std::array<int32_t, 3>> byType = tally.leftOut;
  for (const auto& [type, n] : unknownKinds) byType[type][kLeftOutNoKind] += n;
  int32_t total = 0;
  std::string why;
  static constexpr int32_t kReason[3] = {kMsgImportLeftOutInvalid, kMsgImportLeftOutNotStored, kMsgImportLeftOutNoKind};
  for (const auto& [type, counts] : byType) {
    for (int k = 0; k < 3; ++k) {
      if (counts[k] == 0) continue;
      total += counts[k];
      why += (why.empty() ? "" : "; ") + type + ": " + std::to_string(counts[k]) + " " + msg_get(kReason[k]);
    }
  }
  std::string s = msg_get(kMsgImportRead) + " " + std::to_string(read) + ", " + msg_get(kMsgImportMade) + " " +
                  std::to_string(tally.made) + ", " + msg_get(kMsgImportLeftOut) + " " + std::to_string(total);
  if (!why.empty()) s += " (" + why + ")";
  return s;
}

namespace {

// The referenced drawings the import found unconverted, each opened as a
// drawing of its own (which imports it), saved and closed; the importing
// drawing then loads the references that were missing.
void ImportPendingXrefDrawings() {
  // Only from a window that shows the importing drawing: it is the one the
  // references are loaded into afterwards.
  if (!Shell().HasActiveDrawing() || Shell().ActiveDrawingSpace() != ActiveAddrSpace()) return;
  const std::string importing = Shell().ActiveDrawingName();
  DxfBlockImportState& st = DxfBlockImport();
  std::set<std::string> tried;
  bool handled = false;
  // The open routine of every opener, with the default drawing and its switch.
  const std::string templateFile =
      GetPathFolder(PATH_DEFAULT_DWG, false) + Read_Ini_String("General", "DEFAULT_DRAWING_NAME");
  const bool useTemplate = Read_Ini_Bool("General", "USE_DFLT_DWG", false);
  while (!st.pendingXrefs.empty()) {
    std::string file = st.pendingXrefs.front();
    if (!platform::FileExists(file)) file = st.importFolder + FileNameOf(file);
    // A drawing of the reference's name is the reference as it stands: no
    // conversion ever writes over it. Nor is a window the user has open on
    // the file saved and closed.
    const std::string drawing = ChangeFileExt(file, DwgExtension(true, false));
    if (tried.insert(AnsiUpperCase(file)).second && platform::FileExists(file) && !platform::FileExists(drawing) &&
        !Shell().FindOpenDrawing(file, false)) {
      Shell().OpenDrawing(file, templateFile, false, useTemplate);
      // A window's caption is its identity: no two show the same drawing.
      if (Shell().HasActiveDrawing() && Shell().ActiveDrawingName() != importing) {
        Shell().SaveActiveDrawing();
        Shell().CloseActiveDrawing(false);
        handled = true;
      }
    }
    // The nested import may have added entries behind this one.
    const auto at = std::find(st.pendingXrefs.begin(), st.pendingXrefs.end(), st.pendingXrefs.front());
    st.pendingXrefs.erase(at);
  }
  if (!handled || !Shell().FindOpenDrawing(importing, false)) return;
  Shell().ActivateDrawing(importing);
  TXRefAddrSpcList* list = CurrentXRefList();
  for (EntRecord e : XrefInstances()) {
    std::string path;
    if (!list || xref_loaded(e) || !xref_refname(e, path)) continue;
    xref_findfile(path, 255);
    e.xref.xrefidx = list->LoadAddrSpc(path, e.xref.xrefopt3);
    xref_refresh(e);
    if (xref_loaded(e)) xref_extents(e, true);
  }
}

}  // namespace

bool ImportDwgFile(const std::string& fileName) {
  if (!ActiveAddrSpace()) return false;
  // The import that finds the pending list empty is the outermost one; the
  // imports of the drawings it references add to its list.
  const bool outermost = DxfBlockImport().pendingXrefs.empty();
  if (outermost) ImportPendingXrefsReset();
  bool result = false;
  {
    const platform::BusyCursor busy;
    const NestedStep step;
    result = ImportDwgFileSteps(fileName);
    // The imports of the referenced drawings note their own paper spaces.
    const auto paperRanges = ImportPaperRanges();
    if (outermost) {
      if (result) ImportPendingXrefDrawings();
      ImportPendingXrefsReset();
    }
    if (result) ImportSelfReferencePlaceholders();
    if (result && CurrentXRefList() && Read_Ini_Bool(kDxfSection, "Auto Refresh XRefs", true))
      xref_reload_all(true, std::string(), false, true);
    ImportPaperRanges() = paperRanges;
  }
  // The window the drawing shows in frames its new extents.
  if (result && Shell().HasActiveDrawing() && Shell().ActiveDrawingSpace() == ActiveAddrSpace()) ImportFirstView();
  ImportPaperRanges().clear();
  Shell().UpdateLaunchLayoutItem();
  // The import undoes as one step of its own.
  UndoSetStopPoint(GetCurrentUndoBuf());
  return result;
}

}  // namespace krvn::dxf
