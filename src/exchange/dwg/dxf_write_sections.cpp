// The parts of a DXF file made when it is saved: the header, the classes,
// the tables, the block records and blocks, the objects, and the arrow and
// terminator blocks the dimensions insert.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

#include "exchange/dwg/dxf_write_state.h"

namespace krvn::dxf::dxf_write {

// ---- tables and sections -----------------------------------------------------------------

namespace {

void HeaderSection(std::string& s) {
  Writer& w = Wr();
  Out o(s);
  o.Str(0, "SECTION");
  o.Str(2, "HEADER");
  o.Str(9, "$ACADVER");
  o.Str(1, R2000() ? "AC1015" : "AC1009");
  if (R2000()) {
    o.Str(9, "$DWGCODEPAGE");
    o.Str(3, "ANSI_1252");
    o.Str(9, "$HANDSEED");
    o.Handle(5, w.nextHandle + 16);
  }
  o.Str(9, "$INSBASE");
  o.Pt(10, point{0, 0, 0});
  o.Str(9, "$EXTMIN");
  o.Pt(10, w.header.extMin);
  o.Str(9, "$EXTMAX");
  o.Pt(10, w.header.extMax);
  o.Str(9, "$LIMMIN");
  o.Pt2(10, point{w.header.extMinX, w.header.extMinY, 0});
  o.Str(9, "$LIMMAX");
  o.Pt2(10, point{w.header.extMaxX, w.header.extMaxY, 0});
  o.Str(9, "$CLAYER");
  o.Str(8, w.currentLayer);
  o.Str(9, "$ELEVATION");
  o.Real(40, w.header.elevation);
  o.Str(9, "$THICKNESS");
  o.Real(40, w.header.thickness);
  o.Str(9, "$LUNITS");
  o.Int(70, w.header.unitFormat);
  if (R2000()) {
    o.Str(9, "$INSUNITS");
    o.Int(70, w.header.insUnits);
    o.Str(9, "$MEASUREMENT");
    o.Int(70, w.header.metric ? 1 : 0);
  }
  o.Str(0, "ENDSEC");
}

void ClassesSection(std::string& s) {
  if (!R2000()) return;
  Out o(s);
  o.Str(0, "SECTION");
  o.Str(2, "CLASSES");
  if (!Wr().clips.empty()) {
    o.Str(0, "CLASS");
    o.Str(1, "SPATIAL_FILTER");
    o.Str(2, "AcDbSpatialFilter");
    o.Str(3, "ObjectDBX Classes");
    o.Int(90, 0);
    o.Int(280, 0);
    o.Int(281, 0);
  }
  if (Wr().wipeouts) {
    o.Str(0, "CLASS");
    o.Str(1, "WIPEOUT");
    o.Str(2, "AcDbWipeout");
    o.Str(3, "WipeOut");
    o.Int(90, 127);
    o.Int(280, 0);
    o.Int(281, 1);
  }
  o.Str(0, "ENDSEC");
}

void TableStart(Out& o, std::string_view name, uint32_t handle, int64_t count) {
  o.Str(0, "TABLE");
  o.Str(2, name);
  if (R2000()) {
    o.Handle(5, handle);
    o.Handle(330, 0);
    o.Str(100, "AcDbSymbolTable");
  }
  o.Int(70, count);
}

void TableEntry(Out& o, std::string_view type, uint32_t handle, uint32_t owner, std::string_view subclass) {
  Start(o, type, handle, owner);
  if (R2000()) {
    o.Str(100, "AcDbSymbolTableRecord");
    o.Str(100, subclass);
  }
}

void LtypeEntry(Out& o, std::string_view name, uint32_t handle, std::string_view description,
                const std::vector<double>& dashes) {
  TableEntry(o, "LTYPE", handle, kHLtypeTable, "AcDbLinetypeTableRecord");
  o.Str(2, name);
  o.Int(70, 0);
  o.Str(3, description);
  o.Int(72, 65);
  o.Int(73, static_cast<int64_t>(dashes.size()));
  double total = 0;
  for (double d : dashes) total += std::fabs(d);
  o.Real(40, total);
  for (double d : dashes) {
    o.Real(49, d);
    if (R2000()) o.Int(74, 0);
  }
}

// A line type the table holds (a layer names only those).
bool KnownLinetype(const std::string& name) {
  for (const Linetype& lt : Wr().linetypes)
    if (lt.rec.name == name) return true;
  return name == "CONTINUOUS";
}

// The built-in types 2 to 4 as simple dash patterns.
std::vector<double> BuiltinDashes(int32_t type) {
  switch (type) {
    case 2: return {0.5, -0.25};
    case 3: return {0.0, -0.25};
    case 4: return {0.5, -0.25, 0.0, -0.25};
    default: return {};
  }
}

}  // namespace

uint32_t ShapeStyleHandle(const std::string& file) {
  for (const ShapeStyle& st : Wr().shapeStyles)
    if (st.file == file) return st.handle;
  return 0;
}

namespace {

// The fields of a dimension style and the DIMSTYLE variables they fill.
// The sizes are those the dimension's geometry block is drawn with, in file
// units, so the scale is 1.
//
//   field                         group  variable
//   sizes: text height             140   DIMTXT
//   sizes: arrow size               41   DIMASZ
//   sizes: tick size               142   DIMTSZ (ticks in place of arrows when above 0)
//   sizes: extension offset         42   DIMEXO
//   sizes: extension beyond         44   DIMEXE
//   sizes: text gap                147   DIMGAP
//   sizes: baseline step            43   DIMDLI
//   sizes: overrun                  46   DIMDLE
//   sizes: tolerances           47, 48   DIMTP, DIMTM
//   length factor                  144   DIMLFAC
//   rounding                        45   DIMRND (when above 0)
//   post                             3   DIMPOST (when not empty)
//                                   40   DIMSCALE 1
//   colour, second colour      176, 177  DIMCLRD, DIMCLRE
//   text colour                    178   DIMCLRT
//   flag 0 (tolerance)              71   DIMTOL
//   flag 1 (limits)                 72   DIMLIM
//   flag 2, flag 3             73, 74    DIMTIH, DIMTOH
//   flags 7, 8 (arrows drawn)   76, 75   DIMSE2, DIMSE1 (negated)
//   flag 9                          77   DIMTAD
//   unit format (2000)             277   DIMLUNIT (decimal for a number of places)
//   places, leading zero,     271, 78,   DIMDEC, DIMZIN, DIMDSEP: those of
//     decimal sign (2000)          278     the number the dimension shows
//   text style (2000)              340   DIMTXSTY
//   terminator kind                  5   DIMBLK (R12, by name), 342 (2000, its block record)
//
// Readers that draw a dimension from its style know the standard arrows by
// their block names: dots as "_DOT" (filled) or "_DOTBLANK" (a ring), each
// DIMASZ across; ticks are DIMTSZ, arrowheads the default closed one.
std::string TerminatorBlockName(const DimStyleRec& r) {
  if (r.terminator != 2) return {};
  return r.flags[5] ? "_DOT" : "_DOTBLANK";
}

uint32_t BlockRecordOf(std::string_view name) {
  for (const Block& b : Wr().blocks)
    if (b.name == name) return b.record;
  return 0;
}

void DimStyleEntry(Out& o, const DimStyle& d) {
  const DimStyleRec& r = d.rec;
  const DimStyleSizes& z = r.sizes;
  TableEntry(o, "DIMSTYLE", d.handle, kHDimstyleTable, "AcDbDimStyleTableRecord");
  o.Str(2, DimStyleName(d.number));
  o.Int(70, 0);
  if (!r.post.empty()) o.Str(3, r.post);
  o.Real(40, 1.0);
  o.Real(41, z.arrowSize);
  o.Real(42, z.extensionOffset);
  o.Real(43, z.baselineStep);
  o.Real(44, z.extensionBeyond);
  o.Real(46, z.overrun);
  o.Real(47, z.plusTolerance);
  o.Real(48, z.minusTolerance);
  o.Real(140, z.textHeight);
  o.Real(142, z.tickSize);
  o.Real(144, r.lengthFactor);
  if (r.rounding > 0) o.Real(45, r.rounding);
  o.Real(147, z.textGap);
  o.Int(71, r.flags[0] ? 1 : 0);
  o.Int(72, r.flags[1] ? 1 : 0);
  o.Int(73, r.flags[2] ? 1 : 0);
  o.Int(74, r.flags[3] ? 1 : 0);
  o.Int(75, r.flags[8] ? 0 : 1);
  o.Int(76, r.flags[7] ? 0 : 1);
  o.Int(77, r.flags[9] ? 1 : 0);
  auto colour = [](int32_t c) { return c >= 0 && c <= 256 ? c : 0; };
  o.Int(176, colour(r.colour));
  o.Int(177, colour(r.colour2));
  o.Int(178, colour(r.text.colour));
  const std::string terminator = TerminatorBlockName(r);
  if (R2000()) {
    // A number of decimal places is a decimal number: the style states
    // decimal units for it, whatever the drawing's units, or a reader
    // shows feet and inches where the dimension shows that number.
    o.Int(277, r.decimals >= 0 ? 2 : r.unitFormat);
    if (r.decimals >= 0) {
      o.Int(271, std::clamp(r.decimals, 0, 8));
      o.Int(78, r.leadingZero ? 0 : 4);
      o.Int(278, static_cast<unsigned char>(r.separator));
    }
    uint32_t style = kHStyleStandard;
    for (const TextStyle& t : Wr().textStyles)
      if (t.name == d.textStyle) style = t.handle;
    o.Handle(340, style);
    if (const uint32_t record = terminator.empty() ? 0 : BlockRecordOf(terminator)) o.Handle(342, record);
  } else if (!terminator.empty()) {
    o.Str(5, terminator);
  }
}

// A text style at free height, unit width, upright.
void StyleEntry(Out& o, uint32_t handle, std::string_view name, int32_t flags, std::string_view file) {
  TableEntry(o, "STYLE", handle, kHStyleTable, "AcDbTextStyleTableRecord");
  o.Str(2, name);
  o.Int(70, flags);
  o.Real(40, 0.0);
  o.Real(41, 1.0);
  o.Real(50, 0.0);
  o.Int(71, 0);
  o.Real(42, 0.2);
  o.Str(3, file);
  o.Str(4, "");
}

void TablesSection(std::string& s) {
  Writer& w = Wr();
  Out o(s);
  const bool r2000 = R2000();
  o.Str(0, "SECTION");
  o.Str(2, "TABLES");

  TableStart(o, "VPORT", kHVportTable, 1);
  TableEntry(o, "VPORT", kHVportActive, kHVportTable, "AcDbViewportTableRecord");
  o.Str(2, "*ACTIVE");
  o.Int(70, 0);
  o.Pt2(10, point{0, 0, 0});
  o.Pt2(11, point{1, 1, 0});
  o.Pt2(12, w.header.viewCentre);
  o.Real(40, w.header.viewHeight > 0 ? w.header.viewHeight : 1);
  o.Real(41, 1.0);
  o.Str(0, "ENDTAB");

  const int64_t fixedTypes = r2000 ? 3 : 1;
  TableStart(o, "LTYPE", kHLtypeTable, fixedTypes + static_cast<int64_t>(w.linetypes.size()));
  if (r2000) {
    LtypeEntry(o, "ByBlock", kHLtByBlock, "", {});
    LtypeEntry(o, "ByLayer", kHLtByLayer, "", {});
  }
  LtypeEntry(o, "CONTINUOUS", kHLtContinuous, "Solid line", {});
  for (const Linetype& lt : w.linetypes) {
    const ComplexLinetypeRec& r = lt.rec;
    if (r.number < 0) {
      LtypeEntry(o, r.name, lt.handle, r.name, BuiltinDashes(-r.number));
      continue;
    }
    // A straight pattern is its dashes; one with sideways moves needs the
    // shape file, which release 12 cannot name: there its dashes along the
    // line stand for it.
    if (!r2000 || r.straight) {
      LtypeEntry(o, r.name, lt.handle, r.name, r.dashes);
      continue;
    }
    // A pattern of the program: one element, its shape scaled to a unit length.
    TableEntry(o, "LTYPE", lt.handle, kHLtypeTable, "AcDbLinetypeTableRecord");
    o.Str(2, r.name);
    o.Int(70, 0);
    o.Str(3, r.name);
    o.Int(72, 65);
    o.Int(73, 1);
    o.Real(40, 1.0);
    o.Real(49, 1.0);
    o.Int(74, 4);
    o.Int(75, r.number);
    o.Handle(340, ShapeStyleHandle(r.shapeFile));
    o.Real(46, r.inverseLength);
    o.Real(50, 0.0);
    o.Real(44, 0.0);
    o.Real(45, 0.0);
  }
  o.Str(0, "ENDTAB");

  TableStart(o, "LAYER", kHLayerTable, static_cast<int64_t>(w.layers.size()));
  for (size_t i = 0; i < w.layers.size(); ++i) {
    const ExportLayerNode& l = w.layers[i];
    TableEntry(o, "LAYER", w.layerHandles[i], kHLayerTable, "AcDbLayerTableRecord");
    o.Str(2, Cut(l.name, kExpLayerNameMax));
    o.Int(70, l.locked ? 4 : 0);
    const int32_t colour = l.colour >= 1 && l.colour <= 255 ? l.colour : 7;
    o.Int(62, l.on ? colour : -colour);
    if (r2000 && l.trueColour >= 0) o.Int(420, l.trueColour);
    o.Str(6, l.lineType.empty() || !KnownLinetype(l.lineType) ? std::string("CONTINUOUS") : Cut(l.lineType, kExpNameMax));
    if (r2000) {
      o.Int(370, l.lineWeight >= 0 && StandardLineWeight(l.lineWeight) ? l.lineWeight : -3);
      o.Handle(390, kHPlaceholder);
    }
  }
  o.Str(0, "ENDTAB");

  TableStart(o, "STYLE", kHStyleTable,
             1 + static_cast<int64_t>(w.shapeStyles.size() + w.textStyles.size()));
  StyleEntry(o, kHStyleStandard, "STANDARD", 0, "txt");
  for (const ShapeStyle& st : w.shapeStyles) StyleEntry(o, st.handle, "", 1, st.file);  // flag 1: a shape file
  for (const TextStyle& st : w.textStyles) StyleEntry(o, st.handle, st.name, 0, st.file);
  o.Str(0, "ENDTAB");

  TableStart(o, "VIEW", kHViewTable, 0);
  o.Str(0, "ENDTAB");
  TableStart(o, "UCS", kHUcsTable, 0);
  o.Str(0, "ENDTAB");

  TableStart(o, "APPID", kHAppidTable, 1);
  TableEntry(o, "APPID", kHAppidAcad, kHAppidTable, "AcDbRegAppTableRecord");
  o.Str(2, "ACAD");
  o.Int(70, 0);
  o.Str(0, "ENDTAB");

  TableStart(o, "DIMSTYLE", kHDimstyleTable, 1 + static_cast<int64_t>(w.dimStyles.size()));
  if (r2000) o.Str(100, "AcDbDimStyleTable");
  TableEntry(o, "DIMSTYLE", kHDimStandard, kHDimstyleTable, "AcDbDimStyleTableRecord");
  o.Str(2, "STANDARD");
  o.Int(70, 0);
  for (const DimStyle& d : w.dimStyles) DimStyleEntry(o, d);
  o.Str(0, "ENDTAB");

  if (r2000) {
    TableStart(o, "BLOCK_RECORD", kHBlockRecordTable, 2 + static_cast<int64_t>(w.blocks.size()));
    TableEntry(o, "BLOCK_RECORD", kHModelRecord, kHBlockRecordTable, "AcDbBlockTableRecord");
    o.Str(2, "*Model_Space");
    o.Handle(340, kHModelLayout);
    TableEntry(o, "BLOCK_RECORD", kHPaperRecord, kHBlockRecordTable, "AcDbBlockTableRecord");
    o.Str(2, "*Paper_Space");
    o.Handle(340, kHPaperLayout);
    for (const Block& b : w.blocks) {
      TableEntry(o, "BLOCK_RECORD", b.record, kHBlockRecordTable, "AcDbBlockTableRecord");
      o.Str(2, b.name);
      o.Handle(340, 0);
    }
    o.Str(0, "ENDTAB");
  }
  o.Str(0, "ENDSEC");
}

void BlockFrame(std::string& s, std::string_view name, int32_t flags, uint32_t begin, uint32_t end, uint32_t record,
                const std::string& body, std::string_view path) {
  Out o(s);
  Start(o, "BLOCK", begin, record);
  if (R2000()) o.Str(100, "AcDbEntity");
  o.Str(8, "0");
  if (R2000()) o.Str(100, "AcDbBlockBegin");
  o.Str(2, name);
  o.Int(70, flags);
  o.Pt(10, point{0, 0, 0});
  o.Str(3, name);
  o.Str(1, path);
  s += body;
  Start(o, "ENDBLK", end, record);
  if (R2000()) o.Str(100, "AcDbEntity");
  o.Str(8, "0");
  if (R2000()) o.Str(100, "AcDbBlockEnd");
}

void BlocksSection(std::string& s) {
  Out o(s);
  o.Str(0, "SECTION");
  o.Str(2, "BLOCKS");
  if (R2000()) {
    BlockFrame(s, "*Model_Space", 0, kHModelBlock, kHModelEnd, kHModelRecord, "", "");
    BlockFrame(s, "*Paper_Space", 0, kHPaperBlock, kHPaperEnd, kHPaperRecord, "", "");
  }
  for (const Block& b : Wr().blocks) BlockFrame(s, b.name, b.flags, b.begin, b.end, b.record, b.text, b.path);
  o.Str(0, "ENDSEC");
}

void Layout(Out& o, uint32_t handle, std::string_view name, int32_t tab, uint32_t record) {
  Start(o, "LAYOUT", handle, kHLayoutDict);
  o.Str(100, "AcDbPlotSettings");
  o.Str(1, "");
  o.Str(4, "");
  o.Str(6, "");
  for (int c = 40; c <= 47; ++c) o.Real(c, 0.0);
  o.Real(48, 0.0);
  o.Real(49, 0.0);
  o.Real(140, 0.0);
  o.Real(141, 0.0);
  o.Real(142, 1.0);
  o.Real(143, 1.0);
  o.Int(70, 688);
  o.Int(72, 0);
  o.Int(73, 0);
  o.Int(74, 5);
  o.Str(7, "");
  o.Int(75, 16);
  o.Real(147, 1.0);
  o.Real(148, 0.0);
  o.Real(149, 0.0);
  o.Str(100, "AcDbLayout");
  o.Str(1, name);
  o.Int(70, 1);
  o.Int(71, tab);
  o.Pt2(10, point{0, 0, 0});
  o.Pt2(11, point{12, 9, 0});
  o.Pt(12, point{0, 0, 0});
  o.Pt(14, point{0, 0, 0});
  o.Pt(15, point{0, 0, 0});
  o.Real(146, 0.0);
  o.Pt(13, point{0, 0, 0});
  o.Pt(16, point{1, 0, 0});
  o.Pt(17, point{0, 1, 0});
  o.Int(76, 0);
  o.Handle(330, record);
}

struct DictionaryEntry {
  std::string_view name;
  uint32_t handle;
};

// A dictionary object and its entries. The extension dictionaries of
// inserts own their entries hard (280 and 360); the others point at
// theirs (350).
void Dictionary(Out& o, std::string_view type, uint32_t handle, uint32_t owner,
                std::initializer_list<DictionaryEntry> entries, bool hardOwner = false) {
  Start(o, type, handle, owner);
  o.Str(100, "AcDbDictionary");
  if (hardOwner) o.Int(280, 1);
  o.Int(281, 1);
  for (const DictionaryEntry& e : entries) {
    o.Str(3, e.name);
    o.Handle(hardOwner ? 360 : 350, e.handle);
  }
}

void ObjectsSection(std::string& s) {
  if (!R2000()) return;
  Out o(s);
  o.Str(0, "SECTION");
  o.Str(2, "OBJECTS");
  Dictionary(o, "DICTIONARY", kHRootDict, 0,
             {{"ACAD_GROUP", kHGroupDict}, {"ACAD_LAYOUT", kHLayoutDict}, {"ACAD_PLOTSTYLENAME", kHPlotStyleDict}});
  Dictionary(o, "DICTIONARY", kHGroupDict, kHRootDict, {});
  Dictionary(o, "DICTIONARY", kHLayoutDict, kHRootDict, {{"Layout1", kHPaperLayout}, {"Model", kHModelLayout}});
  Dictionary(o, "ACDBDICTIONARYWDFLT", kHPlotStyleDict, kHRootDict, {{"Normal", kHPlaceholder}});
  o.Str(100, "AcDbDictionaryWithDefault");
  o.Handle(340, kHPlaceholder);
  Start(o, "ACDBPLACEHOLDER", kHPlaceholder, kHPlotStyleDict);
  Layout(o, kHModelLayout, "Model", 0, kHModelRecord);
  Layout(o, kHPaperLayout, "Layout1", 1, kHPaperRecord);
  for (const InsertClip& c : Wr().clips) {
    Dictionary(o, "DICTIONARY", c.xdict, c.insert, {{"ACAD_FILTER", c.filterDict}}, true);
    Dictionary(o, "DICTIONARY", c.filterDict, c.xdict, {{"SPATIAL", c.filter}}, true);
    Start(o, "SPATIAL_FILTER", c.filter, c.filterDict);
    o.Str(100, "AcDbFilter");
    o.Str(100, "AcDbSpatialFilter");
    o.Int(70, static_cast<int64_t>(c.points.size()));
    for (const point& p : c.points) o.Pt2(10, p);
    o.Pt(210, point{0, 0, 1});
    o.Pt(11, point{0, 0, 0});
    o.Int(71, 1);
    // A plan-only clip has no front or back plane.
    o.Int(72, c.planOnly ? 0 : 1);
    if (!c.planOnly) o.Real(40, c.front);
    o.Int(73, c.planOnly ? 0 : 1);
    if (!c.planOnly) o.Real(41, c.back);
    for (double v : c.inverse) o.Real(40, v);
    for (double v : {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0}) o.Real(40, v);
  }
  o.Str(0, "ENDSEC");
}

}  // namespace

// The file in three pieces: what comes before the entities, the entities
// as they were formatted (not copied again), and what follows them.
void DocumentAround(std::string& head, std::string& tail) {
  head.reserve(16384);
  HeaderSection(head);
  ClassesSection(head);
  TablesSection(head);
  BlocksSection(head);
  Out h(head);
  h.Str(0, "SECTION");
  h.Str(2, "ENTITIES");
  Out t(tail);
  t.Str(0, "ENDSEC");
  ObjectsSection(tail);
  t.Str(0, "EOF");
}

int32_t LayerIndex(std::string_view name) {
  const std::vector<ExportLayerNode>& layers = Wr().layers;
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == name) return static_cast<int32_t>(i);
  return -1;
}

void AddLayer(const ExportLayerNode& node) {
  Writer& w = Wr();
  ExportLayerNode n = node;
  n.name = Cut(n.name, kExpLayerNameMax);
  if (LayerIndex(n.name) >= 0) return;
  w.layers.push_back(n);
  w.layerHandles.push_back(NewHandle());
}

// Every layer "0" the entities may name exists.
void EnsureLayerZero() {
  if (LayerIndex("0") >= 0) return;
  ExportLayerNode zero;
  zero.name = "0";
  AddLayer(zero);
}

// The arrow blocks dimensions insert, each defined once when an insert
// names it and nothing else has: "_ARROWS_" and a style number a closed
// head with its tip at the origin pointing along x, as long and wide as the
// style's arrows (inserted at scale 1; filled when the style's are), at
// unit size when the style is unknown; "_TICKMARKS_" and "_DOTS_" (their
// number the colour) a slash reaching 1 to either side and a dot of radius
// 1, inserted at the terminator's half size; "_UNKNOWN_" a short bar.
void DefineArrowBlocks() {
  const std::vector<std::string> names = Wr().inserted;
  for (const std::string& name : names) {
    if (BlockAlreadyExists(name)) continue;
    auto startsWith = [&name](std::string_view p) { return name.compare(0, p.size(), p) == 0; };
    const bool arrows = startsWith("_ARROWS_"), ticks = startsWith("_TICKMARKS_"), dots = startsWith("_DOTS_");
    if (!arrows && !ticks && !dots && name != "_UNKNOWN_") continue;
    int32_t colour = 0;  // by block
    if (ticks || dots) {
      const std::string number = name.substr(ticks ? 11 : 6);
      const int value = std::atoi(number.c_str());
      if (value >= 1 && value <= 255) colour = value;
    }
    if (!CreateNewBlock(name, "")) continue;
    ExportEntityRec r;
    r.colour = colour;
    r.type = kExpLine;
    auto line = [&r](point a, point b) {
      r.p[0] = a;
      r.p[1] = b;
      AddKrvnEntity(r);
    };
    if (arrows) {
      double length = 1, h = 1.0 / 6;
      bool filled = false;
      const int number = std::atoi(name.substr(8).c_str());
      for (const DimStyle& d : Wr().dimStyles)
        if (d.number == number && d.rec.sizes.arrowSize > 0) {
          length = d.rec.sizes.arrowSize;
          h = d.rec.sizes.arrowWidth / 2;
          filled = d.rec.flags[5] != 0;
        }
      if (filled) {
        ExportEntityRec solid = r;
        solid.type = kExpSolid;
        solid.p[0] = point{0, 0, 0};
        solid.p[1] = point{-length, h, 0};
        solid.p[2] = point{-length, -h, 0};
        solid.p[3] = solid.p[2];
        AddKrvnEntity(solid);
      }
      line({0, 0, 0}, {-length, h, 0});
      line({-length, h, 0}, {-length, -h, 0});
      line({-length, -h, 0}, {0, 0, 0});
    } else if (ticks) {
      line({-1, -1, 0}, {1, 1, 0});
    } else if (dots) {
      r.type = kExpCircle;
      r.p[0] = point{0, 0, 0};
      r.radius = 1;
      AddKrvnEntity(r);
    } else {
      line({0, -0.5, 0}, {0, 0.5, 0});
    }
    EndBlock(0);
  }
}

// The standard arrow blocks the dimension styles name, as every reader
// of the format knows them, each for an arrow size of 1 with its tip at
// the origin pointing along x: "_DOT" a filled dot 1 across (a closed
// polyline of two half circles, as wide as their radius), "_DOTBLANK" a
// ring 1 across; both with the stub that joins the dimension line, which
// stops one size before the tip.
void DefineTerminatorBlocks() {
  std::vector<std::string> names;
  for (const DimStyle& d : Wr().dimStyles) {
    const std::string name = TerminatorBlockName(d.rec);
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  for (const std::string& name : names) {
    if (BlockAlreadyExists(name) || !CreateNewBlock(name, "")) continue;
    ExportEntityRec r;
    r.colour = 0;  // by block
    if (name == "_DOT") {
      r.type = kExpLwPolyline;
      r.closed = true;
      r.widthType = 11;  // a constant width, arcs
      r.constantWidth = 0.5;
      r.vertices = {ExportVertex{point{-0.25, 0, 0}, 1, 0, 0}, ExportVertex{point{0.25, 0, 0}, 1, 0, 0}};
    } else {
      r.type = kExpCircle;
      r.radius = 0.5;
    }
    AddKrvnEntity(r);
    ExportEntityRec stub;
    stub.colour = 0;
    stub.type = kExpLine;
    stub.p[0] = point{-0.5, 0, 0};
    stub.p[1] = point{-1, 0, 0};
    AddKrvnEntity(stub);
    EndBlock(0);
  }
}

}  // namespace krvn::dxf::dxf_write
