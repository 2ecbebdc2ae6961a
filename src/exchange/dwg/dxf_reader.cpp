// Reading of ASCII DXF sections into the import's records. Each entity is
// first gathered as its list of groups, then converted by its kind; the
// groups' texts point into the file's bytes, which live for the whole read.
#include "exchange/dwg/dxf_reader.h"

#include <cstring>

#include <algorithm>
#include <iterator>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <numbers>

#include <iconv.h>

#include "core/messages.h"
#include "platform/cp1252.h"
#include "platform/paths.h"

namespace krvn::dxf {

namespace {

constexpr double kDxfReaderDegree = std::numbers::pi / 180.0;

// Names compare without regard to the case of ASCII letters, as the file's
// tables are matched; the comparison runs for every record, so it folds the
// letters itself rather than asking the locale, and in line: a name is
// looked up among all the layers for every record.
[[gnu::always_inline]] inline bool DxfReaderSameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto ca = static_cast<unsigned char>(a[i]);
    auto cb = static_cast<unsigned char>(b[i]);
    if (ca == cb) continue;
    if (ca >= 'a' && ca <= 'z') ca = static_cast<unsigned char>(ca - 32);
    if (cb >= 'a' && cb <= 'z') cb = static_cast<unsigned char>(cb - 32);
    if (ca != cb) return false;
  }
  return true;
}

// Whether the n bytes at a and at b are the same (n is a record type's
// length): by two words that overlap where they can, in line. The library
// comparison of a length known only at run time is a call, made for every
// record.
[[gnu::always_inline]] inline bool DxfSameBytes(const char* a, const char* b, size_t n) {
  auto w8 = [](const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  };
  auto w4 = [](const char* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
  };
  if (n > 16) return std::memcmp(a, b, n) == 0;
  if (n >= 8) return ((w8(a) ^ w8(b)) | (w8(a + n - 8) ^ w8(b + n - 8))) == 0;
  if (n >= 4) return ((w4(a) ^ w4(b)) | (w4(a + n - 4) ^ w4(b + n - 4))) == 0;
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// A record's type against a name the reader asks for.
template <size_t N>
[[gnu::always_inline]] inline bool DxfIsType(std::string_view type, const char (&name)[N]) {
  return type.size() == N - 1 && DxfSameBytes(type.data(), name, N - 1);
}

std::string DxfReaderUpper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// The code points of the upper bytes of an 8-bit file's code page; no
// name for Windows-1252 itself or a code page not known here (taken as it).
struct DxfCodePage {
  std::string name;      // iconv's name, empty for Windows-1252
  char32_t map[128] {};  // bytes 128 to 255
};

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

// Everything one read needs besides the group reader.
struct DxfReadState {
  DxfReadState(DxfGroupReader& reader, DxfDrawing& drawing) : in(reader), out(drawing) {}
  DxfGroupReader& in;
  DxfDrawing& out;
  bool utf8 = false;  // files from AC1021 on are UTF-8
  // The 8-bit code page of an older file, when not Windows-1252.
  std::shared_ptr<const DxfCodePage> codePage;
  // Objects that tie inserts to their clip boundaries.
  std::map<std::string, std::map<std::string, std::string>> dictionaries;  // handle -> name -> handle
  std::map<std::string, std::pair<std::vector<point>, bool>> spatialFilters;
  // Inserts with an extension dictionary: list (-1 model, -2 paper, else a
  // block's index), position in it, dictionary handle.
  struct XdictOwner {
    int list;
    size_t index;
    std::string handle;
  };
  std::vector<XdictOwner> xdictOwners;
};

DxfCodePage DxfCodePageOf(std::string_view dwgName) {
  DxfCodePage cp;
  std::string n = DxfReaderUpper(dwgName);
  std::string iconvName;
  if (n.rfind("ANSI_", 0) == 0 && n != "ANSI_1252") iconvName = "CP" + n.substr(5);
  else if (n.rfind("DOS", 0) == 0) iconvName = "CP" + n.substr(3);
  else if (n.rfind("ISO8859-", 0) == 0) iconvName = "ISO-8859-" + n.substr(8);
  if (iconvName.empty() || iconvName.find_first_not_of("CPISO-0123456789") != std::string::npos) return cp;
  iconv_t conv = iconv_open("UTF-32LE", iconvName.c_str());
  if (conv == reinterpret_cast<iconv_t>(-1)) return cp;
  for (int b = 128; b < 256; ++b) {
    char in = static_cast<char>(b);
    char32_t out = 0;
    char* ip = &in;
    char* op = reinterpret_cast<char*>(&out);
    size_t il = 1, ol = sizeof out;
    iconv(conv, nullptr, nullptr, nullptr, nullptr);
    cp.map[b - 128] = iconv(conv, &ip, &il, &op, &ol) == static_cast<size_t>(-1) ? U'\uFFFD' : out;
  }
  iconv_close(conv);
  cp.name = iconvName;
  return cp;
}

// A code point as the program stores it: its Windows-1252 byte, else the
// "\U+XXXX" escape that the text conversion can still map.
void DxfReaderPut(std::string& r, char32_t cp) {
  const int b = platform::CodePointToCp1252(cp);
  if (b >= 0) {
    r += static_cast<char>(b);
    return;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\U+%04X", static_cast<unsigned>(cp));
  r += buf;
}

// "\U+XXXX" escapes of characters Windows-1252 holds become those bytes.
// The diameter, degree and plus-minus escapes stay, as do the characters
// it lacks: the text conversion gives them the program's own codes.
std::string DxfReaderUnescape(std::string s) {
  size_t at = s.find("\\U+");
  if (at == std::string::npos) return s;
  std::string r;
  size_t from = 0;
  for (; at != std::string::npos; at = s.find("\\U+", at + 1)) {
    if (at + 7 > s.size()) break;
    const std::string hex = s.substr(at + 3, 4);
    if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) continue;
    const auto cp = static_cast<char32_t>(std::stoul(hex, nullptr, 16));
    const int b = platform::CodePointToCp1252(cp);
    r.append(s, from, at - from);
    if (b < 128 || cp == 0x00B0 || cp == 0x00B1) {
      // Kept as the code, in the capital hex digits the text conversion
      // and the layer names compare.
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\U+%04X", static_cast<unsigned>(cp));
      r += buf;
    } else {
      r += static_cast<char>(b);
    }
    from = at + 7;
    at += 6;
  }
  r.append(s, from, std::string::npos);
  return r;
}

// A text value as the program stores it: Windows-1252. Newer files are
// UTF-8, older ones in the code page of their header; a character that
// Windows-1252 lacks becomes the "\U+XXXX" escape that older files use, so
// that the text conversion can still map it and nothing is lost. Bytes that
// are no UTF-8 are taken as Windows-1252.
std::string DxfReaderText(const DxfReadState& st, std::string_view v) {
  if (!st.utf8) {
    // Most texts are plain Windows-1252 and go as they are.
    if (!st.codePage || st.codePage->name.empty())
      return v.find("\\U+") == std::string_view::npos ? std::string(v) : DxfReaderUnescape(std::string(v));
    std::string r;
    for (const char ch : v) {
      const auto c = static_cast<unsigned char>(ch);
      if (c < 128) r += ch;
      else DxfReaderPut(r, st.codePage->map[c - 128]);
    }
    return DxfReaderUnescape(std::move(r));
  }
  std::string r;
  r.reserve(v.size());
  size_t i = 0;
  while (i < v.size()) {
    const auto c = static_cast<unsigned char>(v[i]);
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
    if (c >= 0xF8) extra = 0;
    char32_t cp = extra == 3 ? c & 0x07u : extra == 2 ? c & 0x0Fu : extra == 1 ? c & 0x1Fu : c;
    bool ok = c < 0x80 || extra > 0;
    if (i + static_cast<size_t>(extra) >= v.size()) ok = false;
    for (int k = 1; ok && k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(v[i + static_cast<size_t>(k)]);
      if ((cc & 0xC0u) != 0x80u) ok = false;
      else cp = (cp << 6) | (cc & 0x3Fu);
    }
    if (!ok) {
      r += static_cast<char>(c);
      ++i;
      continue;
    }
    i += static_cast<size_t>(extra) + 1;
    DxfReaderPut(r, cp);
  }
  return DxfReaderUnescape(std::move(r));
}

// The groups of one entity or object, from its "0" group to the next.
struct DxfRawRecord {
  std::string_view type;
  int32_t line = 0;
  std::vector<DxfGroup> groups;
};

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

// DxfReaderText written into a string of a reused record: the plain text
// of the common file goes in without a string made and moved.
void DxfReaderTextInto(const DxfReadState& st, std::string_view v, std::string& out) {
  if (!st.utf8 && (!st.codePage || st.codePage->name.empty()) && v.find("\\U+") == std::string_view::npos)
    out.assign(v.data(), v.size());
  else
    out = DxfReaderText(st, v);
}

void DxfReaderSetCoord(point& p, int32_t code, double v) {
  if (code >= 10 && code <= 18) p.x = v;
  else if (code >= 20 && code <= 28) p.y = v;
  else p.z = v;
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

const std::pair<std::string_view, int16_t> kDxfReaderKinds[] = {
      {"LINE", kDxfLine},         {"POINT", kDxfPoint},       {"CIRCLE", kDxfCircle},
      {"ELLIPSE", kDxfEllipse},   {"SPLINE", kDxfSpline},     {"TEXT", kDxfText},
      {"ARC", kDxfArc},           {"SOLID", kDxfSolid},       {"TRACE", kDxfSolid},
      {"INSERT", kDxfInsert},     {"ATTDEF", kDxfAttdef},     {"ATTRIB", kDxfAttrib},
      {"SEQEND", kDxfSeqend},     {"POLYLINE", kDxfPolyline}, {"VERTEX", kDxfVertex},
      {"3DLINE", kDxf3dLine},     {"3DFACE", kDxf3dFace},     {"DIMENSION", kDxfDimension},
      {"VIEWPORT", kDxfViewport}, {"MTEXT", kDxfMtext},       {"LEADER", kDxfLeader},
      {"MLINE", kDxfMline},       {"LWPOLYLINE", kDxfLwPolyline}, {"HATCH", kDxfHatch},
      {"WIPEOUT", kDxfWipeout},
};

// The place of a record type in kDxfReaderKinds, from 1; 0 for a type the
// import does not take.
size_t DxfReaderKindSlot(std::string_view type) {
  // Asked for every record: the names of the first letter are the only
  // ones compared (at most three share one).
  struct ByLetter {
    uint8_t slots[256][5]{};
    ByLetter() {
      for (size_t i = 0; i < std::size(kDxfReaderKinds); ++i) {
        uint8_t* at = slots[static_cast<unsigned char>(kDxfReaderKinds[i].first.front())];
        while (*at) ++at;
        *at = static_cast<uint8_t>(i + 1);
      }
    }
  };
  static const ByLetter kByLetter;
  if (type.empty()) return 0;
  for (const uint8_t* at = kByLetter.slots[static_cast<unsigned char>(type.front())]; *at; ++at)
    if (const std::string_view name = kDxfReaderKinds[*at - 1].first;
        name.size() == type.size() && DxfSameBytes(name.data(), type.data(), type.size()))
      return *at;
  return 0;
}

int16_t DxfReaderKind(std::string_view type) {
  const size_t slot = DxfReaderKindSlot(type);
  return slot ? kDxfReaderKinds[slot - 1].second : 0;
}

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
      case 44: if (k == kDxfInsert) e.columnSpacing = st.in.Double(g); break;
      case 45: if (k == kDxfInsert) e.rowSpacing = st.in.Double(g); break;
      case 50:
        if (k == kDxfArc) e.startAngle = st.in.Double(g) * kDxfReaderDegree;
        else if (k == kDxfMtext) e.rotation = st.in.Double(g);  // radians in MTEXT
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

std::string DxfReaderHandle(const DxfRawRecord& raw) {
  for (const DxfGroup& g : raw.groups)
    if (g.code == 5) return std::string(g.value);
  return {};
}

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
      else if (g.code == 40 || g.code == 41 || g.code == 42 || g.code == 44 || g.code == 140 || g.code == 142 ||
               g.code == 147)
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
      auto& f = st.spatialFilters[DxfReaderHandle(raw)];
      bool inPoints = true;
      // Without a front or a back clipping plane the clip is in plan only.
      bool planes = false;
      for (const DxfGroup& q : raw.groups) {
        if (q.code == 10 && inPoints) f.first.push_back({st.in.Double(q), 0, 0});
        else if (q.code == 20 && inPoints && !f.first.empty()) f.first.back().y = st.in.Double(q);
        else if (q.code == 11) inPoints = false;
        else if ((q.code == 72 || q.code == 73) && st.in.Int(q) != 0) planes = true;
      }
      f.second = !planes;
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

// The layer of each name, for the resolution of every record and attribute:
// the walk of FindLayer folds the case of every layer's name for each one.
// It gives what FindLayer gives, the first layer of an equal name: names
// hash and compare with the case of their letters folded, and the first
// layer of a name holds its slot.
// It is made again when the list is another (moved or resized); the list
// is not changed while the records of one read or stream are resolved.
class DxfLayerIndex {
 public:
  const DxfLayer* Find(const DxfDrawing& d, std::string_view name) {
    const std::vector<DxfLayer>& layers = d.layers;
    if (layers.data() != data_ || layers.size() != size_) Make(layers);
    // Consecutive records mostly share their layer (an insert's attributes
    // always do in practice).
    if (last_ < size_ && DxfReaderSameName(layers[last_].name, name)) return &layers[last_];
    for (size_t at = Hash(name) & mask_; slots_[at]; at = (at + 1) & mask_) {
      const size_t i = slots_[at] - 1;
      if (DxfReaderSameName(layers[i].name, name)) {
        last_ = i;
        return &layers[i];
      }
    }
    return nullptr;
  }

 private:
  // Names that differ only in the case of their letters hash alike (bit 5
  // cleared folds a letter; other bytes that meet are only collisions).
  static size_t Hash(std::string_view s) {
    uint64_t h = 14695981039346656037ull;
    for (const char ch : s) h = (h ^ (static_cast<unsigned char>(ch) & 0xDFu)) * 1099511628211ull;
    return static_cast<size_t>(h ^ (h >> 29));
  }

  // Open addressing with twice the slots of layers: a slot holds a layer's
  // place plus one, 0 is empty. A name already held keeps its first layer.
  void Make(const std::vector<DxfLayer>& layers) {
    data_ = layers.data();
    size_ = layers.size();
    last_ = SIZE_MAX;
    size_t n = 16;
    while (n < 2 * layers.size()) n *= 2;
    mask_ = n - 1;
    slots_.assign(n, 0);
    for (size_t i = 0; i < layers.size(); ++i) {
      size_t at = Hash(layers[i].name) & mask_;
      while (slots_[at] && !DxfReaderSameName(layers[slots_[at] - 1].name, layers[i].name)) at = (at + 1) & mask_;
      if (!slots_[at]) slots_[at] = i + 1;
    }
  }

  const DxfLayer* data_ = nullptr;
  size_t size_ = SIZE_MAX;
  size_t last_ = SIZE_MAX;
  size_t mask_ = 0;
  std::vector<size_t> slots_;
};

// Resolution after all sections: BYLAYER colours and line types, block
// definitions of inserts (xref inserts become their own kind), multi-line
// element colours, insert clip boundaries.
void DxfReaderResolveOne(const DxfDrawing& d, DxfLayerIndex& layers, DxfEntity& e) {
  {
    const DxfLayer* layer = layers.Find(d, e.layer);
    if (e.colour == kDxfColourByLayer) e.colour = layer ? layer->colour : 7;
    if (e.lineWeight == -1) e.lineWeight = layer ? layer->lineWeight : -3;
    // Assigned in place: the record's string keeps its room, and no
    // temporary copy of the layer's name is made for the choice.
    if (e.lineType.empty() || DxfReaderSameName(e.lineType, "BYLAYER")) {
      if (layer && !layer->lineType.empty()) e.lineType.assign(layer->lineType);
      else e.lineType.assign("CONTINUOUS");
    }
    if (e.kind == kDxfInsert) {
      e.block = d.FindBlock(e.blockName);
      if (e.block && e.block->isXref()) e.kind = kDxfXrefInsert;
      for (DxfEntity& a : e.attribs) {
        const DxfLayer* al = layers.Find(d, a.layer);
        if (a.colour == kDxfColourByLayer) a.colour = al ? al->colour : 7;
        if (a.lineWeight == -1) a.lineWeight = al ? al->lineWeight : -3;
      }
    }
    if (e.kind == kDxfDimension) {
      e.block = d.FindBlock(e.blockName);
      // The sizes come from the style the dimension names, with the
      // overrides of its own extended data; a file without the style
      // takes the format's defaults.
      const DxfDimStyle* named = d.FindDimStyle(e.dimensionStyle.empty() ? "STANDARD" : e.dimensionStyle);
      DxfDimStyle style = named ? *named : DxfDimStyle{};
      for (const auto& [code, value] : e.dimOverrides) style.Set(code, value);
      const double f = style.scale > 0 && std::isfinite(style.scale) ? style.scale : 1.0;
      auto size = [f](double v) { return std::isfinite(v) ? std::fabs(v) * f : 0.0; };
      if (e.height <= 0) e.height = size(style.textHeight);
      e.arrowSize = size(style.arrowSize);
      e.extOffset = size(style.extOffset);
      e.extExtend = size(style.extExtend);
      e.textGap = size(style.textGap);
      e.tickSize = size(style.tickSize);
    }
    if (e.kind == kDxfViewport) {
      std::vector<std::string> names;
      for (const std::string& name : e.frozenLayers)
        if (const DxfLayer* l = layers.Find(d, name)) names.push_back(l->name);
      for (const std::string& h : e.frozenHandles)
        for (const DxfLayer& l : d.layers)
          if (!h.empty() && DxfReaderSameName(l.handle, h)) {
            names.push_back(l.name);
            break;
          }
      e.frozenLayers = std::move(names);
      e.frozenHandles.clear();
    }
    if (e.kind == kDxfMline) {
      const DxfMlineStyle* style = d.FindMlineStyle(e.mlineStyle.empty() ? "STANDARD" : e.mlineStyle);
      if (style) e.flags |= style->flags << 16;  // the style's cap flags ride above the entity's
      const int32_t n = e.elementCount;
      for (size_t i = 0; i < e.elementPoints.size() && n > 0; ++i) {
        const size_t k = i % static_cast<size_t>(n);
        int32_t colour = style && k < style->elements.size() ? style->elements[k].colour : 256;
        if (colour == kDxfColourByLayer) colour = e.colour;
        e.elementPoints[i].colour = colour;
      }
      // The segments of each element between consecutive vertices.
      e.mlineSegments.clear();
      const bool closed = (e.flags & 2) != 0;
      const int32_t v = e.vertexCount;
      for (int32_t k = 0; k < n; ++k) {
        for (int32_t i = 0; i + 1 < v || (closed && v > 2 && i < v); ++i) {
          const DxfMlinePoint& a = e.elementPoints[static_cast<size_t>(i * n + k)];
          const DxfMlinePoint& b = e.elementPoints[static_cast<size_t>(((i + 1) % v) * n + k)];
          e.mlineSegments.push_back({a.p, b.p, a.colour});
        }
      }
    }
  }
}

void DxfReaderResolve(DxfReadState& st, std::vector<DxfEntity>& list) {
  DxfLayerIndex layers;
  for (DxfEntity& e : list) DxfReaderResolveOne(st.out, layers, e);
}

}  // namespace

const DxfLayer* DxfDrawing::FindLayer(std::string_view name) const {
  for (const DxfLayer& l : layers)
    if (DxfReaderSameName(l.name, name)) return &l;
  return nullptr;
}

const DxfBlock* DxfDrawing::FindBlock(std::string_view name) const {
  if (blockIndex.size() == blocks.size() && !blocks.empty()) {
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    const auto it = blockIndex.find(upper);
    return it == blockIndex.end() ? nullptr : &blocks[it->second];
  }
  for (const DxfBlock& b : blocks)
    if (DxfReaderSameName(b.name, name)) return &b;
  return nullptr;
}

bool DxfDimStyle::Set(int32_t code, double value) {
  if (!std::isfinite(value)) return false;
  switch (code) {
    case 40: scale = value; return true;
    case 41: arrowSize = value; return true;
    case 42: extOffset = value; return true;
    case 44: extExtend = value; return true;
    case 140: textHeight = value; return true;
    case 142: tickSize = value; return true;
    case 147: textGap = value; return true;
    default: return false;
  }
}

const DxfDimStyle* DxfDrawing::FindDimStyle(std::string_view name) const {
  for (const DxfDimStyle& s : dimStyles)
    if (DxfReaderSameName(s.name, name)) return &s;
  return nullptr;
}

const DxfMlineStyle* DxfDrawing::FindMlineStyle(std::string_view name) const {
  for (const DxfMlineStyle& s : mlineStyles)
    if (DxfReaderSameName(s.name, name)) return &s;
  return nullptr;
}

const std::vector<DxfEntity>* DxfDrawing::LayoutEntities(const DxfLayout& layout) const {
  for (const DxfBlockRecord& r : blockRecords) {
    if (r.handle != layout.blockRecordHandle) continue;
    if (DxfReaderSameName(r.name, "*Paper_Space"))
      return (deferred ? paperCount == 0 : paperSpace.empty()) ? nullptr : &paperSpace;
    const DxfBlock* b = FindBlock(r.name);
    return b && !b->entities.empty() ? &b->entities : nullptr;
  }
  return nullptr;
}

void DxfScaleEntity(DxfEntity& e, double f) {
  auto sp = [f](point& p) { p.x *= f, p.y *= f, p.z *= f; };
  e.thickness *= f;
  for (point& p : e.p) sp(p);
  if (e.kind == kDxfEllipse || e.kind == kDxfMtext) {
    // p[1] is a direction (MTEXT) or an axis vector (ELLIPSE, scaled).
    if (e.kind == kDxfMtext) {
      const double inv = 1 / f;
      e.p[1].x *= inv, e.p[1].y *= inv, e.p[1].z *= inv;
    }
  }
  if (e.kind == kDxfLeader) {
    const double inv = 1 / f;  // horizontal direction
    e.p[1].x *= inv, e.p[1].y *= inv, e.p[1].z *= inv;
  }
  e.radius *= f;
  e.height *= f;
  e.arrowSize *= f;
  e.extOffset *= f;
  e.extExtend *= f;
  e.textGap *= f;
  e.tickSize *= f;
  e.referenceWidth *= f;
  e.elevation *= f;
  e.startWidth *= f;
  e.endWidth *= f;
  e.constantWidth *= f;
  e.columnSpacing *= f;
  e.rowSpacing *= f;
  e.viewWidth *= f;
  e.viewHeight *= f;
  e.viewHeightModel *= f;
  e.measurement *= f;
  e.mlineScale *= f;
  for (DxfLwVertex& v : e.vertices) sp(v.p), v.startWidth *= f, v.endWidth *= f;
  for (point& p : e.spline.control) sp(p);
  for (point& p : e.spline.fit) sp(p);
  for (point& p : e.clip) sp(p);
  for (DxfMlineSegment& s : e.mlineSegments) sp(s.start), sp(s.end);
  for (DxfMlinePoint& m : e.elementPoints) sp(m.p);
  for (DxfHatchPath& path : e.paths) {
    for (DxfLwVertex& v : path.vertices) sp(v.p);
    for (DxfHatchEdge& ed : path.edges) {
      sp(ed.p1);
      sp(ed.p2);
      if (ed.type == 2) ed.radius *= f;
      for (point& p : ed.spline.control) sp(p);
      for (point& p : ed.spline.fit) sp(p);
    }
  }
  e.patternScale *= f;
  for (DxfPatternLine& l : e.patternLines) {
    sp(l.origin);
    sp(l.offset);
    for (double& d : l.dashes) d *= f;
  }
  for (DxfEntity& a : e.attribs) DxfScaleEntity(a, f);
}

DxfError DxfRead(std::string_view bytes, DxfDrawing& drawing, bool deferEntities) {
  drawing = DxfDrawing{};
  DxfGroupReader in(bytes);
  DxfReadState st(in, drawing);
  DxfGroup g;
  bool sawSection = false;
  bool sawEof = false;
  while (!sawEof && in.Next(g)) {
    if (g.code != 0) {
      if (!sawSection) in.Fail(kMsgDxfNotDxf, g.line);
      continue;
    }
    if (g.value.substr(0, 3) == "EOF") {
      sawEof = true;
      break;
    }
    if (g.value.substr(0, 7) != "SECTION") {
      in.Fail(sawSection ? kMsgDxfSectionOpen : kMsgDxfNotDxf, g.line);
      break;
    }
    sawSection = true;
    DxfGroup name;
    if (!in.Next(name) || name.code != 2) {
      in.Fail(kMsgDxfSectionOpen, g.line);
      break;
    }
    const std::string_view section = name.value.substr(0, name.value.find_last_not_of(" \t") + 1);
    if (section == "HEADER") DxfReaderHeader(st);
    else if (section == "TABLES") DxfReaderTables(st);
    else if (section == "BLOCKS") DxfReaderBlocks(st);
    else if (section == "ENTITIES" && deferEntities) {
      // Every record is parsed once here, so that a damaged file fails to
      // open and stores nothing; the import then parses them again one at a
      // time instead of keeping them all.
      drawing.deferred = true;
      drawing.entitiesPos = in.pos();
      drawing.entitiesLine = in.line();
      size_t endPos = 0;
      int32_t endLine = 0;
      const DxfError err = DxfEntityStream::Check(bytes, drawing, endPos, endLine);
      if (err) in.Fail(err.message, err.line);
      else in = DxfGroupReader(bytes, endPos, endLine);
    }
    else if (section == "ENTITIES")
      DxfReaderEntities(st, drawing.modelSpace, &drawing.paperSpace, "ENDSEC", -1);
    else if (section == "OBJECTS") DxfReaderObjects(st);
    else {
      // CLASSES, THUMBNAILIMAGE, ACDSDATA and the like: skipped whole.
      DxfGroup q;
      bool closed = false;
      while (in.Next(q))
        if (q.code == 0 && q.value.substr(0, 6) == "ENDSEC") {
          closed = true;
          break;
        }
      if (!closed && !in.error()) in.Fail(kMsgDxfSectionOpen, g.line);
    }
    if (in.error()) break;
  }
  if (!in.error() && !sawSection) in.Fail(kMsgDxfNotDxf, in.line() > 0 ? 1 : 0);
  if (in.error()) {
    const DxfError err = in.error();
    drawing = DxfDrawing{};
    return err;
  }

  // Insert clip boundaries: insert -> extension dictionary -> "ACAD_FILTER"
  // -> "SPATIAL" -> the filter.
  for (const DxfReadState::XdictOwner& owner : st.xdictOwners) {
    const auto d1 = st.dictionaries.find(owner.handle);
    if (d1 == st.dictionaries.end()) continue;
    const auto f1 = d1->second.find("ACAD_FILTER");
    if (f1 == d1->second.end()) continue;
    const auto d2 = st.dictionaries.find(f1->second);
    if (d2 == st.dictionaries.end()) continue;
    const auto f2 = d2->second.find("SPATIAL");
    if (f2 == d2->second.end()) continue;
    const auto filter = st.spatialFilters.find(f2->second);
    if (filter == st.spatialFilters.end()) continue;
    if (owner.list >= static_cast<int>(drawing.blocks.size())) continue;
    std::vector<DxfEntity>& list = owner.list == -1   ? drawing.modelSpace
                                   : owner.list == -2 ? drawing.paperSpace
                                                      : drawing.blocks[static_cast<size_t>(owner.list)].entities;
    if (owner.index >= list.size()) continue;
    DxfEntity& insert = list[owner.index];
    insert.clip = filter->second.first;
    if (insert.clip.size() == 2) {
      const point a = insert.clip[0], b = insert.clip[1];
      insert.clip = {a, {b.x, a.y, 0}, b, {a.x, b.y, 0}};
    }
    insert.clipPlanOnly = filter->second.second;
  }

  // For deferred entities: every extension dictionary that leads to a filter.
  for (const auto& [handle, names] : st.dictionaries) {
    const auto f1 = names.find("ACAD_FILTER");
    if (f1 == names.end()) continue;
    const auto d2 = st.dictionaries.find(f1->second);
    if (d2 == st.dictionaries.end()) continue;
    const auto f2 = d2->second.find("SPATIAL");
    if (f2 == d2->second.end()) continue;
    const auto filter = st.spatialFilters.find(f2->second);
    if (filter == st.spatialFilters.end()) continue;
    std::pair<std::vector<point>, bool> clip = filter->second;
    if (clip.first.size() == 2) {
      const point a = clip.first[0], b = clip.first[1];
      clip.first = {a, {b.x, a.y, 0}, b, {a.x, b.y, 0}};
    }
    drawing.insertClips[handle] = std::move(clip);
  }

  for (DxfBlock& b : drawing.blocks) DxfReaderResolve(st, b.entities);
  DxfReaderResolve(st, drawing.modelSpace);
  DxfReaderResolve(st, drawing.paperSpace);
  std::stable_sort(drawing.layouts.begin(), drawing.layouts.end(),
                   [](const DxfLayout& a, const DxfLayout& b) { return a.tabOrder < b.tabOrder; });

  // Units: metric files open as millimetres.
  const int32_t u = drawing.header.insUnits;
  if (u == 4 || u == 5 || u == 6 || (u == 0 && drawing.header.measurement == 1)) drawing.openResult = kDxfOpenMetric;
  else if (u == 2) drawing.openResult = kDxfOpenFeet;
  else if (u == 1) drawing.openResult = kDxfOpenInches;
  else drawing.openResult = kDxfOpenNoUnits;
  drawing.unitFactor = u == 5 ? 10.0 : u == 6 ? 1000.0 : 1.0;
  if (drawing.unitFactor != 1.0) {
    const double f = drawing.unitFactor;
    for (DxfBlock& b : drawing.blocks) {
      b.base = {b.base.x * f, b.base.y * f, b.base.z * f};
      for (DxfEntity& e : b.entities) DxfScaleEntity(e, f);
    }
    for (DxfEntity& e : drawing.modelSpace) DxfScaleEntity(e, f);
    for (DxfEntity& e : drawing.paperSpace) DxfScaleEntity(e, f);
  }
  return {};
}

namespace {

// A file whose section runs into the next section or into the end marker
// without its ENDSEC: the bytes with the missing ENDSEC put back, and the
// line of the first group that found the section open. False when nothing
// is missing or the damage is of another kind (a group that cannot be read,
// a file that just stops): those stay refused.
bool DxfRepairOpenSections(std::string_view bytes, std::string& out, DxfError& where) {
  DxfGroupReader in(bytes);
  out.clear();
  where = {};
  bool inSection = false;
  size_t copied = 0;
  DxfGroup g;
  for (;;) {
    const size_t before = in.pos();
    if (!in.Next(g)) break;
    if (g.code != 0) continue;
    std::string_view v = g.value;
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.remove_suffix(1);
    const bool section = v == "SECTION", eof = v == "EOF";
    if ((section || eof) && inSection) {
      out.append(bytes.substr(copied, before - copied));
      if (!out.empty() && out.back() != '\n') out += '\n';
      out += "  0\nENDSEC\n";
      copied = before;
      if (!where) where = {kMsgDxfSectionOpen, g.line};
    }
    if (section) inSection = true;
    else if (v == "ENDSEC") inSection = false;
    if (eof) break;
  }
  if (in.error() || !where) return false;
  out.append(bytes.substr(copied));
  return true;
}

}  // namespace

DxfError DxfReadFile(const std::string& fileName, DxfDrawing& drawing) {
  drawing = DxfDrawing{};
  const std::string upper = DxfReaderUpper(fileName);
  if (upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".DWG") == 0) return {kMsgDxfDwgRefused, 0};
  // Program-form names (or native ones) through the path layer; the size
  // cap keeps a hostile file from exhausting memory.
  std::string data;
  if (platform::ReadWholeFile(fileName, data, int64_t{2} << 30) != 0) return {kMsgDxfNotDxf, 0};
  const std::string_view bytes(data);
  if (bytes.substr(0, 4) == "AC10") return {kMsgDxfDwgRefused, 0};
  if (DxfIsBinary(bytes)) {
    // The same groups in another encoding: read as their text.
    std::string text;
    DxfError cut;
    DxfBinaryToText(bytes, text, cut);
    const DxfError read = DxfRead(text, drawing);
    return read ? read : cut;
  }
  if (bytes.substr(0, 18) == "AutoCAD Binary DXF") return {kMsgDxfBinaryRefused, 0};
  const DxfError err = DxfRead(bytes, drawing);
  std::string repaired;
  DxfError where;
  if (err.message != kMsgDxfSectionOpen || !DxfRepairOpenSections(bytes, repaired, where)) return err;
  if (const DxfError again = DxfRead(repaired, drawing)) return again;
  drawing.repairs.push_back(where);
  return {};
}

DxfError DxfReadFileDeferred(const std::string& fileName, DxfDrawing& drawing, std::string& bytes) {
  drawing = DxfDrawing{};
  bytes.clear();
  const std::string upper = DxfReaderUpper(fileName);
  if (upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".DWG") == 0) return {kMsgDxfDwgRefused, 0};
  if (platform::ReadWholeFile(fileName, bytes, int64_t{2} << 30) != 0) return {kMsgDxfNotDxf, 0};
  const std::string_view view(bytes);
  if (view.substr(0, 4) == "AC10") return {kMsgDxfDwgRefused, 0};
  if (DxfIsBinary(view)) {
    std::string text;
    DxfError cut;
    DxfBinaryToText(view, text, cut);
    bytes = std::move(text);
    const DxfError read = DxfRead(bytes, drawing, true);
    return read ? read : cut;
  }
  if (view.substr(0, 18) == "AutoCAD Binary DXF") return {kMsgDxfBinaryRefused, 0};
  const DxfError err = DxfRead(view, drawing, true);
  std::string repaired;
  DxfError where;
  if (err.message != kMsgDxfSectionOpen || !DxfRepairOpenSections(view, repaired, where)) return err;
  // The streams read the repaired bytes from now on.
  bytes = std::move(repaired);
  if (const DxfError again = DxfRead(bytes, drawing, true)) return again;
  drawing.repairs.push_back(where);
  return {};
}

// ---- the entity stream ---------------------------------------------------------------------

struct DxfEntityStream::State {
  State(std::string_view bytes, const DxfDrawing& d)
      : in(bytes, d.entitiesPos, d.entitiesLine), st(in, const_cast<DxfDrawing&>(d)), drawing(d) {}
  DxfGroupReader in;
  DxfReadState st;
  const DxfDrawing& drawing;
  DxfRawRecord raw;
  // One record per kind, each reused by the next record of its kind: its
  // lists keep the room they grew to, and an insert keeps its attributes'
  // records for the next insert's.
  DxfEntity records[std::size(kDxfReaderKinds)];
  DxfLayerIndex layers;
  bool paper = false;
  bool both = false;        // the open's check: both spaces, nothing resolved
  bool lastPaper = false;   // the space of the record just parsed
  double factor = 1;
  bool done = false;
};

namespace {

// Back to a new record's defaults, field by field: the lists are emptied
// and keep their room, so a record of the kind that filled them before
// allocates nothing (making the record anew freed and allocated them for
// every record, and set every field of every kind). The attributes of an
// insert are left to the caller, which reuses them. A field added to the
// record needs its line here: the size check below stops the build until
// it is given.
void DxfStreamReset(DxfEntity& e, bool keepAttribs) {
  static_assert(sizeof(DxfEntity) == 1360, "a field of DxfEntity is missing from DxfStreamReset");
  e.kind = 0;
  e.present = true;
  e.colour = kDxfColourByLayer;
  e.thickness = 0;
  e.lineTypeScale = 1;
  e.normal = {0, 0, 1};
  e.lineType.clear();
  e.layer.clear();
  e.lineWeight = -1;
  e.fileLine = 0;
  for (point& q : e.p) q = {};
  e.radius = 0;
  e.startAngle = 0;
  e.endAngle = 0;
  e.ratio = 1;
  e.flags = 0;
  e.hidden = 0;
  e.height = 0;
  e.rotation = 0;
  e.oblique = 0;
  e.widthFactor = 1;
  e.referenceWidth = 0;
  e.alignH = 0;
  e.alignV = 0;
  e.attachment = 1;
  e.style.clear();
  e.pieces.clear();
  e.tag.clear();
  e.prompt.clear();
  e.meshM = 0;
  e.meshN = 0;
  e.elevation = 0;
  e.bulge = 0;
  e.startWidth = 0;
  e.endWidth = 0;
  e.faceCount = 0;
  for (int32_t& f : e.face) f = 0;
  e.widthType = 0;
  e.constantWidth = 0;
  e.vertices.clear();
  for (int32_t& f : e.leaderFlags) f = 0;
  e.blockName.clear();
  e.block = nullptr;
  e.blockFirstUse = false;
  e.scale[0] = e.scale[1] = e.scale[2] = 1;
  e.columns = 1;
  e.rows = 1;
  e.columnSpacing = 0;
  e.rowSpacing = 0;
  if (!keepAttribs) e.attribs.clear();
  e.clip.clear();
  e.clipPlanOnly = false;
  e.dimensionType = 0;
  e.dimensionStyle.clear();
  e.measurementText.clear();
  e.measurement = 0;
  e.textRotation = 0;
  e.arrowSize = 0;
  e.extOffset = 0;
  e.extExtend = 0;
  e.textGap = 0;
  e.tickSize = 0;
  e.dimOverrides.clear();
  DxfSpline& sp = e.spline;
  sp.control.clear();
  sp.fit.clear();
  sp.knots.clear();
  sp.weights.clear();
  sp.startTangent = {0, 0, 0};
  sp.endTangent = {0, 0, 0};
  sp.knotTolerance = 1e-10;
  sp.fitTolerance = 1e-10;
  sp.controlTolerance = 1e-10;
  sp.degree = 3;
  sp.flags = 0;
  e.patternName.clear();
  e.solidFill = false;
  e.patternType = 1;
  e.hatchStyle = 0;
  e.patternAngle = 0;
  e.patternScale = 1;
  e.paths.clear();
  e.patternLines.clear();
  e.mlineStyle.clear();
  e.mlineScale = 1;
  e.mlineJustification = 0;
  e.elementCount = 0;
  e.vertexCount = 0;
  e.mlineSegments.clear();
  e.elementPoints.clear();
  e.viewWidth = 0;
  e.viewHeight = 0;
  e.viewHeightModel = 0;
  e.viewportId = 0;
  e.frozenLayers.clear();
  e.frozenHandles.clear();
}

}  // namespace

DxfEntityStream::DxfEntityStream(std::string_view bytes, const DxfDrawing& drawing, bool paperSpace, double scale)
    : st_(std::make_unique<State>(bytes, drawing)) {
  st_->paper = paperSpace;
  st_->factor = drawing.unitFactor * (scale > 0 && std::isfinite(scale) ? scale : 1.0);
  st_->st.utf8 = drawing.header.acadVersion >= "AC1021";
  if (!drawing.header.codePage.empty())
    st_->st.codePage = std::make_shared<const DxfCodePage>(DxfCodePageOf(drawing.header.codePage));
  st_->done = !drawing.deferred;
  // A space the open counted no record for delivers none: its pass would
  // parse every record of the section only to drop it. Where a record may
  // still be refused on delivery the pass runs, for its report.
  if (drawing.deferred && !drawing.uncheckedNumbers && (paperSpace ? drawing.paperCount : drawing.modelCount) == 0)
    st_->done = true;
  // The open checked every code line of the section.
  if (drawing.deferred) st_->in.SetChecked();
}

DxfEntityStream::~DxfEntityStream() = default;

DxfEntity* DxfEntityStream::Next() {
  State& s = *st_;
  DxfGroupReader& in = s.in;
  DxfGroup g;
  while (!s.done) {
    if (!in.Next(g)) {
      if (!damage_) damage_ = in.error() ? in.error() : DxfError{kMsgDxfSectionOpen, in.line()};
      break;
    }
    if (g.code != 0) continue;
    std::string_view type = g.value;
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t' || type.back() == '\r')) type.remove_suffix(1);
    if (DxfIsType(type, "ENDSEC")) break;
    if (DxfIsType(type, "EOF") || DxfIsType(type, "SECTION")) {
      if (!damage_) damage_ = {kMsgDxfSectionOpen, g.line};
      break;
    }
    if (!DxfReaderGather(in, g, s.raw)) {
      if (!damage_) damage_ = in.error();
      break;
    }
    const size_t slot = DxfReaderKindSlot(s.raw.type);
    if (slot == 0) continue;
    DxfEntity& e = s.records[slot - 1];
    DxfStreamReset(e, true);
    size_t attribs = 0;
    bool inPaper = false;
    bool ok = DxfReaderEntity(s.st, s.raw, kDxfReaderKinds[slot - 1].second, e, inPaper);
    std::string xdict;
    if (ok && e.kind == kDxfInsert) {
      bool inDict = false;
      for (const DxfGroup& q : s.raw.groups) {
        if (q.code == 102) inDict = q.value.rfind("{ACAD_XDICTIONARY", 0) == 0;
        if (inDict && q.code == 360) xdict = std::string(q.value);
      }
      // The insert's ATTRIBs and its SEQEND follow it.
      for (;;) {
        DxfGroup h;
        if (!in.Next(h)) break;
        if (h.code != 0) continue;
        std::string_view t = h.value;
        while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r')) t.remove_suffix(1);
        if (!DxfIsType(t, "ATTRIB") && !DxfIsType(t, "SEQEND")) {
          in.Unread();
          break;
        }
        if (!DxfReaderGather(in, h, s.raw)) break;
        if (DxfIsType(t, "SEQEND")) break;
        if (attribs < e.attribs.size()) DxfStreamReset(e.attribs[attribs], false);
        else e.attribs.emplace_back();
        bool attribPaper = false;
        if (!DxfReaderEntity(s.st, s.raw, e.attribs[attribs++], attribPaper)) ok = false;
        if (!ok) break;
      }
    }
    if (e.attribs.size() > attribs) e.attribs.erase(e.attribs.begin() + static_cast<std::ptrdiff_t>(attribs), e.attribs.end());
    if (!ok || in.error()) {
      // A record whose numbers do not parse is left out; the first such
      // damage is kept for the report.
      if (!damage_) damage_ = in.error();
      in.ClearError();
      continue;
    }
    s.lastPaper = inPaper;
    if (s.both) return &e;
    if (inPaper != s.paper) continue;
    DxfReaderResolveOne(s.drawing, s.layers, e);
    if (!xdict.empty()) {
      const auto clip = s.drawing.insertClips.find(xdict);
      if (clip != s.drawing.insertClips.end()) {
        e.clip = clip->second.first;
        e.clipPlanOnly = clip->second.second;
      }
    }
    if (s.factor != 1.0) DxfScaleEntity(e, s.factor);
    return &e;
  }
  s.done = true;
  return nullptr;
}

namespace {

// The open's pass over the ENTITIES section. It finds what the record
// parser would refuse without building records: lines that are no group
// code, a group cut off, the section left open, and numbers that do not
// parse in the real (10-59, 210-239) and integer (60-99) groups of the
// records the import takes. It counts the records each space delivers.
// A number that does not parse is damage only where the record's kind
// reads it: that record alone is then parsed to decide.
// What the scan asks of a group code (at most 1071 once read), looked up
// at once rather than by a chain of comparisons for every group.
enum : uint8_t {
  kDxfScanReal = 1,       // a real the records read: 10-59, 210-239
  kDxfScanInteger = 2,    // an integer the records read: 60-99
  kDxfScanUnchecked = 4,  // a number only the records convert: 370, 420, 1040, 1070
  kDxfScanMark = 8,       // ends or marks a record's own groups, or sets its space: 67, 101, 102, 1001
};

struct DxfScanCodes {
  uint8_t of[1072] = {};
  constexpr DxfScanCodes() {
    for (int c = 10; c <= 59; ++c) of[c] = kDxfScanReal;
    for (int c = 210; c <= 239; ++c) of[c] = kDxfScanReal;
    for (int c = 60; c <= 99; ++c) of[c] = kDxfScanInteger;
    for (int c : {370, 420, 1040, 1070}) of[c] = kDxfScanUnchecked;
    for (int c : {67, 101, 102, 1001}) of[c] |= kDxfScanMark;
  }
};
constexpr DxfScanCodes kDxfScanCodes;

class DxfEntityScan {
 public:
  DxfEntityScan(std::string_view bytes, DxfDrawing& drawing)
      : b_(bytes), pos_(drawing.entitiesPos), line_(drawing.entitiesLine), drawing_(drawing) {}

  DxfError Run(int32_t& modelCount, int32_t& paperCount) {
    modelCount = paperCount = 0;
    bool counted = false;      // the open record is one the stream delivers
    bool paper = false;        // its space
    bool parsed = false;       // the record parser reads the open record's groups
    bool inAttrib = false;     // the open record is an ATTRIB of the insert
    bool absorbing = false;    // ATTRIBs and their SEQEND after an INSERT
    bool readsAll = false;     // hatches and multi-lines read every group
    bool in102 = false, stopped = false;
    for (;;) {
      int32_t code = 0;
      const int32_t codeAt = line_ + 1;
      const size_t codePos = pos_;
      if (!Code(code)) return err_ ? err_ : DxfError{kMsgDxfSectionOpen, line_};
      if (code == 0) {
        std::string_view v;
        if (!Value(v)) return {kMsgDxfGroupCut, codeAt};
        std::string_view kindName = v, type = v;
        while (!kindName.empty() && (kindName.back() == ' ' || kindName.back() == '\t')) kindName.remove_suffix(1);
        while (!type.empty() && (type.back() == ' ' || type.back() == '\t' || type.back() == '\r')) type.remove_suffix(1);
        in102 = stopped = false;
        readsAll = false;
        if (absorbing && (DxfIsType(type, "ATTRIB") || DxfIsType(type, "SEQEND"))) {
          // Only the insert's own record sets its space. An attribute the
          // parser does not know by its name drops the insert and ends
          // the attributes.
          inAttrib = DxfIsType(type, "ATTRIB");
          parsed = inAttrib && DxfIsType(kindName, "ATTRIB");
          recordPos_ = codePos;
          recordLine_ = codeAt;
          if (inAttrib && !parsed) counted = absorbing = false;
          if (DxfIsType(type, "SEQEND")) absorbing = false;
          continue;
        }
        if (counted) ++(paper ? paperCount : modelCount);
        absorbing = inAttrib = false;
        recordPos_ = codePos;
        recordLine_ = codeAt;
        if (DxfIsType(type, "ENDSEC")) {
          endPos_ = pos_;
          return {};
        }
        if (DxfIsType(type, "EOF") || DxfIsType(type, "SECTION")) return {kMsgDxfSectionOpen, codeAt};
        const int16_t kind = DxfReaderKind(kindName);
        if (kind == 0) DxfReaderUnknown(drawing_, type);
        counted = parsed = kind != 0;
        paper = false;
        readsAll = kind == kDxfHatch || kind == kDxfMline;
        absorbing = kind == kDxfInsert;
        continue;
      }
      const uint8_t what = kDxfScanCodes.of[code];
      std::string_view v;
      if (parsed && (what & (kDxfScanReal | kDxfScanInteger))) {
        if (!NumberValue(v, what & kDxfScanInteger)) {
          if (err_.message != kMsgDxfBadNumber || RecordRefused()) return err_;
          err_ = {};
        }
      } else if (!Value(v)) {
        return {kMsgDxfGroupCut, codeAt};
      }
      if (!parsed) continue;
      if (what & kDxfScanUnchecked) Unchecked(code, v);
      // Only the marks below change what the scan knows of the record.
      if (!(what & kDxfScanMark) || inAttrib) continue;
      if (!readsAll) {
        if (stopped) continue;
        if (code == 1001 || code == 101) {
          stopped = true;
          continue;
        }
        if (code == 102) {
          in102 = !v.empty() && v.front() == '{';
          continue;
        }
        if (in102) continue;
      }
      if (code == 67) {
        int32_t flag = 0;
        DxfParseInt32(v, flag);
        paper = flag == 1;
      }
    }
  }

  size_t endPos() const { return endPos_; }
  int32_t endLine() const { return line_; }

 private:
  // The next line's bounds; false at the end of the bytes.
  bool Line(std::string_view& out) {
    if (pos_ >= b_.size()) return false;
    const char* at = b_.data() + pos_;
    const char* end = b_.data() + b_.size();
    const char* nl = DxfLineEnd(at, end);
    out = std::string_view(at, static_cast<size_t>(nl - at));
    if (!out.empty() && out.back() == '\r') out.remove_suffix(1);
    pos_ = nl < end ? static_cast<size_t>(nl - b_.data()) + 1 : b_.size();
    ++line_;
    return true;
  }

  // A code line: up to four digits between blanks is the common form;
  // anything else is judged as the group reader judges it.
  bool Code(int32_t& code) {
    if (pos_ >= b_.size()) return false;
    const char* p = b_.data() + pos_;
    const char* end = b_.data() + b_.size();
    // The common line: digits and its end.
    if (int32_t v = 0, length = 0; end - p >= 8 && (length = DxfShortCodeLine(p, v)) != 0 && v <= 1071) {
      pos_ += static_cast<size_t>(length);
      ++line_;
      code = v;
      return true;
    }
    while (p < end && *p == ' ') ++p;
    // Read in one go: a fifth digit already sends the line to the full
    // judgement below.
    const char* first = p;
    int32_t v = 0;
    for (unsigned d; p < end && p - first < 5 && (d = static_cast<unsigned>(*p - '0')) < 10; ++p)
      v = v * 10 + static_cast<int32_t>(d);
    const ptrdiff_t digits = p - first;
    if (digits > 0 && digits < 5 && v <= 1071) {
      // CR LF right after the digits is the common end.
      if (end - p >= 2 && p[0] == '\r' && p[1] == '\n') ++p;
      else while (p < end && (*p == ' ' || *p == '\r')) ++p;
      if (p < end && *p == '\n') {
        pos_ = static_cast<size_t>(p + 1 - b_.data());
        ++line_;
        code = v;
        return true;
      }
    }
    std::string_view text;
    Line(text);
    int64_t wide = 0;
    if (!DxfParseInt(text, wide) || wide < 0 || wide > 1071) {
      err_ = {kMsgDxfCodeNotInteger, line_};
      return false;
    }
    code = static_cast<int32_t>(wide);
    return true;
  }

  bool Value(std::string_view& v) { return Line(v); }

  // The numbers the record reader converts where the check does not: one
  // that does not parse marks the section (see uncheckedNumbers).
  void Unchecked(int32_t code, std::string_view v) {
    if (drawing_.uncheckedNumbers) return;
    int32_t i = 0;
    double d = 0;
    const bool ok = code == 1040 ? DxfParseDouble(v, d)
                    : code == 1070 ? DxfParseInt32(v, i) && DxfParseDouble(v, d)
                                   : DxfParseInt32(v, i);
    if (!ok) drawing_.uncheckedNumbers = true;
  }

  // Whether the record parser refuses the open record, read again from its
  // "0" group; its damage is kept.
  bool RecordRefused() {
    DxfGroupReader in(b_, recordPos_, recordLine_ - 1);
    DxfReadState st(in, drawing_);
    DxfGroup head;
    DxfRawRecord raw;
    DxfEntity e;
    bool paper = false;
    if (in.Next(head) && DxfReaderGather(in, head, raw)) DxfReaderEntity(st, raw, e, paper);
    if (in.error()) err_ = in.error();
    return static_cast<bool>(in.error());
  }

  // A number's value line. Plain decimals of a few digits pass at once;
  // other forms (exponents, "+", long numbers) go through the parsing the
  // records use, so both accept the same values.
  bool NumberValue(std::string_view& v, bool integer) {
    const int32_t codeAt = line_;
    if (pos_ >= b_.size()) {
      err_ = {kMsgDxfGroupCut, codeAt};
      return false;
    }
    const char* start = b_.data() + pos_;
    const char* end = b_.data() + b_.size();
    if (const int at = DxfPlainNumberLine(start, end, integer)) {
      v = std::string_view(start, static_cast<size_t>(at));
      pos_ += static_cast<size_t>(at) + 1;
      ++line_;
      return true;
    }
    const char* p = start;
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    if (p < end && *p == '-') ++p;
    // Digits, then for a real one dot and digits: a second dot or any other
    // byte ends the quick form and the value is parsed.
    const char* first = p;
    p = DxfSkipDigits(p, end);
    ptrdiff_t digits = p - first;
    if (!integer && p < end && *p == '.') {
      const char* fraction = ++p;
      p = DxfSkipDigits(p, end);
      digits += p - fraction;
    }
    const char* q = p;
    if (end - q >= 2 && q[0] == '\r' && q[1] == '\n') ++q;
    else while (q < end && (*q == ' ' || *q == '\t' || *q == '\r')) ++q;
    if (digits > 0 && digits <= (integer ? 9 : 300) && q < end && *q == '\n') {
      v = std::string_view(start, static_cast<size_t>(q - start));
      pos_ = static_cast<size_t>(q + 1 - b_.data());
      ++line_;
      return true;
    }
    Line(v);
    bool ok = false;
    if (integer) {
      int32_t i = 0;
      ok = DxfParseInt32(v, i);
    } else {
      double d = 0;
      ok = DxfParseDouble(v, d);
    }
    if (!ok) err_ = {kMsgDxfBadNumber, line_};
    return ok;
  }

  std::string_view b_;
  size_t pos_;
  int32_t line_;
  DxfDrawing& drawing_;
  size_t recordPos_ = 0;
  int32_t recordLine_ = 0;
  size_t endPos_ = 0;
  DxfError err_;
};

}  // namespace

DxfError DxfEntityStream::Check(std::string_view bytes, DxfDrawing& drawing, size_t& endPos, int32_t& endLine) {
  DxfEntityScan scan(bytes, drawing);
  const DxfError err = scan.Run(drawing.modelCount, drawing.paperCount);
  endPos = scan.endPos();
  endLine = scan.endLine();
  return err;
}

std::string_view DxfKindName(int16_t kind) {
  if (kind == kDxfXrefInsert) return "INSERT";
  for (const auto& [name, k] : kDxfReaderKinds)
    if (k == kind) return name;
  return "?";
}

std::string DxfErrorText(const DxfError& error) {
  if (!error) return {};
  if (error.message == kMsgDxfDwgRefused || error.message == kMsgDxfBinaryRefused) return msg_get(error.message);
  return msg_get(kMsgDxfDamagedAtLine) + " " + std::to_string(error.line) + ": " + msg_get(error.message);
}

}  // namespace krvn::dxf
