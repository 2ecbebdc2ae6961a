// Layers, header, line types, shape file and blocks of the DXF export.
#include "exchange/dwg/export_tables.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "exchange/dwg/dxf_layer_line_types.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/export_annotation.h"
#include "exchange/dwg/export_entities.h"
#include "exchange/dwg/export_objects.h"
#include "exchange/dwg/export_settings.h"
#include "exchange/dwg/kv_names.h"
#include "database/symbol_table.h"
#include "platform/paths.h"
#include "style_tables/linetypes/line_type_table.h"

namespace krvn::dxf {

namespace {

struct ShapeEntry {
  bool defined = false;
  std::vector<ShapeElement> elements;
};

struct TablesState {
  std::vector<ExportLayerNode> layers;
  ShapeEntry shapes[kLastLineType + 1];
  std::string shapeFileName;
  std::vector<std::pair<std::string, std::string>> blocks;  // upper-cased symbol name, block name
  // The line types of the files the layers were read from, by name (their
  // patterns in drawing units), and for each program line type one of
  // them made the first such layer's; the names defined with the writer.
  std::map<std::string, std::vector<double>> filePatterns;
  std::map<int32_t, std::string> fileTypeOf;
  std::set<std::string> fileTypesDefined;
  bool unitScaleFixed = false;  // the header has fixed it for this file
};

TablesState& Tables() {
  static TablesState t;
  return t;
}

bool SymIntMarker(TKVAddrSpace* space, lgl_addr first, std::string_view name) {
  AtrRecord a;
  return atr_findin(space, first, name, a) && a.atrtype == kAtrInteger && a.value.intVal == 1;
}

bool LayerHasAtr(TKVAddrSpace* space, lgl_addr first, std::string_view name) {
  AtrRecord a;
  return atr_findin(space, first, name, a);
}

bool LayerTakesPart(const LyrRecord& l, int32_t scope) { return scope != kLayerScopeOn || l.on != 0; }

ExportLayerNode LayerNodeOf(TKVAddrSpace* space, const LyrRecord& l, std::string_view suffix, bool on) {
  ExportLayerNode n;
  n.lineWeight = ExportLayerLineWeight(space, l);
  n.layer = l.addr;
  n.colour = DxfExportColour(l.color);
  n.trueColour = DxfExportTrueColour(l.color);
  n.on = on;
  n.locked = l.lock == 1;
  n.name = ExportLayerName(l, suffix);
  return n;
}

// The walk over the layers of symbols placed in the drawing (unless their
// layers are merged): each symbol layer once, with its 2D or 3D suffix
// where the automatic extraction applies.
struct SymbolLayerWalk {
  TKVAddrSpace* space;
  int32_t scope;
  bool layerControl;
  bool extract2D;
  bool extract3D;
  std::set<std::string> symbolsSeen;
  std::set<std::string> layersSeen;
  int32_t depth = 0;

  void Walk(const SymRec& def, int32_t extraction) {  // 0 plain, 2 or 3 inside an extraction
    if (++depth > 32) {
      --depth;
      return;
    }
    ChainWalkGuard guard;
    EntRecord e;
    for (lgl_addr at = def.entfirst; !isnil(at) && guard.Visit(at) && ent_getin(e, space, at, false); at = e.next) {
      LyrRecord l;
      if (!ReadLayerRecord(space, e.layer, l)) continue;
      const std::string full = AnsiUpperCase(GetFullLayerName(l));
      const bool only2D = LayerHasAtr(space, l.atrfirst, "*Show2DOnly");
      const bool only3D = LayerHasAtr(space, l.atrfirst, "*Show3DOnly");
      const bool on = !layerControl || l.on != 0;
      const bool stopOff = !on && layerControl && scope == kLayerScopeOn;
      SymRec nested;
      const bool isNested = e.kind == kEntSymbol && sym_getin(space, nested, e.sym.symaddr, false);
      auto record = [&](std::string_view suffix) {
        const std::string key = full + std::string(suffix);
        if (layersSeen.insert(key).second) ExportLayers().push_back(LayerNodeOf(space, l, suffix, on));
      };
      if ((only2D && extract2D) || extraction == 2) {
        if (stopOff) break;
        record("_2D");
        if (isNested) Walk(nested, 2);
        continue;
      }
      if ((only3D && extract3D) || extraction == 3) {
        if (stopOff) break;
        record("_3D");
        if (isNested) Walk(nested, 3);
        continue;
      }
      if ((only2D || only3D) && (extract2D || extract3D)) continue;
      if (stopOff) break;
      record("");
      if (isNested) Walk(nested, 0);
    }
    --depth;
  }
};

// For a layer read from a DXF or DWG file, the line type every entity of
// it has, when they share one that is not continuous: the layer's own line
// type as the file had it (the import gives each entity the line type of
// its layer). Entities of that line type are then written by layer. The
// program's own layers have no line type.
std::string LayerLineType(TKVAddrSpace* space, const LyrRecord& l) {
  const std::string continuous = "CONTINUOUS";
  if (DwgExportSettings().explodeLineTypes || l.entcount <= 0 || !LayerHasAtr(space, l.atrfirst, "LYR_ACAD"))
    return continuous;
  int32_t common = 0;
  ChainWalkGuard guard;
  EntRecord e;
  for (lgl_addr at = l.entfirst; !isnil(at) && guard.Visit(at) && ent_getin(e, space, at, false); at = e.next) {
    if (ent_ispspace(e, false)) continue;
    if (common == 0) common = e.ltype;
    else if (e.ltype != common) return continuous;
  }
  return common > 1 ? ExportLinetypeName(common) : continuous;
}

// The file's line type of that name, defined with the writer once per
// file: its pattern at the file's unit scale, straight dashes.
void DefineFileLineType(const std::string& name) {
  TablesState& t = Tables();
  if (t.shapes[0].defined || !t.unitScaleFixed || t.fileTypesDefined.count(name)) return;
  const auto it = t.filePatterns.find(name);
  if (it == t.filePatterns.end()) return;
  ComplexLinetypeRec rec;
  rec.name = name;
  rec.number = 1;
  rec.straight = true;
  const double s = ExportScale();
  for (double d : it->second) rec.dashes.push_back(s > 0 ? d / s : d);
  AddComplexLinetype(rec);
  t.fileTypesDefined.insert(name);
}

// The node's line type as the file it was read from had it, when the layer
// keeps one and line types are written.
bool KeepFileLineType(TKVAddrSpace* space, const LyrRecord& l, ExportLayerNode& n) {
  TablesState& t = Tables();
  FileLineType f;
  if (t.shapes[0].defined || !FileLayerLineTypeOf(space, l, f)) return false;
  std::string name = AnsiUpperCase(f.name);
  if (name.size() > kExpNameMax) name.resize(kExpNameMax);
  n.lineType = name;
  if (name == "CONTINUOUS") return true;
  n.lineTypeNumber = f.number;
  t.filePatterns.emplace(name, std::move(f.dashes));
  if (f.number > 1) t.fileTypeOf.emplace(f.number, name);
  return true;
}

}  // namespace

// ---- layers -------------------------------------------------------------------------------

int32_t ExportLayerLineWeight(TKVAddrSpace* space, const LyrRecord& l) {
  AtrRecord a;
  if (!space || isnil(l.atrfirst) || !atr_findin(space, l.atrfirst, kKvLineWeight.name, a) || a.atrtype != kAtrInteger)
    return -3;
  return a.value.intVal;
}

std::string ExportLayerNameOf(std::string_view fullName, std::string_view suffix, int32_t releaseCode) {
  std::string name = AnsiUpperCase(fullName) + std::string(suffix);
  for (char& ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    bool bad;
    if (releaseCode <= kRelease14) {
      bad = !(c == '$' || c == '-' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
              (c >= 'a' && c <= 'z'));
    } else {
      bad = c == '"' || c == '`' || c == '*' || c == ',' || c == '/' || c == ':' || c == '<' || c == '=' ||
            c == '>' || c == '?' || c == '\\' || c == '|';
    }
    if (bad) ch = '_';
  }
  if (name.size() > kExpLayerNameMax) name.resize(kExpLayerNameMax);
  return name;
}

std::string ExportLayerName(const LyrRecord& layer, std::string_view suffix) {
  return ExportLayerNameOf(GetFullLayerName(layer), suffix, DwgExportSettings().releaseCode);
}

std::vector<ExportLayerNode>& ExportLayers() { return Tables().layers; }

void ExportLayerListFree() {
  TablesState& t = Tables();
  t.layers.clear();
  t.filePatterns.clear();
  t.fileTypeOf.clear();
  t.fileTypesDefined.clear();
  t.unitScaleFixed = false;
}

lgl_addr ExportLayerList(TKVAddrSpace* space, int32_t scope) {
  ExportLayerListFree();
  if (!space) return NilAddr();
  // A drawing read from a DXF or DWG file has the file's layers (the import
  // marks them); a layer of the program's own beside them that holds
  // nothing (the first layer of the new drawing the file was read into) is
  // not one the drawing had, and is left out.
  bool imported = false;
  {
    ChainWalkGuard guard;
    LyrRecord l;
    for (lgl_addr a = space->firstLayer; !imported && !isnil(a) && guard.Visit(a) && ReadLayerRecord(space, a, l);
         a = l.next)
      imported = LayerHasAtr(space, l.atrfirst, "LYR_ACAD");
  }
  ChainWalkGuard guard;
  LyrRecord l;
  std::vector<LyrRecord> taking;
  for (lgl_addr a = space->firstLayer; !isnil(a) && guard.Visit(a) && ReadLayerRecord(space, a, l); a = l.next) {
    if (!LayerTakesPart(l, scope)) continue;
    taking.push_back(l);
    if (lyr_ispspace(l, false)) continue;
    if (imported && l.entcount <= 0 && !LayerHasAtr(space, l.atrfirst, "LYR_ACAD")) continue;
    ExportLayers().push_back(LayerNodeOf(space, l, "", l.on != 0));
    if (!KeepFileLineType(space, l, ExportLayers().back())) ExportLayers().back().lineType = LayerLineType(space, l);
  }
  if (!DwgExportSettings().mergeSymbolLayers) {
    SymbolLayerWalk walk{space,
                         scope,
                         Read_Ini_Bool("Symbols", "Default Layer Control", false),
                         Read_Ini_Bool("General", "Auto Extract 2D Symbol", false),
                         Read_Ini_Bool("General", "Auto Extract 3D Symbol", false),
                         {},
                         {}};
    for (const LyrRecord& layer : taking) {
      ChainWalkGuard entities;
      EntRecord e;
      for (lgl_addr at = layer.entfirst; !isnil(at) && entities.Visit(at) && ent_getin(e, space, at, false);
           at = e.next) {
        if (e.kind != kEntSymbol || ent_ispspace(e, false)) continue;
        SymRec def;
        if (!sym_getin(space, def, e.sym.symaddr, false)) continue;
        if (!walk.symbolsSeen.insert(AnsiUpperCase(def.name.str())).second) continue;
        walk.Walk(def, 0);
      }
    }
  }
  return SavevarCurrentLayer();
}

std::string ExportLayerLineTypeOf(lgl_addr layer) {
  for (const ExportLayerNode& n : ExportLayers())
    if (eq_lgl_addr(n.layer, layer)) return n.lineType;
  return "CONTINUOUS";
}

std::string ExportEntityLinetypeName(int32_t number, lgl_addr layer) {
  const ExportLayerNode* node = nullptr;
  for (const ExportLayerNode& n : ExportLayers())
    if (eq_lgl_addr(n.layer, layer)) {
      node = &n;
      break;
    }
  if (node && node->lineTypeNumber > 1 && number == node->lineTypeNumber && !Tables().shapes[0].defined) {
    DefineFileLineType(node->lineType);
    return "BYLAYER";
  }
  const std::string name = ExportLinetypeName(number);
  if (node && name != "CONTINUOUS" && name == node->lineType) return "BYLAYER";
  return name;
}

std::string ExportLayerOf(lgl_addr layer) {
  for (ExportLayerNode& n : ExportLayers())
    if (eq_lgl_addr(n.layer, layer)) {
      n.used = true;
      return n.name.substr(0, kExpLayerNameMax);
    }
  return "0";
}

// ---- header --------------------------------------------------------------------------------

ExportHeaderRec ExportHeader(TKVAddrSpace* space) {
  ExportHeaderRec h;
  h.unitFormat = ExportUnitsSetup(true);
  h.insUnits = ExportInsUnitsOf(ExportUnitRowOf(SavevarUnitSystem(), As1100ExportsAsMm()));
  h.metric = h.insUnits != 1;
  const double s = ExportScale();
  point mn{0, 0, 0}, mx{0, 0, 0};
  LyrRecord current;
  if (space && ReadLayerRecord(space, SavevarCurrentLayer(), current)) {
    const point lo = current.extmin, hi = current.extmax;
    mn = lo;
    mx = hi;
  }
  if (space) {
    ChainWalkGuard guard;
    LyrRecord l;
    for (lgl_addr a = space->firstLayer; !isnil(a) && guard.Visit(a) && ReadLayerRecord(space, a, l); a = l.next) {
      if (!l.on || l.entcount <= 0) continue;
      const point lmin = l.extmin;
      const point lmax = l.extmax;
      mn.x = std::min(mn.x, lmin.x);
      mn.y = std::min(mn.y, lmin.y);
      mx.x = std::max(mx.x, lmax.x);
      mx.y = std::max(mx.y, lmax.y);
    }
  }
  if (mn.x > mx.x || mn.y > mx.y) mn = mx = point{0, 0, 0};
  h.viewCentre = ExportPoint(point{(mn.x + mx.x) / 2, (mn.y + mx.y) / 2, 0});
  h.viewCentre.z = 0;
  h.viewHeight = mx.y - mn.y;
  h.extMin = ExportPoint(mn);
  h.extMax = ExportPoint(mx);
  h.extMinX = mn.x / s;
  h.extMinY = mn.y / s;
  h.extMaxX = mx.x / s;
  h.extMaxY = mx.y / s;
  h.elevation = SavevarZBase() / s;
  h.thickness = (SavevarZHeight() - SavevarZBase()) / s;
  return h;
}

// ---- line types and the shape file ---------------------------------------------------------

void ExportShapeTableReset(bool allContinuous, const std::string& shapeFileName) {
  for (ShapeEntry& e : Tables().shapes) e = ShapeEntry{};
  Tables().shapes[0].defined = allContinuous;
  Tables().shapes[1].defined = true;
  Tables().shapeFileName = shapeFileName;
}

const std::string& ExportShapeFileName() { return Tables().shapeFileName; }

std::vector<ShapeElement> ExportShapeElements(const std::vector<std::pair<double, double>>& segments,
                                              int32_t& length) {
  std::vector<std::pair<double, double>> raw;
  std::vector<bool> down;
  double r = 0;
  for (auto [x, y] : segments) {
    const bool up = x > 50;
    if (up) x -= 100;
    raw.emplace_back(x, y);
    down.push_back(!up);
    r = std::max({r, std::fabs(x), std::fabs(y)});
  }
  if (r == 0) r = 100;
  std::vector<ShapeElement> out;
  int32_t sum = 0, hi = 0, lo = 0;
  for (size_t i = 0; i < raw.size(); ++i) {
    ShapeElement e;
    e.x = static_cast<int32_t>(std::lround(raw[i].first * 100.0 / r));
    e.y = static_cast<int32_t>(std::lround(raw[i].second * 100.0 / r));
    e.penDown = down[i];
    sum += e.x;
    hi = std::max(hi, sum);
    lo = std::min(lo, sum);
    out.push_back(e);
  }
  length = hi - lo;
  return out;
}

std::string ExportLinetypeName(int32_t number) {
  TablesState& t = Tables();
  if (number < 1 || number > kLastLineType || t.shapes[0].defined) number = 1;
  if (const auto file = t.fileTypeOf.find(number); file != t.fileTypeOf.end()) {
    DefineFileLineType(file->second);
    return file->second;
  }
  line_desc desc;
  const bool known = number == 1 || GetLineTypeDesc(number, desc);
  if (!known) number = 1;
  std::string name = number == 1 ? std::string("CONTINUOUS") : AnsiUpperCase(desc.name);
  if (name.empty()) {
    number = 1;
    name = "CONTINUOUS";
  }
  if (name.size() > kExpNameMax) name.resize(kExpNameMax);
  ShapeEntry& entry = t.shapes[number];
  if (!entry.defined) {
    ComplexLinetypeRec rec;
    rec.name = name;
    if (number <= 4) {
      rec.number = -number;
    } else {
      std::vector<std::pair<double, double>> segments;
      for (size_t i = 0; i < desc.segments.size() && i < desc.count; ++i)
        segments.emplace_back(desc.segments[i].x, desc.segments[i].y);
      int32_t length = 0;
      entry.elements = ExportShapeElements(segments, length);
      rec.number = number;
      rec.inverseLength = length == 0 ? 0.01 : 1.0 / length;
      rec.shapeFile = t.shapeFileName;
      rec.straight = true;
      for (const ShapeElement& el : entry.elements) {
        if (el.y != 0) rec.straight = false;
        if (el.x == 0 && !el.penDown) continue;
        const double along = std::abs(el.x) * rec.inverseLength;
        const double dash = el.penDown ? along : -along;
        // Moves of one pen state in a row are one dash (or gap).
        if (!rec.dashes.empty() && dash != 0 && rec.dashes.back() != 0 && (dash > 0) == (rec.dashes.back() > 0))
          rec.dashes.back() += dash;
        else
          rec.dashes.push_back(dash);
      }
    }
    AddComplexLinetype(rec);
    entry.defined = true;
  }
  return name;
}

std::string ExportShapeFileBytes() {
  const TablesState& t = Tables();
  std::vector<int32_t> numbers;
  for (int32_t n = kFirstUserLineType; n <= kLastLineType; ++n)
    if (t.shapes[n].defined) numbers.push_back(n);
  if (numbers.empty()) return {};
  std::string b = "AutoCAD-86 shapes 1.0";
  b += '\r';
  b += '\n';
  b += '\x1a';
  auto i16 = [&b](int32_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
  };
  i16(numbers.front());
  i16(numbers.back());
  i16(static_cast<int32_t>(numbers.size()));
  for (int32_t n : numbers) {
    i16(n);
    i16(static_cast<int32_t>(4 * t.shapes[n].elements.size() + 2));
  }
  for (int32_t n : numbers) {
    b += '\0';
    for (const ShapeElement& e : t.shapes[n].elements) {
      b += static_cast<char>(e.penDown ? 1 : 2);
      b += static_cast<char>(8);
      b += static_cast<char>(static_cast<int8_t>(e.x));
      b += static_cast<char>(static_cast<int8_t>(e.y));
    }
    b += '\0';
  }
  b += "EOF";
  return b;
}

void ExportShapeFile(const std::string& folder) {
  if (Tables().shapeFileName.empty()) return;
  const std::string path = folder + Tables().shapeFileName;
  if (platform::FileExists(path)) platform::DeleteFile(path);
  const std::string bytes = ExportShapeFileBytes();
  if (bytes.empty()) return;
  if (platform::WriteWholeFile(path, bytes) != 0) wrterri(kMsgShapeFileFailed, true);
}

// ---- blocks ---------------------------------------------------------------------------------

std::string ExportBlockName(std::string_view symbolName) {
  std::string name = AnsiUpperCase(TrimBlanks(symbolName));
  const size_t cut = name.find_last_of(":\\/");
  if (cut != std::string::npos) name.erase(0, cut + 1);
  if (name.size() > kExpNameMax) name.resize(kExpNameMax);
  auto taken = [](const std::string& n) {
    for (const auto& b : Tables().blocks)
      if (b.second == n) return true;
    return false;
  };
  if (!taken(name)) return name;
  for (int32_t i = 0;; ++i) {
    std::string candidate = name + std::to_string(i);
    if (!taken(candidate)) return candidate;
  }
}

std::string ExportBlockNameOf(std::string_view symbolName) {
  const std::string upper = AnsiUpperCase(symbolName);
  for (const auto& b : Tables().blocks)
    if (b.first == upper) return b.second;
  return {};
}

void ExportBlockListFree() { Tables().blocks.clear(); }

bool ExportSymbolBlock(TKVAddrSpace* space, const SymRec& symbol, int32_t scope, bool evenWrapped) {
  // A dimension's picture is written as its DIMENSION's block, or as a
  // block of its own where an instance cannot go out as the DIMENSION.
  if (!evenWrapped)
    for (const char* marker : {"KV_ARC", "KV_CIRCLE", "KV_POLYLINE", "KV_SPLINE", "KV_DIM"})
      if (SymIntMarker(space, symbol.atrfirst, marker)) return false;
  const std::string symbolName = symbol.name.str();
  const std::string block = ExportBlockName(symbolName);
  if (!CreateNewBlock(block, symbolName)) return false;
  Tables().blocks.emplace_back(AnsiUpperCase(symbolName), block);
  const bool extract2D = Read_Ini_Bool("General", "Auto Extract 2D Symbol", false);
  const bool extract3D = Read_Ini_Bool("General", "Auto Extract 3D Symbol", false);
  const bool layerControl = Read_Ini_Bool("Symbols", "Default Layer Control", false);
  int32_t flags = 0;
  ChainWalkGuard guard;
  EntRecord e;
  for (lgl_addr at = symbol.entfirst; !isnil(at) && guard.Visit(at) && ent_getin(e, space, at, false); at = e.next) {
    LyrRecord l;
    const bool layerRead = ReadLayerRecord(space, e.layer, l);
    if (layerRead) {
      const bool only2D = LayerHasAtr(space, l.atrfirst, "*Show2DOnly");
      const bool only3D = LayerHasAtr(space, l.atrfirst, "*Show3DOnly");
      if (only2D && !only3D && !extract2D && extract3D) continue;
      if (only3D && !only2D && !extract3D && extract2D) continue;
    }
    if (e.kind == kEntAtrText && (e.atext.atflags & 1) == 0) flags = 2;
    if (layerControl && scope == kLayerScopeOn && layerRead && !l.on) continue;
    if (evenWrapped) ExportPictureEntity(e);
    else ExportEntity(e);
  }
  EndBlock(flags);
  return true;
}

bool ExportBlocks(TKVAddrSpace* space, int32_t scope) {
  const DwgExportSettingsRec& settings = DwgExportSettings();
  ExportShapeTableReset(settings.explodeLineTypes, Tables().shapeFileName);
  ExportDimensionReset();
  // The layers' line types of the files they were read from, now that the
  // unit scale is fixed.
  Tables().unitScaleFixed = true;
  for (const ExportLayerNode& n : ExportLayers())
    if (n.lineTypeNumber > 0) DefineFileLineType(n.lineType);
  wrtmsg(msg_get(kMsgExportBlocks), false);
  std::vector<lgl_addr> chain;
  {
    lgl_addr a;
    // The chain of the drawing written, which for a referenced drawing is
    // not the active one.
    a = SymAnchorOf(space).first;
    if (isnil(a)) setnil(a);
    ChainWalkGuard guard;
    SymRec r;
    while (!isnil(a) && guard.Visit(a) && sym_getin(space, r, a, false)) {
      chain.push_back(a);
      sym_next(a, r);
    }
  }
  std::set<uint64_t> placed;
  if (scope == kLayerScopeOn) {
    ChainWalkGuard guard;
    LyrRecord l;
    for (lgl_addr a = space->firstLayer; !isnil(a) && guard.Visit(a) && ReadLayerRecord(space, a, l); a = l.next) {
      if (!l.on) continue;
      ChainWalkGuard entities;
      EntRecord e;
      for (lgl_addr at = l.entfirst; !isnil(at) && entities.Visit(at) && ent_getin(e, space, at, false); at = e.next)
        if (e.kind == kEntSymbol) placed.insert(lgl_addr_key(e.sym.symaddr));
    }
  }
  const auto total = static_cast<int32_t>(chain.size());
  const int32_t step = std::max(1, total / 100);
  int32_t count = 0;
  for (lgl_addr a : chain) {
    SymRec r;
    if (!sym_getin(space, r, a, false)) continue;
    if (scope == kLayerScopeOn && !placed.count(lgl_addr_key(a))) continue;
    if (ExportBlockNameOf(r.name.str()).empty()) ExportSymbolBlock(space, r, scope);
    ++count;
    if (count % step == 0) {
      const auto percent = static_cast<int32_t>(std::lround(count * 100.0 / total));
      wrtmsg(msg_get(kMsgExportBlocksProgress) + " " + std::to_string(percent) + " " + msg_get(kMsgExportProgressTail),
             false);
      if (endpressed()) return false;
    }
  }
  return true;
}

}  // namespace krvn::dxf
