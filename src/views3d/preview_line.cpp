#include "views3d/preview_line.h"

#include "core/drawing_state.h"
#include "database/entity_valid.h"
#include "display/redraw.h"
#include "display/view_routines.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr int32_t kPreviewLineColour = 8;
constexpr int32_t kPreviewLineDashed = 3;
constexpr double kPreviewLineDashPixels = 16.0;
// Any mode but 0 and 1 draws by XOR.
constexpr int32_t kPreviewXor = -1;

}  // namespace

void preview_line_draw(int32_t /*mode*/, const EntRecord& line) {
  if (line.kind != kEntLine && line.kind != kEntLine3D) return;
  if (!ent_valid(line, true, true)) return;
  const point p1 = line.line.p1;
  const point p2 = line.line.p2;
  if (samepnt2(p1, p2, 1e-12)) return;
  EntRecord e = line;
  e.color = kPreviewLineColour;
  e.ltype = kPreviewLineDashed;
  e.weight = 1;
  double dash = 0.0;
  px_to_dwg_len(dash, kPreviewLineDashPixels);
  e.spacing = dash;
  // Showing and removing are the same XOR drawing: removing in the
  // background colour would also wipe what lies under the line.
  const bool shown = SavevarLineTypesShown();
  SetSavevarLineTypesShown(true);
  ent_draw_dl(e, kPreviewXor, false);
  SetSavevarLineTypesShown(shown);
}

}  // namespace krvn
