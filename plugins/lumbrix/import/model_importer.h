// The import of the host's drawing into the plug-in's model: the whole
// drawing (mode 0), a symbol file (mode 1) or the entity the user
// right-clicked before the launch (mode 2), read only through the host's
// exported API. Entities become parts (triangle meshes from the host's
// tessellation) or line works (from the host's drawing pipeline); materials
// are shared by name. The host's callbacks find the importer in the pipe
// context's user slot.
//
// Everything an import builds up (the part under construction, the
// material map, the callback targets, the excluded kinds) belongs to the
// importer and starts empty at each import, so a second launch in the same
// load of the plug-in sees nothing of the first.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "display/pipeline.h"
#include "krvn_api.h"
#include "lumbrix/corelib/model.h"
#include "lumbrix/import/saved_view.h"
#include "lumbrix/import/weld_index.h"
#include "database/material_record.h"
#include "shading/lumbrix_parameters.h"

namespace lumbrix {

// Drawing units (1/32 inch) to metres, for texture coordinates.
inline constexpr double kMetresPerUnit = 0.00079375;
// Symbols nested deeper than this, or referring to themselves, are not
// entered.
inline constexpr int32_t kMaxSymbolDepth = 50;
// The host's selection set that limits a drawing's import when it holds
// entities.
inline constexpr int32_t kImportSelectionSet = 10;

// Names ordered by length first, then by their lower-case forms: names
// that differ only in case are one key.
struct LengthThenNoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

// The host's tessellation callbacks: they find the importer in the pipe
// context's user slot and let no error out.
void countPolygonCallback(krvn::PipeCtx& pipe, const krvn::EntRecord& poly, const krvn::EntRecord& normals,
                          uint8_t solid, uint8_t curved, uint8_t normalsPresent, const krvn::mat4* m);
void polygonFacesCallback(krvn::PipeCtx& pipe, const krvn::EntRecord& poly, const krvn::EntRecord& normals,
                          uint8_t solid, uint8_t curved, uint8_t normalsPresent, const krvn::mat4* m);

class ModelImporter {
 public:
  ModelImporter();
  ModelImporter(const ModelImporter&) = delete;
  ModelImporter& operator=(const ModelImporter&) = delete;

  void setParameters(const ILumbrixNXParameters& p);
  ILumbrixNXParameters parameters() const { return parameters_; }

  // Always 1. Mode 1 reads symbolFile, 2 the right-clicked entity, any
  // other the drawing (and is stored as 0).
  int importModel(LMX::Model& model, std::vector<SavedView>& savedViews, int mode, const std::string& symbolFile);
  void importDrawing(LMX::Model& model);
  void importSymbolFile(const std::string& fileName, LMX::Model& model);
  void importPickedEntity(LMX::Model& model);

  void applyTypeFilter(krvn::ModeRecord& mode) const;
  bool passesSizeFilter(const krvn::EntRecord& e) const;
  bool passesEmbeddedFilters(const krvn::EntRecord& e) const;
  bool isExcludedType(int32_t kind) const;

  bool materialsByLayer() const { return materialsByLayer_; }
  bool materialByEntity() const { return materialByEntity_; }
  int mode() const { return mode_; }
  bool selectionSetOnly() const { return selectionSetOnly_; }
  bool applyFiltersToEmbedded() const { return applyFiltersToEmbedded_; }

  // ---- entity conversion ----
  void convertEntity(LMX::Model& model, int32_t layerID, const krvn::EntRecord& e, krvn::PipeCtx& pipe,
                     const krvn::mat4& m);
  void convertWireEntity(LMX::Model& model, int32_t layerID, const krvn::EntRecord& e, krvn::PipeCtx& pipe,
                         const krvn::mat4& m);
  LMX::Layer convertLayer(const krvn::LyrRecord& layer) const;
  static void convertMaterial(const krvn::MaterialRec& record, LMX::Material& material);
  static LMX::Color colorFromRgb(uint32_t rgb);
  static bool isWireEntity(const krvn::EntRecord& e);
  // Sets the triangle count of the part under construction.
  void countTriangles(const krvn::EntRecord& e, krvn::PipeCtx& pipe, const krvn::mat4& m);

  // ---- polygons into faces (the host's tessellation callbacks) ----
  void countPolygon(krvn::PipeCtx& pipe, const krvn::EntRecord& poly, const krvn::mat4& m);
  void polygonToFaces(krvn::PipeCtx& pipe, const krvn::EntRecord& poly, const krvn::mat4& m);
  // One texture coordinate per point (3 or 4), from the points in drawing
  // units.
  void computeTextureCoords(const krvn::point* points, int32_t n, LMX::Vector2Df* out) const;
  static bool vertexLess(const LMX::Vector3Df& a, const LMX::Vector3Df& b);
  static bool allDistinct(const std::vector<int32_t>& ids);

  // The part under construction, for the callbacks and their tests.
  const std::vector<LMX::Vertex>& partVertices() const { return vertices_; }
  const std::vector<LMX::Face>& partFaces() const { return faces_; }
  int32_t triangleCount() const { return triangleCount_; }
  void clearPart();
  // Texture coordinates are made only for a material that shows a texture.
  void setTextureFrame(const krvn::point& originMetres, double scale, bool textured) {
    textureOrigin_ = originMetres;
    textureScale_ = scale;
    textured_ = textured;
  }

 private:
  void resetImportState();
  void rebuildExcludedKinds();
  bool accepted(const krvn::EntRecord& e) const;
  void convertSymbolInstance(LMX::Model& model, int32_t layerID, const krvn::EntRecord& e, krvn::PipeCtx& pipe,
                             const krvn::mat4& m);
  void convertExploded(LMX::Model& model, int32_t layerID, const krvn::EntRecord& e, krvn::PipeCtx& pipe,
                       const krvn::mat4& m);
  void convertSurface(LMX::Model& model, int32_t layerID, const krvn::EntRecord& e, krvn::PipeCtx& pipe,
                      const krvn::mat4& m);
  void showProgress(const char* text, int percent) const;
  const krvn::MaterialRec& entityMaterial(const krvn::EntRecord& e);

  friend void smartEntityPart(krvn::EntRecord e, krvn::PipeCtx* pipe, uint8_t* context);
  friend void segmentToLine(krvn::PipeCtx& pipe, krvn::point p1, krvn::point p2, const krvn::mat4& m,
                            const krvn::PipePen& pen, int32_t mode, krvn::TKVAddrSpace* space);

  bool materialsByLayer_ = true;
  bool materialByEntity_ = false;
  int mode_ = 0;
  ILumbrixNXParameters parameters_;
  bool selectionSetOnly_ = false;
  bool applyFiltersToEmbedded_ = true;

  std::vector<uint8_t> excludedKinds_;  // sorted

  // The conversion's working state, emptied at each import.
  LMX::Model* smartModel_ = nullptr;
  int32_t smartLayerID_ = 0;
  krvn::EntRecord outermostInstance_{};
  bool exploding_ = false;
  krvn::point capturedOrigin_{0, 0, 0};
  krvn::MaterialRec capturedMaterial_{};
  int32_t depth_ = 0;
  std::map<std::string, int32_t, LengthThenNoCaseLess> materialMap_;
  // The host's answer for each (own material, layer, colour, drawing) met
  // in this import: the drawing does not change while it runs, and the
  // host reads its settings file for every answer.
  std::map<std::tuple<int32_t, uint64_t, int32_t, uint32_t>, krvn::MaterialRec> hostMaterials_;
  LMX::LineWork lineWork_;

  // The part under construction.
  std::vector<LMX::Vertex> vertices_;
  std::vector<LMX::Face> faces_;
  WeldIndex weld_;
  std::vector<int32_t> polygonIDs_;
  int32_t triangleCount_ = 0;
  krvn::point textureOrigin_{0, 0, 0};
  double textureScale_ = 1.0;
  bool textured_ = false;
};

}  // namespace lumbrix
