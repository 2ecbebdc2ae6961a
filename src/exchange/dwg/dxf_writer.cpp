// The DXF writer. Tables and the header are kept as records until the file
// is saved; entities are formatted as they arrive, into the text of the
// block being filled or of model space, so memory grows with the output
// and not with copies of the records. Handles are given as entities arrive;
// the fixed objects of a 2000 file take the low handles. Here: the calls
// of the export; the parts are dxf_write_*.cpp.
#include "exchange/dwg/dxf_writer.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "exchange/dwg/dxf_write_state.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace krvn::dxf {

bool InitAcadW(const std::string&, std::string& errorText) {
  dxf_write::Wr() = dxf_write::Writer{};
  dxf_write::Wr().initialised = true;
  errorText.clear();
  return true;
}

bool CreateNewFile(std::string& errorText, int32_t releaseCode) {
  dxf_write::Writer& w = dxf_write::Wr();
  if (!w.initialised) {
    errorText = "The DXF writer was not initialised.";
    return false;
  }
  w = dxf_write::Writer{};
  w.initialised = true;
  w.open = true;
  w.release = releaseCode == 12 ? 12 : 15;
  return true;
}

int32_t WrittenRelease() { return dxf_write::Wr().release; }

const std::map<std::string, int32_t>& WriterLeftOut() { return dxf_write::Wr().leftOut; }

bool AddKrvnHeader(const ExportHeaderRec& header, bool, std::string& errorText) {
  if (!dxf_write::Wr().open) {
    errorText = "No DXF file is open.";
    return false;
  }
  dxf_write::Wr().header = header;
  return true;
}

bool AddKrvnLayers(const std::vector<ExportLayerNode>& layers, std::string& errorText) {
  if (!dxf_write::Wr().open) {
    errorText = "No DXF file is open.";
    return false;
  }
  for (const ExportLayerNode& n : layers) dxf_write::AddLayer(n);
  dxf_write::EnsureLayerZero();
  return true;
}

bool CreateNewBlock(const std::string& name, const std::string&) {
  dxf_write::Writer& w = dxf_write::Wr();
  const std::string cut = dxf_write::Cut(name, kExpNameMax);
  if (!w.open || cut.empty() || BlockAlreadyExists(cut)) return false;
  // A block written on demand while another is filled (a nested instance,
  // a dimension inside a symbol): the outer one continues after it.
  if (w.openBlock >= 0) w.outerBlocks.push_back(w.openBlock);
  dxf_write::Block b;
  b.name = cut;
  b.record = dxf_write::NewHandle();
  b.begin = dxf_write::NewHandle();
  b.end = dxf_write::NewHandle();
  w.blockNames.insert(b.name);
  w.blocks.push_back(std::move(b));
  w.openBlock = static_cast<int32_t>(w.blocks.size() - 1);
  return true;
}

void AddKrvnEntity(const ExportEntityRec& rec) {
  dxf_write::Writer& w = dxf_write::Wr();
  if (!w.open || rec.type == kExpNone) return;
  if (!dxf_write::RecordFinite(rec)) {
    ++w.skipped;
    return;
  }
  if (rec.type == kExpXref) {
    // The reference's block, made once, and its layers; then its insert.
    const std::string name = dxf_write::Cut(rec.blockName, kExpNameMax);
    if (name.empty()) return;
    if (!BlockAlreadyExists(name)) {
      dxf_write::Block b;
      b.name = name;
      b.path = rec.text;
      b.flags = 4;
      b.record = dxf_write::NewHandle();
      b.begin = dxf_write::NewHandle();
      b.end = dxf_write::NewHandle();
      w.blockNames.insert(b.name);
      w.blocks.push_back(std::move(b));
      for (const ExportLayerNode& l : rec.xrefLayers) {
        ExportLayerNode n = l;
        n.name = rec.tag + "|" + l.name;
        dxf_write::AddLayer(n);
      }
    }
    ExportEntityRec insert = rec;
    insert.type = kExpInsert;
    insert.xrefLayers.clear();
    AddKrvnEntity(insert);
    return;
  }
  std::string& target = w.openBlock >= 0 ? w.blocks[static_cast<size_t>(w.openBlock)].text : w.model;
  if (dxf_write::LayerIndex(dxf_write::Cut(rec.layer, kExpLayerNameMax)) < 0) {
    ExportLayerNode n;
    n.name = rec.layer.empty() ? std::string("0") : rec.layer;
    dxf_write::AddLayer(n);
  }
  dxf_write::WriteEntity(target, rec);
}

void EndBlock(int32_t flags) {
  dxf_write::Writer& w = dxf_write::Wr();
  if (w.openBlock < 0) return;
  w.blocks[static_cast<size_t>(w.openBlock)].flags = flags;
  w.openBlock = -1;
  if (!w.outerBlocks.empty()) {
    w.openBlock = w.outerBlocks.back();
    w.outerBlocks.pop_back();
  }
  w.sequenceOwner = 0;
}

bool BlockAlreadyExists(const std::string& name) {
  return dxf_write::Wr().blockNames.count(dxf_write::Cut(name, kExpNameMax)) != 0;
}

bool AddKrvnDimStyle(const DimStyleRec& rec, int32_t number, std::string& errorText) {
  dxf_write::Writer& w = dxf_write::Wr();
  if (!w.open) {
    errorText = "No DXF file is open.";
    return false;
  }
  bool finite = dxf_write::FiniteP(rec.direction) && dxf_write::Finite(rec.arrowSize) &&
                dxf_write::Finite(rec.text.height) && dxf_write::Finite(rec.lengthFactor) &&
                dxf_write::Finite(rec.rounding);
  for (double v : rec.values) finite = finite && dxf_write::Finite(v);
  const DimStyleSizes& z = rec.sizes;
  for (double v : {z.textHeight, z.arrowSize, z.arrowWidth, z.tickSize, z.extensionOffset, z.extensionBeyond,
                   z.textGap, z.baselineStep, z.overrun, z.plusTolerance, z.minusTolerance})
    finite = finite && dxf_write::Finite(v);
  if (!finite) {
    errorText = "The dimension style " + DimStyleName(number) + " holds a value that is not a number.";
    return false;
  }
  for (const dxf_write::DimStyle& d : w.dimStyles)
    if (d.number == number) {
      errorText = "The dimension style " + DimStyleName(number) + " exists already.";
      return false;
    }
  dxf_write::DimStyle d;
  d.number = number;
  d.rec = rec;
  d.textStyle = dxf_write::TextStyleName(rec.text);
  d.handle = dxf_write::NewHandle();
  w.dimStyles.push_back(std::move(d));
  return true;
}

std::string DimStyleName(int32_t number) { return "KVDIM" + std::to_string(number); }

void AddComplexLinetype(const ComplexLinetypeRec& rec) {
  dxf_write::Writer& w = dxf_write::Wr();
  if (!w.open) return;
  ComplexLinetypeRec r = rec;
  r.name = dxf_write::Cut(r.name, kExpNameMax);
  r.shapeFile = dxf_write::Cut(r.shapeFile, kExpNameMax);
  if (r.name.empty()) return;
  for (const dxf_write::Linetype& lt : w.linetypes)
    if (lt.rec.name == r.name) return;
  if (r.number > 0 && dxf_write::R2000() && !r.straight && dxf_write::ShapeStyleHandle(r.shapeFile) == 0)
    w.shapeStyles.push_back(dxf_write::ShapeStyle{r.shapeFile, dxf_write::NewHandle()});
  w.linetypes.push_back(dxf_write::Linetype{r, dxf_write::NewHandle()});
}

bool TestCreateLayer(const std::string& name) {
  if (!dxf_write::Wr().open || name.empty()) return false;
  ExportLayerNode n;
  n.name = name;
  dxf_write::AddLayer(n);
  return true;
}

void SettoModelSpace() {
  dxf_write::Writer& w = dxf_write::Wr();
  while (w.openBlock >= 0) EndBlock(0);
  w.outerBlocks.clear();
  w.openBlock = -1;
}

void UpdateLayers(const std::vector<ExportLayerNode>& layers, const std::string& currentLayer) {
  dxf_write::Writer& w = dxf_write::Wr();
  if (!w.open) return;
  for (const ExportLayerNode& n : layers) {
    const int32_t i = dxf_write::LayerIndex(dxf_write::Cut(n.name, kExpLayerNameMax));
    if (i < 0) {
      dxf_write::AddLayer(n);
    } else {
      ExportLayerNode& known = w.layers[static_cast<size_t>(i)];
      known.colour = n.colour;
      // A symbol's node of the same layer names no line type of its own.
      if (!n.lineType.empty() && n.lineType != "CONTINUOUS") known.lineType = n.lineType;
      known.on = n.on;
      known.locked = n.locked;
      known.used = known.used || n.used;
    }
  }
  dxf_write::EnsureLayerZero();
  const std::string current = dxf_write::Cut(currentLayer, kExpLayerNameMax);
  w.currentLayer = current.empty() || dxf_write::LayerIndex(current) < 0 ? std::string("0") : current;
}

bool SaveFile(const std::string& fileName, std::string& errorText) {
  dxf_write::Writer& w = dxf_write::Wr();
  if (!w.open) {
    errorText = "No DXF file is open.";
    return false;
  }
  while (w.openBlock >= 0) EndBlock(0);
  dxf_write::DefineArrowBlocks();
  dxf_write::DefineTerminatorBlocks();
  dxf_write::EnsureLayerZero();
  std::string head, tail;
  dxf_write::DocumentAround(head, tail);
  // The model space's text is the bulk of the file; the replacement writes
  // one string, beside the target and renamed over it, so that a failed
  // save keeps an earlier file of the name.
  std::string document = std::move(head);
  document.reserve(document.size() + w.model.size() + tail.size());
  document += w.model;
  document += tail;
  if (const int err = platform::ReplaceFile(platform::ToNativePath(fileName), document); err != 0) {
    errorText = "The file " + fileName + " cannot be written: " + std::strerror(err);
    return false;
  }
  return true;
}

void CloseAllW(std::string&) {
  const int32_t skipped = dxf_write::Wr().skipped;
  dxf_write::Wr() = dxf_write::Writer{};
  // The model space's text is the bulk of the file, and the fresh writer's
  // empty text moved over it keeps its room in the static writer until the
  // next export: the swap hands that room to the temporary, which frees it.
  std::string().swap(dxf_write::Wr().model);
  dxf_write::Wr().skipped = skipped;
}

int32_t SkippedNonFinite() { return dxf_write::Wr().skipped; }

}  // namespace krvn::dxf
