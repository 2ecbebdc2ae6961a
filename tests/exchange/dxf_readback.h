// What dxflib, a reader independent of ours, finds in a DXF file: the
// version, the layers, the blocks and every entity with its layer and
// the block it sits in ("" for model space).
#pragma once

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <map>
#include <string>
#include <vector>

namespace krvn::test {

struct ReadEntity {
  std::string type;  // LINE, POINT, CIRCLE, ARC, ELLIPSE, POLYLINE, VERTEX, 3DFACE, SPLINE
  std::string layer;
  std::string block;
  std::string lineType;
  int colour = 256;
  std::vector<double> v;  // the data's numbers in dxflib's order
  int flags = 0;
  std::string text;  // TEXT, ATTRIB, MTEXT: the text; INSERT, DIMENSION: the block; HATCH: the pattern
  std::string tag;   // ATTRIB; TEXT, MTEXT, DIMENSION: the style
  // HATCH: per loop its edge types (0 a polyline path, 1 line, 2 arc, 3 ellipse).
  std::vector<std::vector<int>> loops;
};

class DxfReadBack : public DL_CreationAdapter {
 public:
  bool Read(const std::string& file) {
    DL_Dxf dxf;
    return dxf.in(file, this);
  }
  std::map<std::string, int> layers;  // name -> colour (negative: off)
  std::map<std::string, std::string> styles;  // text style -> font file
  std::vector<std::string> blocks;
  std::vector<ReadEntity> entities;
  std::string version;

  int Count(const std::string& type, const std::string& block = "") const {
    int n = 0;
    for (const ReadEntity& e : entities) n += e.type == type && e.block == block ? 1 : 0;
    return n;
  }
  std::vector<ReadEntity> Of(const std::string& type, const std::string& block = "") const {
    std::vector<ReadEntity> out;
    for (const ReadEntity& e : entities)
      if (e.type == type && e.block == block) out.push_back(e);
    return out;
  }

  void setVariableString(const std::string& key, const std::string& value, int) override {
    if (key == "$ACADVER") version = value;
  }
  void addTextStyle(const DL_StyleData& d) override { styles[d.name] = d.primaryFontFile; }
  void addText(const DL_TextData& d) override {
    Add("TEXT", {d.ipx, d.ipy, d.ipz, d.apx, d.apy, d.apz, d.height, d.xScaleFactor, d.angle});
    entities.back().text = d.text;
    entities.back().tag = d.style;
    entities.back().flags = d.hJustification;
  }
  void addAttribute(const DL_AttributeData& d) override {
    Add("ATTRIB", {d.ipx, d.ipy, d.ipz, d.height, d.angle});
    entities.back().text = d.text;
    entities.back().tag = d.tag;
  }
  void addInsert(const DL_InsertData& d) override {
    Add("INSERT", {d.ipx, d.ipy, d.ipz, d.sx, d.sy, d.sz, d.angle});
    entities.back().text = d.name;
  }
  void addMText(const DL_MTextData& d) override {
    Add("MTEXT", {d.ipx, d.ipy, d.ipz, d.height, d.width});
    entities.back().text = d.text;
    entities.back().tag = d.style;
  }
  void addDimLinear(const DL_DimensionData& d, const DL_DimLinearData& l) override {
    Dimension(d, {l.dpx1, l.dpy1, l.dpx2, l.dpy2, l.angle});
  }
  void addDimAlign(const DL_DimensionData& d, const DL_DimAlignedData& a) override {
    Dimension(d, {a.epx1, a.epy1, a.epx2, a.epy2});
  }
  void addLeader(const DL_LeaderData& d) override {
    Add("LEADER", {});
    entities.back().flags = d.number;
  }
  void addLeaderVertex(const DL_LeaderVertexData& d) override {
    for (double c : {d.x, d.y, d.z}) entities.back().v.push_back(c);
  }
  void addHatch(const DL_HatchData& d) override {
    Add("HATCH", {d.solid ? 1.0 : 0.0, d.scale, d.angle});
    entities.back().text = d.pattern;
  }
  void addHatchLoop(const DL_HatchLoopData&) override {
    if (!entities.empty() && entities.back().type == "HATCH") entities.back().loops.emplace_back();
  }
  void addHatchEdge(const DL_HatchEdgeData& d) override {
    if (entities.empty() || entities.back().type != "HATCH" || entities.back().loops.empty()) return;
    entities.back().loops.back().push_back(d.vertices.empty() ? d.type : 0);
  }
  void addLayer(const DL_LayerData& d) override { layers[d.name] = attributes.getColor(); }
  void addBlock(const DL_BlockData& d) override {
    block_ = d.name;
    blocks.push_back(d.name);
  }
  void endBlock() override { block_.clear(); }
  void addLine(const DL_LineData& d) override { Add("LINE", {d.x1, d.y1, d.z1, d.x2, d.y2, d.z2}); }
  void addPoint(const DL_PointData& d) override { Add("POINT", {d.x, d.y, d.z}); }
  void addCircle(const DL_CircleData& d) override { Add("CIRCLE", {d.cx, d.cy, d.cz, d.radius}); }
  void addArc(const DL_ArcData& d) override { Add("ARC", {d.cx, d.cy, d.cz, d.radius, d.angle1, d.angle2}); }
  void addEllipse(const DL_EllipseData& d) override {
    Add("ELLIPSE", {d.cx, d.cy, d.cz, d.mx, d.my, d.mz, d.ratio, d.angle1, d.angle2});
  }
  void addPolyline(const DL_PolylineData& d) override {
    Add("POLYLINE", {static_cast<double>(d.number), static_cast<double>(d.m), static_cast<double>(d.n), d.elevation});
    entities.back().flags = d.flags;
  }
  void addVertex(const DL_VertexData& d) override { Add("VERTEX", {d.x, d.y, d.z, d.bulge}); }
  void add3dFace(const DL_3dFaceData& d) override {
    std::vector<double> v;
    for (int i = 0; i < 4; ++i) {
      v.push_back(d.x[i]);
      v.push_back(d.y[i]);
      v.push_back(d.z[i]);
    }
    Add("3DFACE", v);
  }
  void addSpline(const DL_SplineData& d) override {
    Add("SPLINE", {static_cast<double>(d.degree), static_cast<double>(d.nKnots), static_cast<double>(d.nControl),
                   static_cast<double>(d.nFit)});
    entities.back().flags = d.flags;
  }

 private:
  void Dimension(const DL_DimensionData& d, std::vector<double> own) {
    std::vector<double> v{d.dpx, d.dpy, d.dpz, d.mpx, d.mpy, d.mpz};
    v.insert(v.end(), own.begin(), own.end());
    Add("DIMENSION", v);
    entities.back().flags = d.type;
    entities.back().tag = d.style;
  }
  void Add(const char* type, std::vector<double> v) {
    ReadEntity e;
    e.type = type;
    e.layer = attributes.getLayer();
    e.block = block_;
    e.lineType = attributes.getLinetype();
    e.colour = attributes.getColor();
    e.v = std::move(v);
    entities.push_back(std::move(e));
  }
  std::string block_;
};

}  // namespace krvn::test
