// The program's side of the SketchUp import: its settings, the file test,
// the call of the importer plug-in and the material callback the plug-in
// makes for every material of the model.
//
// The SketchUp C API has no Linux form. Our model layer implements its calls
// and keeps models in a file format of its own, so the plug-ins import the
// models that this program's SketchUp export writes; files made by SketchUp
// cannot be read, and no file SketchUp can open is written. A file the
// plug-in cannot read (or a plug-in that cannot tell) goes to the outside
// converter of newer model files when one is installed in its folder; it
// has no Linux form of its own, and without it such a file is refused with
// our message and nothing changes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "exchange/sketchup/skp_records.h"

namespace krvn {

struct TKVAddrSpace;
class TKVMemoryStream;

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

// The space of a model imported beside the drawing: a store on a memory
// stream that its owner keeps while it reads the symbol, closed (its memory
// freed) when the owner lets it go.
class SkpScratchSpace {
 public:
  SkpScratchSpace();
  ~SkpScratchSpace();
  SkpScratchSpace(const SkpScratchSpace&) = delete;
  SkpScratchSpace& operator=(const SkpScratchSpace&) = delete;

  // Whether an import left its symbol here.
  bool Used() const { return used_; }
  TKVAddrSpace* Space() const { return space_.get(); }
  bool Open();
  void Close();
  void SetUsed() { used_ = true; }

 private:
  std::unique_ptr<TKVMemoryStream> stream_;
  std::unique_ptr<TKVAddrSpace> space_;
  bool used_ = false;
};

// Imports the model into the scratch space: the plug-in builds it in the
// active drawing, from where the symbol and those nested in it are copied
// across; then the symbol, the other symbols the import added that nothing
// uses, and the materials it added leave the drawing again. The record is
// the scratch space's symbol, or the active drawing's existing symbol of
// the name (scratch not used). inDrawing runs while the symbol is still a
// symbol of the active drawing (for an existing one too); its false fails
// the import. On failure the scratch space is closed and the record
// cleared.
bool SkpImportFile(const std::string& fileName, const SkpImportSettings& settings, SymRec& symbol,
                   SkpScratchSpace& scratch, const std::function<bool(const SymRec&)>& inDrawing = {});

// A model file written as a drawing file (the reference loader's swap
// file), through a scratch import with the "SketchUp" settings; the active
// drawing keeps no symbol or material of it. False for a file that is no
// model or cannot be imported or written.
bool SkpModelToDrawingFile(const std::string& modelFile, const std::string& drawingFile);

// The plug-in's folder and library file.
std::string SkpPluginFolder();
inline constexpr const char* kSkpImporterLibrary = "kvskpimporter.so";
// The converter of newer model files, in its folder under the plug-in's;
// called with the model, the version "2015" and the copy to write.
inline constexpr const char* kSkpConverterSubFolder = "SketchUpConverter";
inline constexpr const char* kSkpConverterProgram = "SketchUpConverter";

// The material callback: the number of the material of the record's name,
// added to the active drawing's table when it has none.
int32_t AddSkpMaterial(SkpMaterialRec rec);

// Registers _addSkpMaterial, sym_create_C and lyr_new for the plug-ins.
void RegisterSkpBridgeExports();

}  // namespace krvn
