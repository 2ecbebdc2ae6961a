// "Bind XRefs to Symbols" for one DXF file: before the file is written,
// every reference of the drawing that can be bound gets a temporary symbol
// instance beside it, which the export writes as an INSERT of the bound
// drawing's block; the reference itself is then left out of the file. After
// the file, on every path, the temporary instances and the symbols the bind
// brought in are deleted again, so the drawing is as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/entity_record.h"

namespace krvn::dxf {

inline constexpr int32_t kMsgExportBindingXrefs = 5546;
inline constexpr int32_t kMsgExportBindProgress = 5542;
// The temporary mark of the instances the bind places.
inline constexpr uint8_t kExportBindMark = 1;

// What the bind of one file leaves for the clean-up: the symbols the drawing
// held before it.
struct ExportXrefBind {
  bool active = false;
  int32_t layerScope = 0;
  std::vector<std::string> symbolsBefore;
  // The layers the temporary instances were placed on, as they were before:
  // their extents and whether their last entity ended a group. The
  // instances gone, the layers take both back.
  struct LayerBefore {
    lgl_addr layer;
    point min;
    point max;
    lgl_addr last;
    bool lastEndsGroup;
  };
  std::vector<LayerBefore> layersBefore;
};

// Binds the references on the scope's layers of the active drawing that
// have their drawing loaded, lie in model space, show something, and are
// self references or "Self Xrefs Only" is off. Layer locks are kept.
ExportXrefBind BindXrefsForExport(int32_t layerScope);
// Deletes the temporary instances and the symbols the bind added that
// nothing uses any more; forgets the bound references.
void UnbindXrefsAfterExport(ExportXrefBind& bind);
// Whether the reference was bound for the file being written (it is then
// written as its symbol's INSERT, not as itself).
bool ExportXrefWasBound(const EntRecord& e);

}  // namespace krvn::dxf
