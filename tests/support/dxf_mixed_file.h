// The generated DXF files of the import's benchmark and of the tests that
// pin what the import stores: the groups as text, and the benchmark's mix
// of seven kinds in equal shares on ten layers (lines, arcs, circles,
// texts, LWPOLYLINEs of eight vertices, solid HATCHes of a square, INSERTs
// of the block TAG2 with two ATTRIBs). Each user keeps the exact bytes it
// was pinned with, so the forms in which the mix differs are its options.
// Beside it the mix of a floor plan (PlanMix).
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace krvn::test::dxf_file {

inline void Group(std::string& s, int code, const std::string& value) {
  s += std::to_string(code);
  s += "\r\n";
  s += value;
  s += "\r\n";
}

// A point of the plane, its z written "0.0".
inline void Point(std::string& s, int code, double x, double y) {
  Group(s, code, std::to_string(x));
  Group(s, code + 10, std::to_string(y));
  Group(s, code + 20, "0.0");
}

struct Mix {
  int columns = 1000;            // records in a row of the grid, 4 units apart
  bool bulgedPolylines = false;  // one arc among each LWPOLYLINE's straight runs
  bool numberedAttribs = false;  // the attribute values carry their insert's number
  // The coordinates that never vary (a point's z, the hatch's normal) as
  // std::to_string writes them ("0.000000") rather than as "0.0".
  bool longConstants = false;
  bool dashedLayers = false;  // the odd layers DASHED rather than CONTINUOUS
  bool fullBlock = false;     // TAG2 holds a polyline and a hatch besides its line

  // The whole file: a 2000 file in millimetres, ten layers, the block, and
  // the records of the mix.
  std::string File(int entities) const {
    std::string s;
    s.reserve(static_cast<size_t>(entities) * 330);
    Head(s, "AC1015", 4);
    Layers(s, 10);
    Group(s, 0, "SECTION");
    Group(s, 2, "BLOCKS");
    TagBlock(s);
    Group(s, 0, "ENDSEC");
    Group(s, 0, "SECTION");
    Group(s, 2, "ENTITIES");
    Entities(s, entities);
    Group(s, 0, "ENDSEC");
    Group(s, 0, "EOF");
    return s;
  }

  // The header section: the release and the units.
  void Head(std::string& s, const char* version, int units) const {
    Group(s, 0, "SECTION");
    Group(s, 2, "HEADER");
    Group(s, 9, "$ACADVER");
    Group(s, 1, version);
    Group(s, 9, "$INSUNITS");
    Group(s, 70, std::to_string(units));
    Group(s, 0, "ENDSEC");
  }

  // The tables section with the layers L0, L1, ... of colours 7, 27, ...
  void Layers(std::string& s, int count) const {
    Group(s, 0, "SECTION");
    Group(s, 2, "TABLES");
    Group(s, 0, "TABLE");
    Group(s, 2, "LAYER");
    for (int i = 0; i < count; ++i) {
      Group(s, 0, "LAYER");
      Group(s, 2, "L" + std::to_string(i));
      Group(s, 70, "0");
      Group(s, 62, std::to_string(i * 20 + 7));
      Group(s, 6, dashedLayers && i % 2 ? "DASHED" : "CONTINUOUS");
    }
    Group(s, 0, "ENDTAB");
    Group(s, 0, "ENDSEC");
  }

  // The block the inserts name: a line and the attribute definitions of T0
  // and T1.
  void TagBlock(std::string& s) const {
    Group(s, 0, "BLOCK");
    Group(s, 8, "0");
    Group(s, 2, "TAG2");
    Group(s, 70, "2");
    At(s, 10, 0, 0);
    Group(s, 0, "LINE");
    Group(s, 8, "0");
    At(s, 10, 0, 0);
    At(s, 11, 1, 1);
    if (fullBlock) {
      Lwpolyline(s, "L3", 0, 0);
      SolidHatch(s, "0", 0, 0);
    }
    for (int a = 0; a < 2; ++a) {
      Group(s, 0, "ATTDEF");
      Group(s, 8, "0");
      At(s, 10, 0, a);
      Group(s, 40, "0.2");
      Group(s, 1, "");
      Group(s, 3, "Value?");
      Group(s, 2, "T" + std::to_string(a));
      Group(s, 70, "0");
    }
    Group(s, 0, "ENDBLK");
  }

  void Lwpolyline(std::string& s, const std::string& layer, double x, double y) const {
    Group(s, 0, "LWPOLYLINE");
    Group(s, 8, layer);
    Group(s, 90, "8");
    Group(s, 70, "0");
    for (int v = 0; v < 8; ++v) {
      Group(s, 10, std::to_string(x + v * 0.4));
      Group(s, 20, std::to_string(y + (v % 2)));
      if (bulgedPolylines && v == 3) Group(s, 42, "0.5");
    }
  }

  void SolidHatch(std::string& s, const std::string& layer, double x, double y) const {
    Group(s, 0, "HATCH");
    Group(s, 8, layer);
    At(s, 10, 0, 0);
    Group(s, 210, Zero());
    Group(s, 220, Zero());
    Group(s, 230, longConstants ? "1.000000" : "1.0");
    Group(s, 2, "SOLID");
    Group(s, 70, "1");
    Group(s, 71, "0");
    Group(s, 91, "1");
    Group(s, 92, "2");
    Group(s, 72, "0");
    Group(s, 73, "1");
    Group(s, 93, "4");
    const double corners[4][2] = {{x, y}, {x + 2, y}, {x + 2, y + 2}, {x, y + 2}};
    for (const auto& c : corners) {
      Group(s, 10, std::to_string(c[0]));
      Group(s, 20, std::to_string(c[1]));
    }
    Group(s, 97, "0");
    Group(s, 75, "0");
    Group(s, 76, "1");
    Group(s, 98, "0");
  }

  // The records of the mix, the kinds in turn, on a grid of the given
  // columns; the inserts name the block TAG2 with the tags T0 and T1.
  void Entities(std::string& s, int entities) const {
    for (int i = 0; i < entities; ++i) {
      const double x = (i % columns) * 4.0, y = (i / columns) * 4.0;
      const std::string layer = "L" + std::to_string(i % 10);
      switch (i % 7) {
        case 0:
          Group(s, 0, "LINE");
          Group(s, 8, layer);
          At(s, 10, x, y);
          At(s, 11, x + 3, y + 2);
          break;
        case 1:
          Group(s, 0, "ARC");
          Group(s, 8, layer);
          Group(s, 62, std::to_string(i % 255 + 1));
          At(s, 10, x, y);
          Group(s, 40, "1.5");
          Group(s, 50, "30.0");
          Group(s, 51, "120.0");
          break;
        case 2:
          Group(s, 0, "CIRCLE");
          Group(s, 8, layer);
          At(s, 10, x, y);
          Group(s, 40, "1.25");
          break;
        case 3:
          Group(s, 0, "TEXT");
          Group(s, 8, layer);
          At(s, 10, x, y);
          Group(s, 40, "0.25");
          Group(s, 1, "Room " + std::to_string(i));
          break;
        case 4: Lwpolyline(s, layer, x, y); break;
        case 5: SolidHatch(s, layer, x, y); break;
        default:
          Group(s, 0, "INSERT");
          Group(s, 8, layer);
          Group(s, 66, "1");
          Group(s, 2, "TAG2");
          At(s, 10, x, y);
          for (int a = 0; a < 2; ++a) {
            Group(s, 0, "ATTRIB");
            Group(s, 8, layer);
            At(s, 10, x, y + a);
            Group(s, 40, "0.2");
            Group(s, 1, numberedAttribs ? "V" + std::to_string(i) + "_" + std::to_string(a) : "V" + std::to_string(a));
            Group(s, 2, "T" + std::to_string(a));
            Group(s, 70, "0");
          }
          Group(s, 0, "SEQEND");
          Group(s, 8, layer);
          break;
      }
    }
  }

 private:
  const char* Zero() const { return longConstants ? "0.000000" : "0.0"; }
  void At(std::string& s, int code, double x, double y) const {
    Group(s, code, std::to_string(x));
    Group(s, code + 10, std::to_string(y));
    Group(s, code + 20, Zero());
  }
};

// A plan's mix, in the shares a floor plan brings: most records lines and
// LWPOLYLINEs (walls, outlines, of 4 to 12 vertices, some closed, some with
// an arc), door swings as arcs, a few circles, room texts of varied
// values, inserts of five blocks (doors, windows, chairs, tables turned
// and scaled, room tags with two ATTRIBs), solid and ANSI31 hatches, and
// linear dimensions each with the anonymous block a drawing program writes
// beside it; on twenty layers, colours mostly by layer. Every record has
// the handle, owner and subclass markers of a 2000 file, as a drawing
// program writes them (an outside reader takes the file as it is).
struct PlanMix {
  int columns = 500;  // records in a row of the grid, 3 units apart

  std::string File(int entities) const {
    std::string s;
    s.reserve(static_cast<size_t>(entities) * 420);
    handle = 0x100;  // the same bytes each time
    Mix{}.Head(s, "AC1015", 4);
    Layers(s);
    Group(s, 0, "SECTION");
    Group(s, 2, "BLOCKS");
    Blocks(s);
    for (int i = 0; i < entities; ++i)
      if (Share(i) >= 95) DimensionBlock(s, i);
    Group(s, 0, "ENDSEC");
    Group(s, 0, "SECTION");
    Group(s, 2, "ENTITIES");
    for (int i = 0; i < entities; ++i) Entity(s, i);
    Group(s, 0, "ENDSEC");
    Group(s, 0, "EOF");
    return s;
  }

 private:
  static constexpr int kLayers = 20;

  // Where record i falls in the hundred shares; a fixed shuffle so that the
  // kinds come mixed, not in runs.
  static int Share(int i) { return static_cast<int>((static_cast<unsigned>(i) * 37u + 11u) % 100u); }

  static std::string Num(double v) { return std::to_string(v); }

  // L0 ... L19 of the colours 1 ... 248 and DASHED or CONTINUOUS, and
  // the dimensions' DEFPOINTS.
  static void Layers(std::string& s) {
    Group(s, 0, "SECTION");
    Group(s, 2, "TABLES");
    Group(s, 0, "TABLE");
    Group(s, 2, "LAYER");
    for (int i = 0; i <= kLayers; ++i) {
      Group(s, 0, "LAYER");
      Group(s, 2, i < kLayers ? "L" + std::to_string(i) : std::string("DEFPOINTS"));
      Group(s, 70, "0");
      Group(s, 62, std::to_string(i < kLayers ? i * 13 + 1 : 7));
      Group(s, 6, i % 5 == 3 ? "DASHED" : "CONTINUOUS");
    }
    Group(s, 0, "ENDTAB");
    Group(s, 0, "ENDSEC");
  }

  // A record's head as a 2000 file writes it: its type, its handle, its
  // owner, the entity's subclass with the layer (and a colour of its own),
  // and the subclass of its kind.
  void Start(std::string& s, const char* type, const std::string& layer, int colour = 0) const {
    static constexpr std::pair<const char*, const char*> kSubclass[] = {
        {"LINE", "AcDbLine"},     {"ARC", "AcDbCircle"},        {"CIRCLE", "AcDbCircle"},
        {"LWPOLYLINE", "AcDbPolyline"}, {"TEXT", "AcDbText"},   {"ATTDEF", "AcDbText"},
        {"ATTRIB", "AcDbText"},   {"INSERT", "AcDbBlockReference"}, {"DIMENSION", "AcDbDimension"},
        {"HATCH", "AcDbHatch"},   {"MTEXT", "AcDbMText"},       {"POINT", "AcDbPoint"},
        {"BLOCK", "AcDbBlockBegin"}};
    Group(s, 0, type);
    Handle(s);
    Group(s, 330, "1F");
    Group(s, 100, "AcDbEntity");
    Group(s, 8, layer);
    if (colour) Group(s, 62, std::to_string(colour));
    for (const auto& [kind, subclass] : kSubclass)
      if (std::string_view(kind) == type) Group(s, 100, subclass);
  }
  void End(std::string& s) const {
    Group(s, 0, "ENDBLK");
    Handle(s);
    Group(s, 330, "1F");
    Group(s, 100, "AcDbEntity");
    Group(s, 8, "0");
    Group(s, 100, "AcDbBlockEnd");
  }
  void Handle(std::string& s) const {
    char text[16];
    std::snprintf(text, sizeof text, "%X", handle++);
    Group(s, 5, text);
  }

  mutable unsigned handle = 0x100;

  static void At(std::string& s, int code, double x, double y) {
    Group(s, code, Num(x));
    Group(s, code + 10, Num(y));
    Group(s, code + 20, "0.0");
  }

  void Line(std::string& s, const std::string& layer, double x0, double y0, double x1, double y1) const {
    Start(s, "LINE", layer);
    At(s, 10, x0, y0);
    At(s, 11, x1, y1);
  }

  // The blocks the inserts name: a door with its swing, a window, a chair,
  // a table and a room tag.
  void Blocks(std::string& s) const {
    auto begin = [&](const char* name, int flags) {
      Start(s, "BLOCK", "0");
      Group(s, 2, name);
      Group(s, 70, std::to_string(flags));
      At(s, 10, 0, 0);
    };
    auto end = [&] { End(s); };
    begin("DOOR", 0);
    Line(s, "0", 0, 0, 0, 0.9);
    Start(s, "ARC", "0");
    At(s, 10, 0, 0);
    Group(s, 40, "0.9");
    Group(s, 100, "AcDbArc");
    Group(s, 50, "0.0");
    Group(s, 51, "90.0");
    end();
    begin("WINDOW", 0);
    for (int k = 0; k < 3; ++k) Line(s, "0", 0, k * 0.1, 1.2, k * 0.1);
    Line(s, "0", 0, 0, 0, 0.2);
    Line(s, "0", 1.2, 0, 1.2, 0.2);
    end();
    begin("CHAIR", 0);
    Start(s, "LWPOLYLINE", "0");
    Group(s, 90, "4");
    Group(s, 70, "1");
    const double chair[4][2] = {{0, 0}, {0.45, 0}, {0.45, 0.45}, {0, 0.45}};
    for (const auto& c : chair) {
      Group(s, 10, Num(c[0]));
      Group(s, 20, Num(c[1]));
    }
    Line(s, "0", 0, 0.4, 0.45, 0.4);
    end();
    begin("TABLE", 0);
    Start(s, "CIRCLE", "0");
    At(s, 10, 0, 0);
    Group(s, 40, "0.6");
    end();
    begin("ROOMTAG", 2);
    Start(s, "CIRCLE", "0");
    At(s, 10, 0, 0);
    Group(s, 40, "0.4");
    for (int a = 0; a < 2; ++a) {
      Start(s, "ATTDEF", "0");
      At(s, 10, -0.2, a * 0.2 - 0.1);
      Group(s, 40, "0.15");
      Group(s, 1, "");
      Group(s, 100, "AcDbAttributeDefinition");
      Group(s, 3, a ? "Area?" : "Number?");
      Group(s, 2, a ? "AREA" : "NUMBER");
      Group(s, 70, "0");
    }
    end();
  }

  static double X(int i, int columns) { return (i % columns) * 3.0; }
  static double Y(int i, int columns) { return (i / columns) * 3.0; }

  // The anonymous block of dimension i: its extension lines, the dimension
  // line, two ticks, the value and the definition points.
  void DimensionBlock(std::string& s, int i) const {
    const double x = X(i, columns), y = Y(i, columns);
    Start(s, "BLOCK", "0");
    Group(s, 2, "*D" + std::to_string(i));
    Group(s, 70, "1");
    At(s, 10, 0, 0);
    Line(s, "0", x, y, x, y + 1.2);
    Line(s, "0", x + 2.5, y, x + 2.5, y + 1.2);
    Line(s, "0", x, y + 1, x + 2.5, y + 1);
    Line(s, "0", x - 0.1, y + 0.9, x + 0.1, y + 1.1);
    Line(s, "0", x + 2.4, y + 0.9, x + 2.6, y + 1.1);
    Start(s, "MTEXT", "0");
    At(s, 10, x + 1.25, y + 1.1);
    Group(s, 40, "0.18");
    Group(s, 41, "0.0");
    Group(s, 71, "8");
    Group(s, 1, "2.50");
    for (const double px : {x, x + 2.5}) {
      Start(s, "POINT", "DEFPOINTS");
      At(s, 10, px, y);
    }
    End(s);
  }

  void Entity(std::string& s, int i) const {
    const double x = X(i, columns), y = Y(i, columns);
    const std::string layer = "L" + std::to_string(i % kLayers);
    const int share = Share(i);
    if (share < 40) {
      const double len = 0.5 + (i % 7) * 0.35;
      if (i % 2) Line(s, layer, x, y, x + len, y);
      else Line(s, layer, x, y, x, y + len);
      return;
    }
    if (share < 60) {
      const int n = 4 + i % 9;
      Start(s, "LWPOLYLINE", layer);
      Group(s, 90, std::to_string(n));
      Group(s, 70, i % 3 ? "1" : "0");
      if (i % 5 == 0) Group(s, 43, "0.05");
      for (int v = 0; v < n; ++v) {
        Group(s, 10, Num(x + (v % 4 < 2 ? v * 0.2 : 2.0 - v * 0.1)));
        Group(s, 20, Num(y + (v % 4 == 1 || v % 4 == 2 ? 1.5 : 0.0) + v * 0.01));
        if (i % 4 == 0 && v == 1) Group(s, 42, "0.414214");
      }
      return;
    }
    if (share < 68) {
      Start(s, "ARC", layer);
      At(s, 10, x, y);
      Group(s, 40, Num(0.8 + (i % 3) * 0.1));
      Group(s, 100, "AcDbArc");
      Group(s, 50, Num((i % 4) * 90.0));
      Group(s, 51, Num((i % 4) * 90.0 + 90.0));
      return;
    }
    if (share < 71) {
      Start(s, "CIRCLE", layer, i % 6 == 0 ? i % 255 + 1 : 0);
      At(s, 10, x, y);
      Group(s, 40, Num(0.1 + (i % 5) * 0.05));
      return;
    }
    if (share < 79) {
      static const char* const names[] = {"OFFICE", "MEETING", "STORE", "WC", "CORRIDOR", "KITCHEN", "LOBBY"};
      Start(s, "TEXT", layer);
      At(s, 10, x, y);
      Group(s, 40, i % 3 ? "0.25" : "0.18");
      Group(s, 1, i % 2 ? std::string(names[i % 7]) + " " + std::to_string(i % 400) : Num((i % 9000) * 0.01) + " m2");
      if (i % 4 == 0) {
        Group(s, 72, "1");
        At(s, 11, x, y);
      }
      return;
    }
    if (share < 91) {
      static const char* const blocks[] = {"DOOR", "WINDOW", "CHAIR", "TABLE", "DOOR", "WINDOW"};
      const bool tag = i % 6 == 5 && i % 4 == 1;
      Start(s, "INSERT", layer);
      if (tag) Group(s, 66, "1");
      Group(s, 2, tag ? "ROOMTAG" : blocks[i % 6]);
      At(s, 10, x, y);
      if (i % 3 == 0) {
        Group(s, 41, "-1.0");
        Group(s, 42, "1.0");
      }
      if (i % 4) Group(s, 50, Num((i % 4) * 90.0));
      if (tag) {
        for (int a = 0; a < 2; ++a) {
          Start(s, "ATTRIB", layer);
          At(s, 10, x - 0.2, y + a * 0.2 - 0.1);
          Group(s, 40, "0.15");
          Group(s, 1, a ? Num((i % 5000) * 0.01) : std::to_string(i % 1000));
          Group(s, 100, "AcDbAttribute");
          Group(s, 2, a ? "AREA" : "NUMBER");
          Group(s, 70, "0");
        }
        Start(s, "SEQEND", layer);
      }
      return;
    }
    if (share < 95) {
      Hatch(s, layer, x, y, share < 93);
      return;
    }
    Start(s, "DIMENSION", layer);
    Group(s, 2, "*D" + std::to_string(i));
    At(s, 10, x + 2.5, y + 1);
    At(s, 11, x + 1.25, y + 1.1);
    Group(s, 70, "32");
    Group(s, 1, "");
    Group(s, 3, "STANDARD");
    Group(s, 100, "AcDbAlignedDimension");
    At(s, 13, x, y);
    At(s, 14, x + 2.5, y);
    Group(s, 50, "0.0");
    Group(s, 100, "AcDbRotatedDimension");
  }

  // A room's floor: a polyline path of four to eight corners, solid or in
  // the 45-degree pattern.
  void Hatch(std::string& s, const std::string& layer, double x, double y, bool solid) const {
    Start(s, "HATCH", layer);
    At(s, 10, 0, 0);
    Group(s, 210, "0.0");
    Group(s, 220, "0.0");
    Group(s, 230, "1.0");
    Group(s, 2, solid ? "SOLID" : "ANSI31");
    Group(s, 70, solid ? "1" : "0");
    Group(s, 71, "0");
    Group(s, 91, "1");
    Group(s, 92, "2");
    Group(s, 72, "0");
    Group(s, 73, "1");
    const int n = 4 + static_cast<int>(x + y) % 5;
    Group(s, 93, std::to_string(n));
    for (int v = 0; v < n; ++v) {
      const double a = v * 6.283185307179586 / n;
      Group(s, 10, Num(x + 1 + std::cos(a)));
      Group(s, 20, Num(y + 1 + std::sin(a)));
    }
    Group(s, 97, "0");
    Group(s, 75, "0");
    Group(s, 76, "1");
    if (!solid) {
      Group(s, 52, "0.0");
      Group(s, 41, "1.0");
      Group(s, 77, "0");
      Group(s, 78, "1");
      Group(s, 53, "45.0");
      Group(s, 43, "0.0");
      Group(s, 44, "0.0");
      Group(s, 45, "-0.0883883");
      Group(s, 46, "0.0883883");
      Group(s, 79, "0");
    }
    Group(s, 98, "0");
  }
};

}  // namespace krvn::test::dxf_file
