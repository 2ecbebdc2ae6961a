// The loader of drawings in the older record format (versions 01.10 to
// 06.00), our own layout of single-precision records, read record by record
// for the conversion into paged drawings. Drawings of the maker's original
// older formats cannot be read: they fail the load like a damaged file.
//
// The older record format (little-endian, packed):
//
//   offset   size  content
//   0        64    anything (ignored)
//   64       36    signature: length byte 35, 30 characters of prefix, the
//                  version text ("01.10", "03.00", "04.00", "05.00", "06.00")
//   128      n     LegacyDrawingRecord
//   ...            every other record, reached only through keys
//
// A key names a record by page (low 16 bits, signed) and offset within the
// 4096-byte page (high 16 bits): position = page x 4096 + offset. A key is
// nil when its low half is -1 or the whole value is 0; a record never starts
// at offset 0 of a page, so the walks' start value 1 is no record. Chains
// link records of one type through their first field (the next key).
//
// Every key is checked against the file's size before a record is read; a
// chain is walked at most as many steps as the file could hold records, and
// a chain that returns to a record it passed is damage. Counts and lengths
// are clamped to their fields. Damage is reported through the error
// procedure given to InitFile2Open (code kLegacyDamaged), which raises; the
// read stays open until CloseFile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace krvn {

using KvLoaderErrorProc = void (*)(int32_t code);
using LegacyKey = int32_t;

inline constexpr int32_t kLegacyPageSize = 4096;
inline constexpr int32_t kLegacyDrawingRecordAt = 128;
inline constexpr int32_t kLegacyListRoom = 18;
// The error codes handed to the error procedure.
inline constexpr int32_t kLegacyDamaged = 901;
inline constexpr int32_t kLegacyNotOpen = 902;

bool LegacyKeyNil(LegacyKey k);
LegacyKey LegacyKeyAt(int64_t position);  // position is never 0 mod 4096
int64_t LegacyPosition(LegacyKey k);

#pragma pack(push, 1)

struct LegacyPoint {
  float x, y, z;
};

struct LegacyDrawingRecord {
  LegacyKey layers;        // layer chain
  LegacyKey symbols;       // symbol chain
  LegacyKey headerAtrs;    // header attribute chain
  LegacyKey views;         // view chain
  LegacyKey currentLayer;
  LegacyKey specialViews[4];
  int16_t unitType;
  int16_t angleType;
  int16_t autosave;        // minutes
  float valueLists[3][kLegacyListRoom];
  int16_t valueCounts[3];  // a stored count above 18 is damage the converter clamps
  int16_t props[4];        // colour, line type, weight, pen
  float propReals[2];
};

struct LegacyLayerRecord {
  LegacyKey next;
  char name[8];
  uint8_t on;
  int16_t lock;  // 1 locked, -1 unlocked
  int16_t colour;
  LegacyKey entities;
  LegacyKey attributes;
};

struct LegacySymbolRecord {
  LegacyKey next;
  char name[32];  // zero-padded
  LegacyKey entities;
  LegacyKey attributes;
  LegacyPoint extmin, extmax;
  uint8_t flag;
  int32_t count;
};

// Entity kinds the format holds: 1 line, 2 circle, 4 arc, 11 symbol
// instance, 12 reference, 25 polyline; any other kind is refused.
struct LegacyEntityRecord {
  LegacyKey next;
  uint8_t kind;
  uint8_t groupEnd;
  uint16_t ssbits;
  int16_t colour, ltype, weight, pen;
  LegacyKey attributes;
  union {
    struct {
      LegacyPoint p1, p2;
    } line;
    struct {
      LegacyPoint centre;
      float radius, start, end;  // angles in the single-precision form
    } circle;
    struct {
      char name[32];
      float matrix[16];
    } instance;
    struct {
      float matrix[16];
    } reference;
    struct {
      LegacyKey vertices;
      LegacyKey voids;  // a chain of polyline entity records
      uint8_t closed;
    } polyline;
    uint8_t room[100];
  };
};

struct LegacyVertexRecord {
  LegacyKey next;
  LegacyPoint pnt;
  float bulge;
};

// Types as the attributes of paged drawings: 0 integer, 1, 3, 4 reals,
// 2 and 8 texts, 5 point.
struct LegacyAttributeRecord {
  LegacyKey next;
  uint8_t name[13];  // length byte, 12 characters
  uint8_t type;
  union {
    int32_t integer;
    float real;
    LegacyPoint point;
    uint8_t text[80];  // length byte, 79 characters
  };
};

struct LegacyViewRecord {
  LegacyKey next;
  char name[16];
  uint8_t plot;  // 1 a plot view
  float plotAngle;
  LegacyPoint plotCentre;
  float plotRight, plotTop;
  LegacyKey layers;  // chain of LegacyViewLayers
};

struct LegacyViewLayers {
  LegacyKey next;
  LegacyKey layers[6];  // nil keys mark empty places
};

#pragma pack(pop)

static_assert(sizeof(LegacyEntityRecord) == 120);
static_assert(sizeof(LegacyAttributeRecord) == 98);
static_assert(sizeof(LegacyLayerRecord) == 25);

// The calling sequence: InitFile2Open, one load, walks, CloseFile.
void InitFile2Open(bool virtualSnap, KvLoaderErrorProc onError);
bool LoadFile(const std::string& path, LegacyDrawingRecord& drawing);
// 0 read; bit 0 failed. The layer-file form is not part of this format.
int32_t LoadLayer(const std::string& path, int32_t signatureLength);
bool LoadSymbol(const std::string& path);
void CloseFile();
// The drawing record of the open read.
const LegacyDrawingRecord& LoadedLegacyDrawing();

// Walks: cursor starts at 1 (the loaded drawing's chain) or at a chain key;
// true while a record is returned.
bool GetDBLayer(LegacyKey& cursor, LegacyLayerRecord& out);
bool GetDBSymbol(LegacyKey& cursor, LegacySymbolRecord& out);
bool GetDBEntity(LegacyKey& cursor, LegacyKey layer, LegacyEntityRecord& out);
bool GetDBSymbolLayerEntity(LegacyKey& cursor, LegacyEntityRecord& out, int32_t mode);
bool GetDBPolylineVertices(LegacyKey& cursor, LegacyKey& second, LegacyVertexRecord& out);
bool GetDBPolylineVoids(LegacyKey& cursor, LegacyEntityRecord& out);
bool GetAttribute(LegacyKey& cursor, LegacyAttributeRecord& out);
bool FindAttribute(LegacyKey chain, const std::string& name, LegacyAttributeRecord& out);
bool GetView(LegacyKey& cursor, LegacyViewRecord& out);
bool GetViewLayerAddr(LegacyKey& cursor, LegacyKey out[6]);

// One read of the older format: set up on making, closed on every way out
// (also when the error procedure raises), so that no read outlives its
// conversion.
class KvLoader {
 public:
  KvLoader(bool virtualSnap, KvLoaderErrorProc onError) { InitFile2Open(virtualSnap, onError); }
  ~KvLoader() { CloseFile(); }
  KvLoader(const KvLoader&) = delete;
  KvLoader& operator=(const KvLoader&) = delete;
};

// The text of a length-prefixed field, never past the field.
std::string LegacyText(const uint8_t* field, size_t room);
std::string LegacyName(const char* field, size_t room);

}  // namespace krvn
