// The program's side of the SketchUp import: its settings, the file test,
// the call of the importer plug-in and the material callback the plug-in
// makes for every material of the model.
//
// The SketchUp C API has no Linux form. Our model layer implements its calls
// and keeps models in a file format of its own, so the plug-ins import the
// models that this program's SketchUp export writes; files made by SketchUp
// cannot be read, and no file SketchUp can open is written. The outside
// converter of newer model files has no Linux form either: a file the
// plug-in cannot read is refused with our message and nothing changes.
#pragma once

#include <cstdint>
#include <string>

#include "exchange/sketchup/skp_records.h"

namespace krvn {

inline constexpr int32_t kMsgSkpNotAModel = 2538;
inline constexpr int32_t kMsgSkpCannotRead = 7580;
// The setting modes: the object-viewer import dialog and the SketchUp import.
inline constexpr int32_t kSkpModeViewer = 34;
inline constexpr int32_t kSkpModeSketchUp = 52;

struct SkpImportSettings {
  char texturePath[256];  // absolute, zero-terminated, with its separator
  uint8_t extractTextures;
  uint8_t overwriteTextures;
  uint8_t frontOverBack;
};

// The four keys of the mode's section ("o2cViewer" for 34, else "SketchUp").
void SkpImportOptions(int32_t mode, SkpImportSettings& settings);
void SkpImportOptionsSave(int32_t mode, const SkpImportSettings& settings);

// Whether the file starts with a model's signature (8-bit or 16-bit); when
// not and report is set, the error line names the file and message 2538.
bool SkpFileIsModel(const std::string& fileName, bool report);

// Imports the model as a symbol of the active drawing, one undo step; an
// existing symbol of the name (the file's path without extension) is
// returned at once.
bool SkpImportFile(const std::string& fileName, const SkpImportSettings& settings, SymRec& symbol);

// The plug-in's folder and library file.
std::string SkpPluginFolder();
inline constexpr const char* kSkpImporterLibrary = "kvskpimporter.so";

// The material callback: the number of the material of the record's name,
// added to the active drawing's table when it has none.
int32_t AddSkpMaterial(SkpMaterialRec rec);

// Registers _addSkpMaterial, sym_create_C and lyr_new for the plug-ins.
void RegisterSkpBridgeExports();

}  // namespace krvn
