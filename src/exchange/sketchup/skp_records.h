// The records that cross between the program and its SketchUp importer
// plug-in, and the forms of the two program functions the plug-in binds
// that have no other header: both sides include this one header.
//
// The material record is 543 bytes: the texture's width and height are
// doubles in metres at 527 and 535; the program reads the width as the
// texture size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/point.h"
#include "database/layers.h"
#include "database/iteration_modes.h"
#include "database/symbol_table.h"

namespace krvn {

#pragma pack(push, 1)
struct SkpImportOptionsRec {
  char ExtractedTexturePath[255];  // zero-terminated, ends with a separator
  uint8_t ExtractTextures;
  uint8_t OverwriteTextures;
  uint8_t FrontOverBack;
};

struct SkpMaterialRec {
  char name[255];
  int32_t type;  // 0 colour only, 1 textured, 2 colourised texture
  uint8_t red, green, blue;
  uint8_t reserved;
  double opacity;  // 0.0 to 1.0
  uint8_t useOpacity;
  char textureFile[255];
  double textureWidth;   // metres
  double textureHeight;  // metres
};
#pragma pack(pop)

static_assert(sizeof(SkpImportOptionsRec) == 258 && std::is_trivially_copyable_v<SkpImportOptionsRec>);
static_assert(offsetof(SkpImportOptionsRec, ExtractTextures) == 255 &&
              offsetof(SkpImportOptionsRec, FrontOverBack) == 257);
static_assert(sizeof(SkpMaterialRec) == 543 && std::is_trivially_copyable_v<SkpMaterialRec>);
static_assert(offsetof(SkpMaterialRec, type) == 255 && offsetof(SkpMaterialRec, red) == 259 &&
              offsetof(SkpMaterialRec, opacity) == 263 && offsetof(SkpMaterialRec, useOpacity) == 271 &&
              offsetof(SkpMaterialRec, textureFile) == 272 && offsetof(SkpMaterialRec, textureWidth) == 527 &&
              offsetof(SkpMaterialRec, textureHeight) == 535);

// The program's functions, as the plug-in binds them by name.
using AddSkpMaterialFn = int32_t (*)(SkpMaterialRec rec);
using SymCreateCFn = bool (*)(SymRec& sym, ModeRecord& mode, point base, const char* name, int32_t deleteSources,
                              int32_t clearAttributes);
// A new layer with the defaults, linked into the active drawing's layer
// list: 0 made, else not (the drawing's limit or no room).
using LyrNewFn = int32_t (*)(LyrRecord& r);

// The plug-in's exports, C linkage; the host handle is the program's KrvnHost.
using SkpCompatibleFn = uint8_t (*)(const void* host, const char* path);
using SkpImportFn = int32_t (*)(const void* host, const char* path, SkpImportOptionsRec options, SymRec* result);

}  // namespace krvn
