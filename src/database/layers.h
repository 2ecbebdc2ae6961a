// Layer records and the layer chain. Every entity lies on one layer; a layer
// is a stored record of five chained blocks, the layers of a drawing form a
// doubly linked chain anchored in the address-space record (firstLayer,
// lastLayer), and each layer anchors the chain of its entities and the chain
// of its attributes. Per-layer settings that have no field of their own live
// in layer attributes.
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
#include "database/attributes.h"

namespace krvn {

// At most this many layers in the active drawing.
inline constexpr int32_t LayerLimit = 32768;
inline constexpr int32_t kLayerBlocks = 5;
inline constexpr int kLayerNameWidth = 8;

// Message numbers.
inline constexpr int32_t kMsgLayerLocked = 2468;
inline constexpr int32_t kMsgNewLayerName = 102;

// Layer attributes.
inline constexpr const char* kLyrAtrNameContinuation = "*KVLYRNAMEX";
inline constexpr const char* kLyrAtrZ = "KV-LAYERZ";
inline constexpr const char* kLyrAtrLineType = "KV-LAYERTYPE";
inline constexpr const char* kLyrAtrSpacing = "KV-LAYERFACT";
inline constexpr const char* kLyrAtrShow2DOnly = "*Show2DOnly";
inline constexpr const char* kLyrAtrShow3DOnly = "*Show3DOnly";
inline constexpr const char* kLyrAtrMinScale = "*MinScale";
inline constexpr const char* kLyrAtrMaxScale = "*MaxScale";

#pragma pack(push, 1)
struct LyrRecord {
  lgl_addr addr;         // own address (first of the five blocks)
  AddrSpaceId space;     // the address space holding the layer
  lgl_addr next;
  lgl_addr prev;
  lgl_addr atrfirst;
  lgl_addr atrlast;
  uint8_t mark;          // an entity of the layer was rewritten in place
  uint8_t on;
  int32_t ordinal;       // position at creation
  int32_t entcount;
  int32_t color;
  uint8_t name[9];       // short string[8]; always 8 characters once read
  lgl_addr entfirst;
  lgl_addr entlast;
  point settingA;        // settingA..settingD: x and y used
  point settingB;
  point settingC;
  point settingD;
  uint8_t sflag1;
  uint8_t sflag2;
  uint8_t sflag3;
  uint8_t unused;
  int32_t sint;
  double sreal;
  int32_t sword;         // carried unchanged
  int32_t lock;          // 1 locked, -1 unlocked
  point extmin;
  point extmax;
  point spnt;
  int32_t grpcounter;    // last group number handed out on the layer
  int16_t material;
};
#pragma pack(pop)

static_assert(sizeof(LyrRecord) == 281 && std::is_trivially_copyable_v<LyrRecord>);
static_assert(offsetof(LyrRecord, space) == 8 && offsetof(LyrRecord, next) == 12);
static_assert(offsetof(LyrRecord, atrfirst) == 28 && offsetof(LyrRecord, mark) == 44);
static_assert(offsetof(LyrRecord, ordinal) == 46 && offsetof(LyrRecord, color) == 54);
static_assert(offsetof(LyrRecord, name) == 58 && offsetof(LyrRecord, entfirst) == 67);
static_assert(offsetof(LyrRecord, settingA) == 83 && offsetof(LyrRecord, sflag1) == 179);
static_assert(offsetof(LyrRecord, sint) == 183 && offsetof(LyrRecord, sreal) == 187);
static_assert(offsetof(LyrRecord, lock) == 199 && offsetof(LyrRecord, extmin) == 203);
static_assert(offsetof(LyrRecord, spnt) == 251 && offsetof(LyrRecord, grpcounter) == 275);
static_assert(offsetof(LyrRecord, material) == 279);

// The 8-character name field. The setter cuts at 8 and pads with blanks, as
// the field is stored.
std::string LyrName(const LyrRecord& r);
void SetLyrName(LyrRecord& r, std::string_view name);
// The full name: GetFullLayerName (database/layer_names.h).
std::string LyrFullName(const LyrRecord& r);
// The defaults of a new layer (space and address left as they are).
void lyr_setnew(LyrRecord& r);

// ---- reading and writing --------------------------------------------------------------

// False for a nil address or a record whose blocks cannot be read; rec.space
// is set in any case. The record last written of a layer comes without its
// blocks read again while nothing else has written into their pages.
bool ReadLayerRecord(TKVAddrSpace* space, lgl_addr addr, LyrRecord& r);
// As ReadLayerRecord, but a layer that cannot be read raises error 11.
void lyr_fetchin(LyrRecord& r, TKVAddrSpace* space, lgl_addr addr);
void lyr_fetch(lgl_addr addr, LyrRecord& r);
void lyr_fetchcurr(LyrRecord& r);
// Error 12 when the record's address is nil.
void WriteLayerRecord(LyrRecord& r, bool noUndo);
// WriteLayerRecord with undo, by a writer that read the stored record
// itself just before (stored, as ReadLayerRecord gave it in the active
// drawing, and unchanged since).
void WriteLayerRecordOver(LyrRecord& r, const LyrRecord& stored);
// WriteLayerRecordOver for adding an entity to a layer (stored as
// ReadLayerRecord gave it in the active drawing, and unchanged since): when
// r differs from it only in its entity chain's anchors, count and extents,
// only those are written, if the layer's record is the one last written
// and nothing else has written into its pages since.
void WriteLayerRecordAfterAdd(LyrRecord& r, const LyrRecord& stored);
bool lyr_get(lgl_addr addr, LyrRecord& r);
void lyr_put(LyrRecord& r);
// Sets one link of a stored layer of the active drawing and writes it;
// nothing when it cannot be read.
void SetLayerLink(lgl_addr layer, bool next, lgl_addr value);
// The stored on bit and colour, straight from the first block; an unreadable
// layer is off and has colour 1.
bool lyr_ontest(lgl_addr addr, TKVAddrSpace* space);
int32_t lyr_colortest(lgl_addr addr, TKVAddrSpace* space);
bool lyr_ontestcur(lgl_addr addr);
int32_t lyr_colortestcur(lgl_addr addr);

// ---- creating and linking ---------------------------------------------------------------

// A new unlinked layer with the defaults; false (rec.addr nil) when its
// blocks cannot be had.
bool lyr_allocin(LyrRecord& r, TKVAddrSpace* space);
bool lyr_initin(LyrRecord& r);
bool lyr_init(lgl_addr& addr);
void lyr_append(LyrRecord& r, TKVAddrSpace* space, lgl_addr& first, lgl_addr& last);
// 0 made and appended; 1 the active drawing has LayerLimit layers; 3 no room.
int32_t lyr_new(LyrRecord& r);
int32_t lyr_newin(LyrRecord& r, TKVAddrSpace* space);
// Takes over the current layer's settings group.
void lyr_setdefaults(LyrRecord& r);
bool lyr_addcopy(LyrRecord& r, TKVAddrSpace* space, const LyrRecord& source, bool copyName, bool copyAttributes);
bool lyr_create(std::string_view name);
bool lyr_addauto(lgl_addr& addr, uint8_t& flag);

// ---- queries and walks (chain walks stop where a link loops back) ------------------------

void lyr_firstadr(lgl_addr& addr);
lgl_addr lyr_first();
void lyr_lastadr(lgl_addr& addr);
void lyr_firstin(TKVAddrSpace* space, lgl_addr& addr);
lgl_addr lyr_next(lgl_addr addr);
inline bool lyr_nil(lgl_addr addr) { return isnil(addr); }
int32_t numlayer();
int32_t lyr_countfrom(TKVAddrSpace* space, lgl_addr addr);
int32_t lyr_index(lgl_addr addr);
bool lyr_inspace(TKVAddrSpace* space, lgl_addr addr);
bool lyr_findbyname(TKVAddrSpace* space, std::string_view name, lgl_addr& addr);
bool lyr_find(std::string_view name, lgl_addr& addr);
void lyr_namelist(std::vector<std::string>& list);
void lyr_uniquename(std::string& name, const std::vector<std::string>& list);
void getlyrcurr(lgl_addr& addr);
void getlyrname(lgl_addr addr, std::string& name, int maxLen);
bool lyr_extents(lgl_addr addr, point& min, point& max);

// ---- on, lock, current layer ---------------------------------------------------------------

bool lyr_ison(lgl_addr addr);
void lyr_seton(lgl_addr addr, bool on, bool redraw);
bool lyr_writable(lgl_addr addr, TKVAddrSpace* space);
bool lyr_writablecur();
// True for an unlocked layer, false for a locked one or an invalid address.
bool lyr_islocked(lgl_addr addr);
void lyr_lock(lgl_addr addr, bool locked);
bool lyr_setlock(TKVAddrSpace* space, lgl_addr addr, int32_t record);
bool lyr_clearlock(TKVAddrSpace* space, lgl_addr addr, int32_t record);
void lyr_setcurr(lgl_addr addr, bool showStatus, bool refreshManager);
void lyr_set(lgl_addr addr);

// ---- attribute chains of layers ---------------------------------------------------------------

// Link into, and unlink from, the layer's attribute chain; the layer record's
// anchors change and the caller stores the layer.
bool atr_link2lyrin(AtrRecord& a, LyrRecord& lyr, TKVAddrSpace* space);
bool atr_link2lyr(AtrRecord& a, LyrRecord& lyr);
bool atr_add2lyr(AtrRecord& a, LyrRecord& lyr);
void atr_unlinklyr(AtrRecord& a, LyrRecord& lyr);
void atr_dellyr(AtrRecord& a, LyrRecord& lyr);
void atr_dellyrall(LyrRecord& lyr);
bool lyr_copyatrs(LyrRecord& target, const LyrRecord& source, bool skipHidden, bool replace);
bool lyr_copyatrsfrom(LyrRecord& target, TKVAddrSpace* sourceSpace, lgl_addr sourceFirst, bool skipHidden,
                      bool replace);

// ---- layer settings in attributes ----------------------------------------------------------

// The layer is read in the given space (the entity's own).
int32_t lyr_hasltype(TKVAddrSpace* space, lgl_addr layerAddr);
double lyr_ltspacing(TKVAddrSpace* space, lgl_addr layerAddr);
void lyr_putz(LyrRecord& r, bool refresh, double zBase, double zHeight);
void lyr_putltype(LyrRecord& r, int32_t ltype, bool refresh);
void lyr_putspacing(LyrRecord& r, double spacing);
void lyr_reapplyz();
void lyr_reapplyltype();
void lyr_reapplyspacing();
void lyr_lowerz();
void lyr_show2d3d(const LyrRecord& r, bool& show2d, bool& show3d);
void lyr_setshow2d3d(LyrRecord& r, bool show2d, bool show3d);
void lyr_getminmaxscale(const LyrRecord& r, bool& hasMin, bool& hasMax, AtrRecord& minAtr, AtrRecord& maxAtr);
void lyr_setminmaxscale(LyrRecord& r, int32_t minIdx, int32_t maxIdx);
bool lyr_visibleatscale(const LyrRecord& r);

}  // namespace krvn
