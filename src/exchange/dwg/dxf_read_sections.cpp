// The sections of a DXF file around its entities: the header's variables,
// the tables, the blocks and the objects that tie inserts to their clip
// boundaries; and the entity lists of the blocks and of a read made whole.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/messages.h"
#include "exchange/dwg/dxf_read_state.h"
#include "geometry/matrix.h"

namespace krvn::dxf {

namespace {

std::string DxfReaderHandle(const DxfRawRecord& raw) {
  for (const DxfGroup& g : raw.groups)
    if (g.code == 5) return std::string(g.value);
  return {};
}

// A filter's twelve values of a 4 x 3 matrix for column vectors, row by
// row with the translation last, as our matrix for row vectors.
mat4 DxfFilterMatrix(const double* v) {
  mat4 m;
  setident(m);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) m.m[j][i] = v[4 * i + j];
  return m;
}

// The boundary lies in its own coordinates: the clip transform took it
// there from the drawing that held the insert, and the insert's inverse at
// that time takes it from there into the block. A rectangle's two corners
// become its four before they are turned.
DxfInsertClip DxfReaderSpatialFilter(DxfReadState& st, const DxfRawRecord& raw) {
  DxfInsertClip f;
  std::vector<point> boundary;
  std::vector<double> values;
  bool inPoints = true, front = false, back = false;
  double backAt = 0;
  for (const DxfGroup& q : raw.groups) {
    if (q.code == 10 && inPoints) boundary.push_back({st.in.Double(q), 0, 0});
    else if (q.code == 20 && inPoints && !boundary.empty()) boundary.back().y = st.in.Double(q);
    else if (q.code == 11) inPoints = false;
    else if (q.code == 71) f.on = st.in.Int(q) != 0;
    else if (q.code == 72) front = st.in.Int(q) != 0;
    else if (q.code == 73) back = st.in.Int(q) != 0;
    else if (q.code == 40) values.push_back(st.in.Double(q));
    else if (q.code == 41) backAt = st.in.Double(q);
  }
  if (boundary.size() == 2) {
    const point a = boundary[0], b = boundary[1];
    boundary = {a, {b.x, a.y, 0}, b, {a.x, b.y, 0}};
  }
  // The two matrices are the last 24 values; a front plane's distance
  // comes before them.
  mat4 toBlock;
  setident(toBlock);
  const size_t n = values.size();
  if (n >= 24) {
    const mat4 inverseInsert = DxfFilterMatrix(&values[n - 24]);
    const mat4 clipTransform = DxfFilterMatrix(&values[n - 12]);
    mat4 fromClip;
    double det = 0;
    bool singular = false;
    mat_invert_det(clipTransform, fromClip, det, singular);
    if (!singular) matmmat(fromClip, inverseInsert, toBlock);
  }
  const double frontAt = front && n != 24 && n > 0 ? values[0] : 0;
  for (const point& p : boundary) {
    point b;
    pnt_xform(p, b, toBlock);
    f.boundary.push_back({b.x, b.y, 0});
  }
  // Without a front or a back clipping plane the clip is in plan only; a
  // missing one of the two leaves that side open.
  f.planOnly = !front && !back;
  if (!f.planOnly && !boundary.empty()) {
    constexpr double kOpen = 1e12;
    point a, b;
    pnt_xform(point{boundary[0].x, boundary[0].y, front ? frontAt : kOpen}, a, toBlock);
    pnt_xform(point{boundary[0].x, boundary[0].y, back ? backAt : -kOpen}, b, toBlock);
    f.low = std::min(a.z, b.z);
    f.high = std::max(a.z, b.z);
  }
  return f;
}

}  // namespace

// Reads the entities up to the section's or block's end into list; paper
// gets those flagged for paper space when given. Returns the group that
// ended the list (ENDSEC or ENDBLK) in end.
bool DxfReaderEntities(DxfReadState& st, std::vector<DxfEntity>& list, std::vector<DxfEntity>* paper,
                       std::string_view endName, int listId) {
  DxfGroup g;
  DxfRawRecord raw;
  enum class Owner { none, insert } follow = Owner::none;
  while (st.in.Next(g)) {
    if (g.code != 0) continue;
    std::string_view type = g.value;
    while (!type.empty() && (type.back() == ' ' || type.back() == '\r')) type.remove_suffix(1);
    if (type == endName) return true;
    if (type == "ENDSEC" && endName == "ENDBLK") {
      // A block that the section's end finds open ends there: its records
      // and the blocks before it stand, and the report names the damage.
      st.out.repairs.push_back({kMsgDxfSectionOpen, g.line});
      st.in.Unread();
      return true;
    }
    if (type == "EOF" || type == "ENDSEC" || type == "SECTION") {
      st.in.Fail(kMsgDxfSectionOpen, g.line);
      return false;
    }
    if (!DxfReaderGather(st.in, g, raw)) return false;
    // Records are built in place: they are large, and a move costs.
    const int16_t kind = DxfReaderKind(raw.type);
    if (kind == 0) {  // a kind the import does not take
      DxfReaderUnknown(st.out, raw.type);
      continue;
    }
    list.emplace_back();
    bool inPaper = false;
    if (!DxfReaderEntity(st, raw, list.back(), inPaper)) {
      list.pop_back();
      return false;
    }
    if (inPaper && paper) {
      paper->push_back(std::move(list.back()));
      list.pop_back();
    }
    std::vector<DxfEntity>& target = inPaper && paper ? *paper : list;
    DxfEntity& e = target.back();
    // Attributes travel with their insert; their SEQEND ends that.
    if (e.kind == kDxfAttrib && follow == Owner::insert && target.size() >= 2 &&
        target[target.size() - 2].kind == kDxfInsert) {
      DxfEntity attrib = std::move(e);
      target.pop_back();
      target.back().attribs.push_back(std::move(attrib));
      continue;
    }
    if (e.kind == kDxfSeqend && follow == Owner::insert) {
      target.pop_back();
      follow = Owner::none;
      continue;
    }
    follow = Owner::none;
    if (e.kind == kDxfInsert) {
      follow = Owner::insert;
      bool inDict = false;
      for (const DxfGroup& q : raw.groups) {
        if (q.code == 102) inDict = q.value.rfind("{ACAD_XDICTIONARY", 0) == 0;
        if (inDict && q.code == 360)
          st.xdictOwners.push_back({&target == paper ? -2 : listId, target.size() - 1, std::string(q.value)});
      }
    }
  }
  if (!st.in.error()) st.in.Fail(kMsgDxfSectionOpen, st.in.line());
  return false;
}

void DxfReaderHeader(DxfReadState& st) {
  DxfGroup g;
  std::string_view var;
  while (st.in.Next(g)) {
    if (g.code == 0) {
      if (g.value.substr(0, 6) == "ENDSEC") return;
      st.in.Fail(kMsgDxfSectionOpen, g.line);
      return;
    }
    if (g.code == 9) {
      var = g.value;
      continue;
    }
    if (var == "$ACADVER" && g.code == 1) {
      st.out.header.acadVersion = std::string(g.value.substr(0, 6));
      st.utf8 = st.out.header.acadVersion >= "AC1021";
    } else if (var == "$DWGCODEPAGE" && g.code == 3) {
      st.out.header.codePage = std::string(g.value);
      st.codePage = std::make_shared<const DxfCodePage>(DxfCodePageOf(g.value));
    } else if (var == "$INSUNITS" && g.code == 70) {
      st.out.header.insUnits = st.in.Int(g);
    } else if (var == "$MEASUREMENT" && g.code == 70) {
      st.out.header.measurement = st.in.Int(g);
    } else if (var == "$CLAYER" && g.code == 8) {
      st.out.header.currentLayer = DxfReaderText(st, g.value);
    } else if (var == "$EXTMIN" || var == "$EXTMAX" || var == "$INSBASE") {
      point& p = var == "$EXTMIN" ? st.out.header.extMin : var == "$EXTMAX" ? st.out.header.extMax : st.out.header.insBase;
      if (g.code == 10 || g.code == 20 || g.code == 30) DxfReaderSetCoord(p, g.code, st.in.Double(g));
    }
  }
  if (!st.in.error()) st.in.Fail(kMsgDxfSectionOpen, st.in.line());
}

namespace {

void DxfReaderTableEntry(DxfReadState& st, std::string_view table, const DxfRawRecord& raw) {
  if (table == "LAYER" && raw.type == "LAYER") {
    DxfLayer l;
    for (const DxfGroup& g : raw.groups) {
      switch (g.code) {
        case 2: l.name = DxfReaderText(st, g.value); break;
        case 5: l.handle = std::string(g.value); break;
        case 6: l.lineType = DxfReaderText(st, g.value); break;
        case 62: {
          const int32_t c = st.in.Int(g);
          l.on = c >= 0;
          if (l.colour < kDxfTrueColourBase) l.colour = c < 0 ? -c : c;
          break;
        }
        case 420: l.colour = DxfTrueColour(st.in.Int(g)); break;
        case 370: l.lineWeight = st.in.Int(g); break;
        case 70: {
          const int32_t f = st.in.Int(g);
          l.frozen = (f & 1) != 0;
          l.locked = (f & 4) != 0;
          break;
        }
        default: break;
      }
    }
    st.out.layers.push_back(std::move(l));
  } else if (table == "DIMSTYLE" && raw.type == "DIMSTYLE") {
    DxfDimStyle d;
    for (const DxfGroup& g : raw.groups) {
      if (g.code == 2) d.name = DxfReaderText(st, g.value);
      else if (g.code == 40 || g.code == 41 || g.code == 42 || g.code == 44 || g.code == 45 || g.code == 140 ||
               g.code == 142 || g.code == 144 || g.code == 147)
        d.Set(g.code, st.in.Double(g));
    }
    st.out.dimStyles.push_back(std::move(d));
  } else if (table == "LTYPE" && raw.type == "LTYPE") {
    DxfLineType t;
    for (const DxfGroup& g : raw.groups) {
      switch (g.code) {
        case 2: t.name = DxfReaderText(st, g.value); break;
        case 3: t.description = DxfReaderText(st, g.value); break;
        case 40: t.patternLength = st.in.Double(g); break;
        case 49: t.dashes.push_back(st.in.Double(g)); break;
        default: break;
      }
    }
    st.out.lineTypes.push_back(std::move(t));
  } else if (table == "STYLE" && raw.type == "STYLE") {
    DxfTextStyle s;
    bool inAcad = false;
    for (const DxfGroup& g : raw.groups) {
      switch (g.code) {
        case 2: s.name = DxfReaderText(st, g.value); break;
        case 3: s.fontFile = DxfReaderText(st, g.value); break;
        case 4: s.bigFontFile = DxfReaderText(st, g.value); break;
        case 40: s.height = st.in.Double(g); break;
        case 41: s.widthFactor = st.in.Double(g); break;
        case 50: s.oblique = st.in.Double(g) * kDxfReaderDegree; break;
        case 70: s.flags = st.in.Int(g); break;
        case 1001: inAcad = g.value == "ACAD"; break;
        case 1000: if (inAcad && s.fontFile.empty()) s.fontFile = DxfReaderText(st, g.value); break;
        case 1071:
          if (inAcad) {
            // The font's pitch-and-family word: italic and bold in its top bytes.
            int64_t v = 0;
            DxfParseInt(g.value, v);
            s.italic = (v & 0x01000000) != 0;
            s.bold = (v & 0x02000000) != 0;
          }
          break;
        default: break;
      }
    }
    const std::string upper = DxfReaderUpper(s.fontFile);
    s.trueType = upper.size() >= 4 && (upper.compare(upper.size() - 4, 4, ".TTF") == 0 || upper.compare(upper.size() - 4, 4, ".OTF") == 0);
    st.out.styles.push_back(std::move(s));
  } else if (table == "BLOCK_RECORD" && raw.type == "BLOCK_RECORD") {
    DxfBlockRecord r;
    for (const DxfGroup& g : raw.groups) {
      switch (g.code) {
        case 2: r.name = DxfReaderText(st, g.value); break;
        case 5: r.handle = std::string(g.value); break;
        case 340: r.layoutHandle = std::string(g.value); break;
        default: break;
      }
    }
    st.out.blockRecords.push_back(std::move(r));
  }
}

}  // namespace

void DxfReaderTables(DxfReadState& st) {
  DxfGroup g;
  DxfRawRecord raw;
  std::string table;
  while (st.in.Next(g)) {
    if (g.code != 0) continue;
    if (g.value.substr(0, 6) == "ENDSEC") return;
    if (g.value == "EOF" || g.value == "SECTION") break;
    if (!DxfReaderGather(st.in, g, raw)) return;
    if (raw.type == "TABLE") {
      for (const DxfGroup& q : raw.groups)
        if (q.code == 2) table = std::string(q.value);
    } else if (raw.type == "ENDTAB") {
      table.clear();
    } else {
      DxfReaderTableEntry(st, table, raw);
    }
    if (st.in.error()) return;
  }
  if (!st.in.error()) st.in.Fail(kMsgDxfSectionOpen, g.line ? g.line : st.in.line());
}

void DxfReaderBlocks(DxfReadState& st) {
  DxfGroup g;
  DxfRawRecord raw;
  while (st.in.Next(g)) {
    if (g.code != 0) continue;
    if (g.value.substr(0, 6) == "ENDSEC") return;
    if (g.value != "BLOCK") {
      if (g.value == "EOF" || g.value == "SECTION") break;
      continue;
    }
    if (!DxfReaderGather(st.in, g, raw)) return;
    DxfBlock b;
    for (const DxfGroup& q : raw.groups) {
      switch (q.code) {
        case 2: b.name = DxfReaderText(st, q.value); break;
        case 8: b.layer = DxfReaderText(st, q.value); break;
        case 70: b.flags = st.in.Int(q); break;
        case 1: b.xrefPath = DxfReaderText(st, q.value); break;
        case 10: case 20: case 30: DxfReaderSetCoord(b.base, q.code, st.in.Double(q)); break;
        default: break;
      }
    }
    const int index = static_cast<int>(st.out.blocks.size());
    if (!DxfReaderEntities(st, b.entities, nullptr, "ENDBLK", index)) return;
    st.out.blockIndex.emplace(DxfReaderUpper(b.name), st.out.blocks.size());
    st.out.blocks.push_back(std::move(b));
  }
  if (!st.in.error()) st.in.Fail(kMsgDxfSectionOpen, st.in.line());
}

void DxfReaderObjects(DxfReadState& st) {
  DxfGroup g;
  DxfRawRecord raw;
  while (st.in.Next(g)) {
    if (g.code != 0) continue;
    if (g.value.substr(0, 6) == "ENDSEC") return;
    if (g.value == "EOF" || g.value == "SECTION") break;
    if (!DxfReaderGather(st.in, g, raw)) return;
    if (raw.type == "DICTIONARY") {
      auto& entries = st.dictionaries[DxfReaderHandle(raw)];
      std::string name;
      for (const DxfGroup& q : raw.groups) {
        if (q.code == 3) name = std::string(q.value);
        else if ((q.code == 350 || q.code == 360) && !name.empty()) entries[name] = std::string(q.value);
      }
    } else if (raw.type == "SPATIAL_FILTER") {
      st.spatialFilters[DxfReaderHandle(raw)] = DxfReaderSpatialFilter(st, raw);
    } else if (raw.type == "LAYOUT") {
      DxfLayout l;
      bool inLayout = false;
      for (const DxfGroup& q : raw.groups) {
        if (q.code == 100) inLayout = q.value == "AcDbLayout";
        switch (q.code) {
          case 1: if (inLayout) l.name = DxfReaderText(st, q.value); break;
          case 44: if (!inLayout) l.paperWidth = st.in.Double(q); break;
          case 45: if (!inLayout) l.paperHeight = st.in.Double(q); break;
          case 70: if (inLayout) l.flags = st.in.Int(q); break;
          case 71: if (inLayout) l.tabOrder = st.in.Int(q); break;
          case 10: case 20: if (inLayout) DxfReaderSetCoord(l.limitsMin, q.code, st.in.Double(q)); break;
          case 11: case 21: if (inLayout) DxfReaderSetCoord(l.limitsMax, q.code, st.in.Double(q)); break;
          case 12: case 22: case 32: if (inLayout) DxfReaderSetCoord(l.insertionBase, q.code, st.in.Double(q)); break;
          case 14: case 24: case 34: if (inLayout) DxfReaderSetCoord(l.extentsMin, q.code, st.in.Double(q)); break;
          case 15: case 25: case 35: if (inLayout) DxfReaderSetCoord(l.extentsMax, q.code, st.in.Double(q)); break;
          case 330: if (inLayout) l.blockRecordHandle = std::string(q.value); break;
          default: break;
        }
      }
      if (!DxfReaderSameName(l.name, "Model")) st.out.layouts.push_back(std::move(l));
    } else if (raw.type == "MLINESTYLE") {
      DxfMlineStyle s;
      for (const DxfGroup& q : raw.groups) {
        switch (q.code) {
          case 2: s.name = DxfReaderText(st, q.value); break;
          case 70: s.flags = st.in.Int(q); break;
          case 51: s.startAngle = st.in.Double(q) * kDxfReaderDegree; break;
          case 52: s.endAngle = st.in.Double(q) * kDxfReaderDegree; break;
          case 49: s.elements.push_back({st.in.Double(q), 256, {}}); break;
          case 62: if (!s.elements.empty()) s.elements.back().colour = st.in.Int(q); break;
          case 6: if (!s.elements.empty()) s.elements.back().lineType = DxfReaderText(st, q.value); break;
          default: break;
        }
      }
      st.out.mlineStyles.push_back(std::move(s));
    }
    if (st.in.error()) return;
  }
  if (!st.in.error()) st.in.Fail(kMsgDxfSectionOpen, st.in.line());
}

}  // namespace krvn::dxf
