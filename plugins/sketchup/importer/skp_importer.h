// One import of a SketchUp model into a symbol of the program's active
// drawing: the run object, its driver and the walk over the model's
// materials, layers, component definitions, groups, faces, edges and curves.
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "../common/skp_host.h"
#include "../common/skp_messages.h"
#include "../common/su_api.h"

namespace skp {

class SkpToKVException : public std::exception {
 public:
  explicit SkpToKVException(std::string text) : text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

// The library-wide group counter: never reset while the library is loaded.
int32_t& GroupCounter();

std::string ModelNameFromPath(const std::string& path);
// The UTF-8 text of a SketchUp string.
std::string GetUtf8(SUStringRef s);
// The last component of a texture's file name; empty when nothing usable
// is left (no name, "." or "..").
std::string TextureLeafName(const std::string& name);

class SkpImporter {
 public:
  SkpImporter();
  int32_t RunImport(const std::string& fileName, const krvn::SkpImportOptionsRec& options, krvn::SymRec* result);
  uint8_t CheckCompatibility(const std::string& fileName);
  const std::string& LogText() const { return log_.logText; }

  // Exposed for the plug-in's own tests.
  std::map<std::string, krvn::lgl_addr> layerMap;
  std::map<std::string, int16_t> materialMap;

 private:
  void Check(SUResult r, int32_t message, const char* defaultText);
  [[noreturn]] void Fail(int32_t message, const char* defaultText);
  void Status(const std::string& text) { WriteLog(log_, text); }
  std::string MessageText(int32_t n, const char* defaultText);
  void ReleaseModel();
  void StartRun();

  std::string MaterialName(SUMaterialRef m);
  std::string LayerName(SULayerRef l);
  std::string DefinitionName(SUComponentDefinitionRef d);
  std::string GroupName(SUGroupRef g);

  void ImportMaterials();
  void ImportMaterial(SUMaterialRef m);
  void ReadColour(SUMaterialRef m, uint8_t& r, uint8_t& g, uint8_t& b);
  void ImportLayers();
  void ImportLayer(SULayerRef l);
  bool AssignLayer(SUDrawingElementRef element, krvn::EntRecord& e);
  bool AssignMaterial(SUMaterialRef m, krvn::EntRecord& e);

  void ImportComponentDefinitions();
  void ImportComponentDefinition(SUComponentDefinitionRef d);
  void ImportGeometry(krvn::SymRec* result);
  void ImportEntities(SUEntitiesRef es);
  void ImportComponentInstance(SUComponentInstanceRef i);
  void ImportGroup(SUGroupRef g);
  void PlaceInstance(const std::string& symbolName, SUDrawingElementRef element, const SUTransformation& t,
                     int32_t set);
  void MakeSymbol(int32_t set, const std::string& name, krvn::SymRec& sym);

  bool LoopToPolygon(SULoopRef loop, krvn::EntRecord& e);
  void ImportFace(SUFaceRef f);
  void ImportEdge(SUEdgeRef e);
  void ImportCurve(SUCurveRef c);
  SUMaterialRef InheritedMaterial(bool front) const;

  void KeepUserSets();
  void RestoreUserSets();

  SUModelRef model_ = SU_INVALID;
  SUTextureWriterRef writer_ = SU_INVALID;
  SUResult last_ = SU_ERROR_NONE;
  krvn::point base_{0, 0, 0};
  std::string modelName_;
  char texturePath_[255] = {};
  uint8_t extractTextures_ = 0, overwriteTextures_ = 0, frontOverBack_ = 0;
  double scale_ = 1.0;
  std::vector<SUMaterialRef> frontStack_, backStack_;
  int32_t level_ = 0;
  StatusLog log_;
  int32_t currentSet_ = 8;
  SkpMessage current_;
  // The user's members of the staging sets, put back after the run.
  std::vector<std::pair<int32_t, krvn::lgl_addr>> keptMembers_;
};

}  // namespace skp
