// The entity record: one fixed-size variant record for every kind of drawing
// entity, copied by value between the database, the commands, the undo
// records, macros and plug-ins.
//
// The record is packed and exactly 6,724 bytes: undo records, clips and the
// macro interface copy and compare it as bytes, so every field keeps its
// offset. References to an address space or a live object are 32-bit
// handles (AddrSpaceId, ObjectId), never pointers. Never take a pointer or a
// reference to a field: copy the value out and back.
//
// A common header (278 bytes) is followed by the part of the kind. Kinds that
// share fields use the same member of the union: 1, 8 and 27 `line`; 2 and 4
// `circle`; 3 and 9 `curve`; 14, 23 and 28 `poly`. Kinds 7 and 15 begin with
// the same text fields (`text` and `atext` share them field for field, so
// code that handles both kinds may read the common fields through `text`);
// they differ only after `fontidx`.
//
// Counts stored in one byte. A polygon or slab holds up to 256 vertices and a
// spline up to 256 points, but the stored entity keeps those counts in one
// byte. The stored form writes a count of 256 as byte 0 (ent_countbyte); the
// reader takes byte 0 as 256 only when the entity's block chain holds the
// blocks of 256 vertices or points (ent_countfrombyte). A polygon of 0
// vertices never passes ent_valid and so is never stored, and a spline of 0
// points has a chain 128 blocks shorter, so the byte stays unambiguous and
// every count from 0 to 255 is stored as before. Counts above 256 do not fit
// the record and fail ent_valid.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/drawing_state.h"
#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/address_space.h"
#include "geometry/matrix.h"

namespace krvn {

// Handle of a live object (an object entity's TKVEntityObj) in the object
// registry; 0 is none.
using ObjectId = uint32_t;

// ---- Entity kinds ---------------------------------------------------------------

enum EntKind : int32_t {
  kEntNone = 0,
  kEntLine = 1,
  kEntCircle = 2,
  kEntBezier = 3,
  kEntArc = 4,
  kEntPoint = 5,
  kEntEllipse = 6,
  kEntText = 7,
  kEntLine3D = 8,
  kEntBSpline = 9,
  kEntDimension = 10,
  kEntSymbol = 11,
  kEntXRef = 12,
  kEntArc3D = 13,
  kEntPolygon = 14,
  kEntAtrText = 15,
  kEntCylinder = 16,
  kEntCone = 17,
  kEntSpline = 18,
  kEntTorus = 19,
  kEntSphere = 20,
  kEntPatch = 21,
  kEntBox = 22,
  kEntSlab = 23,
  kEntTruncCone = 24,
  kEntPolyline = 25,
  kEntRevolution = 26,
  kEntConstLine = 27,
  kEntVoid = 28,
  kEntUnused29 = 29,
  kEntObject = 30,      // base class of object entities
  kEntPlainText = 31,
  kEntRtfText = 32,
  kEntSpreadsheet = 33,
  kEntWall = 34,
  kEntDoor = 35,
  kEntWindow = 36,
  kEntCutOut = 37,
  kEntLastObject = 45,  // 38..45 by the object class registry
};

inline constexpr int32_t kEntKindMin = 1;
inline constexpr int32_t kEntKindMax = 45;

// Array bounds of the kind parts.
inline constexpr int32_t kCurveMaxPoints = 20;
inline constexpr int32_t kPolyMaxVerts = 256;
inline constexpr int32_t kSplineMaxPoints = 256;
inline constexpr int32_t kDimMaxExtra = 9;

#pragma pack(push, 1)

// A stored short string: a length byte and N characters. Reading never goes
// past the field whatever the length byte says; writing cuts at N and clears
// the unused rest, so equal texts give equal bytes.
template <int N>
struct PackedShortString {
  uint8_t len;
  char chars[N];

  std::string str() const { return std::string(chars, std::min<size_t>(len, static_cast<size_t>(N))); }
  void set(std::string_view s) {
    const size_t n = std::min<size_t>({s.size(), static_cast<size_t>(N), 255});
    len = static_cast<uint8_t>(n);
    std::memcpy(chars, s.data(), n);
    std::memset(chars + n, 0, static_cast<size_t>(N) - n);
  }
};
static_assert(sizeof(PackedShortString<80>) == 81 && sizeof(PackedShortString<255>) == 256);

// ---- Kind parts ------------------------------------------------------------------

// Kinds 1 (2D line), 8 (3D line), 27 (construction line). For 1 and 27 the z
// of p1 is the base and that of p2 the top elevation.
struct EntLine {
  point p1;
  point p2;
};

// Kinds 2 (circle), 4 (arc).
struct EntCircle {
  point centre;  // z is a copy of z1
  double radius;
  double startang;
  double endang;
  double z1;
  double z2;
};

// Kinds 3 (Bezier), 9 (B-spline).
struct EntCurve {
  int32_t order;  // kind 9 only
  int32_t npts;   // 1..20
  point pts[kCurveMaxPoints];
  double z1;
  double z2;
};

// Kind 5 (point marker).
struct EntMarker {
  point p1;
  point p2;  // stored and copied, not transformed
  int32_t style;
  int32_t param;
};

// Kind 6 (ellipse or elliptical arc).
struct EntEllipse {
  point centre;
  double xrad;
  double yrad;
  double unused;  // 0 after a read
  double startang;
  double endang;
  double rotang;
  double z1;
  double z2;
};

// The fields kinds 7 and 15 share, in this order, at the start of `text` and
// `atext`.
#define KRVN_ENT_TEXT_COMMON     \
  point p1;                      \
  point p2;                      \
  uint8_t knockout;              \
  uint8_t knockborder;           \
  uint8_t halign;                \
  uint8_t valign;                \
  double size;                   \
  double angle;                  \
  double slant;                  \
  double aspect;                 \
  double z1;                     \
  double z2;                     \
  PackedShortString<80> font;    \
  TTFFillRec ttf;                \
  uint8_t fontkind;              \
  int32_t fontidx; /* run time */

// Kind 7 (text).
struct EntText {
  KRVN_ENT_TEXT_COMMON
  uint8_t underline;
  uint8_t overline;
  PackedShortString<255> text;
};

// Kind 15 (attribute text: the string lives in stored strings).
struct EntAtrText {
  KRVN_ENT_TEXT_COMMON
  int32_t atflags;
  int32_t atpart;
  lgl_addr atown;
  lgl_addr atblob2;
  lgl_addr atshared;
  uint8_t atopt1;
  uint8_t atopt2;
  uint8_t linked;     // run time
  lgl_addr linkaddr;  // run time
};

#undef KRVN_ENT_TEXT_COMMON

// Kind 10 (dimension). Point z values are copies of z1.
struct EntDimension {
  point p1;
  point p2;
  point p3;  // on the dimension line
  point p4;  // text point when txtplaced
  double dimexo1;
  double dimexo2;
  double dimexe;
  double dimdli;
  double txtangle;
  double measlen;
  double txtfixang;
  double dimmovr;
  double dimval2;
  double dimtxtsz;
  double dimasz;
  double arratio;
  double dmaspct;
  double txtangle2;
  double z1;
  double z2;
  double dmslant;
  int32_t dimint1;
  int32_t dimint2;
  double dmtxtoff;
  point p5;
  int32_t dimtxtclr;
  int32_t dimticclr;
  double dimtp;
  double dimtm;
  uint8_t dimtol;
  uint8_t dimlim;
  uint8_t dimflag1;
  uint8_t dimflag2;
  uint8_t dinstd;
  uint8_t filledarrow;
  uint8_t fontkind;
  int32_t dimint3;
  int32_t nextra;  // 0..9
  int32_t dmtxtwt;
  int32_t dimtic;
  int32_t txtmode;  // 0..3
  int32_t dmticwt;
  PackedShortString<80> dimfont;
  TTFFillRec ttf;
  uint8_t hasextra;
  uint8_t dimtih;
  uint8_t dimtoh;
  uint8_t dimse1;
  uint8_t dimse2;
  uint8_t txtplaced;
  uint8_t dimflag3;
  uint8_t dimtad;
  double dimreal;
  uint8_t dimflag4;
  uint8_t dimflag5;
  uint8_t dimflag6;
  point extrapts[kDimMaxExtra];
};

// Kind 11 (symbol instance).
struct EntSymbol {
  PackedShortString<255> symname;
  lgl_addr nameblob;
  lgl_addr symdata;
  lgl_addr symaddr;
  uint8_t symopt1;
  uint8_t symopt2;
};

// Kind 12 (external-reference instance).
struct EntXRef {
  PackedShortString<255> xrefpath;
  lgl_addr pathblob;
  int32_t xrefidx;  // -2: the active drawing itself
  uint8_t xrefopt1;
  uint8_t xrefopt2;
  uint8_t xrefopt3;
};

// Kind 13 (3D arc or circle in the plane of its matrix).
struct EntArc3D {
  int32_t divs;
  double radius;
  double startang;
  double endang;
  uint8_t closed;
};

// Kind 16 (cylinder).
struct EntCylinder {
  int32_t divs;
  double radius;
  double height;
  double startang;
  double endang;
  uint8_t closed;
};

// Kind 17 (cone).
struct EntCone {
  int32_t divs;
  double radius;
  point apex;
  double startang;
  double endang;
  uint8_t closed;
};

// Kind 24 (truncated cone).
struct EntTruncCone {
  int32_t divs;
  point topcentre;
  double radius1;
  double radius2;
  double startang;
  double endang;
  uint8_t closed;
};

// Kind 19 (torus).
struct EntTorus {
  int32_t divs1;
  int32_t divs2;
  double radius1;
  double radius2;
  double startang1;
  double startang2;
  double endang1;
  double endang2;
  uint8_t closed;
};

// Kind 20 (sphere).
struct EntSphere {
  int32_t divs1;
  int32_t divs2;
  double radius;
  double startang1;
  double startang2;
  double endang1;
  double endang2;
  uint8_t closed;
};

// Kind 21 (surface patch, 4 x 4 control net row by row).
struct EntPatch {
  point cpts[16];
  int32_t udivs;
  int32_t vdivs;
};

// Kind 22 (box: three base corners and the point the first one rises to).
struct EntBox {
  point corners[4];
};

// Kinds 14 (3D polygon), 23 (slab), 28 (void polygon).
struct EntPolygon {
  int32_t nverts;  // 1..256; see the note on one-byte counts above
  point top;
  uint8_t isslab;
  uint8_t closed;
  point verts[kPolyMaxVerts];
  uint8_t edgeflags[kPolyMaxVerts];
  lgl_addr voidfirst;
  lgl_addr voidlast;
};

// Kind 18 (spline through points).
struct EntSpline {
  point pts[kSplineMaxPoints];
  point tan1;
  point tan2;
  int32_t npts;  // 0..256; see the note on one-byte counts above
  int32_t endmode;
  int32_t divs;
  double tension;
};

// Kind 25 (polyline).
struct EntPolyline {
  lgl_addr vfirst;
  lgl_addr vlast;
  uint8_t closed;
  double z1;
  double z2;
  uint8_t hasvoids;
  uint8_t plflag2;
  lgl_addr voidfirst;
  lgl_addr voidlast;
  int32_t plbyte;
};

// Kind 26 (surface of revolution).
struct EntRevolution {
  double revval1;
  double revval2;
  int32_t divs1;
  int32_t divs2;
  lgl_addr vfirst;
  lgl_addr vlast;
  int32_t revflag;
};

// Kinds 30..45 (object entities).
struct EntObjectPart {
  int32_t objstamp[2];
  lgl_addr objblob;
  ObjectId obj;  // run time: the live object, 0 until loaded
  // 1: the object joins objects of other layers that have it too. Stored in
  // the low byte of the int32 older drawings wrote as 0, so they read as 0.
  uint8_t layerjoin;
};

// ---- The record ------------------------------------------------------------------

inline constexpr size_t kEntHeaderSize = 278;
inline constexpr size_t kEntKindPartSize = 6446;
inline constexpr size_t kEntRecordSize = 6724;

struct EntRecord {
  uint8_t kind;        // 1..45; 0 no entity
  int32_t ltype;       // stored in one byte
  uint8_t weight;
  double spacing;
  double overshoot;
  uint8_t pen;
  int32_t color;       // 0..255 palette, 1000 and up true colours
  uint8_t options;
  lgl_addr addr;       // own address; nil until added
  AddrSpaceId space;   // the address space the record belongs to
  lgl_addr next;       // in the layer's entity chain
  lgl_addr prev;
  lgl_addr layer;
  int32_t extra[4];    // the wall-line words, below; carried unchanged
  int32_t ssbits;      // selection sets 0..15
  lgl_addr atrfirst;
  lgl_addr atrlast;
  int32_t grpno;       // run time
  int32_t work;        // run time
  int32_t grpcount;    // run time
  uint8_t grpend;
  uint8_t hatched;
  int16_t material;
  mat4 matrix;
  uint8_t readable;
  uint8_t hatchopts;
  uint8_t dispflags;
  uint8_t aux1;
  uint8_t aux2;
  uint8_t winltype;
  double factor;
  uint8_t work2;       // run time
  uint8_t scaledep;
  uint8_t optbytes[8];
  uint8_t aux3;
  uint8_t aux4;
  uint8_t work3[8];    // run time
  union {
    EntLine line;
    EntCircle circle;
    EntCurve curve;
    EntMarker marker;
    EntEllipse ellipse;
    EntText text;
    EntAtrText atext;
    EntDimension dim;
    EntSymbol sym;
    EntXRef xref;
    EntArc3D arc3d;
    EntCylinder cyl;
    EntCone cone;
    EntTruncCone tcone;
    EntTorus torus;
    EntSphere sphere;
    EntPatch patch;
    EntBox box;
    EntPolygon poly;
    EntSpline spline;
    EntPolyline pline;
    EntRevolution rev;
    EntObjectPart obj;
    uint8_t kindbytes[kEntKindPartSize];
  };
};

#pragma pack(pop)

static_assert(sizeof(EntRecord) == kEntRecordSize, "the entity record is 6,724 bytes");
static_assert(std::is_trivially_copyable_v<EntRecord> && std::is_standard_layout_v<EntRecord>);

// Header.
static_assert(offsetof(EntRecord, kind) == 0 && offsetof(EntRecord, ltype) == 1);
static_assert(offsetof(EntRecord, weight) == 5 && offsetof(EntRecord, spacing) == 6);
static_assert(offsetof(EntRecord, overshoot) == 14 && offsetof(EntRecord, pen) == 22);
static_assert(offsetof(EntRecord, color) == 23 && offsetof(EntRecord, options) == 27);
static_assert(offsetof(EntRecord, addr) == 28 && offsetof(EntRecord, space) == 36);
static_assert(offsetof(EntRecord, next) == 40 && offsetof(EntRecord, prev) == 48);
static_assert(offsetof(EntRecord, layer) == 56 && offsetof(EntRecord, extra) == 64);
static_assert(offsetof(EntRecord, ssbits) == 80 && offsetof(EntRecord, atrfirst) == 84);
static_assert(offsetof(EntRecord, atrlast) == 92 && offsetof(EntRecord, grpno) == 100);
static_assert(offsetof(EntRecord, work) == 104 && offsetof(EntRecord, grpcount) == 108);
static_assert(offsetof(EntRecord, grpend) == 112 && offsetof(EntRecord, hatched) == 113);
static_assert(offsetof(EntRecord, material) == 114 && offsetof(EntRecord, matrix) == 116);
static_assert(offsetof(EntRecord, readable) == 244 && offsetof(EntRecord, hatchopts) == 245);
static_assert(offsetof(EntRecord, dispflags) == 246 && offsetof(EntRecord, aux1) == 247);
static_assert(offsetof(EntRecord, aux2) == 248 && offsetof(EntRecord, winltype) == 249);
static_assert(offsetof(EntRecord, factor) == 250 && offsetof(EntRecord, work2) == 258);
static_assert(offsetof(EntRecord, scaledep) == 259 && offsetof(EntRecord, optbytes) == 260);
static_assert(offsetof(EntRecord, aux3) == 268 && offsetof(EntRecord, aux4) == 269);
static_assert(offsetof(EntRecord, work3) == 270 && offsetof(EntRecord, line) == kEntHeaderSize);

// Kind parts, relative to the start of the part. The largest part (the
// polygon's) fills the record exactly.
static_assert(sizeof(EntLine) == 48 && offsetof(EntLine, p2) == 24);
static_assert(sizeof(EntCircle) == 64 && offsetof(EntCircle, radius) == 24 && offsetof(EntCircle, z2) == 56);
static_assert(sizeof(EntCurve) == 504 && offsetof(EntCurve, pts) == 8 && offsetof(EntCurve, z1) == 488);
static_assert(sizeof(EntMarker) == 56 && offsetof(EntMarker, style) == 48);
static_assert(sizeof(EntEllipse) == 88 && offsetof(EntEllipse, startang) == 48 && offsetof(EntEllipse, z2) == 80);
static_assert(offsetof(EntText, knockout) == 48 && offsetof(EntText, size) == 52);
static_assert(offsetof(EntText, aspect) == 76 && offsetof(EntText, z2) == 92);
static_assert(offsetof(EntText, font) == 100 && offsetof(EntText, ttf) == 181);
static_assert(offsetof(EntText, fontkind) == 191 && offsetof(EntText, fontidx) == 192);
static_assert(offsetof(EntText, underline) == 196 && offsetof(EntText, text) == 198 && sizeof(EntText) == 454);
static_assert(offsetof(EntAtrText, fontidx) == 192 && offsetof(EntAtrText, atflags) == 196);
static_assert(offsetof(EntAtrText, atown) == 204 && offsetof(EntAtrText, atshared) == 220);
static_assert(offsetof(EntAtrText, linked) == 230 && offsetof(EntAtrText, linkaddr) == 231);
static_assert(sizeof(EntAtrText) == 239);
static_assert(offsetof(EntDimension, dimexo1) == 96 && offsetof(EntDimension, z1) == 208);
static_assert(offsetof(EntDimension, dimint2) == 236 && offsetof(EntDimension, p5) == 248);
static_assert(offsetof(EntDimension, dimtxtclr) == 272 && offsetof(EntDimension, dimtol) == 296);
static_assert(offsetof(EntDimension, dimint3) == 303 && offsetof(EntDimension, nextra) == 307);
static_assert(offsetof(EntDimension, txtmode) == 319 && offsetof(EntDimension, dimfont) == 327);
static_assert(offsetof(EntDimension, ttf) == 408 && offsetof(EntDimension, txtplaced) == 423);
static_assert(offsetof(EntDimension, dimreal) == 426 && offsetof(EntDimension, dimflag6) == 436);
static_assert(offsetof(EntDimension, extrapts) == 437 && sizeof(EntDimension) == 653);
static_assert(offsetof(EntSymbol, nameblob) == 256 && offsetof(EntSymbol, symaddr) == 272);
static_assert(sizeof(EntSymbol) == 282);
static_assert(offsetof(EntXRef, xrefidx) == 264 && sizeof(EntXRef) == 271);
static_assert(sizeof(EntArc3D) == 29 && sizeof(EntCylinder) == 37);
static_assert(offsetof(EntCone, startang) == 36 && sizeof(EntCone) == 53);
static_assert(offsetof(EntTruncCone, radius1) == 28 && sizeof(EntTruncCone) == 61);
static_assert(offsetof(EntTorus, endang2) == 48 && sizeof(EntTorus) == 57);
static_assert(offsetof(EntSphere, startang2) == 24 && sizeof(EntSphere) == 49);
static_assert(offsetof(EntPatch, udivs) == 384 && sizeof(EntPatch) == 392);
static_assert(sizeof(EntBox) == 96);
static_assert(offsetof(EntPolygon, top) == 4 && offsetof(EntPolygon, isslab) == 28);
static_assert(offsetof(EntPolygon, verts) == 30 && offsetof(EntPolygon, edgeflags) == 6174);
static_assert(offsetof(EntPolygon, voidfirst) == 6430 && sizeof(EntPolygon) == kEntKindPartSize);
static_assert(offsetof(EntSpline, tan1) == 6144 && offsetof(EntSpline, npts) == 6192);
static_assert(offsetof(EntSpline, tension) == 6204 && sizeof(EntSpline) == 6212);
static_assert(offsetof(EntPolyline, z1) == 17 && offsetof(EntPolyline, voidfirst) == 35);
static_assert(sizeof(EntPolyline) == 55);
static_assert(offsetof(EntRevolution, vfirst) == 24 && sizeof(EntRevolution) == 44);
static_assert(offsetof(EntObjectPart, objblob) == 8 && offsetof(EntObjectPart, layerjoin) == 20);

// ---- Kind predicates ---------------------------------------------------------------

// A kind number from 1 to 45.
bool ent_iskind(int32_t kind);
// Kinds a general 4 x 4 matrix transforms: 5, 8, 11..14, 16..26, 33..45.
bool ent_transable(int32_t kind);
// Kinds placed by their own matrix: 11, 12, 13, 16, 17, 19, 20, 24, and a
// polyline whose matrix does more than translate.
bool ent_hasmatrix(const EntRecord& e);
// Kinds 2, 4, 6, 14, 23, 25.
bool ent_closedkind(const EntRecord& e);
// Object entities, kinds 30..45.
bool ent_isobject(const EntRecord& e);

// The predicates below look into the record's attribute chain, in the
// record's own address space.
struct AtrRecord;
struct LyrRecord;

// An arrow polyline: a kind-25 record whose chain holds "*KV-ARROW". The
// attribute's placement area holds the arrow record (style int32 at 0, open
// byte at 36).
bool ent_getarrow(const EntRecord& e, AtrRecord& atr);
bool ent_hasarrow(const EntRecord& e);
// Kinds 2, 4, 6, 7, 10, 14, 15, 23, 31, 32, and polylines that are not
// arrows.
bool ent_fillablekind(const EntRecord& e);
// Kinds 7, 10, 11, 12, 15, 31, 32, and arrow polylines.
bool ent_hastext(const EntRecord& e);
// Entities and layers of a drawing's paper space carry "PSPC_ENT" and
// "LYR_ACAD". The chain is searched only while the paper-space marking
// switch is on (the DWG/DXF import sets it) or when forced.
bool ent_ispspace(const EntRecord& e, bool force);
bool lyr_ispspace(const LyrRecord& layer, bool force);
bool PaperSpaceMarking();
void SetPaperSpaceMarking(bool on);

// Distance unit systems: 0, 1, 2, 4, 5 imperial; 3 and 6..10 metric; any
// other number is neither.
bool units_imperial(int32_t system);
bool units_metric(int32_t system);

// The header fields the current entity properties give an entity: colour,
// line type, weight, pen (low byte), spacing, overshoot, Windows line style,
// factor and material. The options byte is not copied.
void ent_setprops(const EntProps& props, EntRecord& e);
// The same fields out of an entity; overshoot is the current properties'
// one instead of the entity's while the drawing's session-overshoot switch
// is on.
void ent_getprops(EntProps& props, const EntRecord& e);
// The four wall-line words of the header (the extra words at 64): the tag
// (100 marks a line or arc of a wall outline in wall-line mode), the wall
// group, the line's place in it and the group's line count. Copies, never
// references, of the packed fields.
inline constexpr int32_t kWallTagLine = 100;
inline int32_t WallTag(const EntRecord& e) { return e.extra[0]; }
inline int32_t WallGroupNo(const EntRecord& e) { return e.extra[1]; }
inline int32_t WallLinePos(const EntRecord& e) { return e.extra[2]; }
inline int32_t WallLineCount(const EntRecord& e) { return e.extra[3]; }
inline void SetWallTag(EntRecord& e, int32_t v) { e.extra[0] = v; }
inline void SetWallGroupNo(EntRecord& e, int32_t v) { e.extra[1] = v; }
inline void SetWallLinePos(EntRecord& e, int32_t v) { e.extra[2] = v; }
inline void SetWallLineCount(EntRecord& e, int32_t v) { e.extra[3] = v; }
// Whether the entity can be filled: not with an image fill; kinds 2, 4, 6,
// 7, 10, 14, 15, 23, 31, 32; a polyline that is no arrow, or an arrow of
// style 1 or 3 that is closed.
bool ent_canfill(const EntRecord& e);

// ---- One-byte counts of the stored form (see the note at the top) ----------------

// The byte that stores a vertex or point count of 0..256.
uint8_t ent_countbyte(int32_t count);
// The count a stored byte stands for: byte 0 is 256 when the chain holds the
// blocks of 256 vertices or points, else the byte's value.
int32_t ent_countfrombyte(uint8_t stored, bool chainHoldsFullCount);

}  // namespace krvn
