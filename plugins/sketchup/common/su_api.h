/* The model calls both SketchUp plug-ins make, over models held in memory.
 *
 * The SketchUp C API has no Linux form. This layer implements the calls the
 * importer and the exporter make and keeps models in a file format of its
 * own (su_file.cpp), so the plug-ins import the models that this program's
 * SketchUp export writes; files made by SketchUp cannot be read, and no file
 * SketchUp can open is written.
 *
 * Every call returns a result code (0 success). References are opaque
 * pointers to objects the model owns; an empty reference means none.
 * Lengths are inches. */
#pragma once

#include <cstddef>
#include <cstdint>

// Result codes, numbered as the API numbers them.
enum SUResult : int32_t {
  SU_ERROR_NONE = 0,
  SU_ERROR_NULL_POINTER_INPUT = 1,
  SU_ERROR_INVALID_INPUT = 2,
  SU_ERROR_NULL_POINTER_OUTPUT = 3,
  SU_ERROR_INVALID_OUTPUT = 4,
  SU_ERROR_OVERWRITE_VALID = 5,
  SU_ERROR_GENERIC = 6,
  SU_ERROR_SERIALIZATION = 7,
  SU_ERROR_OUT_OF_RANGE = 8,
  SU_ERROR_NO_DATA = 9,
  SU_ERROR_INSUFFICIENT_SIZE = 10,
  SU_ERROR_MODEL_INVALID = 12,
  SU_ERROR_MODEL_VERSION = 13,
};

#define SU_DECLARE_REF(T) \
  struct T {              \
    void* ptr;            \
  }
SU_DECLARE_REF(SUModelRef);
SU_DECLARE_REF(SUStringRef);
SU_DECLARE_REF(SULayerRef);
SU_DECLARE_REF(SUMaterialRef);
SU_DECLARE_REF(SUTextureRef);
SU_DECLARE_REF(SUTextureWriterRef);
SU_DECLARE_REF(SUEntitiesRef);
SU_DECLARE_REF(SUFaceRef);
SU_DECLARE_REF(SUEdgeRef);
SU_DECLARE_REF(SUCurveRef);
SU_DECLARE_REF(SULoopRef);
SU_DECLARE_REF(SUVertexRef);
SU_DECLARE_REF(SUGroupRef);
SU_DECLARE_REF(SUComponentDefinitionRef);
SU_DECLARE_REF(SUComponentInstanceRef);
SU_DECLARE_REF(SUDrawingElementRef);
SU_DECLARE_REF(SUGeometryInputRef);
SU_DECLARE_REF(SULoopInputRef);
SU_DECLARE_REF(SUCameraRef);
SU_DECLARE_REF(SUOptionsManagerRef);
SU_DECLARE_REF(SUOptionsProviderRef);
SU_DECLARE_REF(SUTypedValueRef);
#undef SU_DECLARE_REF

#define SU_INVALID {nullptr}
template <typename R>
inline bool SUIsInvalid(R r) {
  return r.ptr == nullptr;
}

struct SUPoint3D {
  double x, y, z;
};
struct SUVector3D {
  double x, y, z;
};
struct SUColor {
  uint8_t red, green, blue, alpha;
};
// Column-major: the translation is values 12, 13 and 14.
struct SUTransformation {
  double values[16];
};

enum SUMaterialType : int32_t { SUMaterialType_Colored = 0, SUMaterialType_Textured = 1, SUMaterialType_ColorizedTexture = 2 };

// Length units of the model's units options.
enum SUModelUnits : int32_t { SUModelUnits_Inches = 0, SUModelUnits_Feet, SUModelUnits_Millimeters, SUModelUnits_Centimeters, SUModelUnits_Meters };

// File versions of the save: SketchUp 7, 8, 2013, 2014, 2015.
enum SUModelVersion : int32_t {
  SUModelVersion_SU7 = 4,
  SUModelVersion_SU8 = 5,
  SUModelVersion_SU2013 = 6,
  SUModelVersion_SU2014 = 7,
  SUModelVersion_SU2015 = 8,
};

// ---- library ----------------------------------------------------------------------------
void SUInitialize();
void SUTerminate();

// ---- strings (UTF-8) ----------------------------------------------------------------------
SUResult SUStringCreate(SUStringRef* out);
SUResult SUStringCreateFromUTF8(SUStringRef* out, const char* text);
SUResult SUStringRelease(SUStringRef* s);
SUResult SUStringGetUTF8Length(SUStringRef s, size_t* length);
// Writes at most length bytes (the last one the terminating zero) and the count written.
SUResult SUStringGetUTF8(SUStringRef s, size_t length, char* out, size_t* count);

// ---- model -------------------------------------------------------------------------------
SUResult SUModelCreate(SUModelRef* out);
SUResult SUModelCreateFromFile(SUModelRef* out, const char* path);
SUResult SUModelRelease(SUModelRef* model);
SUResult SUModelSaveToFileWithVersion(SUModelRef model, const char* path, SUModelVersion version);
SUResult SUModelGetVersion(SUModelRef model, int32_t* major, int32_t* minor, int32_t* build);
SUResult SUModelGetUnits(SUModelRef model, SUModelUnits* units);
SUResult SUModelSetUnits(SUModelRef model, SUModelUnits units);
SUResult SUModelGetEntities(SUModelRef model, SUEntitiesRef* entities);
SUResult SUModelGetNumLayers(SUModelRef model, size_t* count);
SUResult SUModelGetLayers(SUModelRef model, size_t length, SULayerRef* layers, size_t* count);
SUResult SUModelGetNumMaterials(SUModelRef model, size_t* count);
SUResult SUModelGetMaterials(SUModelRef model, size_t length, SUMaterialRef* materials, size_t* count);
SUResult SUModelGetNumComponentDefinitions(SUModelRef model, size_t* count);
SUResult SUModelGetComponentDefinitions(SUModelRef model, size_t length, SUComponentDefinitionRef* defs,
                                        size_t* count);
// The model takes each object over.
SUResult SUModelAddLayers(SUModelRef model, size_t count, const SULayerRef* layers);
SUResult SUModelAddMaterials(SUModelRef model, size_t count, const SUMaterialRef* materials);
SUResult SUModelAddComponentDefinitions(SUModelRef model, size_t count, const SUComponentDefinitionRef* defs);
SUResult SUModelGetCamera(SUModelRef model, SUCameraRef* camera);
SUResult SUModelGetOptionsManager(SUModelRef model, SUOptionsManagerRef* manager);

// ---- camera and options ------------------------------------------------------------------
// Refuses an eye on its target.
SUResult SUCameraSetOrientation(SUCameraRef camera, const SUPoint3D* eye, const SUPoint3D* target,
                                const SUVector3D* up);
SUResult SUCameraGetOrientation(SUCameraRef camera, SUPoint3D* eye, SUPoint3D* target, SUVector3D* up);
SUResult SUOptionsManagerGetOptionsProviderByName(SUOptionsManagerRef manager, const char* name,
                                                  SUOptionsProviderRef* provider);
SUResult SUOptionsProviderSetValue(SUOptionsProviderRef provider, const char* key, SUTypedValueRef value);
SUResult SUOptionsProviderGetValue(SUOptionsProviderRef provider, const char* key, SUTypedValueRef* value);
SUResult SUTypedValueCreate(SUTypedValueRef* out);
SUResult SUTypedValueRelease(SUTypedValueRef* value);
SUResult SUTypedValueSetInt32(SUTypedValueRef value, int32_t v);
SUResult SUTypedValueGetInt32(SUTypedValueRef value, int32_t* v);

// ---- texture writer ----------------------------------------------------------------------
SUResult SUTextureWriterCreate(SUTextureWriterRef* out);
SUResult SUTextureWriterRelease(SUTextureWriterRef* writer);

// ---- layers ------------------------------------------------------------------------------
SUResult SULayerCreate(SULayerRef* out);
SUResult SULayerRelease(SULayerRef* layer);
SUResult SULayerSetName(SULayerRef layer, const char* name);
SUResult SULayerGetName(SULayerRef layer, SUStringRef* name);
SUResult SULayerSetVisibility(SULayerRef layer, bool visible);
SUResult SULayerSetMaterial(SULayerRef layer, SUMaterialRef material);
// No data when the layer has no material.
SUResult SULayerGetMaterial(SULayerRef layer, SUMaterialRef* material);

// ---- materials and textures --------------------------------------------------------------
SUResult SUMaterialCreate(SUMaterialRef* out);
SUResult SUMaterialRelease(SUMaterialRef* material);
SUResult SUMaterialSetName(SUMaterialRef material, const char* name);
SUResult SUMaterialGetName(SUMaterialRef material, SUStringRef* name);
SUResult SUMaterialSetColor(SUMaterialRef material, const SUColor* color);
SUResult SUMaterialGetColor(SUMaterialRef material, SUColor* color);
SUResult SUMaterialGetType(SUMaterialRef material, SUMaterialType* type);
SUResult SUMaterialSetType(SUMaterialRef material, SUMaterialType type);
SUResult SUMaterialSetUseOpacity(SUMaterialRef material, bool use);
SUResult SUMaterialGetUseOpacity(SUMaterialRef material, bool* use);
SUResult SUMaterialSetOpacity(SUMaterialRef material, double opacity);
SUResult SUMaterialGetOpacity(SUMaterialRef material, double* opacity);
// The material takes the texture over and becomes textured.
SUResult SUMaterialSetTexture(SUMaterialRef material, SUTextureRef texture);
// No data when the material has no texture.
SUResult SUMaterialGetTexture(SUMaterialRef material, SUTextureRef* texture);
// The image file's bytes are kept; s and t scales are texture units per inch.
SUResult SUTextureCreateFromFile(SUTextureRef* out, const char* path, double s_scale, double t_scale);
SUResult SUTextureRelease(SUTextureRef* texture);
SUResult SUTextureGetFileName(SUTextureRef texture, SUStringRef* name);
SUResult SUTextureGetDimensions(SUTextureRef texture, size_t* width, size_t* height, double* s_scale,
                                double* t_scale);
SUResult SUTextureWriteToFile(SUTextureRef texture, const char* path);

// ---- entities ----------------------------------------------------------------------------
SUResult SUEntitiesGetNumFaces(SUEntitiesRef entities, size_t* count);
// The faces in the order they were made: the newest last.
SUResult SUEntitiesGetFaces(SUEntitiesRef entities, size_t length, SUFaceRef* faces, size_t* count);
// standalone: only the edges bounding no face.
SUResult SUEntitiesGetNumEdges(SUEntitiesRef entities, bool standalone, size_t* count);
SUResult SUEntitiesGetEdges(SUEntitiesRef entities, bool standalone, size_t length, SUEdgeRef* edges,
                            size_t* count);
SUResult SUEntitiesGetNumCurves(SUEntitiesRef entities, size_t* count);
SUResult SUEntitiesGetCurves(SUEntitiesRef entities, size_t length, SUCurveRef* curves, size_t* count);
SUResult SUEntitiesGetNumGroups(SUEntitiesRef entities, size_t* count);
SUResult SUEntitiesGetGroups(SUEntitiesRef entities, size_t length, SUGroupRef* groups, size_t* count);
SUResult SUEntitiesGetNumInstances(SUEntitiesRef entities, size_t* count);
SUResult SUEntitiesGetInstances(SUEntitiesRef entities, size_t length, SUComponentInstanceRef* instances,
                                size_t* count);
// Adds the input's faces; vertices closer than 1/1000 inch are welded into
// one. An input without vertices is refused.
SUResult SUEntitiesFill(SUEntitiesRef entities, SUGeometryInputRef input, bool weld);
SUResult SUEntitiesAddGroup(SUEntitiesRef entities, SUGroupRef group);
SUResult SUEntitiesAddInstance(SUEntitiesRef entities, SUComponentInstanceRef instance, SUStringRef* name);

// ---- geometry input ----------------------------------------------------------------------
SUResult SUGeometryInputCreate(SUGeometryInputRef* out);
SUResult SUGeometryInputRelease(SUGeometryInputRef* input);
SUResult SUGeometryInputAddVertex(SUGeometryInputRef input, const SUPoint3D* point);
SUResult SULoopInputCreate(SULoopInputRef* out);
SUResult SULoopInputRelease(SULoopInputRef* loop);
SUResult SULoopInputAddVertexIndex(SULoopInputRef loop, size_t index);
// Takes the loop over; face_index receives the new face's index.
SUResult SUGeometryInputAddFace(SUGeometryInputRef input, SULoopInputRef* outer, size_t* face_index);
SUResult SUGeometryInputFaceAddInnerLoop(SUGeometryInputRef input, size_t face_index, SULoopInputRef* loop);
SUResult SUGeometryInputFaceSetReverse(SUGeometryInputRef input, size_t face_index, bool reverse);

// ---- faces, loops, vertices, edges, curves -------------------------------------------------
SUResult SUFaceGetOuterLoop(SUFaceRef face, SULoopRef* loop);
SUResult SUFaceGetNumInnerLoops(SUFaceRef face, size_t* count);
SUResult SUFaceGetInnerLoops(SUFaceRef face, size_t length, SULoopRef* loops, size_t* count);
// No data when that side has no material.
SUResult SUFaceGetFrontMaterial(SUFaceRef face, SUMaterialRef* material);
SUResult SUFaceGetBackMaterial(SUFaceRef face, SUMaterialRef* material);
SUResult SUFaceSetFrontMaterial(SUFaceRef face, SUMaterialRef material);
SUResult SUFaceSetBackMaterial(SUFaceRef face, SUMaterialRef material);
SUResult SUFaceGetNumEdges(SUFaceRef face, size_t* count);
SUResult SUFaceGetEdges(SUFaceRef face, size_t length, SUEdgeRef* edges, size_t* count);
SUResult SULoopGetNumVertices(SULoopRef loop, size_t* count);
SUResult SULoopGetVertices(SULoopRef loop, size_t length, SUVertexRef* vertices, size_t* count);
SUResult SUVertexGetPosition(SUVertexRef vertex, SUPoint3D* position);
SUResult SUEdgeGetStartVertex(SUEdgeRef edge, SUVertexRef* vertex);
SUResult SUEdgeGetEndVertex(SUEdgeRef edge, SUVertexRef* vertex);
// No data when the edge has no colour of its own.
SUResult SUEdgeGetColor(SUEdgeRef edge, SUColor* color);
// No data when the edge belongs to no curve.
SUResult SUEdgeGetCurve(SUEdgeRef edge, SUCurveRef* curve);
SUResult SUCurveGetNumEdges(SUCurveRef curve, size_t* count);
SUResult SUCurveGetEdges(SUCurveRef curve, size_t length, SUEdgeRef* edges, size_t* count);

// ---- drawing elements --------------------------------------------------------------------
SUDrawingElementRef SUFaceToDrawingElement(SUFaceRef face);
SUDrawingElementRef SUEdgeToDrawingElement(SUEdgeRef edge);
SUDrawingElementRef SUGroupToDrawingElement(SUGroupRef group);
SUDrawingElementRef SUComponentInstanceToDrawingElement(SUComponentInstanceRef instance);
SUResult SUDrawingElementGetLayer(SUDrawingElementRef element, SULayerRef* layer);
SUResult SUDrawingElementSetLayer(SUDrawingElementRef element, SULayerRef layer);
// No data when the element has no material.
SUResult SUDrawingElementGetMaterial(SUDrawingElementRef element, SUMaterialRef* material);
SUResult SUDrawingElementSetMaterial(SUDrawingElementRef element, SUMaterialRef material);

// ---- components and groups ---------------------------------------------------------------
SUResult SUComponentDefinitionCreate(SUComponentDefinitionRef* out);
SUResult SUComponentDefinitionRelease(SUComponentDefinitionRef* def);
SUResult SUComponentDefinitionSetName(SUComponentDefinitionRef def, const char* name);
SUResult SUComponentDefinitionGetName(SUComponentDefinitionRef def, SUStringRef* name);
SUResult SUComponentDefinitionGetEntities(SUComponentDefinitionRef def, SUEntitiesRef* entities);
SUResult SUComponentDefinitionCreateInstance(SUComponentDefinitionRef def, SUComponentInstanceRef* out);
SUResult SUComponentInstanceRelease(SUComponentInstanceRef* instance);
SUResult SUComponentInstanceGetDefinition(SUComponentInstanceRef instance, SUComponentDefinitionRef* def);
SUResult SUComponentInstanceSetTransform(SUComponentInstanceRef instance, const SUTransformation* t);
SUResult SUComponentInstanceGetTransform(SUComponentInstanceRef instance, SUTransformation* t);
SUResult SUGroupCreate(SUGroupRef* out);
SUResult SUGroupRelease(SUGroupRef* group);
SUResult SUGroupSetName(SUGroupRef group, const char* name);
SUResult SUGroupGetName(SUGroupRef group, SUStringRef* name);
SUResult SUGroupGetEntities(SUGroupRef group, SUEntitiesRef* entities);
SUResult SUGroupSetTransform(SUGroupRef group, const SUTransformation* t);
SUResult SUGroupGetTransform(SUGroupRef group, SUTransformation* t);

// ---- building edges and curves -------------------------------------------------------------
// Standalone edges and curves for whoever builds a model by hand; the
// exporter's faces come through the geometry input.
SUResult SUEntitiesAddEdge(SUEntitiesRef entities, const SUPoint3D* start, const SUPoint3D* end,
                           const SUColor* color, SUEdgeRef* out);
// A curve through the points (count >= 2), its edges added to the entities too.
SUResult SUEntitiesAddCurve(SUEntitiesRef entities, size_t count, const SUPoint3D* points, SUCurveRef* out);
