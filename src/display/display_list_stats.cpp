// The display list's statistics line and the heap bytes it holds by kind.

#include "display/display_list.h"

#include <cstdio>
#include <string>

#include "core/messages.h"

namespace krvn {

// ---- statistics ------------------------------------------------------------------------

namespace {

void CountEntity(const DLEntity& d, DLStats& s) {
  ++s.entities;
  s.bytes += sizeof(DLEntity);
  if (d.main) {
    ++s.vectors;
    s.bytes += d.main->MemSize();
    if (d.main->Tag() == DLTag::Point) ++s.points;
  } else if (dl_lean_line(d)) {
    ++s.vectors;  // kept in the entry's own bytes
  }
  for (int32_t i = 0; i < d.ChildCount(); ++i) {
    const TDLObject* o = d.Child(i);
    switch (o->Tag()) {
      case DLTag::Entity: CountEntity(*static_cast<const DLEntity*>(o), s); break;
      case DLTag::Point:
        ++s.points;
        [[fallthrough]];
      case DLTag::Line:
      case DLTag::PolyPolygon:
      case DLTag::Hatch:
        ++s.vectors;
        s.bytes += static_cast<const TDLVectorData*>(o)->MemSize();
        break;
      case DLTag::TextBox: s.bytes += static_cast<const TDLTxtBoxInfo*>(o)->MemSize(); break;
      case DLTag::Fill: s.bytes += static_cast<const TDLRasterFillData*>(o)->MemSize(); break;
      case DLTag::RefInfo: s.bytes += sizeof(DLXRefSymbInfo); break;
    }
  }
}

// "%n ": thousands separators and two decimals, then a blank.
std::string FormatN(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string digits(buf);
  const size_t dot = digits.find('.');
  std::string whole = digits.substr(0, dot);
  const std::string frac = digits.substr(dot);
  std::string out;
  const size_t lead = whole[0] == '-' ? 1 : 0;
  for (size_t i = 0; i < whole.size(); ++i) {
    out += whole[i];
    const size_t left = whole.size() - i - 1;
    if (i >= lead && left > 0 && left % 3 == 0) out += ',';
  }
  return out + frac + " ";
}

}  // namespace

DLStats dl_stats(const KVDispList& l) {
  DLStats s;
  s.bytes = sizeof(KVDispList);
  for (int32_t i = 0; i < l.slot_list.Count(); ++i) {
    const DLEntity* d = l.slot_list[i];
    if (d) {
      CountEntity(*d, s);
    } else {
      s.bytes += 4;
    }
  }
  s.bytes += static_cast<int64_t>(l.index.Count()) * static_cast<int64_t>(sizeof(DLEntIndex));
  return s;
}

namespace {

int64_t Block(size_t bytes) { return static_cast<int64_t>(dl_pool_block_bytes(bytes)); }

int64_t VectorBlocks(const TDLObject& o) {
  switch (o.Tag()) {
    case DLTag::Point:
      return Block(static_cast<const TDLVectorData&>(o).format == kDLSingle ? sizeof(TDLSinglePoint)
                                                                               : sizeof(TDLDoublePoint));
    case DLTag::Line:
      return Block(static_cast<const TDLVectorData&>(o).format == kDLSingle ? sizeof(TDLSingleLine)
                                                                               : sizeof(TDLDoubleLine));
    case DLTag::PolyPolygon:
    case DLTag::Hatch: {
      const auto& pp = static_cast<const TDLPolyPolygon&>(o);
      const size_t data = static_cast<size_t>(pp.run_count) +
                          static_cast<size_t>(pp.vertex_count) * static_cast<size_t>(dl_vertex_format(pp.format).size);
      return Block(o.Tag() == DLTag::Hatch ? sizeof(TDLHatchVectors) : sizeof(TDLPolyPolygon)) +
             Block(std::max<size_t>(data, 1));
    }
    default: return 0;
  }
}

void MemoryOf(const DLEntity& d, DLMemory& m) {
  ++m.entities;
  m.entity_bytes += Block(sizeof(DLEntity));
  if (d.main) m.vector_bytes += VectorBlocks(*d.main);
  if (!d.children) return;
  m.other_bytes += static_cast<int64_t>(sizeof(*d.children) + d.children->capacity() * sizeof(TDLObject*));
  for (const TDLObject* o : *d.children) {
    switch (o->Tag()) {
      case DLTag::Entity: MemoryOf(*static_cast<const DLEntity*>(o), m); break;
      case DLTag::TextBox: m.other_bytes += Block(sizeof(TDLTxtBoxInfo)); break;
      case DLTag::Fill: m.other_bytes += static_cast<const TDLRasterFillData*>(o)->MemSize(); break;
      case DLTag::RefInfo: m.other_bytes += Block(sizeof(DLXRefSymbInfo)); break;
      default: m.vector_bytes += VectorBlocks(*o); break;
    }
  }
}

}  // namespace

DLMemory dl_memory(const KVDispList& l) {
  DLMemory m;
  for (int32_t i = 0; i < l.slot_list.Count(); ++i)
    if (const DLEntity* d = l.slot_list[i]) MemoryOf(*d, m);
  m.slot_bytes = static_cast<int64_t>(l.slot_list.Capacity() * sizeof(DLEntity*));
  m.index_bytes = static_cast<int64_t>(l.index.HeapBytes());
  m.spatial_bytes = static_cast<int64_t>(l.spatial.HeapBytes());
  m.row_bytes = static_cast<int64_t>(l.line_rows.capacity() * sizeof(DLLineRow));
  return m;
}

std::string dl_stats_text(const KVDispList& l) {
  const DLStats s = dl_stats(l);
  std::string line = std::to_string(s.entities) + " " + msg_get(2840) + ", " + std::to_string(s.vectors) + " " +
                     msg_get(2841) + ", " + std::to_string(s.points) + " " + msg_get(4619) + ", " +
                     FormatN(static_cast<double>(s.bytes) / 1048576.0) + " " + msg_get(2842);
  if (line.size() > 81) line.resize(81);
  return line;
}

}  // namespace krvn
