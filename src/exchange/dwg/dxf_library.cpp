// The pull service over one read DXF file.
#include "exchange/dwg/dxf_library.h"

#include <memory>
#include <set>

namespace krvn::dxf {

namespace {

struct DxfLibraryState {
  bool open = false;
  DxfDrawing drawing;
  // The file's bytes: the spaces' records are parsed from them one at a
  // time as the import asks (block definitions are read whole at open).
  std::string bytes;
  double scale = 1.0;
  std::unique_ptr<DxfEntityStream> stream;
  const std::vector<DxfEntity>* reading = nullptr;
  size_t next = 0;
  std::set<const DxfBlock*> deliveredBlocks;
  bool moveToOrigin = false;
  // A damage found while records were delivered, reported at close.
  DxfError damage;
};

DxfLibraryState& DxfLibrary() {
  static DxfLibraryState state;
  return state;
}

// A fresh state moved in leaves the file's bytes resident: a string that an
// empty one is moved into keeps its room (the empty one's characters are
// copied into it), and the bytes are the whole file, held by the static
// state until the next import. The swap hands the room to the temporary,
// which frees it.
void DxfLibraryReset() {
  DxfLibraryState& st = DxfLibrary();
  st = DxfLibraryState{};
  std::string().swap(st.bytes);
}

}  // namespace

int32_t InitAcadR(const std::string& fileName, const std::string& /*programFolder*/, DxfDwgRec& rec) {
  DxfLibraryReset();
  DxfLibraryState& st = DxfLibrary();
  rec.opened = false;
  const DxfError err = DxfReadFileDeferred(fileName, st.drawing, st.bytes);
  if (err) {
    rec.messageText = DxfErrorText(err);
    // A refused file is not closed by the import: nothing of it may stay.
    DxfLibraryReset();
    return -1;
  }
  st.open = true;
  rec.opened = true;
  // A mended damage is reported at close, as a damage found on delivery.
  if (!st.drawing.repairs.empty()) st.damage = st.drawing.repairs.front();
  return st.drawing.openResult;
}

void CloseAllR(DxfDwgRec& rec) {
  const DxfError damage = DxfLibrary().damage;
  if (damage && rec.messageText.empty()) rec.messageText = DxfErrorText(damage);
  DxfLibraryReset();
  rec.opened = false;
}

int32_t AcadNumEntities(const DxfDwgRec& /*rec*/) {
  const DxfLibraryState& st = DxfLibrary();
  if (!st.open) return -1;
  return st.drawing.modelCount + st.drawing.paperCount;
}

std::map<std::string, int32_t> AcadUnknownKinds() { return DxfLibrary().drawing.unknownKinds; }

int32_t AcadInsUnits() { return DxfLibrary().open ? DxfLibrary().drawing.header.insUnits : 0; }

double AcadDrawingScale() {
  const DxfLibraryState& st = DxfLibrary();
  return st.open ? st.drawing.unitFactor * st.scale : 1.0;
}

int32_t GetAcadLayers(std::vector<DxfLayer>& layers, std::string& currentLayer) {
  const DxfLibraryState& st = DxfLibrary();
  if (!st.open) return -1;
  layers = st.drawing.layers;
  currentLayer = st.drawing.header.currentLayer;
  return static_cast<int32_t>(layers.size());
}

void FreeLayerMem(std::vector<DxfLayer>& layers) { layers.clear(); }

std::vector<DxfLineType> GetAcadLineTypes() { return DxfLibrary().drawing.lineTypes; }

void FreeLineTypeMem(std::vector<DxfLineType>& lineTypes) { lineTypes.clear(); }

std::vector<DxfFontNode> GetFontList() {
  std::vector<DxfFontNode> fonts;
  for (const DxfTextStyle& s : DxfLibrary().drawing.styles) {
    DxfFontNode f;
    // The font's name: its file without the extension ("arial.ttf" is the
    // family the assignment finds as "arial").
    f.sourceName = s.fontFile.empty() ? s.name : s.fontFile;
    const size_t dot = f.sourceName.find_last_of('.');
    if (dot != std::string::npos && dot > 0 && f.sourceName.find_first_of("\\/", dot) == std::string::npos)
      f.sourceName.resize(dot);
    f.styleName = s.name;
    f.sourceTrueType = s.trueType;
    f.bold = s.bold;
    f.italic = s.italic;
    fonts.push_back(std::move(f));
  }
  return fonts;
}

void FreeFontList(std::vector<DxfFontNode>& fonts) { fonts.clear(); }

void SetMoveOrigin(bool move, double scale) {
  DxfLibraryState& st = DxfLibrary();
  st.moveToOrigin = move;
  if (!st.open || scale == 1.0 || !(scale > 0)) return;
  DxfDrawing& d = st.drawing;
  for (DxfBlock& b : d.blocks) {
    b.base = {b.base.x * scale, b.base.y * scale, b.base.z * scale};
    for (DxfEntity& e : b.entities) DxfScaleEntity(e, scale);
  }
  st.scale *= scale;
}

int32_t ReadBlocks(void* /*workArea*/) {
  DxfLibraryState& st = DxfLibrary();
  if (!st.open) return -1;
  st.deliveredBlocks.clear();
  return static_cast<int32_t>(st.drawing.blocks.size());
}

int32_t ReadSpace(const std::string& spaceName, DxfDwgRec& /*rec*/) {
  DxfLibraryState& st = DxfLibrary();
  st.reading = nullptr;
  st.next = 0;
  st.stream.reset();
  if (!st.open) return -1;
  if (spaceName != "*MODEL_SPACE" && spaceName != "*PAPER_SPACE") return -1;
  // A drawing whose model space and active layout hold nothing has its
  // content in another layout: the paper space is the first of them (by
  // tab order) that holds entities.
  if (spaceName == "*PAPER_SPACE" && st.drawing.modelCount == 0 && st.drawing.paperCount == 0) {
    for (const DxfLayout& layout : st.drawing.layouts) {
      const std::vector<DxfEntity>* list = st.drawing.LayoutEntities(layout);
      if (list && list != &st.drawing.paperSpace && !list->empty()) {
        st.reading = list;
        return 0;
      }
    }
  }
  st.stream = std::make_unique<DxfEntityStream>(st.bytes, st.drawing, spaceName == "*PAPER_SPACE", st.scale);
  return 0;
}

const DxfEntity* GetEntity(int32_t& status) {
  DxfLibraryState& st = DxfLibrary();
  if (st.stream) {
    status = 0;
    DxfEntity* e = st.stream->Next();
    if (!e) {
      // The open checked the records, so this is only a safeguard: a
      // damaged record ends the delivery as a failure, not as an end.
      if (st.stream->damage()) {
        if (!st.damage) st.damage = st.stream->damage();
        status = -1;
      }
      st.stream.reset();
      return nullptr;
    }
    if (e->block && (e->kind == kDxfInsert || e->kind == kDxfXrefInsert))
      e->blockFirstUse = st.deliveredBlocks.insert(e->block).second;
    return e;
  }
  if (!st.reading) {
    status = -1;
    return nullptr;
  }
  status = 0;
  if (st.next >= st.reading->size()) {
    st.reading = nullptr;
    return nullptr;
  }
  // Records are handed out from the drawing; the first-use mark is the only
  // thing delivery changes.
  DxfEntity& e = const_cast<DxfEntity&>((*st.reading)[st.next++]);
  if (e.block && (e.kind == kDxfInsert || e.kind == kDxfXrefInsert))
    e.blockFirstUse = st.deliveredBlocks.insert(e.block).second;
  return &e;
}

void FreeEntity(const DxfEntity* /*entity*/) {}

int32_t getAutoCADSheetCount() {
  const DxfLibraryState& st = DxfLibrary();
  return st.open ? static_cast<int32_t>(st.drawing.layouts.size()) : 0;
}

std::vector<DxfSheetRec> importSheets() {
  std::vector<DxfSheetRec> sheets;
  const DxfDrawing& d = DxfLibrary().drawing;
  for (size_t i = 0; i < d.layouts.size(); ++i) {
    DxfSheetRec s;
    s.name = d.layouts[i].name.empty() ? std::string(kDxfSheetReadError) : d.layouts[i].name;
    s.number = static_cast<int32_t>(i) + 1;
    s.layout = d.layouts[i];
    sheets.push_back(std::move(s));
  }
  return sheets;
}

void freeSheets(std::vector<DxfSheetRec>& sheets) { sheets.clear(); }

bool startSheetEntityGet(int32_t index, std::string& buffer) {
  DxfLibraryState& st = DxfLibrary();
  st.reading = nullptr;
  st.next = 0;
  st.stream.reset();
  if (!st.open || index < 0 || static_cast<size_t>(index) >= st.drawing.layouts.size()) return false;
  const DxfLayout& layout = st.drawing.layouts[static_cast<size_t>(index)];
  const std::vector<DxfEntity>* list = st.drawing.LayoutEntities(layout);
  if (list == &st.drawing.paperSpace) {
    // The active layout's records are the paper space's, parsed as asked.
    if (st.drawing.paperCount == 0) return false;
    buffer = layout.name;
    st.stream = std::make_unique<DxfEntityStream>(st.bytes, st.drawing, true, st.scale);
    return true;
  }
  if (!list || list->empty()) return false;
  buffer = layout.name;
  st.reading = list;
  return true;
}

int32_t getcenterradius() { return 0; }

}  // namespace krvn::dxf
