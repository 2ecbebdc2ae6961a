// Streamable items: the pieces an object entity's persistent data is made
// of. Each item writes itself to a byte stream and reads itself back; an
// object's stored data is the concatenation of its items' streams in a fixed
// order. All integers are little-endian and every length is an int32.
//
// Readers never trust the stream: they take what fits, skip what is surplus
// and keep their defaults for bytes that are missing. Every count and length
// taken from a stream is bounded by the bytes that remain before anything is
// allocated, so a damaged drawing can neither over-read nor make a huge
// allocation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/point.h"
#include "database/poly_vertices.h"
#include "geometry/matrix.h"

namespace krvn {

// ---- byte stream -------------------------------------------------------------------

// A growable in-memory byte stream with a position.
class TKVStream {
 public:
  TKVStream() = default;
  // A copy of n bytes, positioned at 0.
  TKVStream(const void* data, int64_t n);

  int64_t Size() const { return static_cast<int64_t>(bytes_.size()); }
  int64_t Position() const { return pos_; }
  // Clamped to 0..Size.
  void Seek(int64_t pos);
  int64_t Remaining() const { return Size() - pos_; }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

  // Writes at the position, growing the stream.
  void Write(const void* data, int64_t n);
  void WriteInt32(int32_t v) { Write(&v, 4); }
  void WriteByte(uint8_t v) { Write(&v, 1); }
  // Reads at most n bytes (what remains); the count read.
  int64_t Read(void* data, int64_t n);
  // False, with nothing consumed, when fewer than 4 bytes remain.
  bool ReadInt32(int32_t& v);
  // Moves on by n bytes, at most to the end.
  void Skip(int64_t n);

 private:
  std::vector<uint8_t> bytes_;
  int64_t pos_ = 0;
};

// A length read from a stream, cut to 0..what remains.
int32_t BoundedLength(const TKVStream& s, int32_t n);

// ---- items ----------------------------------------------------------------------------

class TStreamableObject {
 public:
  virtual ~TStreamableObject() = default;
  virtual void WriteToStream(TKVStream& s) const = 0;
  virtual void ReadFromStream(TKVStream& s) = 0;
};

// A fixed-size block of memory that belongs to someone else (a field of an
// object): int32 size, then the bytes.
class TStreamableRecordObject : public TStreamableObject {
 public:
  TStreamableRecordObject() = default;
  TStreamableRecordObject(void* block, int32_t bytes) : data(block), size(block ? bytes : 0) {}
  void WriteToStream(TKVStream& s) const override;
  // Nothing when fewer than 4 bytes remain. A stored length longer than the
  // block fills it and skips the rest; a shorter one leaves the tail as it
  // was.
  void ReadFromStream(TKVStream& s) override;

  void* data = nullptr;
  int32_t size = 0;
};

class TStoreString : public TStreamableObject {
 public:
  TStoreString() = default;
  explicit TStoreString(std::string t) : text(std::move(t)) {}
  void WriteToStream(TKVStream& s) const override;
  void ReadFromStream(TKVStream& s) override;

  std::string text;
};

// The data a point of a point list carries; the plain one carries none and
// streams as a zero length.
class TPointDataObject : public TStreamableRecordObject {
 public:
  // A new default object of the same class.
  virtual std::unique_ptr<TPointDataObject> Create() const { return std::make_unique<TPointDataObject>(); }
};

// A class of point data: makes a new default object of the class.
using PointDataClass = std::unique_ptr<TPointDataObject> (*)();
std::unique_ptr<TPointDataObject> PointDataClassPlain();
std::unique_ptr<TPointDataObject> PointDataClassWall();

// The per-point data of walls, doors and windows: a 16-byte block. Byte 0
// and byte 1 are flags, byte 2 the width code (8, 16 or 32).
class TWallPointDataObject : public TPointDataObject {
 public:
  TWallPointDataObject();
  std::unique_ptr<TPointDataObject> Create() const override { return std::make_unique<TWallPointDataObject>(); }
  void WriteToStream(TKVStream& s) const override;
  // At most 16 bytes; a longer stored block is skipped past.
  void ReadFromStream(TKVStream& s) override;

  // Width code, OR 2 for flag 0, OR 4 for flag 1.
  int32_t Flags() const;
  // 0 for 8, 1 for 16, 2 for anything else; setting 0, 1 or other stores
  // 8, 16 or 32.
  int32_t WidthIndex() const;
  void SetWidthIndex(int32_t index);

  uint8_t wallData[16];
};

// A point and its data object (owned).
class TStreamablePointObject : public TStreamableRecordObject {
 public:
  explicit TStreamablePointObject(std::unique_ptr<TPointDataObject> pd);
  TStreamablePointObject(const TStreamablePointObject&) = delete;
  TStreamablePointObject& operator=(const TStreamablePointObject&) = delete;
  void WriteToStream(TKVStream& s) const override;
  void ReadFromStream(TKVStream& s) override;

  point pnt{0, 0, 0};
  std::unique_ptr<TPointDataObject> pointData;
};

// The points every object entity carries.
class TKRVNPointList : public TStreamableObject {
 public:
  // A nil class means plain point data.
  TKRVNPointList(uint8_t optA, uint8_t optB, PointDataClass dataClass);
  TKRVNPointList(const TKRVNPointList&) = delete;
  TKRVNPointList& operator=(const TKRVNPointList&) = delete;

  void WriteToStream(TKVStream& s) const override;
  // The list is emptied and refilled; the count is cut to the points whose
  // bytes can begin in what remains.
  void ReadFromStream(TKVStream& s) override;

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  void Clear() { items_.clear(); }
  // An index without an item shows "Exception : Point object missing" and
  // gives nullptr / false, changing nothing.
  TStreamablePointObject* GetItem(int32_t index) const;
  bool GetPoint(int32_t index, point& p) const;
  bool SetPoint(int32_t index, point p);
  void AddPoint(point p);
  // index is cut to 0..Count.
  void Insert(int32_t index, point p);
  // A copy of another list's point object, its data copied through a stream.
  void InsertCopy(int32_t index, const TStreamablePointObject& source);
  // Nothing for an index without an item.
  void Delete(int32_t index);
  std::unique_ptr<TPointDataObject> CreateDataObject() const;

  bool IsOptionOn() const { return opts_[1] != 0 && opts_[0] != 0; }
  // Clearing option B clears option A too.
  void SetOption2(uint8_t value);
  uint8_t OptA() const { return opts_[0]; }
  uint8_t OptB() const { return opts_[1]; }
  PointDataClass DataClass() const { return dataClass_; }

  void Transform(const mat4& m);
  // From the last point to the first, a point equal to its successor (within
  // 1e-6; in x and y only unless in3D) is deleted.
  void RemoveDuplicates(bool in3D);
  void Reverse();

 private:
  uint8_t opts_[3];  // optA, optB, optC (always 0)
  PointDataClass dataClass_;
  std::vector<std::unique_ptr<TStreamablePointObject>> items_;
};

inline constexpr const char* kPointMissingText = "Exception : Point object missing";

void PointListAssign(TKRVNPointList& target, const TKRVNPointList& source);
// The item's data object; nullptr (after the missing-point report) for an
// index without an item.
TPointDataObject* PointListItemData(const TKRVNPointList& list, int32_t index);
void PointListSetZ(TKRVNPointList& list, double z);
bool SameReal(double a, double b);

// ---- stream lists -----------------------------------------------------------------------

// The items of one object's stream in order. Items added with StreamListAdd
// belong to the caller; the record wrappers that AddStreamableRecord makes
// belong to the list.
class TStreamObjectList {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  TStreamableObject* Items(int32_t index) const;  // nullptr outside 0..Count-1
  void Add(TStreamableObject* item) { items_.push_back(item); }
  void AddOwned(std::unique_ptr<TStreamableObject> item);

 private:
  std::vector<TStreamableObject*> items_;
  std::vector<std::unique_ptr<TStreamableObject>> owned_;
};

void AddStreamableRecord(TStreamObjectList& list, void* data, int32_t size);
void StreamListAdd(TStreamObjectList& list, TStreamableObject* item);
void StreamListWrite(const TStreamObjectList& list, TKVStream& s);
void StreamListRead(const TStreamObjectList& list, TKVStream& s);

// ---- vertex records held in a list --------------------------------------------------------

class TKRVNPvert {
 public:
  PvertRecord pv;
};

class TKRVNPvertList {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  TKRVNPvert* GetItem(int32_t index) const;  // nullptr outside 0..Count-1
  // Inserts at index cut to 0..Count.
  void Insert(int32_t index, const PvertRecord& v);
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TKRVNPvert>> items_;
};

void PvertListAdd(TKRVNPvertList& list, const PvertRecord& v, bool link);
// Inserts at min(index, Count); only the last item is marked isLast. With
// link the last item's nextPnt is the first item's point and the item
// before the new one (the last when it went in at 0) ends at the new point;
// the new item keeps the nextPnt it came with.
void PvertListInsert(TKRVNPvertList& list, int32_t index, const PvertRecord& v, bool link);

}  // namespace krvn
