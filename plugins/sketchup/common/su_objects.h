// The objects behind the model layer's references, shared by the calls
// (su_model.cpp) and the file format (su_file.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "su_api.h"

namespace skp {

struct Material;
struct Layer;

struct Texture {
  std::string fileName;  // as given when it was made (a path)
  std::vector<uint8_t> bytes;
  size_t width = 0, height = 0;
  double sScale = 1.0, tScale = 1.0;
};

struct Material {
  std::string name;
  int32_t type = SUMaterialType_Colored;
  SUColor color{255, 255, 255, 255};
  bool hasColor = true;
  bool useOpacity = false;
  double opacity = 1.0;
  std::unique_ptr<Texture> texture;
};

struct Layer {
  std::string name;
  Material* material = nullptr;
  bool visible = true;
};

struct Element {
  virtual ~Element() = default;
  Layer* layer = nullptr;
  Material* material = nullptr;
};

struct Vertex {
  SUPoint3D p{};
};

struct Loop {
  std::vector<std::unique_ptr<Vertex>> vertices;
};

struct Curve;

struct Edge : Element {
  Vertex start, end;
  bool hasColor = false;
  SUColor color{0, 0, 0, 255};
  Curve* curve = nullptr;
};

struct Face : Element {
  Loop outer;
  std::vector<std::unique_ptr<Loop>> inner;
  Material* front = nullptr;
  Material* back = nullptr;
  std::vector<std::unique_ptr<Edge>> edges;  // its bounding edges, made on request
};

struct Curve {
  std::vector<Edge*> edges;
};

struct Group;
struct Instance;
struct Definition;

struct Entities {
  std::vector<std::unique_ptr<Face>> faces;
  std::vector<std::unique_ptr<Edge>> edges;
  std::vector<std::unique_ptr<Curve>> curves;
  std::vector<std::unique_ptr<Group>> groups;
  std::vector<std::unique_ptr<Instance>> instances;
};

struct Group : Element {
  std::string name;
  SUTransformation transform{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  Entities entities;
};

struct Definition {
  std::string name;
  Entities entities;
};

struct Instance : Element {
  Definition* definition = nullptr;
  SUTransformation transform{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
};

struct Camera {
  SUPoint3D eye{0, 0, 1000}, target{0, 0, 0};
  SUVector3D up{0, 1, 0};
};

struct OptionsProvider {
  std::string name;
  std::vector<std::pair<std::string, int32_t>> values;
};

struct Model {
  int32_t major = 15, minor = 0, build = 0;
  int32_t units = SUModelUnits_Inches;
  std::vector<std::unique_ptr<Layer>> layers;
  std::vector<std::unique_ptr<Material>> materials;
  std::vector<std::unique_ptr<Definition>> definitions;
  Entities entities;
  Camera camera;
  std::vector<std::unique_ptr<OptionsProvider>> options;
  Model();
};

// The file format: false and a result code on anything it cannot take.
SUResult SaveModel(const Model& m, const std::string& path, int32_t version);
SUResult LoadModel(const std::string& path, std::unique_ptr<Model>& out);

}  // namespace skp
