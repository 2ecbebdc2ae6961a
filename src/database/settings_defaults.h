// The values a new drawing gives its two settings records. Both records are
// stored byte for byte in the drawing header, so these are also the bytes a
// new drawing writes at those offsets of its file. Bytes that no table entry
// names are left alone: they keep the values of the drawing that was active
// before (zero when the program starts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/drawing_state.h"

namespace krvn {

enum class SettingType : uint8_t { Byte, Int32, Double, Point, Nil };

// One literal default: offset, type and value (x alone except for points).
struct SettingDefault {
  uint16_t offset;
  SettingType type;
  double x;
  double y;
  double z;
};

size_t SettingTypeSize(SettingType type);

// The literal defaults, in offset order. The Savevar table covers the stored
// part only; fields whose default is computed, copied or read from the INI
// file are set by the routines below and are not in the tables.
std::span<const SettingDefault> SavevarDefaultTable();
std::span<const SettingDefault> SvDefaultTable();

// The stored part of Savevar: the literal table, then the copies, the INI
// settings, the creation stamps (now), the plot-scale index (the scale
// table's current index), the paper unit at that scale, the distance-unit
// dependent value and the PDF image settings' defaults. The entry count of
// the scale table (624) and the view slots (640..999) are not touched.
void SavevarApplyDefaults(SavevarRecord& savevar, const ScaleTableRecord& scales);

// The Sv literal table, the copy of the drawing's unit system and the symbol
// layer control from the INI file. The object viewer's fields (1075..1119)
// and the view slots (685, 741) are not touched.
void SvApplyDefaults(SvRecord& sv, const SavevarRecord& savevar);

}  // namespace krvn
