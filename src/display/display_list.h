// The display list of a drawing window: what the drawing pipeline produced
// for each entity drawn into the window (2D segments, markers, text boxes,
// hatch lines, fill polygons, already in view coordinates), kept per entity
// and indexed by the entity's drawing address, so that a redraw, an erase,
// a pick and a hover can work from the cached vectors instead of walking the
// drawing and running the pipeline again.
//
// Each drawing surface owns one list. The recording operations below are
// called while an entity is drawn (dl_ent_begin ... dl_ent_end around the
// pipeline's segments); the list's vectors are drawn through the sink of
// display/cached_drawing.h.
//
// Memory: a list of a million entities must stay small, so the records are
// plain and compact: an entity's own segments become one vector object (a
// line, a point or one poly-polygon of runs), pending segments are plain
// values, never one heap object each, and the address index is a sorted
// sequence of small chunks.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/address_space.h"
#include "database/entity_record.h"
#include "database/object_lists.h"
#include "display/dl_pool.h"
#include "display/dl_spatial_index.h"
#include "display/pen_styles.h"
#include "display/pipeline.h"
#include "display/view_window.h"
#include "geometry/matrix.h"

namespace krvn {

class TKVFillData;

class DrawingSurface;
struct ModeRecord;

// ---- vertex formats ------------------------------------------------------------

inline constexpr uint8_t kDLSingle = 0;  // x, y as two floats
inline constexpr uint8_t kDLDouble = 1;  // x, y as two doubles

struct DLVertexFormat {
  int32_t size;
  void (*read)(const uint8_t* at, double& x, double& y);
  void (*write)(uint8_t* at, double x, double y);
};
// Any format other than single reads as double.
const DLVertexFormat& dl_vertex_format(uint8_t format);

// ---- cached objects --------------------------------------------------------------

enum class DLTag : uint8_t { Entity, Point, Line, PolyPolygon, Hatch, TextBox, Fill, RefInfo };

// The common base of everything an entity's children list may hold; the
// tag tells the kind, so that an entity record needs no virtual table.
class TDLObject {
 public:
  DLTag Tag() const { return tag_; }

  // Every listed object lives in the list's pool (display/dl_pool.h); a
  // class with a virtual destructor gets its own size back here.
  static void* operator new(size_t bytes) { return dl_pool_alloc(bytes); }
  static void operator delete(void* block, size_t bytes) { dl_pool_free(block, bytes); }

 protected:
  explicit TDLObject(DLTag tag) : tag_(tag) {}
  ~TDLObject() = default;

 private:
  DLTag tag_;
};
// Frees any object of a list, by its tag; null is allowed.
void dl_object_free(TDLObject* o);

// One cached primitive. The operations go by the tag and the format, not
// by a table of virtual functions, whose pointer would cost every listed
// line eight bytes more; deleting one through this class frees it as the
// kind it is.
class TDLVectorData : public TDLObject {
 public:
  // Draws through the drawing sink; inside: no clipping needed.
  void Draw(bool inside) const;
  int32_t VertexCount() const;
  int32_t MemSize() const;
  void operator delete(TDLVectorData* v, std::destroying_delete_t);
  // Only for a constructor that throws.
  static void operator delete(void* block, size_t bytes) { dl_pool_free(block, bytes); }

  uint8_t format;
  // Public only so that a delete expression may name it (clang checks
  // access even for a destroying delete, which never runs it): the
  // destroying delete above runs the destructor of the real kind.
  ~TDLVectorData() = default;

 protected:
  TDLVectorData(DLTag tag, uint8_t fmt) : TDLObject(tag), format(fmt) {}
};

class TDLPoint : public TDLVectorData {
 public:
  void Draw(bool inside) const;
  int32_t VertexCount() const { return 1; }
  Point2D At() const;

  uint8_t style;

 protected:
  TDLPoint(uint8_t fmt, uint8_t st) : TDLVectorData(DLTag::Point, fmt), style(st) {}
};
class TDLSinglePoint final : public TDLPoint {
 public:
  TDLSinglePoint(double px, double py, uint8_t st)
      : TDLPoint(kDLSingle, st), x(static_cast<float>(px)), y(static_cast<float>(py)) {}
  int32_t MemSize() const { return sizeof(TDLSinglePoint); }
  float x, y;
};
class TDLDoublePoint final : public TDLPoint {
 public:
  TDLDoublePoint(double px, double py, uint8_t st) : TDLPoint(kDLDouble, st), x(px), y(py) {}
  int32_t MemSize() const { return sizeof(TDLDoublePoint); }
  double x, y;
};
// A point in the format given.
TDLPoint* dl_point_new(uint8_t format, double x, double y, uint8_t style);

class TDLLine : public TDLVectorData {
 public:
  void Draw(bool inside) const;
  int32_t VertexCount() const { return 2; }
  void Ends(Point2D& a, Point2D& b) const;

 protected:
  explicit TDLLine(uint8_t fmt) : TDLVectorData(DLTag::Line, fmt) {}
};
class TDLSingleLine final : public TDLLine {
 public:
  TDLSingleLine(double ax, double ay, double bx, double by)
      : TDLLine(kDLSingle),
        x1(static_cast<float>(ax)),
        y1(static_cast<float>(ay)),
        x2(static_cast<float>(bx)),
        y2(static_cast<float>(by)) {}
  int32_t MemSize() const { return sizeof(TDLSingleLine); }
  float x1, y1, x2, y2;
};
class TDLDoubleLine final : public TDLLine {
 public:
  TDLDoubleLine(double ax, double ay, double bx, double by) : TDLLine(kDLDouble), x1(ax), y1(ay), x2(bx), y2(by) {}
  int32_t MemSize() const { return sizeof(TDLDoubleLine); }
  double x1, y1, x2, y2;
};

// Runs of 2 to 100 connected vertices; the vertices of run k follow those
// of run k - 1. One block holds the run lengths and then the vertices.
class TDLPolyPolygon : public TDLVectorData {
 public:
  TDLPolyPolygon(uint8_t fmt, int32_t vertices, int32_t runs);
  ~TDLPolyPolygon();
  TDLPolyPolygon(const TDLPolyPolygon&) = delete;
  TDLPolyPolygon& operator=(const TDLPolyPolygon&) = delete;

  void Draw(bool inside) const;
  int32_t VertexCount() const { return vertex_count; }
  int32_t MemSize() const;

  int32_t RunLength(int32_t k) const { return data_[k]; }
  void SetRunLength(int32_t k, int32_t n) { data_[k] = static_cast<uint8_t>(n); }
  Point2D Vertex(int32_t i) const;
  void SetVertex(int32_t i, double x, double y);
  const uint8_t* VertexBytes() const { return data_ + run_count; }

  int32_t vertex_count;
  int32_t run_count;

 protected:
  TDLPolyPolygon(DLTag tag, uint8_t fmt, int32_t vertices, int32_t runs);

 private:
  uint32_t data_bytes_;
  uint8_t* data_;
};
// Hatch lines of an entity, drawn after its fill.
class TDLHatchVectors final : public TDLPolyPolygon {
 public:
  TDLHatchVectors(uint8_t fmt, int32_t vertices, int32_t runs) : TDLPolyPolygon(DLTag::Hatch, fmt, vertices, runs) {}
};

// The outline of a text's box: up to four runs of its visible edges.
class TDLTxtBoxInfo final : public TDLObject {
 public:
  explicit TDLTxtBoxInfo(uint8_t fmt) : TDLObject(DLTag::TextBox), format(fmt) {}
  int32_t MemSize() const;
  int32_t VertexCount() const { return run_lengths[0] + run_lengths[1] + run_lengths[2] + run_lengths[3]; }
  Point2D Vertex(int32_t i) const;

  // A box's four sides cut by the view give at most four runs of eight
  // vertices in all; they are kept in the object itself, since a heap block
  // of their own for each text cost a text's redraw more than its box.
  static constexpr int32_t kMaxVertices = 8;

  uint8_t format;
  uint8_t run_lengths[4] = {0, 0, 0, 0};
  float box_height = 0;
  uint8_t vertices[kMaxVertices * 2 * sizeof(double)] = {};  // in the list's vertex format
};

// The description of a recorded fill.
class TDLSPBInfo {
 public:
  virtual ~TDLSPBInfo() = default;
  uint8_t bitmap_brush = 0;
};
class TDLFillInfo final : public TDLSPBInfo {
 public:
  uint8_t outline = 0;
  uint8_t solid = 0;
  int32_t outline_colour = 0;
  int32_t colour = 0;
  int32_t hatch_style = 0;  // 0 solid, 1 to 6 the hatch brushes
  int32_t hatch_colour = 0;
};
class TDLBmpInfo final : public TDLSPBInfo {
 public:
  uint8_t first_image = 0;
  point corners[4] = {};
  point axis = {};
  double rotation = 0;
  std::string file_name;
};

class TDLRasterFillData final : public TDLObject {
 public:
  struct Contour {
    int32_t count;
    std::vector<uint8_t> vertices;
  };
  explicit TDLRasterFillData(uint8_t fmt);
  int32_t MemSize() const;
  Point2D Vertex(int32_t contour, int32_t i) const;

  uint8_t format;
  std::unique_ptr<TDLSPBInfo> fill;
  int32_t contour_count = 0;
  Point2D fill_min;
  Point2D fill_max;
  std::vector<Contour> contours;
};

// Instance information of a symbol or external reference; only the memory
// statistics read it.
class DLXRefSymbInfo final : public TDLObject {
 public:
  DLXRefSymbInfo() : TDLObject(DLTag::RefInfo) {}
  mat4 matrix{};
  int32_t value1 = 0;
  int32_t value2 = 0;
  point clip_min{};
  point clip_max{};
  uint8_t xclip_on = 0;
  uint8_t clip_is_box = 0;
};

// The scale limits of a layer as its listed entities carry them: by number
// in a table of the pairs met in the run, so that an entry spends two bytes
// of its padding on them, not sixteen (at ten million lines 160 MB for the
// first zoom to take and clear). The table keeps every pair it hands out,
// in place: a thread may read it while the walk's thread adds to it.
struct DLScaleLimits {
  double min_scale = 0;
  double max_scale = 0;
};
// The pair's number (1 up), added when it is new; 0 once the table holds
// kDLMostScaleLimits pairs. Only on the walk's thread.
uint16_t dl_scale_limits_number(double min_scale, double max_scale);
// Pair number n; the pair for 0 is 0 and 0.
const DLScaleLimits& dl_scale_limits(uint16_t n);
inline constexpr int32_t kDLMostScaleLimits = 65535;

// One recorded entity.
class DLEntity final : public TDLObject {
 public:
  DLEntity();
  ~DLEntity();
  DLEntity(const DLEntity&) = delete;
  DLEntity& operator=(const DLEntity&) = delete;

  // Appends to the children, making the list on first use.
  void AddChild(TDLObject* o);
  int32_t ChildCount() const { return children ? static_cast<int32_t>(children->size()) : 0; }
  TDLObject* Child(int32_t i) const { return (*children)[static_cast<size_t>(i)]; }
  // Frees main and the children, keeping extents and limits.
  void FreeVectors();
  void Grow(double x, double y);
  bool HasExtents() const { return ext_min.x < 1e20; }

  // The byte fields come first so that a million entities waste no
  // padding; the switches share one byte, which leaves room for the whole
  // colour number (a true colour is more than a byte).
  uint8_t kind = 0;
  uint8_t width = 1;
  uint8_t pen_index = 0;
  uint8_t knock_out = 0;
  uint8_t min_on : 1 = 0;
  uint8_t max_on : 1 = 0;
  uint8_t limits_on : 1 = 0;
  uint8_t dim_text_last : 1 = 0;
  uint8_t attrs_first : 1 = 0;
  // The entity is one line in doubles and nothing else (no children): its
  // extents are then its two ends, which a redraw may map without reading
  // the line. Its line is main, a TDLDoubleLine, or, where its ends are its
  // extents' corners bit for bit, it has none (main null, dl_lean_line):
  // a line costs then its entry alone, which at ten million lines is 400
  // MB less to take and clear while a walk lists them. Its first end is
  // at the extents' larger x, y where these are set.
  uint8_t plain_line : 1 = 0;
  uint8_t first_at_max_x : 1 = 0;
  uint8_t first_at_max_y : 1 = 0;
  // The layer's scale limits (dl_scale_limits) while limits_on is set.
  uint16_t scale_limits = 0;
  int32_t colour = 0;
  int32_t pattern_len = 0;
  lgl_addr address{-1, 0};
  Point2D ext_min{1e20, 1e20};
  Point2D ext_max{-1e20, -1e20};
  std::vector<TDLObject*>* children = nullptr;  // owning; null when empty
  TDLVectorData* main = nullptr;

  double MinScale() const { return dl_scale_limits(scale_limits).min_scale; }
  double MaxScale() const { return dl_scale_limits(scale_limits).max_scale; }
};

// A listed 2D line costs one entity and at most one line object: keep both
// small.
static_assert(sizeof(DLEntity) <= 72 && sizeof(TDLDoubleLine) <= 40);

// A plain line whose ends are its extents' corners, without a line object.
inline bool dl_lean_line(const DLEntity& d) { return d.plain_line && !d.main; }

// The line of a plain line: its line object's ends or, lean, its extents'
// corners. Inline, as the painter asks it of every line.
inline TDLDoubleLine dl_plain_line_of(const DLEntity& d) {
  if (d.main && d.main->Tag() == DLTag::Line && d.main->format == kDLDouble)
    return static_cast<const TDLDoubleLine&>(*d.main);
  const double x1 = d.first_at_max_x ? d.ext_max.x : d.ext_min.x;
  const double x2 = d.first_at_max_x ? d.ext_min.x : d.ext_max.x;
  const double y1 = d.first_at_max_y ? d.ext_max.y : d.ext_min.y;
  const double y2 = d.first_at_max_y ? d.ext_min.y : d.ext_max.y;
  return TDLDoubleLine(x1, y1, x2, y2);
}

// Equal bit for bit: a signed zero and each NaN apart.
inline bool dl_same_bits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

namespace dl_lean_detail {
// Which of the extents' two values the first end takes on one axis: 0 the
// smaller, 1 the larger, -1 neither pair matches the ends bit for bit.
inline int FirstEndAt(double lo, double hi, double a, double b) {
  if (dl_same_bits(a, lo) && dl_same_bits(b, hi)) return 0;
  if (dl_same_bits(a, hi) && dl_same_bits(b, lo)) return 1;
  return -1;
}
}  // namespace dl_lean_detail

// Makes d, a plain line with the ends given and its extents grown by them,
// lean, giving its line object back: false, and d left as it was, where
// the extents' corners are not the ends bit for bit (a signed zero, a
// value that is not a number).
inline bool dl_make_lean(DLEntity& d, double x1, double y1, double x2, double y2) {
  if (!d.plain_line || d.children) return false;
  const int x = dl_lean_detail::FirstEndAt(d.ext_min.x, d.ext_max.x, x1, x2);
  const int y = dl_lean_detail::FirstEndAt(d.ext_min.y, d.ext_max.y, y1, y2);
  if (x < 0 || y < 0) return false;
  if (d.main) delete d.main;
  d.main = nullptr;
  d.first_at_max_x = static_cast<uint8_t>(x);
  d.first_at_max_y = static_cast<uint8_t>(y);
  return true;
}
// The pool hands out blocks aligned to eight bytes.
static_assert(alignof(DLEntity) <= 8 && alignof(TDLDoubleLine) <= 8 && alignof(TDLPolyPolygon) <= 8 &&
              alignof(TDLTxtBoxInfo) <= 8 && alignof(TDLRasterFillData) <= 8 && alignof(DLXRefSymbInfo) <= 8);

// ---- the list ----------------------------------------------------------------------

// A slot's plain line as the replay of every slot draws it: its ends, its
// colour and its pen. A list laid out by place keeps one for each slot, in
// slot order: the replay of the whole view then reads its lines in one
// stream, where the records, placed by tile, lie in as many streams as
// there are tiles (at the extents of a million lines that read, not the
// drawing, set the replay's pace). A row whose x1 is not a number stands
// for a slot drawn from its record: empty, or anything but a plain line.
struct DLLineRow {
  double x1, y1, x2, y2;
  int32_t colour;
  uint8_t width;
  uint8_t pen_index;
  int16_t pattern_len;
  bool Lean() const { return x1 == x1; }
};
static_assert(sizeof(DLLineRow) == 40);

// The row of a slot's record: lean only where the replay's loop would draw
// the record as a plain line by its extents and its ends alone, and where
// the extents are those the ends give (as the replay works them out from a
// row), bit for bit.
DLLineRow dl_row_of(const DLEntity* d);

class TEntTList;

struct DLEntIndex {
  int32_t page;
  int32_t offset;
  int32_t slot;
};

// Entity addresses with their slots, found and added in constant time
// whatever the order of a walk: a row per page of the store, so that
// entities stored near each other share the index's memory too (a hash
// table spread a walk's look-ups over all of it). A row holds a bit for
// each 64-byte block of the page and the slots of the blocks whose bit is
// set, in block order: an entity's head takes one block of the 128 and a
// line five, and a slot for every block cost a listed line 20 bytes where
// the slots present cost it four. Addresses that are no block of a page go
// to a small hash table.
class DLAddrIdxList {
 public:
  DLAddrIdxList() = default;
  DLAddrIdxList(const DLAddrIdxList&) = delete;
  DLAddrIdxList& operator=(const DLAddrIdxList&) = delete;
  // True with the slot when the address is listed.
  bool Find(lgl_addr a, int32_t& slot) const;
  // Starts bringing the address's place in the index into the cache: a walk
  // over layers visits pages in any order, so each look-up misses it, and
  // the miss can overlap the work done before the look-up.
  void Prefetch(lgl_addr a) const;
  // Lists an address with its slot (not negative), or gives a listed one
  // the new slot.
  void Insert(lgl_addr a, int32_t slot);
  // The slot of a listed address below slots.Count(); otherwise the address
  // is listed with a new slot added to slots. One look-up, where Find and
  // then Insert took two.
  int32_t FindOrAdd(lgl_addr a, TEntTList& slots);
  int32_t Count() const {
    Settle();
    return count_;
  }
  // Forgets every address and gives the rows' memory back.
  void Clear();
  size_t HeapBytes() const;

  // A walk that lists chains each of whose addresses it meets once, into
  // slots from slots.Count() on, takes its slots without the index
  // (Deferring): entry by entry, in the chains' order, the index cost the
  // first zoom to extents of ten million lines a quarter of its time. Once
  // the walk ends (EndDefer), the first use of the index indexes those
  // slots by their entities' addresses, page by page; so does Settle. Only
  // on the thread that lists.
  void Defer(const TEntTList& slots);
  bool Deferring() const { return deferring_; }
  void EndDefer();
  // Indexes the slots the walk took. False when an address came twice
  // among them: the later slot then has it, and the list is not what a walk
  // that looked each address up makes (a damaged drawing's chains).
  bool Settle() const;
  // Whether a settling found an address twice, since the last Clear.
  bool Twice() const { return twice_; }

 private:
  static constexpr int32_t kBlocksPerPage = 128;  // 8 KB pages of 64-byte blocks
  static constexpr int32_t kMaxPagedPage = 1 << 22;
  // A row is kHeadWords of block bits (two 64-bit words) and then its
  // slots; it has room for its count of slots rounded up to kRowStep, so
  // that the room follows from the bits alone.
  static constexpr int32_t kHeadWords = 4;
  static constexpr int32_t kRowStep = 4;
  static constexpr int32_t kRowClasses = kBlocksPerPage / kRowStep;
  static constexpr size_t kChunkWords = size_t{1} << 16;
  // The page's row with room for its slots and one more, added or moved
  // when there was none.
  uint32_t* RowForOneMore(int32_t page);
  // Makes a block of the row a head with the slot; the row has room.
  static void AddHead(uint32_t* row, int32_t block, int32_t slot);
  uint32_t* TakeRow(int32_t cls);
  void GiveRow(uint32_t* row, int32_t cls);
  // Moves every row, page by page, into new chunks without the rows given
  // back between them.
  void Compact();
  size_t Home(lgl_addr a) const;
  void Grow();

  // The pages' rows, null for a page without one. The rows lie side by
  // side in chunks of kChunkWords, handed out in the order pages are first
  // listed (a walk reads them at random, and one heap block per page missed
  // the address cache on almost every look-up); a row that outgrows its
  // room moves, and rows given back wait on a free list by size. When the
  // rows waiting outweigh half the rows in use (pages growing side by side
  // each leave a row of every size behind), the rows are packed anew.
  std::vector<uint32_t*> pages_;
  std::vector<DLLargeVector<uint32_t>> chunks_;
  size_t chunk_used_ = 0;  // words handed out of the newest chunk
  std::array<uint32_t*, kRowClasses> free_{};
  size_t free_words_ = 0;
  size_t live_words_ = 0;
  std::vector<DLEntIndex> table_;  // the other addresses; empty entries have a negative slot
  int32_t other_ = 0;              // entries of table_
  int32_t count_ = 0;
  // The walk's slots not yet indexed: from deferred_from_ up to the slots'
  // count when the walk ended (deferred_to_), of deferred_slots_.
  bool deferring_ = false;
  const TEntTList* deferred_slots_ = nullptr;
  int32_t deferred_from_ = 0;
  int32_t deferred_to_ = 0;
  bool twice_ = false;  // since the last Clear
  bool IndexDeferred();
};

// The slots; freeing the list's entries frees every non-empty one.
class TEntTList {
 public:
  ~TEntTList() { Clear(); }
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  DLEntity* operator[](int32_t i) const { return items_[static_cast<size_t>(i)]; }
  DLEntity*& At(int32_t i) { return items_[static_cast<size_t>(i)]; }
  int32_t Add() {
    // Grown by an eighth, not doubled: ten million slots would otherwise
    // hold room for almost seventeen.
    if (items_.size() == items_.capacity()) items_.reserve(items_.size() + items_.size() / 8 + 1024);
    items_.push_back(nullptr);
    return Count() - 1;
  }
  void Clear();
  // Room for n slots in all.
  void Reserve(int32_t n) {
    if (n > 0 && static_cast<size_t>(n) > items_.capacity()) items_.reserve(static_cast<size_t>(n));
  }
  // The size of the array a Reserve(n) of an empty list takes, for
  // dl_large_ahead.
  static size_t ReservedBytes(int32_t n) { return n > 0 ? static_cast<size_t>(n) * sizeof(DLEntity*) : 0; }
  size_t Capacity() const { return items_.capacity(); }
  DLEntity* const* Data() const { return items_.data(); }

 private:
  // A large array of its own: the slots of millions came from the general
  // heap, faulted in a page at a time as the walk listed into them.
  DLLargeVector<DLEntity*> items_;
};

// A segment waiting for the end of its entity.
struct DLSeg {
  double x1, y1, x2, y2;
};

struct DLLevel {
  DLEntity* entity = nullptr;
  std::vector<DLSeg> pending;
  const PenStyle* pen = nullptr;
  // The entry a piece inside an entity drawn but not kept (a dimension's
  // lines and texts) is drawn through: such a piece is dropped at once, so
  // one entry per level serves every piece instead of one made and freed
  // per piece.
  std::unique_ptr<DLEntity> spare;
};

inline constexpr uint8_t kDLActive = 0;
inline constexpr uint8_t kDLOff = 1;
inline constexpr uint8_t kDLPaused = 2;
inline constexpr int32_t kDLNoProjection = -999;

class DLListAside;

class TStackState {
 public:
  virtual ~TStackState() = default;
  virtual void SetActive(bool on);

  uint8_t idle = 1;
  uint8_t transient = 0;
  uint32_t rect_set = (1u << 1) | (1u << 2);
  int32_t built_proj = kDLNoProjection;
  uint8_t level_cap = 5;
  uint8_t depth = 0;
  TDLRasterFillData* cur_fill = nullptr;
  std::vector<DLLevel> levels = std::vector<DLLevel>(5);
  uint8_t state = kDLActive;
  uint8_t saved_state = kDLActive;
  uint8_t view_kept = 0;
  ViewTransform view_at_build{0, 0, 0, 0};
  uint8_t replaying = 0;
  uint8_t view_change = 0;
  ViewTransform view_now{0, 0, 0, 0};
  uint8_t too_sparse = 0;
};

// The extents of a layer the walk that built a list read whole, as the
// recalculation of the layers' extents (lyr_extents_all, mode 1) measures
// them.
struct DLLayerExtents {
  lgl_addr layer{-1, 0};
  point min{0, 0, 0};
  point max{0, 0, 0};
};
// Those of the last such walk, and the store they hold for: its handle, its
// set-up stamp and its write clock when the walk ended; they hold while
// the clock stands, the clip cube is off and paper-space marking is as
// it was.
struct DLWalkedExtents {
  AddrSpaceId space = 0;
  TTimeStamp stamp{0, 0};
  uint64_t clock = 0;
  bool paper_marking = false;
  std::vector<DLLayerExtents> layers;
};

// Where a lay-out made a step at a time stands (dl_lay_out_some): for the
// list as it was when it began, the list's changes then and its slots.
struct DLLayOutSteps {
  uint64_t changes = 0;
  int32_t n = 0;
  int32_t at = 0;        // the slots below have their rows and tiles
  size_t faulted = 0;    // the bytes of the rows' room faulted in
  double x0 = 0, y0 = 0, sx = 1, sy = 1;
  DLLargeVector<uint16_t> tiles;  // by slot
  std::vector<int32_t> start;     // the slots counted by tile, then where each tile's begin
  DLLargeVector<DLLineRow> rows;  // the list's rows to be
};

class KVDispList final : public TStackState {
 public:
  // Reads Display List "UseBoxOnScroll".
  explicit KVDispList(DrawingSurface* owner);
  ~KVDispList() override;
  KVDispList(const KVDispList&) = delete;
  KVDispList& operator=(const KVDispList&) = delete;

  uint8_t Format() const { return double_prec ? kDLDouble : kDLSingle; }

  TObjectListAddr scale_cache;
  DrawingSurface* window;
  uint8_t double_prec = 1;
  TWinLineList pens;
  // The drawings' user window styles (28 and up) as pens, owned here; the
  // pen table names them from slot 27 on.
  std::deque<PenStyle> user_pens;
  // While a walk hands its lines to the list's second threads (DLListAside),
  // one keeps the slots and the index, the other the boxes, and the walk's
  // thread reads the fields above: each on cache lines of their own. Side
  // by side, every store took the line from the thread reading beside it,
  // and the index's look-up and the boxes cost several times what they do.
  alignas(64) TEntTList slot_list;  // the slots ("slots" is a Qt keyword)
  alignas(64) DLAddrIdxList index;
  // The slots' extents by area, kept with the slots.
  alignas(64) DLSpatialIndex spatial;
  alignas(64) std::vector<std::unique_ptr<TStackState>> saved;
  bool use_box_on_scroll = true;
  // The window shows stored entities the list does not hold (drawn without
  // it): it is neither replayed nor picked from until the next walk has
  // built it anew.
  uint8_t incomplete = 0;
  // With incomplete at kDLListedBox (display/first_view_walk.h): the box of
  // list coordinates in which the list holds every entity that can show.
  Point2D listed_min{0, 0};
  Point2D listed_max{0, 0};
  // Slots holding a construction line: a replay leaves them to be drawn
  // anew for the view, and a list without any needs no such pass.
  int32_t const_lines = 0;
  // From this many slots on, the walk that lists a whole view ends by
  // laying the records out by place (dl_lay_out).
  int32_t lay_out_from = 500000;
  // Made by dl_lay_out, one a slot, and kept with the slots from then on
  // until the list is cleared; empty otherwise.
  DLLargeVector<DLLineRow> line_rows;
  // The walk that made the list left its lay-out to the window's next wait
  // (dwg_list_while_idle): a second and more at ten million lines, which
  // would keep its picture from the screen.
  bool lay_out_due = false;
  // A lay-out begun and not ended; dropped with the slots.
  std::unique_ptr<DLLayOutSteps> lay_out_steps;
  // Counts each change to a slot's record or row: a lay-out made in steps
  // holds only while it stands.
  uint64_t changes = 0;
  // While a walk hands its plain lines to a second thread
  // (DLListAside, below); null otherwise.
  DLListAside* aside = nullptr;
  DLWalkedExtents walked_extents;
  // While a walk measures the layers' extents: the store's write clock as
  // it started, which writes of records that hold no entity move on as
  // they move walked_extents.clock. The window's commit runs in the walk's
  // input pump, and must not cost the walk what it measured.
  struct {
    bool running = false;
    AddrSpaceId space = 0;
    uint64_t clock = 0;
  } measuring_walk;
};

// The one-colour fill record.
#pragma pack(push, 1)
struct DLColourFill {
  uint8_t own_outline_colour;
  uint8_t solid;
  int32_t outline_colour;
  int32_t colour;
};
#pragma pack(pop)
static_assert(sizeof(DLColourFill) == 10);

// The list of the active drawing surface; null when there is none.
KVDispList* ActiveDispList();

// The active drawing rectangle is one the list records and replays.
inline bool dl_rect_listed(const KVDispList& l) {
  const int32_t r = draw_rects.active;
  return r >= 0 && r < 32 && (l.rect_set & (1u << r)) != 0;
}

// ---- recording --------------------------------------------------------------------

// 2 (draw) unless no preview is drawn, the list is off and the entity is
// listed: then its visibility.
int32_t dl_ent_vis(KVDispList& l, const EntRecord& e);
// False only when the entity cannot be opened (nesting deeper than the list
// keeps); true otherwise, and then dl_ent_end must follow.
bool dl_ent_begin(KVDispList& l, const EntRecord& e, const mat4& m, const PipeCtx& c, bool to_window);
bool dl_add_line(KVDispList& l, point p1, point p2);
// Lists a stored entity drawn as the one segment a to b and nothing else,
// as dl_ent_begin, dl_add_line and dl_ent_end in turn would, and draws it:
// the same record, slot, box and row, without opening a level. False,
// having changed nothing, where those would do more (a record not kept, a
// point, a pen or attributes of its own, single precision): the caller
// then takes the general way.
bool dl_list_line(KVDispList& l, const EntRecord& e, const PipeCtx& c, int32_t mode, point a, point b);
// Makes room at once for the entities a walk is about to list into an
// empty list: grown by an eighth at a time, the slots and the boxes of a
// million entities were copied whole some sixty times over, each time into
// memory the system had still to hand out.
void dl_reserve(KVDispList& l, int32_t entities);
// Takes the memory a walk of this many entities into an empty list will
// list into, and has its pages filled in meanwhile: the first picture of a
// large plan, which lists only a box around its view, takes it for the
// first walk of the whole drawing, a zoom or the listing while the window
// waits, which lists each of millions of lines into memory the system had
// still to hand out.
void dl_reserve_ahead(int32_t entities);
// Whether dl_add_line takes a segment into an open record now.
bool dl_takes_lines(const KVDispList& l);
bool dl_add_point(KVDispList& l, point p, int32_t style);
void dl_add_text_box(KVDispList& l, const point corners[4], const PipeCtx& c, const mat4& m);
void dl_add_ref_info(KVDispList& l, const PipeCtx& c, int32_t value1, int32_t value2, const mat4& m);
void dl_hatch_close(KVDispList& l);
// The list keeps the fill colour, pattern style and pattern colour.
void dl_fill_begin(KVDispList& l, const TKVFillData& fill, bool bitmapBrush);
void dl_fill_begin_colour(KVDispList& l, const DLColourFill& rec, bool bitmapBrush);
void dl_fill_begin_image(KVDispList& l, const std::string& fileName, bool firstImage, double angle,
                         const point& axis, const point corners[4]);
void dl_fill_contour(KVDispList& l, int32_t n, const Point2D* vertices);
void dl_fill_end(KVDispList& l);
void dl_ent_end(KVDispList& l, const PipeCtx& c, int32_t mode);

// ---- a walk's lines kept on a second thread ----------------------------------------
//
// A walk that lists a large drawing spends about half its time reading the
// store and the other half making, keeping and drawing each line's record.
// While a DLListAside lives on a list, the plain lines dl_list_line takes
// are handed over in batches to a thread of its own, which makes their
// records, keeps them and draws them in the order they came, while the
// walk's thread reads on. That thread touches only the list's records, its
// index and rows, the sink and the back buffer; the walk's thread leaves
// all of them alone until it settles the list (dl_aside_settle), which it
// must before it lists, draws or copies anything else, and before it lets
// the window's events run. Settled, the list, the sink and the picture are
// what the walk of one thread leaves, record for record and pixel for
// pixel.

// What dl_list_line makes a plain line's record of.
struct DLAsideLine {
  double x1, y1, x2, y2;
  lgl_addr addr;
  int32_t colour;
  uint8_t kind;
  uint8_t width;
};

// Walks that list at least this many entities hand their plain lines to a
// second thread: below, starting it costs more than it takes.
extern int32_t dl_aside_from;

class DLListAside {
 public:
  // Attaches itself to l unless l has one already, the machine has one
  // processor or no thread can be had; the walk then runs on one thread.
  explicit DLListAside(KVDispList& l);
  DLListAside(const DLListAside&) = delete;
  DLListAside& operator=(const DLListAside&) = delete;
  // Settles the list and detaches.
  ~DLListAside();
  bool On() const { return static_cast<bool>(threaded_); }

  // Takes p over; it is kept and drawn by the time the list is settled.
  void Put(const DLAsideLine& p, int32_t mode);
  // Every line taken over is kept and drawn when it returns; what stopped
  // the other thread is raised here.
  void Settle();

 private:
  struct Threaded;
  void Hand();
  KVDispList& list_;
  std::unique_ptr<Threaded> threaded_;
};

// Settles l if its walk hands lines to a second thread (DLListAside).
void dl_aside_settle(KVDispList& l);

// ---- maintenance and use ------------------------------------------------------------

void dl_clear(KVDispList& l);
// Marks a list that misses something the window shows: the next replay
// clears it instead, so that the walk lists everything again.
void dl_set_incomplete(KVDispList& l);
// A layer's extents from the list's last whole walk (DLWalkedExtents), when
// they hold for the space as its write clock stood at `clock`; false
// otherwise.
bool dl_walked_layer_extents(const KVDispList& l, const TKVAddrSpace* space, uint64_t clock, lgl_addr layer,
                             point& min, point& max);
// The space's write clock moved from before to after by writes of records
// that hold no entity: extents that held before hold after, and so do
// those a walk that runs now measures.
void dl_walked_extents_moved(KVDispList& l, const TKVAddrSpace* space, uint64_t before, uint64_t after);
bool dl_ent_drop(KVDispList& l, lgl_addr addr, bool erase);
bool dl_replay(KVDispList& l, int32_t& breakCode);
// Draws what a list being walked holds so far for the view, as dl_replay
// would draw it, onto the back buffer alone, and leaves the list as it
// was: the walk that goes on then draws the rest over it. The sink's
// break code comes back in breakCode.
void dl_draw_listed(KVDispList& l, int32_t& breakCode);
// The list as dl_replay leaves it, for a list whose records were drawn for
// the view as they were listed.
void dl_drawn_as_replayed(KVDispList& l);
// Moves the entity records, and the lines of plain lines, among the pool
// blocks they already take, so that entities near each other in the view
// lie near each other in memory: in a list of millions a detail view's few
// thousand entities otherwise lie one per page. The slots, their order and
// every record's contents stay; only addresses change, so no pointer to a
// record may be held across the call. Nothing happens while an entity is
// open.
void dl_lay_out(KVDispList& l);
// The same a step at a time, each ending where enough() says so at one of
// its looks (after the start, after every so many slots, and while the
// index's cells are still being made on their thread); the moving of the
// records, once begun, goes to its end. Between steps the list serves as
// it is, without rows; a change to it since the last step starts the
// lay-out anew. Without enough, the lay-out goes to its end at once.
enum class DLLayOutStep : uint8_t { kOngoing, kDone };
DLLayOutStep dl_lay_out_some(KVDispList& l, const std::function<bool()>& enough);
struct TDrawData;
// The box of the list's coordinates that the sink, set up for the window,
// draws: what dl_visibility compares an entity's extents with.
void dl_view_box(const TDrawData& sink, Point2D& min, Point2D& max);
// The slots, ascending, whose extents may meet the sink's view box: every
// one that can show is among them. False when the index names no fewer
// than all the slots (the view covers the list) or cannot answer: then
// every slot is to be visited.
bool dl_view_slots(const KVDispList& l, const TDrawData& sink, std::vector<int32_t>& slots);
bool dl_usable(const KVDispList& l, const ModeRecord& mode);
bool dl_is_on(const KVDispList& l);
bool dl_ent_open(const KVDispList& l);
uint8_t dl_item_flags_take(KVDispList& l);
void dl_item_flags_set(KVDispList& l, uint8_t state);
void dl_set_precision(KVDispList& l, bool doublePrecision);
void dl_state_push(KVDispList& l);
void dl_state_pop(KVDispList& l);

// While alive, what is drawn (the cursor, a marker, a preview) goes to the
// device and into no record of the active list, whose state reads off. A
// walk takes input in the middle of an entity, and the cursor is drawn
// then: the entity the list has open is set aside with its levels and
// taken up again as it was, or the cursor's strokes would end up in it and
// be drawn wherever the entity goes, onto a printed page as well.
class DLRecordingOff {
 public:
  DLRecordingOff();
  ~DLRecordingOff();
  DLRecordingOff(const DLRecordingOff&) = delete;
  DLRecordingOff& operator=(const DLRecordingOff&) = delete;

 private:
  KVDispList* list_;
  uint8_t was_ = kDLActive;
  bool aside_ = false;
};
void dl_view_store(KVDispList& l, int32_t rect, const ViewTransform& xform);
std::string dl_stats_text(const KVDispList& l);

// 0 hidden, 1 partly inside the sink's clip box, 2 wholly inside; the
// layer's scale limits may hide it.
int32_t dl_visibility(const DLEntity& d);
// Keeps the count of listed construction lines as a slot's entity is
// replaced (either may be null).
void dl_count_const_lines(KVDispList& l, const DLEntity* leaving, const DLEntity* coming);
// The entity listed under an address; null when none.
DLEntity* dl_entity_at(const KVDispList& l, lgl_addr addr);

// Memory and counts of the statistics line.
struct DLStats {
  int64_t entities = 0;
  int64_t vectors = 0;  // cached vector objects
  int64_t points = 0;
  int64_t bytes = 0;
};
DLStats dl_stats(const KVDispList& l);

// The heap bytes the list holds, by kind: the entity records, the vector
// objects (their pooled blocks, vertices included), the children lists,
// fills, text boxes and instance records (other), the slots, the address
// index, the spatial index and the line rows. The pool's overhead (chunks
// not handed out) is the pool's, shared by every list: dl_pool_memory.
struct DLMemory {
  int64_t entities = 0;
  int64_t entity_bytes = 0;
  int64_t vector_bytes = 0;
  int64_t other_bytes = 0;
  int64_t slot_bytes = 0;
  int64_t index_bytes = 0;
  int64_t spatial_bytes = 0;
  int64_t row_bytes = 0;  // the line rows of a list laid out
  int64_t Total() const {
    return entity_bytes + vector_bytes + other_bytes + slot_bytes + index_bytes + spatial_bytes + row_bytes;
  }
};
DLMemory dl_memory(const KVDispList& l);

}  // namespace krvn
