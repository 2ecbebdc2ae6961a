// Materials outside a drawing: the material file of one material (an INI
// file) and the per-colour material file that carries a material for each
// colour 1 to 255 into and out of the drawing's per-colour material table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "database/material_record.h"

class QComboBox;

namespace krvn {

inline constexpr int32_t kMsgColourFileBad = 3889;       // the file name, this, a blank, 3890
inline constexpr int32_t kMsgColourFileBadTail = 3890;
inline constexpr int32_t kMsgColourFileFilter = 3891;
inline constexpr int32_t kMsgColourFileExt = 3892;       // data: the extension, without the dot
inline constexpr int32_t kMsgColourFileOpenTitle = 3894;
inline constexpr int32_t kMsgColourFileNothing = 5140;
inline constexpr int32_t kMsgColourFileLoaded = 5141;    // after the count
inline constexpr int32_t kMsgColourFileSaveTitle = 5142;
inline constexpr int32_t kMsgColourFileMissing = 6611;   // then the name, a quote and a full stop
inline constexpr int32_t kMsgMaterialFileMissing = 6699;
inline constexpr int32_t kMsgMaterialOpenTitle = 3871;
inline constexpr int32_t kMsgMaterialOpenFilter = 3872;
inline constexpr int32_t kMsgMaterialReplaceAsk = -1639;  // after the name and a blank
inline constexpr int32_t kMsgMaterialSaveTitle = 3873;

inline constexpr const char* kColourFileSignature = "Korvane Material File";
inline constexpr const char* kDrawingColourFileAtr = "KV-O2C_KMF";

// The file dialogs of the material files. An empty answer is Cancel;
// several files may come from the material-file dialog.
enum class MatFileDialog { OpenColourFile, SaveColourFile, OpenMaterialFiles, SaveMaterialFile };
using MatFileRequest = std::function<std::vector<std::string>(MatFileDialog kind, const std::string& startFolder)>;
// Tests answer the dialogs here; nullptr restores the program's dialogs.
void SetMatFileRequest(MatFileRequest request);

// ---- one material per file ---------------------------------------------------------------

// The material-file dialog (several existing files, starting in the
// material folder); empty on Cancel.
std::vector<std::string> AskMaterialFiles();
// The save dialog of one material file, proposing the name; the chosen
// path, empty on Cancel. A test's answer comes with the proposal as path.
std::string AskMaterialSaveFile(const std::string& proposal);
// A material file's folder as materials keep it: relative to the material
// base folder when inside it.
std::string MatFolderStoredForm(const std::string& folder);
// Writes the material as a material file whose section is name.
bool MatWriteIniFile(const std::string& path, const std::string& name, const MaterialRec& m);

// True when the file holds a material; fills the record.
bool MatReadIniFile(const std::string& path, MaterialRec& m);
// Loads material files into the active drawing (the file dialog when the
// path is empty); ok tells whether a file was loaded.
void MatLoadIniFiles(bool& ok, bool replace, const std::string& path);
// The file dialog for a style dialog's material combo (or none); the number
// of the one material chosen goes to number when given.
void MatLoadIniFilesToCombo(QComboBox* combo, int32_t* number);
// The chosen material files into the drawing (and the scratch space of its
// object entities), each known name only after a Yes; known grows by the
// new names. The number and name of the last one stored (0 when none).
int16_t MatStoreIniFiles(const std::vector<std::string>& files, std::vector<std::string>& known,
                         std::string& lastName);

// ---- the per-colour file -----------------------------------------------------------------

// Loads a per-colour material file into the drawing. A file that cannot be
// read whole is reported and changes nothing. False when nothing was loaded.
bool MatLoadFile(bool automatic, bool replace, const std::string& path);
// Writes the drawing's per-colour materials to a file the user chooses, or
// to path when given (no dialog, no overwrite question).
bool MatSaveFile(const std::string& path = std::string());
// The text MatSaveFile writes for the active drawing.
std::string MatColourFileText();

// Starts the material services: the defaults, the table's services and
// exports, the loading of a drawing's file when it opens.
void InstallMaterials();

}  // namespace krvn
