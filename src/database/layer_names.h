// Full layer names and the editable copy of a layer's data.
//
// A layer record has room for 8 characters of name. A longer name keeps its
// first 8 characters in the record's name field and the rest in the layer's
// string attribute "*KVLYRNAMEX" (the continuation). Every reader of a layer
// name goes through GetFullLayerName, every rename through SetFullLayerName,
// and every lookup by name compares full names without regard to case.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/lgl_addr.h"
#include "database/address_space.h"
#include "database/entity_record.h"
#include "database/layers.h"

namespace krvn {

inline constexpr int32_t kMaxLayerNameLength = 88;
// The continuation holds what a type-2 attribute can: 80 characters, so a
// full name is at most 8 + 80 = kMaxLayerNameLength.
inline constexpr int kLayerNameContinuationWidth = 80;
inline constexpr const char* kXRefLayerAtrName = "XREF-LAYER";

int32_t MaxLayerNameLength();

// The name field followed by the continuation (when there is one and it is
// not empty), blanks removed at both ends. The continuation is looked up in
// the record's own address space, so layers of symbol chains and external
// references read the same way as the active drawing's.
std::string GetFullLayerName(const LyrRecord& r);
// The layer at addr of the active drawing: its name field, with the
// continuation when asked, trimmed; "" when the layer cannot be read.
std::string GetLayerNameAt(lgl_addr addr, bool withContinuation);

// Renames the layer held in r (in r's own space); r is read back and stored.
// A name that is empty after trimming changes nothing. Without allowLong the
// name is cut to 8 characters and a continuation is removed. False when the
// continuation could not be stored (no room for its blocks): the name field
// then holds the first 8 characters only. Database errors pass through.
// When the layer belongs to the active drawing and its full name changed,
// self-references of the drawing that keep per-layer state under the old
// name ("XREF-LAYER" attributes) follow the rename.
bool SetFullLayerName(LyrRecord& r, bool allowLong, std::string_view name, bool refresh);
// The layer at addr of the active drawing; nothing when it cannot be read.
bool SetFullLayerNameAt(lgl_addr addr, bool allowLong, std::string_view name, bool refresh);

// The referenced layers a reference instance shows: its "XREF-LAYER"
// attributes read in the instance's own space, upper-cased and trimmed. A
// damaged or looping attribute chain ends the list where it goes wrong.
std::vector<std::string> XrefShownLayerNames(const EntRecord& inst);

// ---- The editable copy of one layer -------------------------------------------------------

class TLyrDataObject {
 public:
  // The copy of the layer at address of the active drawing, or a new item
  // (nil address or a layer that cannot be read) named after message 102
  // and position + 1.
  TLyrDataObject(lgl_addr address, bool allowLong, int32_t position);
  virtual ~TLyrDataObject();
  TLyrDataObject(const TLyrDataObject&) = delete;
  TLyrDataObject& operator=(const TLyrDataObject&) = delete;

  void SetColor(int32_t color) { Color = color; }
  // Writes the item back to its layer: record fields, then every per-layer
  // attribute whose value differs from its Loaded twin, then the name when
  // the display name differs. keptOpen: the layer manager stays open, so the
  // item takes the new name as stored. False (nothing written) when the
  // layer cannot be read.
  bool WriteBack(bool keptOpen);

  lgl_addr Address;
  bool IsOn = true;
  bool EraseMark = false;
  int32_t Color = 1;
  int32_t EntityCount = 0;
  std::string Name;
  int32_t Position = 0;
  bool Locked = false;
  bool DeleteMark = false;
  int16_t Material = 0;
  double LoadedZBase = 0, LoadedZHeight = 0;
  double ZBase = 0, ZHeight = 0;
  bool Show2D = true, Show3D = true;
  bool LoadedShow2D = true, LoadedShow3D = true;
  int32_t MinScale = 0, MaxScale = 0;
  int32_t LoadedMinScale = 0, LoadedMaxScale = 0;
  double LoadedLineSpacing = 0;
  double LineSpacing = 0;
  int32_t LoadedLineType = 0;
  int32_t LineType = 0;
  std::string DisplayName;
};

}  // namespace krvn
