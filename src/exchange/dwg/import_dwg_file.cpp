// The import's driver.
#include "exchange/dwg/import_dwg_file.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "core/drawing_state.h"
#include "core/ini_file.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/program_folder.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/undo_scopes.h"
#include "exchange/dwg/assign_form.h"
#include "exchange/dwg/assign_table.h"
#include "exchange/dwg/dxf_library.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/import_driver.h"
#include "exchange/dwg/import_entity.h"
#include "exchange/dwg/layout_delegate.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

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

  lgl_addr Find(const std::string& fileName) {
    std::string upper;
    for (const char ch : fileName) upper += static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    while (!upper.empty() && (upper.back() == ' ' || upper.back() == '\t')) upper.pop_back();
    const auto it = byName.find(upper);
    if (it != byName.end() && !isnil(it->second.addr)) cursor = it->second.addr;
    return cursor;
  }
};

bool ImportAddLayerString(LyrRecord& r, std::string_view name, std::string_view value) {
  AtrRecord a;
  atr_init(a, kAtrLongString);
  SetAtrName(a, std::string(name.substr(0, 12)));
  SetAtrString(a, value.substr(0, kAtrLongStringWidth));
  lgl_addr first = r.atrfirst, last = r.atrlast;  // by value: the record is packed
  if (!atr_linkto(a, ActiveAddrSpace(), first, last)) return false;
  r.atrfirst = first;
  r.atrlast = last;
  lyr_put(r);
  return true;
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
      r.color = DxfMapColour(DxfColorMapCurrent(), l.colour);
      r.on = l.on ? 1 : 0;
      lyr_put(r);
      SetFullLayerName(r, true, name, false);
      ImportAddLayerString(r, "LYR_ACAD", importedName);
      node.addr = r.addr;
    }
    list.byName.emplace(name, node);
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
bool ImportReadSpace(const char* spaceName, DxfDwgRec& rec, ImportLayerList& layers,
                     const std::vector<DxfLineType>& lineTypes, ImportProgress& progress) {
  if (ReadSpace(spaceName, rec) == -1) return true;
  const bool paper = std::strcmp(spaceName, "*PAPER_SPACE") == 0;
  int32_t status = 0;
  while (const DxfEntity* e = GetEntity(status)) {
    progress.Step();
    const lgl_addr layer = layers.Find(e->layer);
    int32_t lineType = 1;
    for (const DxfLineType& t : lineTypes)
      if (t.name == e->lineType) {
        lineType = t.number > 0 ? t.number : 1;
        break;
      }
    const bool ok = ImportEntity(*e, layer, lineType, 0, paper, true, e->lineTypeScale);
    FreeEntity(e);
    if (!ok) {
      ImportDropPending();
      (void)endpressed();
      return false;
    }
  }
  return status != -1;
}

bool ImportDwgFileSteps(const std::string& fileName) {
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
  wrterri(kMsgImportReading, false);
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
  ImportProgress progress;
  progress.total = AcadNumEntities(rec);

  // Options.
  std::vector<DxfLineType> lineTypes = GetAcadLineTypes();
  std::vector<DxfFontNode> fonts = GetFontList();
  const bool interactive = Read_Ini_Bool(kDxfSection, "Interactive", true);
  bool useColourTable = Read_Ini_Bool(kDxfSection, "TBL File", false);
  AssignLoad(lineTypes, &fonts, !interactive);
  const int32_t oldType = SavevarUnitSystem();
  int32_t unitType = ImportUnitType(baseUnit, result, oldType);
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
  const bool knockBefore = SavevarTextKnockBorder();
  if (go) {
    if (unitType != oldType) SetSvRoundOffIncrement(ImportConvertRounding(SvRoundOffIncrement(), oldType, unitType));
    SetSavevarUnitSystem(unitType);
    const double scale = ImportEnlargementInDrawingUnits(enlargement, unitType);
    LayoutLastImportScale() = scale;
    const bool newMove = Read_Ini_Bool(kDxfSection, "New Move To Origin", true);
    DxfColorMapLoad(true, useColourTable);
    SetSavevarTextKnockBorder(knockOut);
    wrtmsgi(kMsgImportOptions, false);
    SetMoveOrigin(moveToOrigin && !newMove, scale);

    DxfImportBegin();
    DxfImport().fonts = &fonts;
    const std::string importedName = std::filesystem::path(fileName).filename().string();
    if (ImportReadLayers(layers, importedName)) {
      wrtmsgi(kMsgImportBlocks, false);
      ReadBlocks(nullptr);
      wrtmsgi(kMsgImportBlocksDone, false);
      if (!endpressed() && ImportReadSpace("*PAPER_SPACE", rec, layers, lineTypes, progress))
        ImportReadSpace("*MODEL_SPACE", rec, layers, lineTypes, progress);
    }
    DxfImportEnd();
    SetSavevarTextKnockBorder(knockBefore);
  }
  AtrRecord imported;
  atr_init(imported, kAtrLongString);
  SetAtrName(imported, "IMP_DWG");
  SetAtrString(imported, std::filesystem::path(fileName).filename().string().substr(0, kAtrLongStringWidth));
  atr_add2sys(imported);

  ImportRelockLayers(layers);
  FreeLineTypeMem(lineTypes);
  FreeFontList(fonts);
  CloseAllR(rec);
  if (!rec.messageText.empty()) wrterr(rec.messageText, true);
  return true;
}

}  // namespace

bool ImportDwgFile(const std::string& fileName) {
  if (!ActiveAddrSpace()) return false;
  bool result = false;
  {
    const NestedStep step;
    result = ImportDwgFileSteps(fileName);
  }
  // The import undoes as one step of its own.
  UndoSetStopPoint(GetCurrentUndoBuf());
  return result;
}

}  // namespace krvn::dxf
