// View files ("dlf"): saved views written to and read from a record file
// that a macro or a plug-in opened, 668 bytes per view, little-endian, in
// the order of kDlfFields. A text file cannot hold them (its values carry
// no separators), so a text-mode record is refused with status -1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/text_files.h"
#include "database/views.h"

namespace krvn {

inline constexpr int32_t kDlfRecordSize = 668;
// The name field: a length byte of 8 and 8 characters, zero-padded.
inline constexpr int kDlfNameWidth = 8;

enum class DlfKind : uint8_t { Name, Int32, Matrix, Bool, Point, Real, Byte32 };

struct DlfField {
  int32_t fileOffset;
  DlfKind kind;
  size_t viewOffset;  // the field of ViewRecord
};

std::span<const DlfField> DlfFields();

// Writes the view at the file's position; the first file error stays in f.
void view_flwrite(const ViewRecord& v, TFileCtlRec& f);
// v := a view with defaults, then the fields the file holds until the first
// file error. A view marked as made by batch plotting counts as one more
// such view of the session.
void view_flread(ViewRecord& v, TFileCtlRec& f);

void RegisterViewFileExports();

}  // namespace krvn
