// "Bind XRefs to Symbols" for one DXF file: before the file is written,
// every reference of the drawing that can be bound gets a temporary symbol
// instance beside it, which the export writes as an INSERT of the bound
// drawing's block; the reference itself is then left out of the file. After
// the file, on every path, the temporary instances and the symbols the bind
// brought in are deleted again, so the drawing is as it was. The SketchUp
// export binds its references the same way, through the temporary bind
// below.
#pragma once

#include <cstdint>
#include <functional>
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

// Which of the references that can be bound (loaded, in model space,
// showing something) the bind takes.
using TempXrefFilter = std::function<bool(const EntRecord&)>;
// Called after each reference the bind tried: whether it was bound, and how
// many of how many are done.
using TempXrefStep = std::function<void(const EntRecord& xref, bool bound, int64_t done, int64_t count)>;

// Gives every reference on the scope's layers (kLayerScopeOn: the layers
// that are on; else all) that can be bound and that the filter takes (all,
// without one) a temporary instance of its symbol beside it, with the
// mark. Layer locks are kept.
ExportXrefBind BindXrefsTemporarily(int32_t layerScope, const TempXrefFilter& filter, uint8_t mark,
                                    const TempXrefStep& step = {});
// Deletes the temporary instances of the scope's layers and the symbols the
// bind added that nothing uses any more; the layers take back their extents
// and group ends. Does nothing for a bind that is not active.
void UnbindTemporaryXrefs(ExportXrefBind& bind);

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
