// Objects written through their extraction layers.
#include "exchange/dwg/export_objects.h"

#include "core/settings.h"
#include "database/address_space.h"
#include "database/entity_transform.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/object_entities.h"
#include "exchange/dwg/export_entities.h"
#include "exchange/dwg/export_settings.h"
#include "geometry/matrix.h"
#include "database/symbol_table.h"

namespace krvn::dxf {

namespace {

// The walk modes of an object's generated entities.
constexpr int32_t kExtractModel = 1;
constexpr int32_t kExtractPlan = 2;

bool ExtractIdentity(const mat4& m) {
  mat4 id;
  setident(id);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (m.m[i][j] != id.m[i][j]) return false;
  return true;
}

// Each plain entity of one form of the object, moved by the walk's matrix,
// to the writer on the layer given.
int32_t ExportForm(TKVEntityObj* obj, const EntRecord& e, lgl_addr layer, int32_t mode) {
  int32_t written = 0;
  ObjDrawContext ctx;
  mat4 id;
  setident(id);
  objent_explode(
      obj, e, ctx, mode,
      [&](const EntRecord& produced, ObjDrawContext& c) {
        EntRecord out = produced;
        if (!ExtractIdentity(c.matrix)) ent_tranany(out, c.matrix, false, false, 0);
        out.layer = layer;
        ExportEntity(out);
        ++written;
      },
      id);
  return written;
}

// One form of the object onto the layer of that name, when the drawing has
// it; the layer is unlocked while the form is taken and locked as it was.
int32_t ExtractForm(TKVAddrSpace* space, TKVEntityObj* obj, const EntRecord& e, const std::string& layerName,
                    int32_t mode) {
  LyrRecord target;
  if (!FindLayerByFullName(space, space->firstLayer, layerName, target)) return 0;
  const lgl_addr layer = target.addr;
  const int32_t lock = target.lock;
  target.lock = -1;
  WriteLayerRecord(target, true);
  const int32_t written = ExportForm(obj, e, layer, mode);
  if (ReadLayerRecord(space, layer, target)) {
    target.lock = lock;
    WriteLayerRecord(target, true);
  }
  return written;
}

}  // namespace

int32_t ExportExtractedObject(const EntRecord& src) {
  if (src.kind < kEntObject || src.kind > kEntLastObject) return 0;
  const bool plan = Read_Ini_Bool("General", "Auto Extract 2D", true);
  const bool model = Read_Ini_Bool("General", "Auto Extract 3D", false);
  if (!plan && !model) return 0;
  EntRecord e = src;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) space = ActiveAddrSpace();
  if (!space) return 0;
  TKVEntityObj* obj = ObjectFromId(e.obj.obj);
  if (!obj) obj = objent_attach(e, e.kind, true, false);
  if (!obj) return 0;
  LyrRecord own;
  if (!ReadLayerRecord(space, e.layer, own)) return 0;
  const std::string base = GetFullLayerName(own);
  int32_t written = 0;
  if (plan && obj->CanCopy()) written += ExtractForm(space, obj, e, base + "_2d", kExtractPlan);
  if (model && obj->IsArch()) written += ExtractForm(space, obj, e, base + "_3d", kExtractModel);
  return written;
}

void ExportPictureEntity(const EntRecord& src) {
  const bool paragraph = src.kind == kEntPlainText || src.kind == kEntRtfText;
  if (!paragraph || DwgExportSettings().releaseCode != kRelease12) {
    ExportEntity(src);
    return;
  }
  EntRecord e = src;
  TKVEntityObj* obj = ObjectFromId(e.obj.obj);
  if (!obj) obj = objent_attach(e, e.kind, true, false);
  if (!obj) return;
  const lgl_addr layer = e.layer;  // by value: the record is packed
  ExportForm(obj, e, layer, kExtractPlan);
}

}  // namespace krvn::dxf
