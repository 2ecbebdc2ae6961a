#include "exchange/dwg/import_blocks.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "core/dimension_settings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_layout.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/undo_hooks.h"
#include "database/undo_scopes.h"
#include "database/views.h"
#include "display/dim_recompute.h"
#include "exchange/dwg/dxf_geometry.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/import_entity.h"
#include "exchange/dwg/import_records.h"
#include "exchange/dwg/import_text_codes.h"
#include "exchange/dwg/kv_names.h"
#include "exchange/dwg/symbol_xref_convert.h"
#include "files/drawing_names.h"
#include "files/xref_attributes.h"
#include "files/xref_instances.h"
#include "files/xref_place_state.h"
#include "files/xref_spaces.h"
#include "geometry/polygon_set.h"
#include "database/stored_texts.h"
#include "layers_symbols/symbol_create.h"
#include "database/symbol_table.h"
#include "database/symbol_undo.h"
#include "database/xref_clip_boundary.h"
#include "platform/paths.h"
#include "text/dimensions/dim_entity.h"
#include "exchange/dwg/dxf_dimension_text.h"
#include "exchange/dwg/dxf_library.h"

namespace krvn::dxf {

namespace {

// The display flag an entity passes on to the symbol that holds it.
constexpr int kBlockEntModeOpt = 4;

std::string BlockNameUpper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return u;
}

std::string BlockTrim(std::string_view s, size_t width) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, std::min(e - b, width)));
}

bool BlockBeingDefined(const std::string& name) {
  const std::vector<std::string>& d = DxfBlockImport().defining;
  return std::find(d.begin(), d.end(), BlockNameUpper(name)) != d.end();
}

// The layer and line type of a record inside a block or dimension: through
// the import's lists when the driver gave them, else those of the record
// that holds it.
struct BlockRecordProps {
  lgl_addr layer;
  int32_t lineType;
};

BlockRecordProps BlockPropsOf(const DxfEntity& x, lgl_addr outerLayer, int32_t outerLineType) {
  const DxfImportContext& ctx = DxfImport();
  BlockRecordProps p{outerLayer, outerLineType};
  if (ctx.layerOf) {
    const lgl_addr l = ctx.layerOf(x.layer);
    if (!isnil(l)) p.layer = l;
  }
  if (ctx.lineTypeOf) p.lineType = ctx.lineTypeOf(x.lineType);
  return p;
}

bool BlockTakesWipeout(int16_t kind) {
  return kind == kDxfText || kind == kDxfAttdef || kind == kDxfDimension || kind == kDxfMtext;
}

// What a nested conversion changes in the context and the caller keeps.
struct BlockContextSave {
  lgl_addr symbol, layer, wipeout, lastStored;
  point baseOffset;
  int32_t lineType;
  double lineTypeScale;
  bool wipeoutPending;

  BlockContextSave() {
    const DxfImportContext& c = DxfImport();
    symbol = c.symbol;
    layer = c.layer;
    wipeout = c.wipeout;
    lastStored = c.lastStored;
    baseOffset = c.baseOffset;
    lineType = c.lineType;
    lineTypeScale = c.lineTypeScale;
    wipeoutPending = c.wipeoutPending;
  }
  ~BlockContextSave() {
    DxfImportContext& c = DxfImport();
    c.symbol = symbol;
    c.layer = layer;
    c.wipeout = wipeout;
    c.lastStored = lastStored;
    c.baseOffset = baseOffset;
    c.lineType = lineType;
    c.lineTypeScale = lineTypeScale;
    c.wipeoutPending = wipeoutPending;
  }
};

// Converts the records of a block or dimension like those of a space; an
// attribute definition that gets stored takes the next number as its
// identifier. False when a conversion failed.
bool ConvertBlockRecords(const std::vector<DxfEntity>& records, lgl_addr outerLayer, int32_t outerLineType) {
  DxfImportContext& ctx = DxfImport();
  int32_t attdefNumber = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const DxfEntity& x = records[i];
    const bool wipeoutAllowed = i + 1 == records.size() || !BlockTakesWipeout(records[i + 1].kind);
    const BlockRecordProps p = BlockPropsOf(x, outerLayer, outerLineType);
    const lgl_addr before = ctx.lastStored;
    const bool ok = ImportEntity(x, p.layer, p.lineType, 0, false, wipeoutAllowed, x.lineTypeScale);
    if (x.kind == kDxfAttdef && x.present) {
      ++attdefNumber;
      EntRecord att;
      if (!eq_lgl_addr(ctx.lastStored, before) && ent_get(att, ctx.lastStored, false) && att.kind == kEntAtrText) {
        att.atext.atpart = attdefNumber;
        ImportUpdateEntity(att, true);
      }
    }
    if (!ok) return false;
  }
  ImportDropPending();
  return true;
}

// The definition's entity count, extents and display flag into the symbol.
void FinishSymbolRecord(TKVAddrSpace* space, SymRec& sym) {
  bool any = false;
  point lo{0, 0, 0}, hi{0, 0, 0};
  uint8_t mode = 0;
  lgl_addr a = sym.entfirst;
  for (int32_t guard = 0; !isnil(a) && guard < sym.entcount; ++guard) {
    EntRecord x;
    if (!ent_getin(x, space, a, false)) break;
    point mn, mx;
    if (ent_extent_record(x, mn, mx, true)) {
      if (!any) {
        lo = mn;
        hi = mx;
        any = true;
      } else {
        lo = point{std::min(lo.x, mn.x), std::min(lo.y, mn.y), std::min(lo.z, mn.z)};
        hi = point{std::max(hi.x, mx.x), std::max(hi.y, mx.y), std::max(hi.z, mx.z)};
      }
    }
    if (x.optbytes[kBlockEntModeOpt] != 0) mode = x.optbytes[kBlockEntModeOpt];
    a = x.next;
  }
  sym.extmin = lo;
  sym.extmax = hi;
  sym.modebyte = mode;
}

bool MakeBlockSymbol(TKVAddrSpace* space, const DxfBlock& block, const std::string& name, lgl_addr& out);

// The blocks a definition inserts are made before it, depth first.
void MakeNestedBlocks(TKVAddrSpace* space, const std::vector<DxfEntity>& records, size_t depth) {
  if (depth >= kImportMaxBlockDepth) return;
  for (const DxfEntity& x : records) {
    // A dimension's picture is converted in place: its inserts belong here.
    if (x.kind == kDxfDimension && x.present && x.block && !BlockBeingDefined(x.block->name))
      MakeNestedBlocks(space, x.block->entities, depth + 1);
    if (x.kind != kDxfInsert || !x.present || !x.block) continue;
    const std::string name = BlockTrim(x.blockName, 255);
    SymRec found;
    if (name.empty() || BlockBeingDefined(name) || FindSymbolByName(space, name, found)) continue;
    lgl_addr made;
    MakeBlockSymbol(space, *x.block, name, made);
  }
}

// The symbol of a block definition; false when it gave no entity (the
// symbol is deleted again) or could not be made.
bool MakeBlockSymbol(TKVAddrSpace* space, const DxfBlock& block, const std::string& name, lgl_addr& out) {
  DxfBlockImportState& st = DxfBlockImport();
  const std::string key = BlockNameUpper(name);
  if (st.emptyBlocks.count(key) || st.defining.size() >= kImportMaxBlockDepth) return false;
  st.defining.push_back(key);
  MakeNestedBlocks(space, block.entities, st.defining.size());

  // The definition is recorded for undo once it is complete: its entities
  // live in the symbol's chain, which the entity records cannot take back.
  std::optional<QuietUndo> quiet(std::in_place);
  lgl_addr addr;
  if (!sym_append(space, addr)) {
    st.defining.pop_back();
    ImportLeftOut(kLeftOutNotStored);
    return false;
  }
  {
    const BlockContextSave saved;
    DxfImportContext& ctx = DxfImport();
    ctx.symbol = addr;
    ctx.baseOffset = point{-block.base.x, -block.base.y, -block.base.z};
    ctx.wipeout = NilAddr();
    ctx.wipeoutPending = false;
    ConvertBlockRecords(block.entities, saved.layer, saved.lineType);
  }
  st.defining.pop_back();

  SymRec sym;
  if (!sym_getin(space, sym, addr, false)) return false;
  if (isnil(sym.entfirst) || sym.entcount <= 0) {
    sym_delete(sym);
    st.emptyBlocks.insert(key);
    return false;
  }
  SetSymName(sym, name);
  sym.flag = 0;
  FinishSymbolRecord(space, sym);
  sym_update(sym);
  quiet.reset();
  RecordSymAdd(sym);
  out = addr;
  return true;
}

// The shared attribute text of an instance: each attribute definition of
// the symbol that is not constant, in entity order, paired with the
// insert's next value; definitions past the last value get none.
// The facts of a symbol's definition, read once per import.
const DxfBlockImportState::SymbolFacts& SymbolFactsOf(TKVAddrSpace* space, lgl_addr symAddr, const EntRecord& instance) {
  DxfBlockImportState& st = DxfBlockImport();
  const auto [it, added] = st.symbolFacts.try_emplace({symAddr.page, symAddr.offset});
  if (!added) return it->second;
  DxfBlockImportState::SymbolFacts& f = it->second;
  f.selfReference = isSelfXrefSymbol(instance);
  SymRec sym;
  if (!sym_getin(space, sym, symAddr, false)) return f;
  lgl_addr a = sym.entfirst;
  for (int32_t guard = 0; !isnil(a) && guard < sym.entcount; ++guard) {
    EntRecord x;
    if (!ent_getin(x, space, a, false)) break;
    a = x.next;
    if (x.kind != kEntAtrText) continue;
    const int32_t flags = x.atext.atflags;
    if (!AttIsConstant(flags)) {
      const auto part = x.atext.atpart;  // copied: the record is packed
      f.valueParts.push_back(part);
    }
  }
  return f;
}

std::string InstanceValueText(const DxfBlockImportState::SymbolFacts& facts, const std::vector<DxfEntity>& values) {
  std::string text;
  for (size_t next = 0; next < facts.valueParts.size() && next < values.size(); ++next) {
    const DxfEntity& v = values[next];
    std::string value;
    for (const std::string& piece : v.pieces) value += ImportTextCodes(piece);
    text += ObjTextMarker(facts.valueParts[next]);
    text += value;
    text += '\0';
  }
  return text;
}

// The boundary's points through the instance's matrix as its clip polygon,
// with the clip attributes of its plan box.
void ApplyInsertClip(EntRecord& e, const DxfEntity& r) {
  if (r.clip.size() < 3) return;
  const mat4 m = e.matrix;
  Tgpc_polygon poly;
  poly.NewContour();
  for (const point& p : r.clip) {
    point w;
    pnt_xform(p, w, m);
    poly.AddPoint(w);
  }
  poly.CloseContour(false, 3);
  Point2D lo, hi;
  if (poly.ContourCount() == 0 || !poly.GetExtents(lo, hi, true)) return;
  if (!xclipPolyPut(e, poly)) return;
  // The planes' range follows the instance's z: its scale and its place.
  point zlo{0, 0, 0}, zhi{0, 0, 0};
  if (!r.clipPlanOnly) {
    point a, b;
    pnt_xform(point{r.clip[0].x, r.clip[0].y, r.clipLow}, a, m);
    pnt_xform(point{r.clip[0].x, r.clip[0].y, r.clipHigh}, b, m);
    zlo.z = std::min(a.z, b.z);
    zhi.z = std::max(a.z, b.z);
  }
  xref_new_clip_attrs(e, point{lo.x, lo.y, zlo.z}, point{hi.x, hi.y, zhi.z}, r.clipOn);
  if (r.clipPlanOnly) XrefAtrAddText(e, "KV-XCLIP_NOZ", "", kAtrString);
}

std::string XrefFolderOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string XrefFileNameOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string XrefWithExtension(const std::string& path, const std::string& ext) {
  const std::string name = XrefFileNameOf(path);
  const size_t dot = name.find_last_of('.');
  const std::string stem = dot == std::string::npos ? path : path.substr(0, path.size() - (name.size() - dot));
  return stem + ext;
}

}  // namespace

DxfBlockImportState& DxfBlockImport() {
  static DxfBlockImportState state;
  return state;
}

void ImportBlocksBegin(const std::string& fileName) {
  DxfBlockImportState& st = DxfBlockImport();
  std::vector<std::string> pending = std::move(st.pendingXrefs);
  std::string folder = std::move(st.importFolder);
  st = DxfBlockImportState{};
  st.pendingXrefs = std::move(pending);
  st.importFolder = folder.empty() ? XrefFolderOf(fileName) : folder;
  st.importedName = XrefFileNameOf(fileName);
}

void ImportPendingXrefsReset() {
  DxfBlockImportState& st = DxfBlockImport();
  st.pendingXrefs.clear();
  st.importFolder.clear();
}

namespace {

bool IsZeroOffset(point p) { return p.x == 0 && p.y == 0 && p.z == 0; }

mat4 InsertMatrixAt(const DxfEntity& r, point at, int cls, const mat4& ocs) {
  mat4 m;
  setscale(m, r.scale[0], r.scale[1], r.scale[2]);
  catrotate(m, ImportSnapAngle(r.rotation), 2);
  cattran(m, at.x, at.y, at.z);
  if (cls != kOcsWorldZ) catmat(m, ocs);
  return m;
}

}  // namespace

mat4 ImportInsertMatrix(const DxfEntity& r, int cls, const mat4& ocs) { return InsertMatrixAt(r, r.p[0], cls, ocs); }

namespace {

// One instance of an insert, placed at the insert's point moved by offset
// (in the insert's plane). False when it could not be stored or the
// symbol went (a placeholder of the drawing itself).
bool ImportInsertInstance(TKVAddrSpace* space, const DxfEntity& r, int cls, const mat4& ocs, const std::string& name,
                          lgl_addr symAddr, const SymRec* found, point offset) {
  const point at{r.p[0].x + offset.x, r.p[0].y + offset.y, r.p[0].z};
  EntRecord e;
  ImportPrepare(e, kEntSymbol, r);
  e.spacing = r.scale[0];
  ImportNameInstance(e, name, symAddr);
  e.matrix = InsertMatrixAt(r, at, cls, ocs);
  // An instance of a symbol already known not to stand for the drawing
  // itself is stored with the spacing the import's end would give it,
  // instead of being written again then.
  const auto& allFacts = DxfBlockImport().symbolFacts;
  const auto known = allFacts.find({symAddr.page, symAddr.offset});
  const bool spacedNow = known != allFacts.end() && !known->second.selfReference;
  if (spacedNow) e.spacing = e.spacing * kImportInstanceSpacing;
  // The definition was just found by this name: the stores of the instance
  // need not walk the symbols again for it (they add, remove and rename
  // none; inside a definition being converted they rewrite that one, so
  // there it is looked up as before). The stored name is the field's,
  // which may be shorter: then it is looked up too.
  std::optional<SymFoundForEntityStore> knownSymbol;
  if (found && isnil(DxfImport().symbol)) knownSymbol.emplace(space, name, *found);
  // Where the definition's facts are known already the values are stored
  // with the instance's first write, at the place the write of the values
  // after it took, instead of the instance being written again for their
  // address. Inside a definition, with the drawing moved, or while undo
  // records (its redo of the add and the update would differ), the
  // instance is stored and updated as before.
  const DxfBlockImportState::SymbolFacts* knownFacts = nullptr;
  if (!r.attribs.empty() && isnil(DxfImport().symbol) && IsZeroOffset(DxfImport().baseOffset) &&
      !UndoHooks().RecordingAllowed()) {
    const auto at = allFacts.find({symAddr.page, symAddr.offset});
    if (at != allFacts.end()) knownFacts = &at->second;
  }
  const std::string valuesNow = knownFacts ? InstanceValueText(*knownFacts, r.attribs) : std::string();
  SymbolValuesForAdd withValues{valuesNow};
  std::optional<SymbolValuesForAddScope> valuesScope;
  if (!valuesNow.empty()) valuesScope.emplace(withValues);
  if (!ImportStoreEntity(e, true, false)) return false;
  valuesScope.reset();

  const DxfBlockImportState::SymbolFacts& facts = SymbolFactsOf(space, symAddr, e);
  const std::string values =
      r.attribs.empty() || withValues.written ? std::string() : InstanceValueText(facts, r.attribs);
  if (!values.empty()) {
    lgl_addr d = NilAddr();
    if (WriteStoredStr(space, d, values)) {
      EntSymbol withValues = e.sym;
      withValues.symdata = d;
      e.sym = withValues;
      ImportUpdateEntity(e, true);
    }
  }
  knownSymbol.reset();
  ApplyInsertClip(e, r);
  // A placeholder for a reference of the drawing itself becomes one when
  // the drawing has a file; its definition goes.
  if (isnil(DxfImport().symbol) && facts.selfReference) {
    const std::string active = ActiveDrawingFileName();
    if (!active.empty() && platform::FileExists(active) && SymbolToSelfXref(e)) {
      SymRec def;
      if (sym_getin(space, def, symAddr, false)) sym_delete(def);
      DxfBlockImport().symbolFacts.erase({symAddr.page, symAddr.offset});
      return false;
    }
  }
  if (!spacedNow) {
    const lgl_addr placed = e.addr;  // by value: the record is packed
    DxfBlockImport().instances.push_back(placed);
  }
  return true;
}

}  // namespace

void ImportInsert(const DxfEntity& r, int cls, const mat4& ocs) {
  TKVAddrSpace* space = ActiveAddrSpace();
  const std::string name = BlockTrim(r.blockName, 255);
  // An insert of a block inside its own definition, directly or through
  // others, would never end: the repeat is cut.
  if (!space || name.empty() || BlockBeingDefined(name)) return;
  lgl_addr symAddr = NilAddr();
  SymRec found;
  const bool haveFound = FindSymbolByName(space, name, found);
  if (haveFound) {
    symAddr = found.addr;
  } else if (!r.block || !MakeBlockSymbol(space, *r.block, name, symAddr)) {
    return;
  }
  // An insert with columns and rows is the whole array: one instance per
  // cell, the cells spaced along the insert's turned axes (unscaled).
  const int32_t columns = std::clamp(r.columns, 1, kImportMaxArrayCells);
  const int32_t rows = std::clamp(r.rows, 1, kImportMaxArrayCells / columns);
  const double angle = ImportSnapAngle(r.rotation);
  const double c = std::cos(angle), sn = std::sin(angle);
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t col = 0; col < columns; ++col) {
      const double dx = col * r.columnSpacing, dy = row * r.rowSpacing;
      // Only the first cell is stored straight after the lookup: what the
      // cells before one do may change the symbols.
      const SymRec* known = haveFound && row == 0 && col == 0 ? &found : nullptr;
      if (!ImportInsertInstance(space, r, cls, ocs, name, symAddr, known,
                                point{dx * c - dy * sn, dx * sn + dy * c, 0}))
        return;
    }
  }
}

void ImportXrefInsert(const DxfEntity& r, int cls, const mat4& ocs) {
  TKVAddrSpace* space = ActiveAddrSpace();
  DxfBlockImportState& st = DxfBlockImport();
  const std::string name = BlockTrim(r.blockName, 255);
  std::string path = BlockTrim(r.block ? r.block->xrefPath : std::string(), 255);
  if (!space || name.empty()) return;
  // A path that names no file may still name one beside the imported file.
  bool found = !path.empty() && platform::FileExists(path);
  if (!found && !path.empty() && !st.importFolder.empty()) {
    const std::string beside = st.importFolder + XrefFileNameOf(path);
    if (platform::FileExists(beside)) {
      path = beside;
      found = true;
    }
  }
  const std::string ext = DwgExtension(true, true);
  const std::string file = path.empty() ? std::string() : XrefWithExtension(path, ext);

  EntRecord e;
  ImportPrepare(e, kEntXRef, r);
  EntXRef x = e.xref;
  x.xrefpath.set(name + ext);
  x.pathblob = NilAddr();
  x.xrefidx = 0;
  x.xrefopt3 = SavevarNoNestingInXRefs() ? 1 : 0;
  e.xref = x;
  TXRefAddrSpcList* list = CurrentXRefList();
  if (list && !file.empty() && platform::FileExists(file)) {
    const int32_t index = list->LoadAddrSpc(file, x.xrefopt3);
    if (index >= 1) e.xref.xrefidx = index;
  }
  const bool loaded = e.xref.xrefidx >= 1;
  if (!loaded && found && std::find(st.pendingXrefs.begin(), st.pendingXrefs.end(), path) == st.pendingXrefs.end())
    st.pendingXrefs.push_back(path);

  e.matrix = ImportInsertMatrix(r, cls, ocs);
  if (!ImportStoreEntity(e, true, false)) return;
  if (!file.empty()) xref_new_attrs(e, file, 1.0, std::string());
  // The layers of the referenced drawing the file shows.
  const std::string prefix = BlockNameUpper(name) + "|";
  for (const std::string& layer : st.xrefLayers)
    if (layer.size() > prefix.size() && layer.compare(0, prefix.size(), prefix) == 0)
      XrefAtrAddText(e, kXrefLayerAtr, layer.substr(prefix.size(), 80), kAtrString);
  if (loaded) xref_extents(e, true);
  ApplyInsertClip(e, r);
}

// The sizes of the file's dimension style in the dimension's own fields.
// The regeneration measures terminators in text heights: an arrow is
// dimasz x arratio x dimtxtsz / 2 long and dimasz x dimtxtsz / 2 wide each
// side, a tick reaches dimasz x dimtxtsz / 2 along the line each side. The
// format's closed arrow is a sixth of its length wide each side, its tick
// DIMTSZ each side; offsets, extensions and the gap are lengths.
static void ImportDimensionSizes(const DxfEntity& r, EntDimension& d) {
  auto length = [](double v) { return std::isfinite(v) && v >= 0 ? v : 0.0; };
  d.dimexo1 = length(r.extOffset);
  d.dimexo2 = d.dimexo1;
  d.dimexe = length(r.extExtend);
  d.dmtxtoff = length(r.textGap);
  const double ts = d.dimtxtsz;
  if (!(std::isfinite(ts) && ts > 0)) return;
  if (length(r.tickSize) > 0) {
    d.dimtic = kDimTick;
    d.dimasz = 2 * r.tickSize / ts;
  } else if (length(r.arrowSize) > 0) {
    d.dimtic = kDimArrowHead;
    d.filledarrow = 1;
    d.arratio = 6;
    d.dimasz = r.arrowSize / (3 * ts);
  }
}

// The factor a dimension's measurement is shown multiplied by where it
// stands: a negative one is for paper space alone, where its size counts
// (the words of its block show that); elsewhere it is kept as the file
// has it, for the export to write again.
static double ImportDimLengthFactor(const DxfEntity& r) {
  return DxfImport().paperSpace && r.lengthFactor < 0 ? -r.lengthFactor : r.lengthFactor;
}

// The rounding of a dimension's words and the drawing units one unit of
// the file's measurement holds, which they count in: the file's unit with
// the import's enlargement.
static void ImportDimensionWordsUnit(EntRecord& e, const DxfEntity& r) {
  if (r.rounding > 0 && std::isfinite(r.rounding)) ImportAddRealAtr(e, kKvDimRounding.name, r.rounding);
  const double unit = AcadDrawingScale();
  if (std::isfinite(unit) && unit > 0) ImportAddRealAtr(e, kKvDimUnit.name, unit);
}

// A dimension of a kind the program has none of: its block's picture as a
// symbol of its own, drawn where the file draws it (at the block offset,
// the block's base point not taken off), and an instance that carries the
// record's kind, definition points, text and angles. False when the
// picture gave no symbol.
static bool ImportDimensionPicture(const DxfEntity& r) {
  DxfImportContext& ctx = DxfImport();
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space || !r.block) return false;
  const point at{r.p[0].x + r.block->base.x, r.p[0].y + r.block->base.y, r.p[0].z + r.block->base.z};
  for (const point& p : {at, r.p[1], r.p[2], r.p[3], r.p[4], r.p[5], r.dimArcPoint, r.arcLeaderEnd})
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  std::string name;
  for (;;) {
    name = std::string(kKvDimension.name) + "_" + std::to_string(ctx.wrapCounter);
    SymRec found;
    if (!FindSymbolByName(space, name, found)) break;
    ++ctx.wrapCounter;
  }
  // The picture is being defined under its block's name too: a dimension
  // inside it that shows the same block is cut there.
  DxfBlockImportState& st = DxfBlockImport();
  st.defining.push_back(BlockNameUpper(r.block->name));
  lgl_addr symAddr;
  const bool made = MakeBlockSymbol(space, *r.block, name, symAddr);
  st.defining.pop_back();
  if (!made) return false;
  SymRec sym;
  if (sym_getin(space, sym, symAddr, false)) {
    AtrRecord a;
    atr_init(a, kAtrInteger);
    SetAtrName(a, kKvDimension.name);
    a.value.intVal = 1;
    atr_add2sym(a, sym);
    sym_update(sym);
  }
  EntRecord e;
  ImportPrepare(e, kEntSymbol, r);
  e.spacing = 1.0;
  ImportNameInstance(e, name, symAddr);
  mat4 m;
  setident(m);
  cattran(m, at.x, at.y, at.z);
  e.matrix = m;
  if (!ImportStoreEntity(e, true, false)) return true;
  ImportAddIntAtr(e, kKvDimension.name, 1);
  ImportAddIntAtr(e, kKvDimType.name, r.dimensionType);
  // The definition points by their groups: 10, 11 the text, 13, 14, 15
  // and 16; in 12 where the picture was placed, from which the export
  // knows how far the instance has moved since.
  const point groups[7] = {r.p[1], r.p[5], at, r.p[2], r.p[3], r.p[4], r.dimArcPoint};
  for (int g = 0; g < 7; ++g) ImportAddPointAtr(e, KvNumberedName(kKvDimPoint, 10 + g), groups[g]);
  if (!r.measurementText.empty()) ImportAddStringAtr(e, kKvDimText.name, r.measurementText);
  ImportAddRealAtr(e, kKvDimLeader.name, r.leaderLength);
  ImportAddRealAtr(e, kKvDimAngle.name, r.rotation);
  ImportAddRealAtr(e, kKvDimTextAngle.name, r.textRotation);
  // Its style's factor and rounding, for the readers that draw it anew
  // from its record, and the unit its words count in.
  if (const double f = ImportDimLengthFactor(r); f != 1) ImportAddRealAtr(e, kKvDimLengthFactor.name, f);
  ImportDimensionWordsUnit(e, r);
  if (r.arcDimension) {
    ImportAddIntAtr(e, kKvDimArc.name, 4 | r.arcFlags);
    ImportAddRealAtr(e, kKvDimArcStart.name, r.startAngle);
    ImportAddRealAtr(e, kKvDimArcEnd.name, r.endAngle);
    ImportAddPointAtr(e, KvNumberedName(kKvDimPoint, 17), r.arcLeaderEnd);
  }
  const lgl_addr placed = e.addr;  // by value: the record is packed
  DxfBlockImport().instances.push_back(placed);
  return true;
}

void ImportDimension(const DxfEntity& r) {
  DxfImportContext& ctx = DxfImport();
  // Linear and aligned dimensions become the drawing's own; every other
  // kind keeps the picture its block holds.
  const int32_t type = r.dimensionType & 7;
  const int cls = r.arcDimension ? 0 : type == 0 ? 1 : type == 1 ? 2 : 0;
  if (cls == 0) {
    // A picture that holds itself, directly or through others, is cut at
    // the repeat.
    DxfBlockImportState& st = DxfBlockImport();
    // Without its picture the program has no kind for it: said, not lost
    // in silence.
    if (!r.block) {
      ImportLeftOut(kLeftOutNotStored);
      return;
    }
    if (BlockBeingDefined(r.block->name) || st.defining.size() >= kImportMaxBlockDepth) return;
    if (ImportDimensionPicture(r)) return;
    st.defining.push_back(BlockNameUpper(r.block->name));
    const BlockContextSave saved;
    ctx.baseOffset = point{saved.baseOffset.x + r.p[0].x, saved.baseOffset.y + r.p[0].y,
                           saved.baseOffset.z + r.p[0].z};
    ctx.wipeout = NilAddr();
    ctx.wipeoutPending = false;
    ConvertBlockRecords(r.block->entities, saved.layer, saved.lineType);
    st.defining.pop_back();
    return;
  }
  const point p1 = r.p[2], p2 = r.p[3], p3 = r.p[1];
  for (const point& p : {p1, p2, p3})
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
      ImportLeftOut(kLeftOutInvalid);
      return;
    }
  const int32_t orientation = p1.x == p2.x ? 1 : p1.y == p2.y ? 0 : cls == 2 ? 2 : 3;
  const double rotation = ImportSnapAngle(r.rotation);

  const int32_t oldOrientation = SavevarDimOrientation();
  const double oldRotation = SavevarDimRotateAngle();
  SetSavevarDimOrientation(orientation);
  SetSavevarDimRotateAngle(rotation);
  EntRecord e;
  DimEntInit(e, p1, p2, p3);
  SetSavevarDimOrientation(oldOrientation);
  SetSavevarDimRotateAngle(oldRotation);

  e.ltype = 1;
  e.weight = 1;
  e.pen = 0;
  e.layer = ctx.layer;
  e.color = r.colour;
  ImportTextStyle(e, r.style, r.oblique, r.widthFactor, r.height);
  EntDimension d = e.dim;
  d.txtmode = orientation;
  d.txtangle2 = ImportSnapAngle(r.textRotation);
  ImportDimensionSizes(r, d);
  // The style's colours are those of the dimension (by block).
  d.dimtxtclr = DxfImportColour(r.colour);
  d.dimticclr = d.dimtxtclr;
  const point text = r.p[5];
  if (std::isfinite(text.x) && std::isfinite(text.y) && (text.x != 0 || text.y != 0)) {
    d.p4 = text;
    d.txtplaced = 1;
  }
  e.dim = d;
  dim_recompute(e);
  // A text of the dimension's own: "<>" stands for the measurement, any
  // other text replaces it.
  std::string own = ImportDimensionText(r.measurementText);
  // The measurement as the file shows it, in the file's number format.
  const std::string fileOwn = own;
  DimensionFileFormat(e, r.block, AcadInsUnits(), own);
  dim_recompute(e);
  if (!ImportStoreEntity(e, true, false)) return;
  // What the dimension cannot say itself is kept for the export: a length
  // factor, and the file's own text where the block's words took its place.
  if (const double f = ImportDimLengthFactor(r); f != 1) ImportAddRealAtr(e, kKvDimLengthFactor.name, f);
  if (own != fileOwn) ImportAddStringAtr(e, kKvDimFileText.name, r.measurementText);
  // A dimension that does not count in units of its own shows the
  // block's words, which count in the file's.
  {
    const int32_t units = e.dim.dimint2;
    if (units >= 100 && units <= 110) {
      if (r.rounding > 0 && std::isfinite(r.rounding)) ImportAddRealAtr(e, kKvDimRounding.name, r.rounding);
    } else {
      ImportDimensionWordsUnit(e, r);
    }
  }
  if (own.empty() || own == "<>") return;
  const size_t measured = own.find("<>");
  if (measured == std::string::npos) {
    ImportAddStringAtr(e, "*Dim_NoDim*", "");
    ImportAddStringAtr(e, "*Dim_Prefix*", own.substr(0, 80));
  } else {
    if (measured > 0) ImportAddStringAtr(e, "*Dim_Prefix*", own.substr(0, std::min<size_t>(measured, 80)));
    // The dimension puts a blank between its value and its suffix.
    std::string suffix = own.substr(measured + 2);
    if (!suffix.empty() && suffix.front() == ' ') suffix.erase(0, 1);
    if (!suffix.empty()) ImportAddStringAtr(e, "*Dim_Suffix*", suffix.substr(0, 80));
  }
  EntRecord stored;
  if (!ent_get(stored, e.addr, false)) return;
  dim_recompute(stored);
  ImportUpdateEntity(stored, true);
}

void ImportViewport(const DxfEntity& r, int32_t sheetIndex) {
  if (!DxfImport().includePaperSpace) return;
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  DxfViewportRec vp;
  DxfViewportRecConvert(r, sheetIndex, vp);

  ViewRecord v;
  view_init(v);
  SetViewName(v, kImportViewportView);
  // The model-space window the viewport shows, at its paper size.
  const double modelHeight = vp.viewHeight > 0 ? vp.viewHeight : vp.height;
  const double modelWidth = vp.height > 0 ? modelHeight * vp.width / vp.height : vp.width;
  v.winX = vp.viewCentre.x - modelWidth / 2;
  v.winY = vp.viewCentre.y - modelHeight / 2;
  v.scaleIndex = 0;
  v.scaleFactor = modelHeight > 0 ? vp.height / modelHeight : 1.0;
  v.targetPnt = vp.viewTarget;
  v.eyePnt = point{vp.viewTarget.x + vp.viewDirection.x, vp.viewTarget.y + vp.viewDirection.y,
                   vp.viewTarget.z + vp.viewDirection.z};
  v.clipMin = point{vp.centre.x - vp.width / 2, vp.centre.y - vp.height / 2, 0};
  v.clipMax = point{vp.centre.x + vp.width / 2, vp.centre.y + vp.height / 2, 0};
  if (!view_add(v)) return;

  AtrRecord file;
  atr_init(file, kAtrLongString);
  SetAtrName(file, kImportViewportFile);
  SetAtrString(file, DxfBlockImport().importedName.substr(0, kAtrLongStringWidth));
  atr_link2view(file, v, space);
  AtrRecord marker;
  atr_init(marker, kAtrInteger);
  SetAtrName(marker, kViewAtrSheetViewport);
  marker.value.intVal = 1;
  atr_link2view(marker, v, space);
  for (const std::string& layer : vp.frozenLayers) {
    AtrRecord frozen;
    atr_init(frozen, kAtrLongString);
    SetAtrName(frozen, kImportViewportFrozen);
    SetAtrString(frozen, layer.substr(0, kAtrLongStringWidth));
    atr_link2view(frozen, v, space);
  }
  view_update(v, true);
}

}  // namespace krvn::dxf
