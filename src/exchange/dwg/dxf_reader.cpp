// Reading of ASCII DXF sections into the import's records. Each entity is
// first gathered as its list of groups, then converted by its kind; the
// groups' texts point into the file's bytes, which live for the whole read.
// Here: the sections in turn, the clip boundaries, the resolution and the
// units of one read, and the file's opening, which mends a section left
// open; the parts are dxf_read_*.cpp and dxf_entity_stream.cpp.
#include "exchange/dwg/dxf_reader.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/messages.h"
#include "exchange/dwg/dxf_read_state.h"
#include "platform/paths.h"

namespace krvn::dxf {

DxfError DxfRead(std::string_view bytes, DxfDrawing& drawing, bool deferEntities) {
  drawing = DxfDrawing{};
  DxfGroupReader in(bytes);
  DxfReadState st(in, drawing);
  DxfGroup g;
  bool sawSection = false;
  bool sawEof = false;
  while (!sawEof && in.Next(g)) {
    if (g.code != 0) {
      if (!sawSection) in.Fail(kMsgDxfNotDxf, g.line);
      continue;
    }
    if (g.value.substr(0, 3) == "EOF") {
      sawEof = true;
      break;
    }
    if (g.value.substr(0, 7) != "SECTION") {
      if (!sawSection) {
        in.Fail(kMsgDxfNotDxf, g.line);
        break;
      }
      // Groups between one section's end and the next section (a second
      // ENDSEC, records after a section ended early) are passed over; the
      // sections around them stand and the report names the damage.
      drawing.repairs.push_back({kMsgDxfSectionOpen, g.line});
      DxfGroup q;
      while (in.Next(q))
        if (q.code == 0 && (q.value.substr(0, 7) == "SECTION" || q.value.substr(0, 3) == "EOF")) {
          in.Unread();
          break;
        }
      continue;
    }
    sawSection = true;
    DxfGroup name;
    if (!in.Next(name) || name.code != 2) {
      in.Fail(kMsgDxfSectionOpen, g.line);
      break;
    }
    const std::string_view section = name.value.substr(0, name.value.find_last_not_of(" \t") + 1);
    if (section == "HEADER") DxfReaderHeader(st);
    else if (section == "TABLES") DxfReaderTables(st);
    else if (section == "BLOCKS") DxfReaderBlocks(st);
    else if (section == "ENTITIES" && deferEntities) {
      // Every record is parsed once here, so that a damaged file fails to
      // open and stores nothing; the import then parses them again one at a
      // time instead of keeping them all.
      drawing.deferred = true;
      drawing.entitiesSections.push_back({in.pos(), in.line()});
      size_t endPos = 0;
      int32_t endLine = 0;
      const DxfError err = DxfEntityStream::Check(bytes, drawing, endPos, endLine);
      if (err) in.Fail(err.message, err.line);
      else in = DxfGroupReader(bytes, endPos, endLine);
    }
    else if (section == "ENTITIES")
      DxfReaderEntities(st, drawing.modelSpace, &drawing.paperSpace, "ENDSEC", -1);
    else if (section == "OBJECTS") DxfReaderObjects(st);
    else {
      // CLASSES, THUMBNAILIMAGE, ACDSDATA and the like: skipped whole.
      DxfGroup q;
      bool closed = false;
      while (in.Next(q))
        if (q.code == 0 && q.value.substr(0, 6) == "ENDSEC") {
          closed = true;
          break;
        }
      if (!closed && !in.error()) in.Fail(kMsgDxfSectionOpen, g.line);
    }
    if (in.error()) break;
  }
  if (!in.error() && !sawSection) in.Fail(kMsgDxfNotDxf, in.line() > 0 ? 1 : 0);
  if (in.error()) {
    const DxfError err = in.error();
    drawing = DxfDrawing{};
    return err;
  }

  // Insert clip boundaries: insert -> extension dictionary -> "ACAD_FILTER"
  // -> "SPATIAL" -> the filter.
  for (const DxfReadState::XdictOwner& owner : st.xdictOwners) {
    const auto d1 = st.dictionaries.find(owner.handle);
    if (d1 == st.dictionaries.end()) continue;
    const auto f1 = d1->second.find("ACAD_FILTER");
    if (f1 == d1->second.end()) continue;
    const auto d2 = st.dictionaries.find(f1->second);
    if (d2 == st.dictionaries.end()) continue;
    const auto f2 = d2->second.find("SPATIAL");
    if (f2 == d2->second.end()) continue;
    const auto filter = st.spatialFilters.find(f2->second);
    if (filter == st.spatialFilters.end()) continue;
    if (owner.list >= static_cast<int>(drawing.blocks.size())) continue;
    std::vector<DxfEntity>& list = owner.list == -1   ? drawing.modelSpace
                                   : owner.list == -2 ? drawing.paperSpace
                                                      : drawing.blocks[static_cast<size_t>(owner.list)].entities;
    if (owner.index >= list.size()) continue;
    DxfReaderTakeClip(list[owner.index], filter->second);
  }

  // For deferred entities: every extension dictionary that leads to a filter.
  for (const auto& [handle, names] : st.dictionaries) {
    const auto f1 = names.find("ACAD_FILTER");
    if (f1 == names.end()) continue;
    const auto d2 = st.dictionaries.find(f1->second);
    if (d2 == st.dictionaries.end()) continue;
    const auto f2 = d2->second.find("SPATIAL");
    if (f2 == d2->second.end()) continue;
    const auto filter = st.spatialFilters.find(f2->second);
    if (filter == st.spatialFilters.end()) continue;
    drawing.insertClips[handle] = filter->second;
  }

  for (DxfBlock& b : drawing.blocks) DxfReaderResolve(st, b.entities);
  DxfReaderResolve(st, drawing.modelSpace);
  DxfReaderResolve(st, drawing.paperSpace);
  std::stable_sort(drawing.layouts.begin(), drawing.layouts.end(),
                   [](const DxfLayout& a, const DxfLayout& b) { return a.tabOrder < b.tabOrder; });

  // Units: metric files open as millimetres.
  const int32_t u = drawing.header.insUnits;
  if (u == 4 || u == 5 || u == 6 || (u == 0 && drawing.header.measurement == 1)) drawing.openResult = kDxfOpenMetric;
  else if (u == 2) drawing.openResult = kDxfOpenFeet;
  else if (u == 1) drawing.openResult = kDxfOpenInches;
  else drawing.openResult = kDxfOpenNoUnits;
  drawing.unitFactor = u == 5 ? 10.0 : u == 6 ? 1000.0 : 1.0;
  if (drawing.unitFactor != 1.0) {
    const double f = drawing.unitFactor;
    for (DxfBlock& b : drawing.blocks) {
      b.base = {b.base.x * f, b.base.y * f, b.base.z * f};
      for (DxfEntity& e : b.entities) DxfScaleEntity(e, f);
    }
    for (DxfEntity& e : drawing.modelSpace) DxfScaleEntity(e, f);
    for (DxfEntity& e : drawing.paperSpace) DxfScaleEntity(e, f);
  }
  return {};
}

namespace {

// A file whose section runs into the next section or into the end marker
// without its ENDSEC: the bytes with the missing ENDSEC put back, and the
// line of the first group that found the section open. False when nothing
// is missing or the damage is of another kind (a group that cannot be read,
// a file that just stops): those stay refused.
bool DxfRepairOpenSections(std::string_view bytes, std::string& out, DxfError& where) {
  DxfGroupReader in(bytes);
  out.clear();
  where = {};
  bool inSection = false;
  size_t copied = 0;
  DxfGroup g;
  for (;;) {
    const size_t before = in.pos();
    if (!in.Next(g)) break;
    if (g.code != 0) continue;
    std::string_view v = g.value;
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.remove_suffix(1);
    const bool section = v == "SECTION", eof = v == "EOF";
    if ((section || eof) && inSection) {
      out.append(bytes.substr(copied, before - copied));
      if (!out.empty() && out.back() != '\n') out += '\n';
      out += "  0\nENDSEC\n";
      copied = before;
      if (!where) where = {kMsgDxfSectionOpen, g.line};
    }
    if (section) inSection = true;
    else if (v == "ENDSEC") inSection = false;
    if (eof) break;
  }
  if (in.error() || !where) return false;
  out.append(bytes.substr(copied));
  return true;
}

}  // namespace

DxfError DxfReadFile(const std::string& fileName, DxfDrawing& drawing) {
  drawing = DxfDrawing{};
  const std::string upper = DxfReaderUpper(fileName);
  if (upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".DWG") == 0) return {kMsgDxfDwgRefused, 0};
  // Program-form names (or native ones) through the path layer; the size
  // cap keeps a hostile file from exhausting memory.
  std::string data;
  if (platform::ReadWholeFile(fileName, data, int64_t{2} << 30) != 0) return {kMsgDxfNotDxf, 0};
  const std::string_view bytes(data);
  if (bytes.substr(0, 4) == "AC10") return {kMsgDxfDwgRefused, 0};
  if (DxfIsBinary(bytes)) {
    // The same groups in another encoding: read as their text.
    std::string text;
    DxfError cut;
    DxfBinaryToText(bytes, text, cut);
    const DxfError read = DxfRead(text, drawing);
    return read ? read : cut;
  }
  if (bytes.substr(0, 18) == "AutoCAD Binary DXF") return {kMsgDxfBinaryRefused, 0};
  const DxfError err = DxfRead(bytes, drawing);
  std::string repaired;
  DxfError where;
  if (err.message != kMsgDxfSectionOpen || !DxfRepairOpenSections(bytes, repaired, where)) return err;
  if (const DxfError again = DxfRead(repaired, drawing)) return again;
  drawing.repairs.push_back(where);
  return {};
}

DxfError DxfReadFileDeferred(const std::string& fileName, DxfDrawing& drawing, std::string& bytes) {
  drawing = DxfDrawing{};
  bytes.clear();
  const std::string upper = DxfReaderUpper(fileName);
  if (upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".DWG") == 0) return {kMsgDxfDwgRefused, 0};
  if (platform::ReadWholeFile(fileName, bytes, int64_t{2} << 30) != 0) return {kMsgDxfNotDxf, 0};
  const std::string_view view(bytes);
  if (view.substr(0, 4) == "AC10") return {kMsgDxfDwgRefused, 0};
  if (DxfIsBinary(view)) {
    std::string text;
    DxfError cut;
    DxfBinaryToText(view, text, cut);
    bytes = std::move(text);
    const DxfError read = DxfRead(bytes, drawing, true);
    return read ? read : cut;
  }
  if (view.substr(0, 18) == "AutoCAD Binary DXF") return {kMsgDxfBinaryRefused, 0};
  const DxfError err = DxfRead(view, drawing, true);
  std::string repaired;
  DxfError where;
  if (err.message != kMsgDxfSectionOpen || !DxfRepairOpenSections(view, repaired, where)) return err;
  // The streams read the repaired bytes from now on.
  bytes = std::move(repaired);
  if (const DxfError again = DxfRead(bytes, drawing, true)) return again;
  drawing.repairs.push_back(where);
  return {};
}

std::string_view DxfKindName(int16_t kind) {
  if (kind == kDxfXrefInsert) return "INSERT";
  for (const auto& [name, k] : kDxfReaderKinds)
    if (k == kind) return name;
  return "?";
}

std::string DxfErrorText(const DxfError& error) {
  if (!error) return {};
  if (error.message == kMsgDxfDwgRefused || error.message == kMsgDxfBinaryRefused) return msg_get(error.message);
  return msg_get(kMsgDxfDamagedAtLine) + " " + std::to_string(error.line) + ": " + msg_get(error.message);
}

}  // namespace krvn::dxf
