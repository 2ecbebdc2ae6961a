// The SketchUp model files the SketchUp import reads.
//
// Input: a model file whole.
// Seeds: models the model layer writes: an empty one, and one with a
// coloured and a textured material.
//
// Checks: no file crashes, over-reads or hangs the reader; a model read,
// written and read again is the model read from the input: every layer,
// material, texture, definition, face, edge, curve, group, instance, the
// camera and the options, with what refers to what (a walk of both models
// that names every value, references by their place).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ios>
#include <map>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "su_objects.h"

using namespace krvn::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    skp::Model empty;
    Check(skp::SaveModel(empty, Native(CaseDir() + "empty.skp"), 15) == SU_ERROR_NONE, "an empty model saves");
    Seed("empty.skp", ReadCaseFile("empty.skp"));
    skp::Model m;
    auto red = std::make_unique<skp::Material>();
    red->name = "Brick";
    red->color = SUColor{200, 40, 30, 255};
    m.materials.push_back(std::move(red));
    auto textured = std::make_unique<skp::Material>();
    textured->name = "Wood";
    textured->type = SUMaterialType_Textured;
    textured->texture = std::make_unique<skp::Texture>();
    textured->texture->fileName = "wood.png";
    textured->texture->bytes = {0x89, 'P', 'N', 'G', 1, 2, 3};
    textured->texture->width = textured->texture->height = 2;
    m.materials.push_back(std::move(textured));
    Check(skp::SaveModel(m, Native(CaseDir() + "materials.skp"), 15) == SU_ERROR_NONE, "a model saves");
    Seed("materials.skp", ReadCaseFile("materials.skp"));
  });
  return 0;
}

namespace {

// Every value of a model in one text: reals exactly, references as the
// place of what they name (-1 for none).
class ModelWalk {
 public:
  explicit ModelWalk(const skp::Model& m) {
    for (size_t i = 0; i < m.layers.size(); ++i) layers_[m.layers[i].get()] = static_cast<int>(i);
    for (size_t i = 0; i < m.materials.size(); ++i) materials_[m.materials[i].get()] = static_cast<int>(i);
    for (size_t i = 0; i < m.definitions.size(); ++i) definitions_[m.definitions[i].get()] = static_cast<int>(i);
    out_ << std::hexfloat << "v " << m.major << ' ' << m.minor << ' ' << m.build << " u " << m.units << '\n';
    for (const auto& l : m.layers) out_ << "layer " << l->name << '|' << Ref(materials_, l->material) << ' ' << l->visible << '\n';
    for (const auto& mt : m.materials) {
      out_ << "material " << mt->name << '|' << mt->type << ' ' << Colour(mt->color) << mt->hasColor << ' '
           << mt->useOpacity << ' ' << mt->opacity << '\n';
      if (const skp::Texture* t = mt->texture.get())
        out_ << " texture " << t->fileName << '|' << std::string(t->bytes.begin(), t->bytes.end()) << '|' << t->width
             << ' ' << t->height << ' ' << t->sScale << ' ' << t->tScale << '\n';
    }
    for (const auto& d : m.definitions) {
      out_ << "definition " << d->name << "|\n";
      Walk(d->entities);
    }
    out_ << "model\n";
    Walk(m.entities);
    out_ << "camera " << Point(m.camera.eye) << Point(m.camera.target) << m.camera.up.x << ' ' << m.camera.up.y << ' '
         << m.camera.up.z << '\n';
    for (const auto& o : m.options) {
      out_ << "options " << o->name << '|';
      for (const auto& [k, v] : o->values) out_ << k << '=' << v << ';';
      out_ << '\n';
    }
  }
  std::string Text() const { return out_.str(); }

 private:
  template <typename T>
  static int Ref(const std::map<const T*, int>& places, const T* p) {
    const auto it = places.find(p);
    return p == nullptr ? -1 : it == places.end() ? -2 : it->second;
  }
  static std::string Colour(const SUColor& c) {
    return std::to_string(c.red) + ',' + std::to_string(c.green) + ',' + std::to_string(c.blue) + ',' +
           std::to_string(c.alpha) + ' ';
  }
  std::string Point(const SUPoint3D& p) const {
    std::ostringstream o;
    o << std::hexfloat << p.x << ' ' << p.y << ' ' << p.z << ' ';
    return o.str();
  }
  void Element(const skp::Element& e) {
    out_ << Ref(layers_, e.layer) << ' ' << Ref(materials_, e.material) << ' ';
  }
  void Transform(const SUTransformation& t) {
    for (double v : t.values) out_ << v << ' ';
  }
  void Walk(const skp::Entities& e) {
    std::map<const skp::Curve*, int> curves;
    for (size_t i = 0; i < e.curves.size(); ++i) curves[e.curves[i].get()] = static_cast<int>(i);
    std::map<const skp::Edge*, int> edges;
    for (size_t i = 0; i < e.edges.size(); ++i) edges[e.edges[i].get()] = static_cast<int>(i);
    for (const auto& f : e.faces) {
      out_ << " face ";
      Element(*f);
      out_ << Ref(materials_, f->front) << ' ' << Ref(materials_, f->back) << " outer ";
      for (const auto& v : f->outer.vertices) out_ << Point(v->p);
      for (const auto& l : f->inner) {
        out_ << " inner ";
        for (const auto& v : l->vertices) out_ << Point(v->p);
      }
      out_ << '\n';
    }
    for (const auto& g : e.edges) {
      out_ << " edge ";
      Element(*g);
      out_ << Point(g->start.p) << Point(g->end.p) << g->hasColor << ' ' << Colour(g->color) << Ref(curves, g->curve)
           << '\n';
    }
    for (const auto& c : e.curves) {
      out_ << " curve";
      for (const skp::Edge* g : c->edges) out_ << ' ' << Ref(edges, g);
      out_ << '\n';
    }
    for (const auto& g : e.groups) {
      out_ << " group " << g->name << '|';
      Element(*g);
      Transform(g->transform);
      out_ << '\n';
      Walk(g->entities);
      out_ << " end\n";
    }
    for (const auto& in : e.instances) {
      out_ << " instance ";
      Element(*in);
      out_ << Ref(definitions_, in->definition) << ' ';
      Transform(in->transform);
      out_ << '\n';
    }
  }

  std::map<const skp::Layer*, int> layers_;
  std::map<const skp::Material*, int> materials_;
  std::map<const skp::Definition*, int> definitions_;
  std::ostringstream out_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCase();
  WriteCaseFile("In.skp", std::string(reinterpret_cast<const char*>(data), size));
  std::unique_ptr<skp::Model> model;
  if (skp::LoadModel(Native(CaseDir() + "In.skp"), model) != SU_ERROR_NONE || !model) return 0;
  const int32_t version = model->major;
  if (skp::SaveModel(*model, Native(CaseDir() + "Out.skp"), version) != SU_ERROR_NONE) return 0;
  std::unique_ptr<skp::Model> again;
  Check(skp::LoadModel(Native(CaseDir() + "Out.skp"), again) == SU_ERROR_NONE && again,
        "a model written does not read back");
  Check(ModelWalk(*model).Text() == ModelWalk(*again).Text(), "a model written reads back other than the file's");
  return 0;
}
