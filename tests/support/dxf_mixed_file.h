// The generated DXF files of the import's benchmark and of the tests that
// pin what the import stores: the groups as text, and the benchmark's mix
// of seven kinds in equal shares on ten layers (lines, arcs, circles,
// texts, LWPOLYLINEs of eight vertices, solid HATCHes of a square, INSERTs
// of the block TAG2 with two ATTRIBs). Each user keeps the exact bytes it
// was pinned with, so the forms in which the mix differs are its options.
#pragma once

#include <string>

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

}  // namespace krvn::test::dxf_file
