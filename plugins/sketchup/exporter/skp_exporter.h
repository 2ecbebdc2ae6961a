// One export of the program's active drawing as a SketchUp model: the run
// object, its driver, the program functions it binds by name and the walk
// over the drawing's layers, materials, symbols and entities.
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "../common/skp_host.h"
#include "../common/skp_messages.h"
#include "../common/su_api.h"
#include "core/drawing_state.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "display/pipeline.h"
#include "database/symbol_table.h"
#include "database/material_record.h"

namespace skp {

// The program's functions the exporter calls, in their exported forms.
using TessPolygonFn = void (*)(krvn::PipeCtx& ctx, const krvn::EntRecord& poly, const krvn::EntRecord& normals,
                               uint8_t solid, uint8_t curved, uint8_t normalsPresent, const krvn::mat4* transform);
using SmartPartFn = void (*)(krvn::EntRecord e, krvn::PipeCtx* pipe, uint8_t* context);

struct ExportHostApi {
  bool (*Read_Ini_Bool_C)(const char* section, const char* key, bool def) = nullptr;
  krvn::SvRecord* (*PGSv)() = nullptr;
  krvn::SavevarRecord* (*PGSavevar)() = nullptr;
  void (*pipe_init)(krvn::PipeCtx& c) = nullptr;
  void (*mode_init)(krvn::ModeRecord& m) = nullptr;
  void (*mode_lyr)(krvn::ModeRecord& m, int32_t scope) = nullptr;
  void (*lyr_first_C)(krvn::lgl_addr* out) = nullptr;
  void (*getlyrname_C)(krvn::lgl_addr addr, char* out) = nullptr;
  bool (*lyr_get)(krvn::lgl_addr addr, krvn::LyrRecord& r) = nullptr;
  bool (*lyr_ison)(krvn::lgl_addr addr) = nullptr;
  void (*minmax_xyz)(krvn::point& min, krvn::point& max, double x, double y, double z) = nullptr;
  bool (*ImgFileExists)(uint8_t* name) = nullptr;
  void (*GetEntityMaterial)(krvn::EntRecord e, bool own, bool byLayer, krvn::MaterialRec& m) = nullptr;
  void (*setident)(krvn::mat4& m) = nullptr;
  void (*sym_clearRef)() = nullptr;
  void (*sym_ref)(krvn::ModeRecord& mode) = nullptr;
  bool (*sym_get)(krvn::SymRec& r, krvn::lgl_addr addr) = nullptr;
  void (*sym_first_C)(krvn::lgl_addr* out) = nullptr;
  bool (*ent_get)(krvn::EntRecord& e, krvn::lgl_addr addr, bool loadObject) = nullptr;
  void (*ent_first_C)(krvn::lgl_addr& addr, krvn::ModeRecord& m, krvn::lgl_addr* out) = nullptr;
  void (*ent_next_C)(const krvn::EntRecord& e, krvn::ModeRecord& m, krvn::lgl_addr* out) = nullptr;
  void (*xformpt)(krvn::point p, const krvn::mat4* m, krvn::point* r) = nullptr;
  void (*subpnt)(krvn::point p, krvn::point q, krvn::point* r) = nullptr;
  void (*mulpnt)(krvn::point p, double factor, krvn::point* r) = nullptr;
  void (*setpoint)(krvn::point& p, double v) = nullptr;
  bool (*samepnt3)(krvn::point p, krvn::point q, double tol) = nullptr;
  double (*maximum3)(double a, double b, double c) = nullptr;
  void (*poly3_ent)(krvn::PipeCtx& c, const krvn::EntRecord& e, const krvn::mat4& m, TessPolygonFn cb,
                    uint8_t normals) = nullptr;
  void (*draw_ent)(krvn::PipeCtx& c, const krvn::EntRecord& e, int32_t mode, bool list, const krvn::mat4& m,
                   krvn::PipeLineFn line, krvn::PipePointFn pt, bool force) = nullptr;
  void (*SmartEntity2RegularEntities)(krvn::EntRecord e, krvn::PipeCtx* pipe, const krvn::mat4* matrix,
                                      SmartPartFn callback, bool with2D, bool with3D) = nullptr;
};

ExportHostApi& ExportHost();
// Binds the exporter's names (and the shared status-line names) from the
// program's record; the name of the first one left empty, "" when all are bound.
std::string BindExportHostApi(const KrvnHost* host);

class KVToSkpException : public std::exception {
 public:
  explicit KVToSkpException(std::string text) : text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

// A name or path of the program (length byte first) as a zero-terminated
// text in one of the two library-wide buffers: a length byte of 255 copies
// 254 characters.
const char* ShortStringToText(const uint8_t* s, int buffer);

// The model version value a version as the program names it is saved with.
SUModelVersion SkpModelVersionOf(int32_t version);

// The length format and unit of a drawing unit type.
void SkpUnitsOf(int32_t unitType, int32_t& lengthFormat, int32_t& lengthUnit);

class SkpExporter {
 public:
  SkpExporter();
  ~SkpExporter();
  int32_t RunExport(int32_t layerScope, const std::string& fileName, int32_t version);
  const std::string& LogText() const { return log_.logText; }

 private:
  friend struct SkpExportCallbacks;

  void Check(SUResult r, int32_t message, const char* defaultText);
  [[noreturn]] void Fail(int32_t message, const char* defaultText);
  std::string MessageText(int32_t n, const char* defaultText);
  void Status(const std::string& text) { WriteLog(log_, text); }
  void ReleaseModel();
  // A failure inside a program callback waits here until the program's call
  // returns (no exception may pass through the program).
  void RethrowPending();

  void ExportLayers(int32_t scope);
  void ExportLayer(const krvn::LyrRecord& layer);
  SULayerRef FindEntityLayer(const krvn::EntRecord& e);
  SUMaterialRef FindOrExportMaterial(const krvn::EntRecord& e);
  SUMaterialRef ExportMaterial(const krvn::MaterialRec& m);

  void ExportComponentDefinitions(krvn::PipeCtx& ctx, krvn::ModeRecord& mode);
  SUComponentDefinitionRef FindComponentDefinition(const std::string& name);
  void ConvertInstance(const krvn::EntRecord& e, const krvn::mat4& m, SULayerRef layer, SUEntitiesRef target);

  void ExportGeometry(krvn::PipeCtx& ctx, krvn::ModeRecord& mode);
  void ConvertEntity(krvn::EntRecord e, krvn::PipeCtx& ctx, const krvn::mat4& m, SUEntitiesRef target,
                     bool assignLayer);
  void FreshGeometryInput();
  void AddPolygonFace(const krvn::EntRecord& poly, const krvn::mat4& m);

  void ConvertOutline(const krvn::EntRecord& e, krvn::PipeCtx& ctx, const krvn::mat4& m, SUEntitiesRef target,
                      SUMaterialRef material, SULayerRef layer);
  void CollectSegment(krvn::PipeCtx& ctx, krvn::point a, krvn::point b, const krvn::mat4& m);
  bool AddOutlineFace(bool keepLast, size_t& face);
  void AddSideFaces(bool keepLast);
  void AddTopFace(bool keepLast);
  void SetFaceLayer(SUFaceRef face, SULayerRef layer);
  // A loop of the points made into a face; false (nothing added) for points
  // that do not span three distinct corners.
  bool AddLoopFace(const std::vector<SUPoint3D>& pts, size_t& face);
  bool AddInnerLoop(size_t face, const std::vector<SUPoint3D>& pts);
  void AddLoop(const std::vector<SUPoint3D>& pts, SULoopInputRef& loop);

  void SetCamera();
  void SetUnitsOptions();

  SUModelRef model_ = SU_INVALID;
  SUTextureWriterRef writer_ = SU_INVALID;
  SUResult last_ = SU_ERROR_NONE;
  SUGeometryInputRef input_ = SU_INVALID;
  std::vector<SUPoint3D> outline_, hole_;
  std::vector<std::vector<SUPoint3D>> holes_;
  int32_t contours_ = 0;
  uint8_t triangulated_ = 0, materialByEntity_ = 1, materialByLayer_ = 0;
  double scale_ = 0.03125;
  bool extruded_ = false;
  krvn::point extrusion_{0, 0, 0};
  krvn::point extMin_{1000, 1000, 1000}, extMax_{0, 0, 0};
  StatusLog log_;
  std::map<std::string, SULayerRef> layerMap_;
  std::map<std::string, SUMaterialRef> materialMap_;
  std::map<std::string, SUComponentDefinitionRef> definitionMap_;
  SkpMessage current_;
  // The entity being converted met a point that is no number.
  bool badPoint_ = false;
  std::exception_ptr pending_;
  // The collection and matrix of the smart entity whose parts arrive.
  SUEntitiesRef smartTarget_ = SU_INVALID;
};

// The running vertex index of the geometry input.
size_t& RunningVertexIndex();

}  // namespace skp
