// Layer files: one layer of a drawing in a file of its own, an address space
// whose page 0 holds the layer's fields and the anchors of the entities,
// symbols and attributes the file carries. This unit writes them, reads
// their head back for the commands and the preview (checking the signature
// and every address before use), and names a loaded layer so that it does
// not take the name of a layer the drawing has.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/address_space.h"
#include "database/entity_record.h"
#include "database/streams.h"

namespace krvn {

inline constexpr int32_t kMsgLayerFileSig = 2172;
inline constexpr int32_t kMsgLayerFileExt = 4146;
inline constexpr int32_t kMsgLayerFileNotOpened = -27;

// Results of WriteLayerFile.
inline constexpr int32_t kLayerFileWritten = 0;
inline constexpr int32_t kLayerFileWorkLayer = -99;
inline constexpr int32_t kLayerFileNotCreated = -3;
inline constexpr int32_t kLayerFileCopyBroke = -4;

// Page 0 of a layer file (offsets from the start of the page).
inline constexpr int32_t kLfhSignature = 64;
inline constexpr int32_t kLfhName = 128;
inline constexpr int32_t kLfhColour = 144;
inline constexpr int32_t kLfhExtMin = 264;
inline constexpr int32_t kLfhExtMax = 288;
inline constexpr int32_t kLfhEntFirst = 344;
inline constexpr int32_t kLfhEntLast = 352;
inline constexpr int32_t kLfhSymFirst = 360;
inline constexpr int32_t kLfhSymLast = 368;
inline constexpr int32_t kLfhAtrFirst = 384;
inline constexpr int32_t kLfhAtrLast = 392;
inline constexpr int32_t kLfhMaterial = 432;

// The attribute that closes the layer's attribute chain in a file, and the
// mark a self-referencing external reference carries while it is copied.
inline constexpr const char* kLayerFileChainMark = "KV_INIT_RP6";
inline constexpr const char* kCircularXrefMark = "KV-CIRCXREF";

// Bit 0 set: work layers (an attribute name holding "WORKSPACE") may be
// written too. Set by the exported setworklyr.
extern int32_t WorkLayerSwitch;
void setworklyr(int32_t value);

// The name with its extension replaced by that of message 4146.
std::string LayerFileName(const std::string& name);

// Tells whether an external reference names the drawing being written from;
// the commands above the store know the drawing windows and reference paths.
using SelfReferenceTest = std::function<bool(const EntRecord&)>;

// Writes the layer at addr of the active drawing as a layer file (the
// extension replaced). The file is written beside the target and renamed
// over it once complete, so a failed write leaves an existing file as it
// was. 0, kLayerFileWorkLayer, kLayerFileNotCreated or kLayerFileCopyBroke.
int32_t WriteLayerFile(lgl_addr addr, const std::string& fileName, const SelfReferenceTest& selfReference = {});

// The oldest paged layer file ("11.00").
inline constexpr int32_t kLayerFilePagedVersion = 1100;

// What page 0 of a layer file says.
struct LayerFileHead {
  int32_t version = 0;
  std::string fullName;  // the name field with its continuation attribute, trimmed
  point extmin{0, 0, 0};
  point extmax{0, 0, 0};
  lgl_addr entFirst{-1, 0};
};

// Opens a layer file in the given space: the length, the signature (message
// 2172 and a version of at least 11.00) and the head's addresses are checked
// first. False when any check fails; the space is closed again then, and
// version holds what the signature says (0 without the signature).
bool OpenLayerFile(const std::string& fileName, TKVAddrSpace& space, TKVMemoryStream& stream, LayerFileHead& head);
// The address is nil or a block of the file outside its head.
bool LayerFileBlockValid(const TKVAddrSpace& space, lgl_addr a);
// The head alone; the file is closed again.
bool ReadLayerFileHead(const std::string& fileName, LayerFileHead& head);

// The full names of the active drawing's layers, trimmed and upper-cased.
std::vector<std::string> LayerNameListUpper();
// The trimmed name when its upper-cased form is not in the list; else the
// name followed by " (01)" ... " (09)", " (10)", ... whichever is free first.
std::string MakeLayerNameUnique(const std::string& name, const std::vector<std::string>& upperList);

}  // namespace krvn
