// Layer sets on disk: a control file N beside a folder F (N without its
// extension) holding one layer file per layer, named after N's base with
// the layer's number and the layer-file extension. This unit names the
// parts of a set, deletes a set, and writes the points and matrices of the
// control file's older record format.
#pragma once

#include <cstdint>
#include <string>

#include "core/point.h"
#include "core/text_files.h"
#include "geometry/matrix.h"

namespace krvn {

// F: the control file's name without its extension.
std::string LyrSetFolder(const std::string& controlFile);
// F, a backslash, the base name of N, the number, the layer-file extension.
std::string LyrSetLayerFile(const std::string& controlFile, int32_t number);
// Deletes the control file, then every layer file in F, then F itself when
// it is left empty (a folder holding other files stays).
void LyrSetDelete(const std::string& controlFile);

// x, y, z; the status of the last write.
int32_t f_wrpnt(TFileCtlRec& f, const point& p);
// The sixteen elements row by row; the status of the last write.
int32_t f_wrmod(TFileCtlRec& f, const mat4& m);

}  // namespace krvn
