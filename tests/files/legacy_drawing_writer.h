// Writes drawings of the older record format (files/kv_loader.h) for the
// conversion tests: records appended one after another, chains written from
// their last record back so that every next key is known, and damage made
// on purpose by patching a record after it was written.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "files/kv_loader.h"

namespace krvn::test {

class LegacyDrawingWriter {
 public:
  explicit LegacyDrawingWriter(const char* version = "06.00")
      : bytes_(kLegacyDrawingRecordAt + sizeof(LegacyDrawingRecord), 0) {
    const std::string signature = std::string(30, 'K') + version;
    bytes_[64] = static_cast<char>(signature.size());
    std::memcpy(bytes_.data() + 65, signature.data(), signature.size());
    std::memset(&drawing, 0, sizeof drawing);
    drawing.unitType = 3;
  }

  template <typename T>
  LegacyKey Put(const T& record) {
    if (bytes_.size() % kLegacyPageSize == 0) bytes_.resize(bytes_.size() + 8, 0);
    const size_t at = bytes_.size();
    bytes_.resize(at + sizeof(T));
    std::memcpy(bytes_.data() + at, &record, sizeof(T));
    return LegacyKeyAt(static_cast<int64_t>(at));
  }
  // Records linked in the given order through their first field.
  template <typename T>
  LegacyKey Chain(std::vector<T> records) {
    LegacyKey next = 0;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
      std::memcpy(&*it, &next, sizeof next);
      next = Put(*it);
    }
    return next;
  }
  template <typename T>
  void Patch(LegacyKey key, const T& record) {
    std::memcpy(bytes_.data() + LegacyPosition(key), &record, sizeof(T));
  }
  template <typename T>
  T Read(LegacyKey key) const {
    T v;
    std::memcpy(&v, bytes_.data() + LegacyPosition(key), sizeof(T));
    return v;
  }

  // The keys of a chain, in order.
  using Reading = std::vector<LegacyKey>;
  template <typename T>
  Reading ChainKeys(LegacyKey first) const {
    Reading out;
    for (LegacyKey k = first; !LegacyKeyNil(k) && out.size() < 1000;) {
      out.push_back(k);
      const T r = Read<T>(k);
      std::memcpy(&k, &r, sizeof k);
    }
    return out;
  }

  std::string Bytes() const {
    std::string out = bytes_;
    std::memcpy(out.data() + kLegacyDrawingRecordAt, &drawing, sizeof drawing);
    return out;
  }

  // ---- records ----
  static LegacyLayerRecord Layer(const char* name, bool locked, LegacyKey entities) {
    LegacyLayerRecord l;
    std::memset(&l, 0, sizeof l);
    std::strncpy(l.name, name, sizeof l.name);
    l.on = 1;
    l.lock = locked ? 1 : -1;
    l.colour = 3;
    l.entities = entities;
    return l;
  }
  static LegacyEntityRecord Entity(uint8_t kind) {
    LegacyEntityRecord e;
    std::memset(&e, 0, sizeof e);
    e.kind = kind;
    e.colour = 2;
    e.ltype = 1;
    e.weight = 1;
    e.pen = 1;
    return e;
  }
  static LegacyEntityRecord Line(float x1, float y1, float x2, float y2) {
    LegacyEntityRecord e = Entity(1);
    e.line.p1 = {x1, y1, 0};
    e.line.p2 = {x2, y2, 0};
    return e;
  }
  static LegacyEntityRecord Circle(float x, float y, float r) {
    LegacyEntityRecord e = Entity(2);
    e.circle.centre = {x, y, 0};
    e.circle.radius = r;
    return e;
  }
  static void Identity(float* m) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  }
  static LegacyAttributeRecord Text(const char* name, const std::string& value, uint8_t type = 8) {
    LegacyAttributeRecord a;
    std::memset(&a, 0, sizeof a);
    a.name[0] = static_cast<uint8_t>(std::strlen(name));
    std::memcpy(a.name + 1, name, a.name[0]);
    a.type = type;
    a.text[0] = static_cast<uint8_t>(value.size());
    std::memcpy(a.text + 1, value.data(), value.size());
    return a;
  }
  LegacyKey Vertices(const std::vector<LegacyPoint>& points) {
    std::vector<LegacyVertexRecord> v;
    for (const LegacyPoint& p : points) v.push_back(LegacyVertexRecord{0, p, 0.0f});
    return Chain(v);
  }

  LegacyDrawingRecord drawing;

 private:
  std::string bytes_;
};

}  // namespace krvn::test
