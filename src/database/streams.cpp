#include "database/streams.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "geometry/vectors.h"
#include "platform/dialogs.h"

namespace krvn {

// ---- byte stream -------------------------------------------------------------------

TKVStream::TKVStream(const void* data, int64_t n) {
  if (data && n > 0) bytes_.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
}

void TKVStream::Seek(int64_t pos) { pos_ = std::clamp<int64_t>(pos, 0, Size()); }

void TKVStream::Write(const void* data, int64_t n) {
  if (n <= 0) return;
  const int64_t end = pos_ + n;
  if (end > Size()) bytes_.resize(static_cast<size_t>(end));
  if (data)
    std::memcpy(bytes_.data() + pos_, data, static_cast<size_t>(n));
  else
    std::memset(bytes_.data() + pos_, 0, static_cast<size_t>(n));
  pos_ = end;
}

int64_t TKVStream::Read(void* data, int64_t n) {
  const int64_t k = std::clamp<int64_t>(n, 0, Remaining());
  if (k > 0 && data) std::memcpy(data, bytes_.data() + pos_, static_cast<size_t>(k));
  pos_ += k;
  return k;
}

bool TKVStream::ReadInt32(int32_t& v) {
  if (Remaining() < 4) return false;
  Read(&v, 4);
  return true;
}

void TKVStream::Skip(int64_t n) { pos_ += std::clamp<int64_t>(n, 0, Remaining()); }

int32_t BoundedLength(const TKVStream& s, int32_t n) {
  return static_cast<int32_t>(std::clamp<int64_t>(n, 0, s.Remaining()));
}

// ---- items ----------------------------------------------------------------------------

void TStreamableRecordObject::WriteToStream(TKVStream& s) const {
  const int32_t n = data ? std::max(size, 0) : 0;
  s.WriteInt32(n);
  if (n > 0) s.Write(data, n);
}

void TStreamableRecordObject::ReadFromStream(TKVStream& s) {
  int32_t n;
  if (!s.ReadInt32(n)) return;
  n = BoundedLength(s, n);
  if (data && size > 0) {
    const int32_t k = std::min(n, size);
    s.Read(data, k);
    s.Skip(n - k);
  } else {
    s.Skip(n);
  }
}

void TStoreString::WriteToStream(TKVStream& s) const {
  s.WriteInt32(static_cast<int32_t>(text.size()));
  s.Write(text.data(), static_cast<int64_t>(text.size()));
}

void TStoreString::ReadFromStream(TKVStream& s) {
  int32_t n;
  if (!s.ReadInt32(n)) return;
  n = BoundedLength(s, n);
  text.assign(static_cast<size_t>(n), '\0');
  s.Read(text.data(), n);
}

std::unique_ptr<TPointDataObject> PointDataClassPlain() { return std::make_unique<TPointDataObject>(); }
std::unique_ptr<TPointDataObject> PointDataClassWall() { return std::make_unique<TWallPointDataObject>(); }

TWallPointDataObject::TWallPointDataObject() {
  std::memset(wallData, 0, sizeof wallData);
  wallData[0] = 1;
  wallData[2] = 8;
}

void TWallPointDataObject::WriteToStream(TKVStream& s) const {
  s.WriteInt32(16);
  s.Write(wallData, 16);
}

void TWallPointDataObject::ReadFromStream(TKVStream& s) {
  int32_t n;
  if (!s.ReadInt32(n)) return;
  n = BoundedLength(s, n);
  const int32_t k = std::min(n, 16);
  s.Read(wallData, k);
  s.Skip(n - k);
}

int32_t TWallPointDataObject::Flags() const {
  return wallData[2] | (wallData[0] ? 2 : 0) | (wallData[1] ? 4 : 0);
}

int32_t TWallPointDataObject::WidthIndex() const {
  return wallData[2] == 8 ? 0 : wallData[2] == 16 ? 1 : 2;
}

void TWallPointDataObject::SetWidthIndex(int32_t index) { wallData[2] = index == 0 ? 8 : index == 1 ? 16 : 32; }

TStreamablePointObject::TStreamablePointObject(std::unique_ptr<TPointDataObject> pd)
    : TStreamableRecordObject(&pnt, static_cast<int32_t>(sizeof(point))), pointData(std::move(pd)) {
  if (!pointData) pointData = PointDataClassPlain();
}

void TStreamablePointObject::WriteToStream(TKVStream& s) const {
  TStreamableRecordObject::WriteToStream(s);
  pointData->WriteToStream(s);
}

void TStreamablePointObject::ReadFromStream(TKVStream& s) {
  TStreamableRecordObject::ReadFromStream(s);
  pointData->ReadFromStream(s);
}

// ---- point list -------------------------------------------------------------------------

namespace {

void ReportMissingPoint() { platform::ShowMessageDialog(kPointMissingText, platform::kMtError, platform::kMbOK); }

}  // namespace

TKRVNPointList::TKRVNPointList(uint8_t optA, uint8_t optB, PointDataClass dataClass)
    : opts_{optA, optB, 0}, dataClass_(dataClass) {}

void TKRVNPointList::WriteToStream(TKVStream& s) const {
  s.WriteInt32(3);
  s.WriteByte(opts_[0]);
  s.WriteByte(opts_[1]);
  s.WriteByte(0);
  s.WriteInt32(Count());
  for (const auto& item : items_) item->WriteToStream(s);
}

void TKRVNPointList::ReadFromStream(TKVStream& s) {
  TStreamableRecordObject opts(opts_, 3);
  opts.ReadFromStream(s);
  opts_[2] = 0;
  int32_t count;
  if (!s.ReadInt32(count)) return;
  items_.clear();
  // A point's stream begins with its 4-byte length: no more points can
  // start in what remains, whatever the stored count says.
  count = static_cast<int32_t>(std::clamp<int64_t>(count, 0, s.Remaining() / 4));
  items_.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    auto item = std::make_unique<TStreamablePointObject>(CreateDataObject());
    item->ReadFromStream(s);
    items_.push_back(std::move(item));
  }
}

TStreamablePointObject* TKRVNPointList::GetItem(int32_t index) const {
  if (index < 0 || index >= Count()) {
    ReportMissingPoint();
    return nullptr;
  }
  return items_[static_cast<size_t>(index)].get();
}

bool TKRVNPointList::GetPoint(int32_t index, point& p) const {
  const TStreamablePointObject* item = GetItem(index);
  if (!item) return false;
  p = item->pnt;
  return true;
}

bool TKRVNPointList::SetPoint(int32_t index, point p) {
  TStreamablePointObject* item = GetItem(index);
  if (!item) return false;
  item->pnt = p;
  return true;
}

void TKRVNPointList::AddPoint(point p) { Insert(Count(), p); }

void TKRVNPointList::Insert(int32_t index, point p) {
  auto item = std::make_unique<TStreamablePointObject>(CreateDataObject());
  item->pnt = p;
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, std::move(item));
}

void TKRVNPointList::InsertCopy(int32_t index, const TStreamablePointObject& source) {
  auto item = std::make_unique<TStreamablePointObject>(source.pointData->Create());
  item->pnt = source.pnt;
  TKVStream s;
  source.pointData->WriteToStream(s);
  s.Seek(0);
  item->pointData->ReadFromStream(s);
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, std::move(item));
}

void TKRVNPointList::Delete(int32_t index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
}

std::unique_ptr<TPointDataObject> TKRVNPointList::CreateDataObject() const {
  return dataClass_ ? dataClass_() : PointDataClassPlain();
}

void TKRVNPointList::SetOption2(uint8_t value) {
  opts_[1] = value;
  if (value == 0) opts_[0] = 0;
}

void TKRVNPointList::Transform(const mat4& m) {
  for (auto& item : items_) {
    point r;
    pnt_xform(item->pnt, r, m);
    item->pnt = r;
  }
}

void TKRVNPointList::RemoveDuplicates(bool in3D) {
  for (int32_t i = Count() - 2; i >= 0; --i) {
    const point p = items_[static_cast<size_t>(i)]->pnt;
    const point q = items_[static_cast<size_t>(i) + 1]->pnt;
    if (in3D ? samepnt3(p, q, 1e-6) : samepnt2(p, q, 1e-6)) Delete(i);
  }
}

void TKRVNPointList::Reverse() { std::reverse(items_.begin(), items_.end()); }

void PointListAssign(TKRVNPointList& target, const TKRVNPointList& source) {
  TKVStream s;
  source.WriteToStream(s);
  s.Seek(0);
  target.ReadFromStream(s);
}

TPointDataObject* PointListItemData(const TKRVNPointList& list, int32_t index) {
  TStreamablePointObject* item = list.GetItem(index);
  return item ? item->pointData.get() : nullptr;
}

void PointListSetZ(TKRVNPointList& list, double z) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    point p;
    list.GetPoint(i, p);
    p.z = z;
    list.SetPoint(i, p);
  }
}

bool SameReal(double a, double b) { return std::fabs(b - a) < 1e-20; }

// ---- stream lists -----------------------------------------------------------------------

TStreamableObject* TStreamObjectList::Items(int32_t index) const {
  return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)] : nullptr;
}

void TStreamObjectList::AddOwned(std::unique_ptr<TStreamableObject> item) {
  items_.push_back(item.get());
  owned_.push_back(std::move(item));
}

void AddStreamableRecord(TStreamObjectList& list, void* data, int32_t size) {
  list.AddOwned(std::make_unique<TStreamableRecordObject>(data, size));
}

void StreamListAdd(TStreamObjectList& list, TStreamableObject* item) {
  if (item) list.Add(item);
}

void StreamListWrite(const TStreamObjectList& list, TKVStream& s) {
  for (int32_t i = 0; i < list.Count(); ++i) list.Items(i)->WriteToStream(s);
}

void StreamListRead(const TStreamObjectList& list, TKVStream& s) {
  for (int32_t i = 0; i < list.Count(); ++i) list.Items(i)->ReadFromStream(s);
}

// ---- vertex records held in a list --------------------------------------------------------

TKRVNPvert* TKRVNPvertList::GetItem(int32_t index) const {
  return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

void TKRVNPvertList::Insert(int32_t index, const PvertRecord& v) {
  auto item = std::make_unique<TKRVNPvert>();
  item->pv = v;
  items_.insert(items_.begin() + std::clamp(index, 0, Count()), std::move(item));
}

void PvertListAdd(TKRVNPvertList& list, const PvertRecord& v, bool link) {
  PvertListInsert(list, list.Count(), v, link);
}

void PvertListInsert(TKRVNPvertList& list, int32_t index, const PvertRecord& v, bool link) {
  const int32_t at = std::clamp(index, 0, list.Count());
  if (list.Count() > 0) list.GetItem(list.Count() - 1)->pv.isLast = 0;
  list.Insert(at, v);
  const int32_t last = list.Count() - 1;
  // A copied last vertex brings its mark along; only the list's last keeps it.
  list.GetItem(at)->pv.isLast = 0;
  list.GetItem(last)->pv.isLast = 1;
  if (link) {
    const point first = list.GetItem(0)->pv.pnt;
    list.GetItem(last)->pv.nextPnt = first;
    const point inserted = v.pnt;
    list.GetItem(at == 0 ? last : at - 1)->pv.nextPnt = inserted;
  }
}

}  // namespace krvn
