// The conversion of one gathered record into the import's entity, by its
// kind: the header groups every entity has, then those of its kind, with
// the repeating groups of hatch paths, multi-lines and splines in order.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/messages.h"
#include "exchange/dwg/dxf_read_state.h"

namespace krvn::dxf {

// Reads the groups up to the next "0" group, which is put back.
bool DxfReaderGather(DxfGroupReader& in, const DxfGroup& head, DxfRawRecord& raw) {
  raw.type = head.value;
  while (!raw.type.empty() && (raw.type.back() == ' ' || raw.type.back() == '\t')) raw.type.remove_suffix(1);
  raw.line = head.line;
  raw.groups.clear();
  if (in.NextUpToZero(raw.groups)) return true;
  if (!in.error()) in.Fail(kMsgDxfSectionOpen, in.line());
  return false;
}
namespace {

// A TEXT's string as the pieces a text entity holds (255 characters at
// most), never cut inside a "%%" or "\\U+XXXX" code.
void DxfReaderSplitText(const std::string& text, std::vector<std::string>& pieces) {
  constexpr size_t kPiece = 255;
  size_t from = 0;
  while (text.size() - from > kPiece) {
    size_t cut = from + kPiece;
    for (size_t i = cut - 6; i < cut; ++i) {
      if ((text.compare(i, 3, "\\U+") == 0 && i + 7 > cut) || (text.compare(i, 2, "%%") == 0 && i + 5 > cut)) {
        cut = i;
        break;
      }
    }
    pieces.push_back(text.substr(from, cut - from));
    from = cut;
  }
  pieces.push_back(text.substr(from));
}

// The header fields common to all entities; true when the group was one.
[[gnu::always_inline]] inline bool DxfReaderCommon(DxfReadState& st, const DxfGroup& g, DxfEntity& e, bool& paper) {
  switch (g.code) {
    case 8: DxfReaderTextInto(st, g.value, e.layer); return true;
    case 6: DxfReaderTextInto(st, g.value, e.lineType); return true;
    case 62: {
      // A true colour given before its index keeps the place.
      const int32_t c = st.in.Int(g);
      if (e.colour < kDxfTrueColourBase) e.colour = c;
      return true;
    }
    case 420: e.colour = DxfTrueColour(st.in.Int(g)); return true;
    case 370: e.lineWeight = st.in.Int(g); return true;
    case 39: e.thickness = st.in.Double(g); return true;
    case 48: e.lineTypeScale = st.in.Double(g); return true;
    case 60: e.present = st.in.Int(g) == 0; return true;
    case 67: paper = st.in.Int(g) == 1; return true;
    case 210: e.normal.x = st.in.Double(g); return true;
    case 220: e.normal.y = st.in.Double(g); return true;
    case 230: e.normal.z = st.in.Double(g); return true;
    default: return false;
  }
}

// Cursor over a record's groups for the kinds whose groups repeat in order
// (hatch paths, multi-line vertices).
struct DxfReaderCursor {
  const std::vector<DxfGroup>& g;
  size_t i = 0;
  bool More() const { return i < g.size(); }
  const DxfGroup* Peek(int32_t code) const { return i < g.size() && g[i].code == code ? &g[i] : nullptr; }
};

double DxfReaderTake(DxfReadState& st, DxfReaderCursor& c, int32_t code, double fallback = 0) {
  if (const DxfGroup* g = c.Peek(code)) {
    ++c.i;
    return st.in.Double(*g);
  }
  return fallback;
}

int32_t DxfReaderTakeInt(DxfReadState& st, DxfReaderCursor& c, int32_t code, int32_t fallback = 0) {
  if (const DxfGroup* g = c.Peek(code)) {
    ++c.i;
    return st.in.Int(*g);
  }
  return fallback;
}

// A 2D point of codes (x, x + 10); false when the x group is not next.
bool DxfReaderTakePoint2(DxfReadState& st, DxfReaderCursor& c, int32_t xCode, point& p) {
  if (!c.Peek(xCode)) return false;
  p.x = DxfReaderTake(st, c, xCode);
  p.y = DxfReaderTake(st, c, xCode + 10);
  p.z = 0;
  return true;
}

// Counts in the file bound nothing: a count larger than what follows reads
// what follows, so no count can make the reader over-read or allocate.
void DxfReaderHatchSpline(DxfReadState& st, DxfReaderCursor& c, DxfSpline& s) {
  s.degree = DxfReaderTakeInt(st, c, 94, 3);
  if (DxfReaderTakeInt(st, c, 73) != 0) s.flags |= 4;
  if (DxfReaderTakeInt(st, c, 74) != 0) s.flags |= 2;
  DxfReaderTakeInt(st, c, 95);
  DxfReaderTakeInt(st, c, 96);
  while (c.Peek(40)) s.knots.push_back(DxfReaderTake(st, c, 40));
  point p{};
  while (DxfReaderTakePoint2(st, c, 10, p)) {
    s.control.push_back(p);
    if (c.Peek(42)) s.weights.push_back(DxfReaderTake(st, c, 42));
  }
  if (DxfReaderTakeInt(st, c, 97) >= 0) {
    while (DxfReaderTakePoint2(st, c, 11, p)) s.fit.push_back(p);
  }
  DxfReaderTakePoint2(st, c, 12, s.startTangent);
  DxfReaderTakePoint2(st, c, 13, s.endTangent);
}

void DxfReaderHatch(DxfReadState& st, const DxfRawRecord& raw, DxfEntity& e, bool& paper) {
  DxfReaderCursor c{raw.groups};
  while (c.More() && !st.in.error()) {
    const DxfGroup& g = c.g[c.i];
    if (DxfReaderCommon(st, g, e, paper)) {
      ++c.i;
      continue;
    }
    switch (g.code) {
      case 30: e.elevation = st.in.Double(g); ++c.i; break;
      case 2: e.patternName = DxfReaderText(st, g.value); ++c.i; break;
      case 70: e.solidFill = st.in.Int(g) == 1; ++c.i; break;
      case 75: e.hatchStyle = st.in.Int(g); ++c.i; break;
      case 76: e.patternType = st.in.Int(g); ++c.i; break;
      case 52: e.patternAngle = st.in.Double(g) * kDxfReaderDegree; ++c.i; break;
      case 41: e.patternScale = st.in.Double(g); ++c.i; break;
      case 91: {
        ++c.i;
        while (c.Peek(92) && !st.in.error()) {
          DxfHatchPath path;
          path.type = DxfReaderTakeInt(st, c, 92);
          if (path.type & 2) {
            const bool bulges = DxfReaderTakeInt(st, c, 72) != 0;
            path.closed = DxfReaderTakeInt(st, c, 73, 1) != 0;
            DxfReaderTakeInt(st, c, 93);
            DxfLwVertex v;
            while (DxfReaderTakePoint2(st, c, 10, v.p)) {
              v.bulge = bulges ? DxfReaderTake(st, c, 42) : 0;
              path.vertices.push_back(v);
            }
          } else {
            DxfReaderTakeInt(st, c, 93);
            while (c.Peek(72) && !st.in.error()) {
              DxfHatchEdge edge;
              edge.type = DxfReaderTakeInt(st, c, 72);
              switch (edge.type) {
                case 1:
                  DxfReaderTakePoint2(st, c, 10, edge.p1);
                  DxfReaderTakePoint2(st, c, 11, edge.p2);
                  break;
                case 2:
                  DxfReaderTakePoint2(st, c, 10, edge.p1);
                  edge.radius = DxfReaderTake(st, c, 40);
                  edge.startAngle = DxfReaderTake(st, c, 50) * kDxfReaderDegree;
                  edge.endAngle = DxfReaderTake(st, c, 51) * kDxfReaderDegree;
                  edge.counterClockwise = DxfReaderTakeInt(st, c, 73, 1) != 0;
                  break;
                case 3:
                  DxfReaderTakePoint2(st, c, 10, edge.p1);
                  DxfReaderTakePoint2(st, c, 11, edge.p2);
                  edge.radius = DxfReaderTake(st, c, 40);
                  edge.startAngle = DxfReaderTake(st, c, 50) * kDxfReaderDegree;
                  edge.endAngle = DxfReaderTake(st, c, 51) * kDxfReaderDegree;
                  edge.counterClockwise = DxfReaderTakeInt(st, c, 73, 1) != 0;
                  break;
                case 4: DxfReaderHatchSpline(st, c, edge.spline); break;
                default: break;
              }
              path.edges.push_back(std::move(edge));
            }
          }
          // Source boundary objects.
          if (c.Peek(97)) {
            ++c.i;
            while (c.Peek(330)) ++c.i;
          }
          e.paths.push_back(std::move(path));
        }
        break;
      }
      case 78: {
        ++c.i;
        while (c.Peek(53) && !st.in.error()) {
          DxfPatternLine line;
          line.angle = DxfReaderTake(st, c, 53) * kDxfReaderDegree;
          line.origin.x = DxfReaderTake(st, c, 43);
          line.origin.y = DxfReaderTake(st, c, 44);
          line.offset.x = DxfReaderTake(st, c, 45);
          line.offset.y = DxfReaderTake(st, c, 46);
          DxfReaderTakeInt(st, c, 79);
          while (c.Peek(49)) line.dashes.push_back(DxfReaderTake(st, c, 49));
          e.patternLines.push_back(std::move(line));
        }
        break;
      }
      case 1001: c.i = c.g.size(); break;
      default: ++c.i; break;
    }
  }
}

void DxfReaderMline(DxfReadState& st, const DxfRawRecord& raw, DxfEntity& e, bool& paper) {
  DxfReaderCursor c{raw.groups};
  struct Vertex {
    point at, direction, miter;
    std::vector<double> firstParams;
  };
  std::vector<Vertex> vertices;
  while (c.More() && !st.in.error()) {
    const DxfGroup& g = c.g[c.i];
    if (DxfReaderCommon(st, g, e, paper)) {
      ++c.i;
      continue;
    }
    switch (g.code) {
      case 2: e.mlineStyle = DxfReaderText(st, g.value); ++c.i; break;
      case 40: e.mlineScale = st.in.Double(g); ++c.i; break;
      case 70: e.mlineJustification = st.in.Int(g); ++c.i; break;
      case 71: e.flags = st.in.Int(g); ++c.i; break;
      case 73: e.elementCount = std::max(0, st.in.Int(g)); ++c.i; break;
      case 11: {
        Vertex v{};
        point* target[3] = {&v.at, &v.direction, &v.miter};
        for (int k = 0; k < 3; ++k) {
          const int32_t code = 11 + k;
          target[k]->x = DxfReaderTake(st, c, code);
          target[k]->y = DxfReaderTake(st, c, code + 10);
          target[k]->z = DxfReaderTake(st, c, code + 20);
        }
        while (c.Peek(74) && !st.in.error()) {
          const int32_t n = DxfReaderTakeInt(st, c, 74);
          double first = std::nan("");
          for (int32_t k = 0; c.Peek(41); ++k) {
            const double p = DxfReaderTake(st, c, 41);
            if (k == 0) first = p;
          }
          if (n == 0) first = std::nan("");
          v.firstParams.push_back(first);
          DxfReaderTakeInt(st, c, 75);
          while (c.Peek(42)) ++c.i;
        }
        vertices.push_back(std::move(v));
        break;
      }
      case 1001: c.i = c.g.size(); break;
      default: ++c.i; break;
    }
  }
  e.vertexCount = static_cast<int32_t>(vertices.size());
  // The declared element count bounds nothing: the elements are those the
  // vertices give parameters for.
  size_t given = 0;
  for (const Vertex& v : vertices) given = std::max(given, v.firstParams.size());
  e.elementCount = std::min(e.elementCount, static_cast<int32_t>(given));
  // Element points: along each vertex's miter by the element's parameter,
  // or by the style's offset when the file gives none.
  e.elementPoints.clear();
  for (const Vertex& v : vertices) {
    for (int32_t k = 0; k < e.elementCount; ++k) {
      double d = k < static_cast<int32_t>(v.firstParams.size()) ? v.firstParams[k] : std::nan("");
      DxfMlinePoint mp;
      if (std::isnan(d)) d = 0;
      mp.p = {v.at.x + v.miter.x * d, v.at.y + v.miter.y * d, v.at.z + v.miter.z * d};
      e.elementPoints.push_back(mp);
    }
  }
}

void DxfReaderSplineGroup(DxfReadState& st, const DxfGroup& g, DxfSpline& s, point& fitPoint, point& ctrlPoint) {
  switch (g.code) {
    case 70: s.flags = st.in.Int(g); break;
    case 71: s.degree = st.in.Int(g); break;
    case 42: s.knotTolerance = st.in.Double(g); break;
    case 43: s.controlTolerance = st.in.Double(g); break;
    case 44: s.fitTolerance = st.in.Double(g); break;
    case 12: s.startTangent.x = st.in.Double(g); break;
    case 22: s.startTangent.y = st.in.Double(g); break;
    case 32: s.startTangent.z = st.in.Double(g); break;
    case 13: s.endTangent.x = st.in.Double(g); break;
    case 23: s.endTangent.y = st.in.Double(g); break;
    case 33: s.endTangent.z = st.in.Double(g); break;
    case 40: s.knots.push_back(st.in.Double(g)); break;
    case 41: s.weights.push_back(st.in.Double(g)); break;
    case 10: ctrlPoint = {st.in.Double(g), 0, 0}; s.control.push_back(ctrlPoint); break;
    case 20: s.control.empty() ? void() : void(s.control.back().y = st.in.Double(g)); break;
    case 30: s.control.empty() ? void() : void(s.control.back().z = st.in.Double(g)); break;
    case 11: fitPoint = {st.in.Double(g), 0, 0}; s.fit.push_back(fitPoint); break;
    case 21: s.fit.empty() ? void() : void(s.fit.back().y = st.in.Double(g)); break;
    case 31: s.fit.empty() ? void() : void(s.fit.back().z = st.in.Double(g)); break;
    default: break;
  }
}

// The columns of a multi-line text, from its embedded object (written
// from R2018 on: 71 the column type, 44 the width, 45 the gutter) or from
// the "ACAD" extended data of older files (a code in a 1070, its value in
// the group after it: 75 the type, 48 the width, 49 the gutter). A type of
// 0 is no columns.
void DxfReaderMtextColumns(DxfReadState& st, const DxfGroup* g, const DxfGroup* end, DxfEntity& e) {
  int32_t type = 0;
  double width = 0, gutter = 0;
  if (g->code == 101) {
    for (++g; g != end && g->code != 1001; ++g) {
      if (g->code == 71) type = st.in.Int(*g);
      else if (g->code == 44) width = st.in.Double(*g);
      else if (g->code == 45) gutter = st.in.Double(*g);
    }
  } else {
    bool inInfo = false;
    for (++g; g != end && g->code != 1001; ++g) {
      if (g->code == 1000) inInfo = g->value == "ACAD_MTEXT_COLUMN_INFO_BEGIN";
      if (!inInfo || g->code != 1070 || g + 1 == end) continue;
      const int32_t code = st.in.Int(*g);
      const DxfGroup& v = *(g + 1);
      if (code == 75 && v.code == 1070) type = st.in.Int(v);
      else if (code == 48 && v.code == 1040) width = st.in.Double(v);
      else if (code == 49 && v.code == 1040) gutter = st.in.Double(v);
      ++g;  // every code has its one value (the heights' count too)
    }
  }
  if (type == 0 || !(width > 0)) return;
  e.mtextColumnWidth = width;
  e.mtextColumnGutter = std::isfinite(gutter) && gutter > 0 ? gutter : 0;
}

}  // namespace

// A record the import has no kind for, counted for its report. Names that
// are no entity type (damage) are not counted.
void DxfReaderUnknown(DxfDrawing& d, std::string_view type) {
  if (type.empty() || type.size() > 32 || type.find_first_of(" \t") != std::string_view::npos) return;
  ++d.unknownKinds[std::string(type)];
}

// Converts one gathered entity of the kind of its type (a caller that has
// looked the type up gives its kind); false for kinds the import does not
// take.
bool DxfReaderEntity(DxfReadState& st, const DxfRawRecord& raw, int16_t kind, DxfEntity& e, bool& paper) {
  e.kind = kind;
  e.fileLine = raw.line;
  paper = false;
  if (e.kind == 0) return false;
  if (e.kind == kDxfHatch) {
    DxfReaderHatch(st, raw, e, paper);
    return true;
  }
  if (e.kind == kDxfMline) {
    DxfReaderMline(st, raw, e, paper);
    return true;
  }
  const int16_t k = e.kind;
  const bool isText = k == kDxfText || k == kDxfAttdef || k == kDxfAttrib;
  std::string lastPiece;
  bool hasLastPiece = false;
  point scratchA{}, scratchB{};
  DxfLwVertex* vertex = nullptr;
  point wipeU{1, 0, 0}, wipeV{0, 1, 0};
  std::vector<point> wipeClip;
  int32_t wipeClipType = 2;
  bool inGroup102 = false;
  bool inXdata = false;
  bool inDimXdata = false;
  int32_t dimVarCode = 0;
  // An arc dimension's own subclass repeats groups of the dimension's.
  e.arcDimension = k == kDxfDimension && raw.type == "ARC_DIMENSION";
  bool arcPart = false;
  for (const DxfGroup& g : raw.groups) {
    if (st.in.error()) return false;
    // Extended data, embedded objects and application groups are rare:
    // one question rules them out.
    if (inXdata || inDimXdata || inGroup102 || g.code == 1001 || g.code == 101 || g.code == 102) {
      if (inXdata) {
        // R12 viewports list their frozen layers in their extended data.
        if (g.code == 1003) e.frozenLayers.push_back(DxfReaderText(st, g.value));
        continue;
      }
      if (g.code == 1001 && k == kDxfViewport) {
        inXdata = true;
        continue;
      }
      if (g.code == 1001 && k == kDxfDimension && g.value == "ACAD") {
        inDimXdata = true;
        continue;
      }
      if (inDimXdata) {
        // "DSTYLE" { variable code, value ... }: a variable's group code in
        // a 1070, its value in the group after it.
        if (g.code == 1001) break;
        if (g.code == 1070 && !dimVarCode) {
          dimVarCode = st.in.Int(g);
          if (dimVarCode == 0) dimVarCode = -1;
          continue;
        }
        if (dimVarCode && (g.code == 1040 || g.code == 1070)) {
          if (dimVarCode > 0 && e.dimOverrides.size() < 64) e.dimOverrides.emplace_back(dimVarCode, st.in.Double(g));
          dimVarCode = 0;
          continue;
        }
        if (dimVarCode) dimVarCode = 0;  // a handle or text value: not a size
        continue;
      }
      if (k == kDxfMtext && (g.code == 101 || (g.code == 1001 && g.value == "ACAD"))) {
        DxfReaderMtextColumns(st, &g, raw.groups.data() + raw.groups.size(), e);
        break;
      }
      if (g.code == 1001) break;  // extended data
      if (g.code == 101) break;   // embedded objects of newer attributes
      if (g.code == 102) {
        inGroup102 = !g.value.empty() && g.value.front() == '{';
        continue;
      }
      if (inGroup102) continue;
    }
    if (DxfReaderCommon(st, g, e, paper)) continue;
    if (k == kDxfSpline) {
      DxfReaderSplineGroup(st, g, e.spline, scratchA, scratchB);
      continue;
    }
    if (k == kDxfLwPolyline || k == kDxfLeader) {
      if ((k == kDxfLwPolyline && g.code == 10) || (k == kDxfLeader && g.code == 10)) {
        e.vertices.push_back({});
        vertex = &e.vertices.back();
        vertex->p.x = st.in.Double(g);
        continue;
      }
      if (vertex && (g.code == 20 || g.code == 30)) {
        DxfReaderSetCoord(vertex->p, g.code, st.in.Double(g));
        continue;
      }
      if (k == kDxfLwPolyline) {
        switch (g.code) {
          case 70: e.flags = st.in.Int(g); break;
          case 38: e.elevation = st.in.Double(g); break;
          case 43: e.constantWidth = st.in.Double(g); e.widthType = 1; break;
          case 40: if (vertex) { vertex->startWidth = st.in.Double(g); e.widthType = 2; } break;
          case 41: if (vertex) { vertex->endWidth = st.in.Double(g); e.widthType = 2; } break;
          case 42: if (vertex) vertex->bulge = st.in.Double(g); break;
          default: break;
        }
      } else {
        switch (g.code) {
          case 72: e.leaderFlags[0] = st.in.Int(g); break;
          case 71: e.leaderFlags[1] = st.in.Int(g); break;
          case 74: e.leaderFlags[2] = st.in.Int(g); break;
          case 75: e.leaderFlags[3] = st.in.Int(g); break;
          case 213: e.p[0].x = st.in.Double(g); break;
          case 223: e.p[0].y = st.in.Double(g); break;
          case 233: e.p[0].z = st.in.Double(g); break;
          case 211: e.p[1].x = st.in.Double(g); break;
          case 221: e.p[1].y = st.in.Double(g); break;
          case 231: e.p[1].z = st.in.Double(g); break;
          case 212: e.p[2].x = st.in.Double(g); break;
          case 222: e.p[2].y = st.in.Double(g); break;
          case 232: e.p[2].z = st.in.Double(g); break;
          case 3: e.style = DxfReaderText(st, g.value); break;
          default: break;
        }
      }
      continue;
    }
    if (k == kDxfWipeout) {
      switch (g.code) {
        case 10: case 20: case 30: DxfReaderSetCoord(e.p[0], g.code, st.in.Double(g)); break;
        case 11: case 21: case 31: DxfReaderSetCoord(wipeU, g.code, st.in.Double(g)); break;
        case 12: case 22: case 32: DxfReaderSetCoord(wipeV, g.code, st.in.Double(g)); break;
        case 71: wipeClipType = st.in.Int(g); break;
        case 14: wipeClip.push_back({st.in.Double(g), 0, 0}); break;
        case 24: if (!wipeClip.empty()) wipeClip.back().y = st.in.Double(g); break;
        default: break;
      }
      continue;
    }
    if (e.arcDimension) {
      if (g.code == 100) arcPart = g.value == "AcDbArcDimension";
      if (arcPart) {
        switch (g.code) {
          case 40: e.startAngle = st.in.Double(g); continue;
          case 41: e.endAngle = st.in.Double(g); continue;
          case 70: e.arcFlags = (e.arcFlags & ~1) | (st.in.Int(g) != 0 ? 1 : 0); continue;
          case 71: e.arcFlags = (e.arcFlags & ~2) | (st.in.Int(g) != 0 ? 2 : 0); continue;
          case 17: case 27: case 37: DxfReaderSetCoord(e.arcLeaderEnd, g.code, st.in.Double(g)); continue;
          default: break;
        }
      }
    }
    if (k == kDxfDimension && (g.code == 16 || g.code == 26 || g.code == 36)) {
      DxfReaderSetCoord(e.dimArcPoint, g.code, st.in.Double(g));
      continue;
    }
    // Points 10..15 of the simple kinds.
    if ((g.code >= 10 && g.code <= 15) || (g.code >= 20 && g.code <= 25) || (g.code >= 30 && g.code <= 35)) {
      const int slot = g.code % 10;
      int index = slot;
      if (k == kDxfDimension) {
        static const int dimSlot[6] = {1, 5, 0, 2, 3, 4};  // 10 def, 11 text, 12 offset, 13, 14, 15
        index = dimSlot[slot];
      } else if (k == kDxfViewport) {
        index = slot == 2 ? 1 : slot;  // 10 centre, 12 view centre
      } else if (slot > 3) {
        continue;
      }
      DxfReaderSetCoord(e.p[index], g.code, st.in.Double(g));
      continue;
    }
    if (k == kDxfViewport) {
      switch (g.code) {
        case 17: case 27: case 37: DxfReaderSetCoord(e.p[2], g.code, st.in.Double(g)); break;
        case 16: case 26: case 36: DxfReaderSetCoord(e.p[3], g.code, st.in.Double(g)); break;
        case 40: e.viewWidth = st.in.Double(g); break;
        case 41: e.viewHeight = st.in.Double(g); break;
        case 45: e.viewHeightModel = st.in.Double(g); break;
        case 69: e.viewportId = st.in.Int(g); break;
        case 341: e.frozenHandles.emplace_back(g.value); break;
        case 51: e.rotation = st.in.Double(g) * kDxfReaderDegree; break;
        default: break;
      }
      continue;
    }
    switch (g.code) {
      case 1:
        if (k == kDxfDimension) e.measurementText = DxfReaderText(st, g.value);
        else if (k == kDxfInsert) break;
        else {
          lastPiece = DxfReaderText(st, g.value);
          hasLastPiece = true;
        }
        break;
      case 2:
        if (k == kDxfInsert || k == kDxfDimension) e.blockName = DxfReaderText(st, g.value);
        else if (k == kDxfAttdef || k == kDxfAttrib) e.tag = DxfReaderText(st, g.value);
        break;
      case 3:
        if (k == kDxfMtext) e.pieces.push_back(DxfReaderText(st, g.value));
        else if (k == kDxfAttdef) e.prompt = DxfReaderText(st, g.value);
        else if (k == kDxfDimension) e.dimensionStyle = DxfReaderText(st, g.value);
        break;
      case 7: e.style = DxfReaderText(st, g.value); break;
      case 40:
        if (k == kDxfCircle || k == kDxfArc) e.radius = st.in.Double(g);
        else if (k == kDxfEllipse) e.ratio = st.in.Double(g);
        else if (k == kDxfPolyline || k == kDxfVertex) e.startWidth = st.in.Double(g);
        else e.height = st.in.Double(g);
        if (k == kDxfDimension) e.leaderLength = e.height;
        break;
      case 41:
        if (k == kDxfEllipse) e.startAngle = st.in.Double(g);
        else if (k == kDxfInsert) e.scale[0] = st.in.Double(g);
        else if (k == kDxfPolyline || k == kDxfVertex) e.endWidth = st.in.Double(g);
        else if (k == kDxfMtext) e.referenceWidth = st.in.Double(g);
        else e.widthFactor = st.in.Double(g);
        break;
      case 42:
        if (k == kDxfEllipse) e.endAngle = st.in.Double(g);
        else if (k == kDxfInsert) e.scale[1] = st.in.Double(g);
        else if (k == kDxfVertex) e.bulge = st.in.Double(g);
        else if (k == kDxfDimension) e.measurement = st.in.Double(g);
        break;
      case 43: if (k == kDxfInsert) e.scale[2] = st.in.Double(g); break;
      case 44:
        if (k == kDxfInsert) e.columnSpacing = st.in.Double(g);
        else if (k == kDxfMtext) e.lineSpacing = st.in.Double(g);
        break;
      case 45: if (k == kDxfInsert) e.rowSpacing = st.in.Double(g); break;
      case 50:
        // MTEXT's rotation too is in degrees, whatever older references
        // say: the programs that write it use degrees.
        if (k == kDxfArc) e.startAngle = st.in.Double(g) * kDxfReaderDegree;
        else e.rotation = st.in.Double(g) * kDxfReaderDegree;
        break;
      case 51:
        if (k == kDxfArc) e.endAngle = st.in.Double(g) * kDxfReaderDegree;
        else e.oblique = st.in.Double(g) * kDxfReaderDegree;
        break;
      case 53: if (k == kDxfDimension) e.textRotation = st.in.Double(g) * kDxfReaderDegree; break;
      case 66: break;
      case 70:
        if (k == kDxfInsert) e.columns = st.in.Int(g);
        else if (k == kDxfDimension) e.dimensionType = st.in.Int(g);
        else if (k == kDxf3dFace) e.hidden = st.in.Int(g);
        else e.flags = st.in.Int(g);
        break;
      case 71:
        if (k == kDxfInsert) e.rows = st.in.Int(g);
        else if (k == kDxfPolyline) e.meshM = st.in.Int(g);
        else if (k == kDxfVertex) e.face[0] = st.in.Int(g), e.faceCount = std::max(e.faceCount, 1);
        else if (k == kDxfMtext) e.attachment = st.in.Int(g);
        else if (isText) e.flags = st.in.Int(g);
        break;
      case 72:
        if (k == kDxfPolyline) e.meshN = st.in.Int(g);
        else if (k == kDxfVertex) e.face[1] = st.in.Int(g), e.faceCount = std::max(e.faceCount, 2);
        else if (isText) e.alignH = st.in.Int(g);
        break;
      case 73:
        if (k == kDxfVertex) e.face[2] = st.in.Int(g), e.faceCount = std::max(e.faceCount, 3);
        else if (k == kDxfText) e.alignV = st.in.Int(g);
        break;
      case 74:
        if (k == kDxfVertex) e.face[3] = st.in.Int(g), e.faceCount = std::max(e.faceCount, 4);
        else if (k == kDxfAttdef || k == kDxfAttrib) e.alignV = st.in.Int(g);
        break;
      default: break;
    }
  }
  if (st.in.error()) return false;
  if (hasLastPiece && k == kDxfText) DxfReaderSplitText(lastPiece, e.pieces);
  else if (hasLastPiece) e.pieces.push_back(lastPiece);
  if (k == kDxfPolyline) e.elevation = e.p[0].z;
  if (k == kDxfVertex) e.p[0] = e.p[0];
  if (k == kDxfLwPolyline)
    for (DxfLwVertex& v : e.vertices) v.p.z = e.elevation;
  if (k == kDxfWipeout) {
    if (wipeClipType == 1 && wipeClip.size() == 2) {
      const point a = wipeClip[0], b = wipeClip[1];
      wipeClip = {a, {b.x, a.y, 0}, b, {a.x, b.y, 0}};
    }
    // The clip corners lie in the frame's unit square, centred, y down.
    for (const point& q : wipeClip) {
      const double u = q.x + 0.5, v = 0.5 - q.y;
      DxfLwVertex wv;
      wv.p = {e.p[0].x + wipeU.x * u + wipeV.x * v, e.p[0].y + wipeU.y * u + wipeV.y * v,
              e.p[0].z + wipeU.z * u + wipeV.z * v};
      e.vertices.push_back(wv);
    }
  }
  return true;
}

bool DxfReaderEntity(DxfReadState& st, const DxfRawRecord& raw, DxfEntity& e, bool& paper) {
  return DxfReaderEntity(st, raw, DxfReaderKind(raw.type), e, paper);
}

}  // namespace krvn::dxf
