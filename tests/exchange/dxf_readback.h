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
};

class DxfReadBack : public DL_CreationAdapter {
 public:
  bool Read(const std::string& file) {
    DL_Dxf dxf;
    return dxf.in(file, this);
  }
  std::map<std::string, int> layers;  // name -> colour (negative: off)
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
