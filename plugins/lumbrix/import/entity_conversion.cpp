// Host entities into model geometry: symbol instances recursively, object
// entities through the host's split into regular entities, slabs and closed
// 3D polylines through the host's explode, wires through the drawing
// pipeline, surfaces through the tessellation.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>

#include "lumbrix/import/host_calls.h"
#include "lumbrix/import/model_importer.h"

namespace lumbrix {

using krvn::EntRecord;
using krvn::lgl_addr;
using krvn::LyrRecord;
using krvn::mat4;
using krvn::PipeCtx;
using krvn::point;

namespace {

constexpr int32_t kSymbolLayerAttributes = 2;
constexpr const char* kShownLayerAtr = "SYM-LAYER+";
// A damaged attribute chain is searched no further than this.
constexpr int kMaxAttributes = 100000;

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The value of a text attribute as a short string, never past its field.
std::string attributeText(const krvn::AtrRecord& a) {
  const uint8_t* v = a.atrtype == krvn::kAtrLongString ? a.value.lstrVal : a.value.strVal;
  const size_t width = a.atrtype == krvn::kAtrLongString ? 255 : 80;
  return std::string(reinterpret_cast<const char*>(v + 1), std::min<size_t>(v[0], width));
}

uint8_t symbolLayerControl() {
  const krvn::SvRecord* sv = hostApi().PGSv();
  return sv ? sv->Get<uint8_t>(krvn::kSvSymbolLayerMode) : 0;
}

// Tessellation counts every polygon; the host's callbacks never let an
// error out into the host.
ModelImporter* importerOf(const PipeCtx& pipe) { return static_cast<ModelImporter*>(pipe.owner); }

}  // namespace

void smartEntityPart(EntRecord e, PipeCtx* pipe, uint8_t* /*context*/) {
  try {
    ModelImporter* importer = pipe ? importerOf(*pipe) : nullptr;
    if (!importer || !importer->smartModel_) return;
    // The host has placed the produced entity already.
    mat4 m;
    hostApi().setident(m);
    importer->convertEntity(*importer->smartModel_, importer->smartLayerID_, e, *pipe, m);
  } catch (...) {
  }
}

void segmentToLine(PipeCtx& pipe, point p1, point p2, const mat4& m, const krvn::PipePen& /*pen*/,
                   int32_t /*mode*/, krvn::TKVAddrSpace* /*space*/) {
  try {
    ModelImporter* importer = importerOf(pipe);
    if (!importer) return;
    const HostApi& api = hostApi();
    point a{0, 0, 0}, b{0, 0, 0};
    api.xformpt(p1, &m, &a);
    api.xformpt(p2, &m, &b);
    std::vector<LMX::Vertex>& vertices = *importer->lineWork_.getVerticesPtr();
    std::vector<LMX::Line>& lines = *importer->lineWork_.getLinesPtr();
    const auto id = static_cast<int32_t>(vertices.size());
    vertices.emplace_back(id, LMX::Vector3Df(static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.z)));
    vertices.emplace_back(id + 1,
                          LMX::Vector3Df(static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.z)));
    lines.emplace_back(static_cast<int32_t>(lines.size()), id, id + 1);
  } catch (...) {
  }
}

namespace {

void ignoreOutput(PipeCtx&, point, int32_t, const mat4&, const krvn::PipePen&, int32_t) {}

}  // namespace

LMX::Color ModelImporter::colorFromRgb(uint32_t c) {
  return LMX::Color(static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                    static_cast<float>((c >> 16) & 0xFF) / 255.0f, 1.0f);
}

bool ModelImporter::isWireEntity(const EntRecord& e) {
  switch (e.kind) {
    case krvn::kEntLine: {
      const point p1 = e.line.p1, p2 = e.line.p2;
      return p1.z == p2.z;
    }
    case krvn::kEntCircle:
    case krvn::kEntArc: {
      const double z1 = e.circle.z1, z2 = e.circle.z2;
      return z1 == z2;
    }
    case krvn::kEntBezier:
    case krvn::kEntBSpline: {
      const double z1 = e.curve.z1, z2 = e.curve.z2;
      return z1 == z2;
    }
    case krvn::kEntEllipse: {
      const double z1 = e.ellipse.z1, z2 = e.ellipse.z2;
      return z1 == z2;
    }
    case krvn::kEntText:
    case krvn::kEntLine3D:
    case krvn::kEntDimension:
    case krvn::kEntArc3D:
      return true;
    case krvn::kEntPolyline: {
      const double z1 = e.pline.z1, z2 = e.pline.z2;
      return z1 == z2 && e.pline.plflag2 == 0;
    }
    default:
      return false;
  }
}

LMX::Layer ModelImporter::convertLayer(const LyrRecord& layer) const {
  const HostApi& api = hostApi();
  LMX::Layer l;
  l.setOn(layer.on != 0);
  host::Text name;
  const lgl_addr addr = layer.addr;
  api.getlyrname_C(addr, name.chars);
  l.setName(name.str());
  l.setColor(colorFromRgb(api.KRVNRGBtoRGB(layer.color)));
  l.setMaterialID(layer.material);
  l.setPartCount(layer.entcount);
  const point lo = layer.extmin, hi = layer.extmax;
  LMX::BoundingBox box;
  box.setMinExtent({static_cast<float>(lo.x), static_cast<float>(lo.y), static_cast<float>(lo.z)});
  box.setMaxExtent({static_cast<float>(hi.x), static_cast<float>(hi.y), static_cast<float>(hi.z)});
  l.setBoundingBox(box);
  return l;
}

void ModelImporter::convertMaterial(const krvn::MaterialRec& record, LMX::Material& material) {
  const LMX::Color colour = colorFromRgb(static_cast<uint32_t>(record.diffuseColor));
  const float diffuse = static_cast<float>(record.diffusePct) / 100.0f;
  material.setAmbient(LMX::Color(colour.r * diffuse, colour.g * diffuse, colour.b * diffuse, 1.0f));
  material.setDiffuse(LMX::Color(colour.r, colour.g, colour.b, static_cast<float>(record.opacityPct) / 100.0f));
  const LMX::Color spec = colorFromRgb(static_cast<uint32_t>(record.reflectColor));
  const float specular = static_cast<float>(record.specularPct) / 100.0f;
  material.setSpecular(LMX::Color(spec.r * specular, spec.g * specular, spec.b * specular, 1.0f));
  // Short strings: the length byte counts, never past the field.
  const std::string texture(reinterpret_cast<const char*>(record.texture + 1), record.texture[0]);
  const std::string name(reinterpret_cast<const char*>(record.name + 1), record.name[0]);
  material.setName(name);
  material.setUseTexture(record.textureOn != 0 && !texture.empty());
  material.setTextureScale(record.textureScale);
  material.setTexturePath(texture);
  material.setMixTextureWithColor(record.textureMixed != 0);
  material.setApplyTextureAsReflection(record.textureReflect != 0);
  material.setTextureMask(record.textureMask != 0);
  material.setRenderBothFaces(record.bothFaces != 0);
  material.setOpacity(record.opacityPct);
  material.setShininess(static_cast<float>(record.highlightSize * 128 / 200));
  material.setSelfLit(record.selfIllum != 0);
}

void ModelImporter::convertEntity(LMX::Model& model, int32_t layerID, const EntRecord& e, PipeCtx& pipe,
                                  const mat4& m) {
  // Symbols that hold themselves, or object entities that stand for
  // further ones without end, stop here.
  if (depth_ >= kMaxSymbolDepth) return;
  struct Depth {
    int32_t& d;
    explicit Depth(int32_t& v) : d(v) { ++d; }
    ~Depth() { --d; }
  } depth(depth_);

  if (mode_ == 0 && applyFiltersToEmbedded_ && !selectionSetOnly_ && !passesEmbeddedFilters(e)) return;
  const int32_t kind = e.kind;
  if (kind == krvn::kEntSymbol) {
    convertSymbolInstance(model, layerID, e, pipe, m);
  } else if (kind == krvn::kEntXRef) {
    return;
  } else if (kind >= krvn::kEntPlainText && kind <= 44) {
    LMX::Model* outerModel = smartModel_;
    const int32_t outerLayer = smartLayerID_;
    smartModel_ = &model;
    smartLayerID_ = layerID;
    host::SmartEntity2RegularEntities(e, &pipe, &m, &smartEntityPart, parameters_.smartEntity2D != 0,
                                      parameters_.smartEntity3D != 0);
    smartModel_ = outerModel;
    smartLayerID_ = outerLayer;
  } else if (kind == krvn::kEntSlab || (kind == krvn::kEntPolyline && e.pline.closed && e.pline.plflag2)) {
    convertExploded(model, layerID, e, pipe, m);
  } else if (isWireEntity(e)) {
    convertWireEntity(model, layerID, e, pipe, m);
  } else {
    convertSurface(model, layerID, e, pipe, m);
  }
}

void ModelImporter::convertSymbolInstance(LMX::Model& model, int32_t layerID, const EntRecord& e, PipeCtx& pipe,
                                          const mat4& m) {
  const HostApi& api = hostApi();
  if (pipe.nest_depth >= kMaxSymbolDepth) return;
  ++pipe.nest_depth;
  if (pipe.nest_depth == 1) pipe.top_instance = e;
  struct Restore {
    PipeCtx& p;
    ~Restore() { --p.nest_depth; }
  } restore{pipe};

  const mat4 placement = e.matrix;
  mat4 inner;
  api.matmmat(placement, m, inner);
  krvn::SymRec symbol{};
  const lgl_addr symbolAddr = e.sym.symaddr;
  if (!api.sym_get(symbol, symbolAddr)) return;

  const uint8_t control = symbolLayerControl();
  bool listed = false;
  lgl_addr decidedFor{-1, 0};
  bool decided = false;
  host::ChainGuard guard;
  EntRecord member;
  const lgl_addr first = symbol.entfirst;
  for (lgl_addr at = first; !krvn::isnil(at) && guard.visit(at) && api.ent_get(member, at, true);) {
    const lgl_addr next = member.next;
    at = next;
    const lgl_addr memberLayer = member.layer;
    bool take;
    if (control == kSymbolLayerAttributes) {
      // Decided once for each run of entities on one layer.
      if (!decided || !krvn::eq_lgl_addr(memberLayer, decidedFor)) {
        decided = true;
        decidedFor = memberLayer;
        LyrRecord layer;
        if (api.lyr_get(memberLayer, layer)) {
          host::Text name;
          api.getlyrname_C(memberLayer, name.chars);
          const std::string wanted = upper(name.str());
          listed = false;
          const EntRecord& outer = pipe.top_instance;
          lgl_addr from = outer.atrfirst;
          for (int n = 0; n < kMaxAttributes && !krvn::isnil(from); ++n) {
            krvn::AtrRecord atr{};
            if (!api.atr_find_C(from, kShownLayerAtr, atr)) break;
            if (upper(attributeText(atr)) == wanted) {
              listed = true;
              break;
            }
            const lgl_addr after = atr.next;
            if (krvn::eq_lgl_addr(after, from)) break;
            from = after;
          }
        }
      }
      take = listed;
    } else {
      const bool has2D = api.entWithinSym_has2DTag(member);
      const bool has3D = api.entWithinSym_has3DTag(member);
      const bool on2D = parameters_.smartSymbol2D != 0, on3D = parameters_.smartSymbol3D != 0;
      take = (!has2D && !has3D) || (has2D && on2D) || (has3D && on3D) || (!on2D && !on3D);
      if (take && control != 0 && !api.lyr_ison(memberLayer)) take = false;
    }
    if (take) {
      const EntRecord entity = member;
      convertEntity(model, layerID, entity, pipe, inner);
    }
  }
}

void ModelImporter::convertExploded(LMX::Model& model, int32_t layerID, const EntRecord& e, PipeCtx& pipe,
                                    const mat4& m) {
  const HostApi& api = hostApi();
  point origin{0, 0, 0};
  host::GetEntityTextureOrigin(e, origin, m, kMetresPerUnit);
  const krvn::MaterialRec material = entityMaterial(e);
  lgl_addr temporary{-1, 0};
  api.lyr_init(temporary);
  if (krvn::isnil(temporary)) return;
  host::ent_explode(e, temporary, 1);

  const bool outerExploding = exploding_;
  const point outerOrigin = capturedOrigin_;
  const krvn::MaterialRec outerMaterial = capturedMaterial_;
  exploding_ = true;
  capturedOrigin_ = origin;
  capturedMaterial_ = material;
  try {
    krvn::ModeRecord walk;
    api.mode_init(walk);
    api.mode_1lyr(walk, temporary);
    host::eachEntity(walk, [&](const EntRecord& piece) {
      const EntRecord entity = piece;
      convertEntity(model, layerID, entity, pipe, m);
      return true;
    });
  } catch (...) {
    exploding_ = outerExploding;
    api.lyr_term(temporary);
    throw;
  }
  exploding_ = outerExploding;
  capturedOrigin_ = outerOrigin;
  capturedMaterial_ = outerMaterial;
  api.lyr_term(temporary);
}

void ModelImporter::convertWireEntity(LMX::Model& model, int32_t layerID, const EntRecord& e, PipeCtx& pipe,
                                      const mat4& m) {
  if (!isWireEntity(e)) return;
  const HostApi& api = hostApi();
  lineWork_ = LMX::LineWork();
  lineWork_.setColor(colorFromRgb(api.KRVNRGBtoRGB(e.color)));
  host::draw_ent(pipe, e, -2, false, m, &segmentToLine, &ignoreOutput, false);
  lineWork_.setParent(&model);
  lineWork_.setID(static_cast<int32_t>(model.lineWorks().size()));
  lineWork_.setLayerID(layerID);
  model.getLineWorksPtr()->push_back(lineWork_);
  LMX::LineWork& added = model.getLineWorksPtr()->back();
  for (LMX::Line& line : *added.getLinesPtr()) line.setParent(&added);
}

void ModelImporter::convertSurface(LMX::Model& model, int32_t layerID, const EntRecord& e, PipeCtx& pipe,
                                   const mat4& m) {
  countTriangles(e, pipe, m);
  clearPart();
  vertices_.reserve(static_cast<size_t>(triangleCount_) * 3);
  faces_.reserve(static_cast<size_t>(triangleCount_));
  pipe.skip_hidden_edges = 1;

  point origin{0, 0, 0};
  krvn::MaterialRec record{};
  if (exploding_) {
    origin = capturedOrigin_;
    record = capturedMaterial_;
  } else {
    host::GetEntityTextureOrigin(e, origin, m, kMetresPerUnit);
    record = entityMaterial(e);
  }
  LMX::Material material;
  convertMaterial(record, material);
  setTextureFrame(origin, record.textureScale, material.useTexture());

  int32_t materialID;
  if (auto it = materialMap_.find(material.name()); it != materialMap_.end()) {
    materialID = it->second;
  } else {
    materialID = static_cast<int32_t>(model.materials().size());
    material.setID(materialID);
    materialMap_.emplace(material.name(), materialID);
    model.addMaterial(material);
  }

  host::poly3_ent(pipe, e, m, &polygonFacesCallback, 0);

  LMX::Part part(&model);
  part.setID(static_cast<int32_t>(model.parts().size()));
  part.setLayerID(layerID);
  part.setMaterialID(materialID);
  part.setVertices(vertices_);
  part.setFaces(faces_);
  model.getPartsPtr()->push_back(std::move(part));
}

const krvn::MaterialRec& ModelImporter::entityMaterial(const EntRecord& e) {
  const lgl_addr layer = e.layer;
  const auto color = e.color;
  const auto key = std::make_tuple(materialByEntity_ ? int32_t{e.material} : -1,
                                   materialsByLayer_ ? krvn::lgl_addr_key(layer) : 0, color,
                                   static_cast<uint32_t>(e.space));
  auto it = hostMaterials_.find(key);
  if (it == hostMaterials_.end()) {
    krvn::MaterialRec record{};
    host::GetEntityMaterial(e, materialByEntity_, materialsByLayer_, record);
    it = hostMaterials_.emplace(key, record).first;
  }
  return it->second;
}

void ModelImporter::countTriangles(const EntRecord& e, PipeCtx& pipe, const mat4& m) {
  triangleCount_ = 0;
  switch (e.kind) {
    case krvn::kEntLine:
    case krvn::kEntPoint:
    case krvn::kEntText:
    case krvn::kEntLine3D:
      return;
    default:
      pipe.skip_hidden_edges = 1;
      host::poly3_ent(pipe, e, m, &countPolygonCallback, 0);
  }
}

}  // namespace lumbrix
