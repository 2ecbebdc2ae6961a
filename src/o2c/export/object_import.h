// The object import: a scene file of the object viewer, or a 3DS file, brought
// into the active drawing as one symbol of 3D polygons, with one layer and one
// drawing material per material of the file and the textures extracted into a
// texture folder. The caller places the symbol.
//
// The reading is done by the object reader ("ObjectRead.dll"), an outside
// library on other systems. Here it is a table of in-process functions bound
// by name (object_readers.cpp): our own scene files through the scene reader
// of the player, every other file through assimp's importer. Both hand the
// polygons in the reader's frame (metres, turned by half a turn about the
// vertical axis), which the import turns back, and split polygons of more
// than four corners into triangles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/lgl_addr.h"

namespace krvn {

struct SkpImportSettings;
struct SymRec;
struct TKVAddrSpace;

inline constexpr const char* kObjectReaderLibrary = "ObjectRead.dll";

// Metres to drawing units (1/32 inch).
inline constexpr double kObjectImportScale = 1000.0 / 0.79375;

// ---- the records exchanged with the reader ---------------------------------------------

struct O2cImportOptions {
  char textureFolder[256];  // zero-terminated, with its separator
  uint8_t extractTextures;
  uint8_t overwriteTextures;
  uint8_t frontOverBack;
  uint8_t unused;
};

struct O2cMaterialEntry {
  float diffuse[3];  // 0..1
  float reflect[3];
  float opacity;     // 0..1, 0 read as 1
  float ambient;     // 0..1
  float diffuseRefl;
  float specularRefl;
  float highlight;   // 1..200
  uint8_t unused[12];
  int32_t texture;   // index into the texture entries; others: none
  int32_t options;   // the material's option word; bits 10-15 refraction - 1
  // Written by the import when the material is made.
  int32_t layerColour;
  int16_t material;  // 0: not made yet
  lgl_addr layer;
};

struct O2cTextureEntry {
  char path[256];  // zero-terminated; the import may rewrite it
  uint8_t unused[4];
  uint8_t write;   // set by the import: the reader writes the image to path
  uint8_t unused2;
};

struct O2cImportData {
  int32_t materialCount = 0;
  O2cMaterialEntry* materials = nullptr;
  int32_t textureCount = 0;
  O2cTextureEntry* textures = nullptr;
};

struct O2cPolygon {
  int32_t count;     // vertices 0..4
  int32_t material;  // index into the material entries
  int32_t unused;
  double vertices[4][3];  // metres, in the reader's frame
  uint8_t edgeVisible[4];  // the edge leaving each vertex
};

using O2cLoadFileFn = int32_t (*)(const char* fileName, O2cImportOptions options, O2cImportData* data);
using O2cGetPolygonDataFn = uint8_t (*)(O2cPolygon* polygon);
using O2cCloseFileFn = void (*)(O2cImportData* data);
using O2cProcessTextureFn = void (*)(O2cTextureEntry* texture);

// The reader's functions by name (object_readers.cpp); null for a name the
// reader does not have.
void* ObjectReaderFunction(const char* name);

// ---- the loader ------------------------------------------------------------------------

// Binds the reader's four functions by name: a library it does not know is
// reported with message 4768 and a missing function with 4769, once.
class TObjectReadLibrary {
 public:
  explicit TObjectReadLibrary(std::string fileName = kObjectReaderLibrary);
  ~TObjectReadLibrary();
  TObjectReadLibrary(const TObjectReadLibrary&) = delete;
  TObjectReadLibrary& operator=(const TObjectReadLibrary&) = delete;

  // False (reported) when the library cannot be had or lacks a function.
  bool Load();
  void Unload();
  bool Loaded() const { return loaded_; }

  O2cLoadFileFn o2cLoadFile = nullptr;
  O2cGetPolygonDataFn GetPolygonData = nullptr;
  O2cCloseFileFn o2cCloseFile = nullptr;
  O2cProcessTextureFn ProcessTexture = nullptr;

 private:
  void* Lookup(const char* name);

  std::string fileName_;
  bool loaded_ = false;
  bool missingReported_ = false;
};

// ---- the import ------------------------------------------------------------------------

// One import into a space: a nested undo group for its life.
class To2cImport {
 public:
  explicit To2cImport(TKVAddrSpace* space);
  ~To2cImport();
  To2cImport(const To2cImport&) = delete;
  To2cImport& operator=(const To2cImport&) = delete;

  bool Import(SymRec& symbol, const std::string& fileName, const SkpImportSettings& settings);

 private:
  bool MaterialOf(int32_t index, int32_t& colour, int16_t& material, lgl_addr& symbolLayer);
  void PrepareTextures(const O2cImportOptions& options);

  TKVAddrSpace* space_;
  TObjectReadLibrary library_;
  O2cImportData data_;
  std::string baseName_;
  std::vector<lgl_addr> symbolLayers_;  // per material entry, once made
  int32_t undoToken_ = 0;
  bool success_ = false;
};

// The base name of the layers: the file's name without folder and
// extension, cut to 80 characters when longer than 88.
std::string O2cImportBaseName(const std::string& fileName);

// The import the callers run: an existing symbol named by the file's path
// without extension is the result at once; else the file is imported into
// the active drawing. scratchUsed is always returned cleared.
bool ImportO2cSymbol(const std::string& fileName, const SkpImportSettings& settings, SymRec& symbol,
                     bool& scratchUsed);
// The import under the busy cursor.
bool RunO2cImport(const std::string& fileName, const SkpImportSettings& settings, SymRec& symbol,
                  TKVAddrSpace* space);

}  // namespace krvn
