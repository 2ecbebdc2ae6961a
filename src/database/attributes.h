// Attributes: named, typed values hung on an owner (an entity, a layer, a
// saved view, a symbol, or the drawing header). Each owner keeps the first and
// last address of a doubly linked chain of attribute records stored in block
// chains of its address space. The chain operations here take the owner's
// anchors, so every owner kind shares them; the owner-specific wrappers only
// pass their own fields.
//
// Records are handled by value: read into an AtrRecord, changed, written back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/address_space.h"
#include "database/blocks.h"

namespace krvn {

// ---- The attribute record -------------------------------------------------------------

// Value types.
enum AtrType : int32_t {
  kAtrInteger = 0,
  kAtrReal = 1,
  kAtrString = 2,     // short string[80]
  kAtrDistance = 3,
  kAtrAngle = 4,      // radians
  kAtrPoint = 5,
  kAtrPair = 6,
  kAtrArticle = 7,
  kAtrLongString = 8, // short string[255], or 0..255 bytes of structure data
};

// Owner kinds, as the undo buffer tells them apart.
enum AtrOwnerKind : int32_t {
  kAtrOwnerHeader = 0,
  kAtrOwnerEntity = 1,
  kAtrOwnerSymbol = 2,
  kAtrOwnerLayer = 3,
  kAtrOwnerView = 4,
  kAtrOwnerNone = 5,  // a copy without an owner
};

inline constexpr int kAtrNameWidth = 12;
inline constexpr int kAtrStringWidth = 80;
inline constexpr int kAtrLongStringWidth = 255;
inline constexpr int kArticleNameWidth = 8;
inline constexpr int kArticleTextWidth = 80;

#pragma pack(push, 1)

struct AtrPair {
  int32_t int1;
  int32_t int2;
};

struct AtrArticle {
  uint8_t artName[9];   // short string[8]
  uint8_t artExt[9];    // short string[8]
  int32_t artNum;
  int32_t artFlag;
  uint8_t artText[81];  // short string[80]
};
static_assert(sizeof(AtrArticle) == 107);
static_assert(offsetof(AtrArticle, artNum) == 18 && offsetof(AtrArticle, artFlag) == 22);
static_assert(offsetof(AtrArticle, artText) == 26);

// Short-string values start with their length byte at value byte 0.
union AtrValue {
  int32_t intVal;
  double realVal;
  uint8_t strVal[81];    // short string[80]
  double disVal;
  double angVal;
  point pntVal;
  AtrPair pair;
  AtrArticle art;
  uint8_t lstrVal[256];  // short string[255] or a length byte and structure data
};
static_assert(sizeof(AtrValue) == 256);

struct AtrRecord {
  int32_t atrtype;
  lgl_addr addr;
  AddrSpaceId addrSpace;
  lgl_addr next;
  lgl_addr prev;
  uint8_t name[13];      // short string[12]
  uint8_t namePad;       // room for a 13th character while the name is padded
  uint8_t visible;
  uint8_t positioned;
  uint8_t marked;
  uint8_t strLen;
  int32_t color;
  point dispPnt;
  double dispGeom[4];    // size, angle, slant, aspect of the shown text
  AtrValue value;
};

#pragma pack(pop)

static_assert(sizeof(AtrRecord) == 366 && std::is_trivially_copyable_v<AtrRecord>);
static_assert(offsetof(AtrRecord, addr) == 4 && offsetof(AtrRecord, addrSpace) == 12);
static_assert(offsetof(AtrRecord, next) == 16 && offsetof(AtrRecord, prev) == 24);
static_assert(offsetof(AtrRecord, name) == 32 && offsetof(AtrRecord, namePad) == 45);
static_assert(offsetof(AtrRecord, visible) == 46 && offsetof(AtrRecord, positioned) == 47);
static_assert(offsetof(AtrRecord, marked) == 48 && offsetof(AtrRecord, strLen) == 49);
static_assert(offsetof(AtrRecord, color) == 50 && offsetof(AtrRecord, dispPnt) == 54);
static_assert(offsetof(AtrRecord, dispGeom) == 78 && offsetof(AtrRecord, value) == 110);

// Field access for the short strings of the record. Setters cut at the field's
// width; getters never read past it, whatever the length byte says.
std::string AtrName(const AtrRecord& r);
void SetAtrName(AtrRecord& r, std::string_view name);
// The string of types 2 and 8 (up to 255 characters: a type-2 value is cut to
// 80 only when it is written).
std::string AtrString(const AtrRecord& r);
void SetAtrString(AtrRecord& r, std::string_view s);
// Structure data of a type-8 value (the bytes after the length byte).
std::vector<uint8_t> AtrStructData(const AtrRecord& r);
void SetAtrStructData(AtrRecord& r, const void* data, int32_t length);
std::string ArtName(const AtrRecord& r);
void SetArtName(AtrRecord& r, std::string_view s);
std::string ArtExt(const AtrRecord& r);
void SetArtExt(AtrRecord& r, std::string_view s);
std::string ArtText(const AtrRecord& r);
void SetArtText(AtrRecord& r, std::string_view s);

// ---- Record and value -------------------------------------------------------------

// A type-2 value longer than 80 characters is cut to 80 on writing.
inline constexpr const char* kAtrStringTooLongText = " -> More than 80 chars in atr.str";
// Message numbers.
inline constexpr int32_t kMsgArticleAtrPrefix = 2155;
inline constexpr int32_t kMsgArticleFileFirstLine = 2274;
inline constexpr int32_t kMsgAtrStructLength = 4281;

void atr_init(AtrRecord& r, int32_t type);
// Blocks the record needs; cuts a type-2 string longer than 80 (reporting it
// on the error line). Error 40 for a type outside 0..8.
int32_t atr_blockcount(AtrRecord& r);
// False for a nil or invalid address or a first block that cannot be read.
// Values are bounded by the blocks actually present: a string whose blocks
// are missing is cut to what is there.
bool ReadAttribRecord(AtrRecord& r, TKVAddrSpace* space, lgl_addr addr);
bool atr_get(AtrRecord& r, lgl_addr addr);
// Resizes the record's chain to its block count and writes it; false when
// the chain cannot be extended (nothing written). Writes into the record's
// own space (addrSpace).
bool atr_write(AtrRecord& r, bool noUndo);
bool atr_update(AtrRecord& r);
bool atr_update_silent(AtrRecord& r);
// The value as text, cut to maxLen.
void atr_2str(const AtrRecord& r, std::string& text, int maxLen);
void atr_next(lgl_addr& addr, const AtrRecord& r);
void atr_prev(const AtrRecord& r, lgl_addr& addr);

// ---- Chains -------------------------------------------------------------------------

// True while attributes are being copied from one chain to another.
extern bool AtrCopying;

// The first attribute of the chain whose name equals name, ignoring case.
// Stops at a name starting with code 0, at a record that cannot be read and
// when the chain loops.
bool atr_findin(TKVAddrSpace* space, lgl_addr first, std::string_view name, AtrRecord& r);
bool atr_find(lgl_addr first, std::string_view name, AtrRecord& r);
// Allocates the record's blocks in space, appends it to the chain and writes
// it; false (nothing linked) when no block can be had.
bool atr_linkto(AtrRecord& r, TKVAddrSpace* space, lgl_addr& first, lgl_addr& last);
void atr_append(AtrRecord& r, TKVAddrSpace* space, lgl_addr& first, lgl_addr& last);
bool atr_linkin(TKVAddrSpace* space, AtrRecord& r, lgl_addr& first, lgl_addr& last);
// Releases the record's blocks and joins its neighbours. The anchors and
// neighbours are checked before anything is released, so a failed check
// (errors 42, 43, 39) leaves the chain as it was.
void atr_unlink(AtrRecord& r, lgl_addr& first, lgl_addr& last);
// Deletes every attribute of the chain; both anchors end nil.
void atr_delchain(TKVAddrSpace* space, lgl_addr& first, lgl_addr& last, lgl_addr ownerAddr,
                  int32_t ownerKind);
// Unlinks every attribute whose stored type is above 8; true when any was.
bool atr_dropbadtypes(lgl_addr& first, lgl_addr& last, TKVAddrSpace* space);
bool atr_copychain(lgl_addr sourceFirst, lgl_addr& targetFirst, lgl_addr& targetLast, bool skipHidden,
                   bool replace, int32_t ownerKind, lgl_addr ownerAddr, TKVAddrSpace* targetSpace,
                   TKVAddrSpace* sourceSpace);
bool atr_copychain5(lgl_addr sourceFirst, lgl_addr& targetFirst, lgl_addr& targetLast, bool skipHidden,
                    bool replace, TKVAddrSpace* targetSpace, TKVAddrSpace* sourceSpace);

// The drawing header's chain (anchors in Savevar) of the active drawing.
bool atr_link2sys(AtrRecord& r);
bool atr_add2sys(AtrRecord& r);
void atr_unlinksys(AtrRecord& r);
void atr_delsys(AtrRecord& r);

// ---- Structures ----------------------------------------------------------------------

// Type-8 attributes holding 0..255 bytes. A length outside 0..255 shows the
// name and message 4281 and stores nothing (false).
bool atr_putstruct(lgl_addr& first, lgl_addr& last, std::string_view name, AtrRecord& r, lgl_addr ownerAddr,
                   int32_t ownerKind, int32_t length, const void* data);
bool atr_addstruct(lgl_addr& first, lgl_addr& last, std::string_view name, AtrRecord& r, lgl_addr ownerAddr,
                   int32_t ownerKind, int32_t length, const void* data);
bool atr_getstruct(TKVAddrSpace* space, lgl_addr first, std::string_view name, int32_t maxLength, void* buffer);
bool Hdr_AddPut_AtrStruct(AtrRecord& r, std::string_view name, const void* data, int32_t length);
bool Sys_Add_AtrStruct(AtrRecord& r, std::string_view name, const void* data, int32_t length);
bool Sys_Add_AtrStruct_C(AtrRecord& r, const char* name, const void* data, int32_t length);
bool Get_AtrStruct(lgl_addr first, std::string_view name, void* buffer, int32_t maxLength);
bool Get_AtrStruct_C(int32_t firstPage, int32_t firstOffset, const char* name, void* buffer, int32_t maxLength);
void Sys_Update_AtrStruct_C(AtrRecord& out, const AtrRecord& r, const void* data, int32_t length);

// ---- Articles (type-7 attributes) ---------------------------------------------------

// The name of the article attribute of a key: message 2155 followed by the
// key (at most 8 characters), cut to 12.
std::string ArticleAtrName(std::string_view key);
// The article file "KRVN.ART" in the support folder.
void ArticleFileName(std::string& path);
bool ArticleLookup(std::string_view key, std::string& description, int maxLen);
bool SetActArticle(std::string_view key, std::string_view name, std::string_view ext, std::string_view text,
                   int32_t number, bool makeActive);
bool GetActArticle(std::string_view key, std::string& name, std::string& ext, std::string& text,
                   int32_t& number, bool useActive);

}  // namespace krvn
