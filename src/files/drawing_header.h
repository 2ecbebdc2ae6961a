// The drawing-file header: page 0 of every drawing, symbol and layer file.
// It names the format in a signature and holds, at fixed offsets, the
// anchors of the drawing's chains, the stored part of Savevar, Sv, the
// selection-set table, the current entity properties, the scale table and
// the three value lists. PutVars fills page 0 from the global records before
// every save, flush and autosave; GetVars checks a file's page 0 and copies it
// back into the global records (or into the private copies of another
// drawing). The text fields of Savevar above its stored part travel in the
// extended text block, and the 120-byte architectural settings record in a
// blob of its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/drawing_state.h"
#include "core/lgl_addr.h"
#include "database/address_space.h"

namespace krvn {

// ---- Layout of page 0 --------------------------------------------------------------------

inline constexpr size_t kHdrSignature = 64;     // length byte 36, 35 characters, one blank
inline constexpr size_t kHdrSignatureSize = 37;
inline constexpr size_t kHdrVersionText = 95;   // characters 31 to 35 of the signature
inline constexpr size_t kHdrFirstLayer = 448;
inline constexpr size_t kHdrLastLayer = 456;
inline constexpr size_t kHdrLayerCount = 464;
inline constexpr size_t kHdrCurrentLayer = 472;
inline constexpr size_t kHdrSymbolAnchor = 5568;
static_assert(kHdrSignature + kHdrSignatureSize <= 101);
static_assert(kHdrEntProps + sizeof(EntProps) == kHdrSymbolAnchor);
static_assert(kHdrSymbolAnchor + 36 <= 6144);

// Save formats: 0 current, 1..4 the formats 11.00..14.00, 5 layer set file.
inline constexpr int32_t kSaveFormatCount = 6;
// The 35-character signature text of a save format; empty outside 0..5.
std::string HeaderSignature(int32_t saveFormat);
// The internal version number a save format writes.
int32_t SaveFormatVersion(int32_t saveFormat);

// Savevar fields the header reads, writes or upgrades (the stored line
// types' anchors are in style_tables/linetypes/stored_line_types.h).
inline constexpr size_t kSvrFontKinds = 1288;          // three bytes, 1 TrueType
inline constexpr size_t kSvrFlag1540 = 1540;
inline constexpr size_t kSvrLineTypeSet1 = 1571;
inline constexpr size_t kSvrLineTypeSet2 = 1607;
inline constexpr size_t kSvrLineTypeSet3 = 1619;
inline constexpr size_t kSvrExtTextBlock = 1636;
inline constexpr size_t kSvrHatchFirst = 1680;
inline constexpr size_t kSvrHatchLast = 1688;
inline constexpr size_t kSvrMaterialFirst = 1771;
inline constexpr size_t kSvrMaterialLast = 1779;
inline constexpr size_t kSvrArchRecord = 1825;

// The 41 text fields of the extended text block, in block order.
struct ExtTextField {
  size_t offset;
  int max;
};
extern const std::array<ExtTextField, 41> kExtTextFields;

// ---- Records a header is read into ---------------------------------------------------------

// The global records, or the private copies of another drawing.
struct HeaderRecords {
  SavevarRecord* savevar;
  SvRecord* sv;
  SelSetTableRecord* selSets;
  EntProps* props;
  ScaleTableRecord* scale;
  ValueListRecord* list1;
  ValueListRecord* list2;
  ValueListRecord* list3;
  ObjEntDefaultsRecord* arch;
};
// The program's global records.
HeaderRecords GlobalHeaderRecords();

// The 10-byte load-state flags that a read zeroes first.
extern std::array<uint8_t, 10> HeaderLoadFlags;

// ---- Interfaces ------------------------------------------------------------------------------

inline int32_t HeaderVarsSize() { return static_cast<int32_t>(kSavevarStoredSize); }
inline int32_t SvVarsSize() { return static_cast<int32_t>(kSvSize); }

bool VersionTextToNumber(std::string_view text, int32_t& number);
// A version text of the paged form ("16.00") above the newest this program
// knows (15.00): a drawing saved by a newer program. The number is read the
// way the label table reads its own (16.00 gives 1600).
bool NewerVersionText(std::string_view text, int32_t& number);

// Fills page 0 of the space from the global records and marks it dirty. A
// save format outside 0..5 writes nothing at all and is false (the save
// fails); so is a blob or an attribute that cannot be stored. `forSave`:
// the version-history attribute takes the time (a header written only to
// keep the working file whole is no save).
bool PutVars(TKVAddrSpace* space, bool forSave = true);
// The header attributes of the fonts and fills, then PutVars on the active
// drawing.
bool PutVarsGlobal(bool forSave = true);

// Checks page 0 and copies it into the records. False, with nothing copied,
// when the signature's length byte is not 36 (version -1) or its version
// text is not a known one (version 0); version is the label number
// (1100..1500) otherwise. currentLayer takes the stored current layer.
bool GetVars(TKVAddrSpace* space, bool full, int32_t& version, const HeaderRecords& recs,
             lgl_addr& currentLayer);
// GetVars for the active drawing into the globals, then the repairs and
// settings steps of an open.
bool GetVarsGlobal(int32_t& version);
bool GetVarsInto(TKVAddrSpace* space, const HeaderRecords& recs);

// The version-history attribute of the running program: one per program
// version, holding the time of its last save.
std::string VersionHistoryName();
void StampVersionHistory(TKVAddrSpace* space);
// The current date and time as the history attribute stores it.
std::string SaveTimeText();

// Repairs the header attribute chain from its first attribute (loops, wrong
// previous links, a last attribute that goes on); true when anything changed.
bool RepairHeaderAttributes(TKVAddrSpace* space, lgl_addr& first, lgl_addr& last);

// The 27 chain anchors of the global records.
struct HeaderAnchors {
  lgl_addr addrs[27];
};
static_assert(sizeof(HeaderAnchors) == 216);
void SaveHeaderAnchors(HeaderAnchors& snapshot);
void RestoreHeaderAnchors(const HeaderAnchors& snapshot);

void RecalcScaleTable();
void RecalcScaleTableAndRegen();
void SetScaleTableEntry(ScaleTableRecord& table, int32_t index, double value);

// Messages.
inline constexpr const char* kSaveHeaderUnknownText = "PutVars - Save Header Unknown";

}  // namespace krvn
