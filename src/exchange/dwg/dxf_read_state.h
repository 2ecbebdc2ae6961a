// What the parts of the DXF reading share: the state of one read, a
// record's gathered groups, the table of the kinds the import takes, the
// layer index of the resolution, and the comparisons and the text
// conversion that run for every record, kept in line here so that each
// part's loops inline them as the one reader did.
#pragma once

#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exchange/dwg/dxf_group_reader.h"
#include "exchange/dwg/dxf_reader.h"
#include "exchange/dwg/dxf_records.h"

namespace krvn::dxf {

// The parts of the reading are one unit of the library, as the one reader
// was: their names are not exported, so that calls between them are direct
// and each part inlines its own small functions.
#pragma GCC visibility push(hidden)

inline constexpr double kDxfReaderDegree = std::numbers::pi / 180.0;

// Names compare without regard to the case of ASCII letters, as the file's
// tables are matched; the comparison runs for every record, so it folds the
// letters itself rather than asking the locale, and in line: a name is
// looked up among all the layers for every record.
[[gnu::always_inline]] inline bool DxfReaderSameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto ca = static_cast<unsigned char>(a[i]);
    auto cb = static_cast<unsigned char>(b[i]);
    if (ca == cb) continue;
    if (ca >= 'a' && ca <= 'z') ca = static_cast<unsigned char>(ca - 32);
    if (cb >= 'a' && cb <= 'z') cb = static_cast<unsigned char>(cb - 32);
    if (ca != cb) return false;
  }
  return true;
}

// Whether the n bytes at a and at b are the same (n is a record type's
// length): by two words that overlap where they can, in line. The library
// comparison of a length known only at run time is a call, made for every
// record.
[[gnu::always_inline]] inline bool DxfSameBytes(const char* a, const char* b, size_t n) {
  auto w8 = [](const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  };
  auto w4 = [](const char* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
  };
  if (n > 16) return std::memcmp(a, b, n) == 0;
  if (n >= 8) return ((w8(a) ^ w8(b)) | (w8(a + n - 8) ^ w8(b + n - 8))) == 0;
  if (n >= 4) return ((w4(a) ^ w4(b)) | (w4(a + n - 4) ^ w4(b + n - 4))) == 0;
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// A record's type against a name the reader asks for.
template <size_t N>
[[gnu::always_inline]] inline bool DxfIsType(std::string_view type, const char (&name)[N]) {
  return type.size() == N - 1 && DxfSameBytes(type.data(), name, N - 1);
}

// The code points of the upper bytes of an 8-bit file's code page; no
// name for Windows-1252 itself or a code page not known here (taken as it).
struct DxfCodePage {
  std::string name;      // iconv's name, empty for Windows-1252
  char32_t map[128] {};  // bytes 128 to 255
};
// Everything one read needs besides the group reader.
struct DxfReadState {
  DxfReadState(DxfGroupReader& reader, DxfDrawing& drawing) : in(reader), out(drawing) {}
  DxfGroupReader& in;
  DxfDrawing& out;
  bool utf8 = false;  // files from AC1021 on are UTF-8
  // The 8-bit code page of an older file, when not Windows-1252.
  std::shared_ptr<const DxfCodePage> codePage;
  // Objects that tie inserts to their clip boundaries.
  std::map<std::string, std::map<std::string, std::string>> dictionaries;  // handle -> name -> handle
  std::map<std::string, DxfInsertClip> spatialFilters;
  // Inserts with an extension dictionary: list (-1 model, -2 paper, else a
  // block's index), position in it, dictionary handle.
  struct XdictOwner {
    int list;
    size_t index;
    std::string handle;
  };
  std::vector<XdictOwner> xdictOwners;
};

// The groups of one entity or object, from its "0" group to the next.
struct DxfRawRecord {
  std::string_view type;
  int32_t line = 0;
  std::vector<DxfGroup> groups;
};

// The text conversion of one read (dxf_read_text.cpp).
std::string DxfReaderUpper(std::string_view s);
DxfCodePage DxfCodePageOf(std::string_view dwgName);
std::string DxfReaderText(const DxfReadState& st, std::string_view v);

// DxfReaderText written into a string of a reused record: the plain text
// of the common file goes in without a string made and moved.
inline void DxfReaderTextInto(const DxfReadState& st, std::string_view v, std::string& out) {
  if (!st.utf8 && (!st.codePage || st.codePage->name.empty()) && v.find("\\U+") == std::string_view::npos)
    out.assign(v.data(), v.size());
  else
    out = DxfReaderText(st, v);
}

inline constexpr std::pair<std::string_view, int16_t> kDxfReaderKinds[] = {
      {"LINE", kDxfLine},         {"POINT", kDxfPoint},       {"CIRCLE", kDxfCircle},
      {"ELLIPSE", kDxfEllipse},   {"SPLINE", kDxfSpline},     {"TEXT", kDxfText},
      {"ARC", kDxfArc},           {"SOLID", kDxfSolid},       {"TRACE", kDxfSolid},
      {"INSERT", kDxfInsert},     {"ATTDEF", kDxfAttdef},     {"ATTRIB", kDxfAttrib},
      {"SEQEND", kDxfSeqend},     {"POLYLINE", kDxfPolyline}, {"VERTEX", kDxfVertex},
      {"3DLINE", kDxf3dLine},     {"3DFACE", kDxf3dFace},     {"DIMENSION", kDxfDimension},
      {"VIEWPORT", kDxfViewport}, {"MTEXT", kDxfMtext},       {"LEADER", kDxfLeader},
      {"MLINE", kDxfMline},       {"LWPOLYLINE", kDxfLwPolyline}, {"HATCH", kDxfHatch},
      {"WIPEOUT", kDxfWipeout},   {"ARC_DIMENSION", kDxfDimension},
};

// The place of a record type in kDxfReaderKinds, from 1; 0 for a type the
// import does not take.
inline size_t DxfReaderKindSlot(std::string_view type) {
  // Asked for every record: the names of the first letter are the only
  // ones compared (at most three share one).
  struct ByLetter {
    uint8_t slots[256][5]{};
    ByLetter() {
      for (size_t i = 0; i < std::size(kDxfReaderKinds); ++i) {
        uint8_t* at = slots[static_cast<unsigned char>(kDxfReaderKinds[i].first.front())];
        while (*at) ++at;
        *at = static_cast<uint8_t>(i + 1);
      }
    }
  };
  static const ByLetter kByLetter;
  if (type.empty()) return 0;
  for (const uint8_t* at = kByLetter.slots[static_cast<unsigned char>(type.front())]; *at; ++at)
    if (const std::string_view name = kDxfReaderKinds[*at - 1].first;
        name.size() == type.size() && DxfSameBytes(name.data(), type.data(), type.size()))
      return *at;
  return 0;
}

inline int16_t DxfReaderKind(std::string_view type) {
  const size_t slot = DxfReaderKindSlot(type);
  return slot ? kDxfReaderKinds[slot - 1].second : 0;
}

inline void DxfReaderSetCoord(point& p, int32_t code, double v) {
  if (code >= 10 && code <= 18) p.x = v;
  else if (code >= 20 && code <= 28) p.y = v;
  else p.z = v;
}

// The conversion of records (dxf_read_entity.cpp).
bool DxfReaderGather(DxfGroupReader& in, const DxfGroup& head, DxfRawRecord& raw);
void DxfReaderUnknown(DxfDrawing& d, std::string_view type);
bool DxfReaderEntity(DxfReadState& st, const DxfRawRecord& raw, int16_t kind, DxfEntity& e, bool& paper);
bool DxfReaderEntity(DxfReadState& st, const DxfRawRecord& raw, DxfEntity& e, bool& paper);

// The sections before and after the entities (dxf_read_sections.cpp).
bool DxfReaderEntities(DxfReadState& st, std::vector<DxfEntity>& list, std::vector<DxfEntity>* paper,
                       std::string_view endName, int listId);
void DxfReaderHeader(DxfReadState& st);
void DxfReaderTables(DxfReadState& st);
void DxfReaderBlocks(DxfReadState& st);
void DxfReaderObjects(DxfReadState& st);
// Gives the insert its filter's clip.
inline void DxfReaderTakeClip(DxfEntity& e, const DxfInsertClip& c) {
  e.clip = c.boundary;
  e.clipOn = c.on;
  e.clipPlanOnly = c.planOnly;
  e.clipLow = c.low;
  e.clipHigh = c.high;
}

// The layer of each name, for the resolution of every record and attribute:
// the walk of FindLayer folds the case of every layer's name for each one.
// It gives what FindLayer gives, the first layer of an equal name: names
// hash and compare with the case of their letters folded, and the first
// layer of a name holds its slot.
// It is made again when the list is another (moved or resized); the list
// is not changed while the records of one read or stream are resolved.
class DxfLayerIndex {
 public:
  const DxfLayer* Find(const DxfDrawing& d, std::string_view name) {
    const std::vector<DxfLayer>& layers = d.layers;
    if (layers.data() != data_ || layers.size() != size_) Make(layers);
    // Consecutive records mostly share their layer (an insert's attributes
    // always do in practice).
    if (last_ < size_ && DxfReaderSameName(layers[last_].name, name)) return &layers[last_];
    for (size_t at = Hash(name) & mask_; slots_[at]; at = (at + 1) & mask_) {
      const size_t i = slots_[at] - 1;
      if (DxfReaderSameName(layers[i].name, name)) {
        last_ = i;
        return &layers[i];
      }
    }
    return nullptr;
  }

 private:
  // Names that differ only in the case of their letters hash alike (bit 5
  // cleared folds a letter; other bytes that meet are only collisions).
  static size_t Hash(std::string_view s) {
    uint64_t h = 14695981039346656037ull;
    for (const char ch : s) h = (h ^ (static_cast<unsigned char>(ch) & 0xDFu)) * 1099511628211ull;
    return static_cast<size_t>(h ^ (h >> 29));
  }

  // Open addressing with twice the slots of layers: a slot holds a layer's
  // place plus one, 0 is empty. A name already held keeps its first layer.
  void Make(const std::vector<DxfLayer>& layers) {
    data_ = layers.data();
    size_ = layers.size();
    last_ = SIZE_MAX;
    size_t n = 16;
    while (n < 2 * layers.size()) n *= 2;
    mask_ = n - 1;
    slots_.assign(n, 0);
    for (size_t i = 0; i < layers.size(); ++i) {
      size_t at = Hash(layers[i].name) & mask_;
      while (slots_[at] && !DxfReaderSameName(layers[slots_[at] - 1].name, layers[i].name)) at = (at + 1) & mask_;
      if (!slots_[at]) slots_[at] = i + 1;
    }
  }

  const DxfLayer* data_ = nullptr;
  size_t size_ = SIZE_MAX;
  size_t last_ = SIZE_MAX;
  size_t mask_ = 0;
  std::vector<size_t> slots_;
};

// The resolution after reading (dxf_read_resolve.cpp).
void DxfReaderResolveOne(const DxfDrawing& d, DxfLayerIndex& layers, DxfEntity& e);
void DxfReaderResolve(DxfReadState& st, std::vector<DxfEntity>& list);

#pragma GCC visibility pop

}  // namespace krvn::dxf
