// The macro language's built-ins for annotations: dimensions computed and
// shown from three points, the text a dimension shows, and the sizes of
// texts, dimensions, symbol instances and text objects held in paper units.
// A dimension keeps its paper-size flag in bit 0 of its display flags,
// every other kind in bit 0 of its scale-dependence byte (the flags of the
// entity popup's scale-dependence item, which these built-ins share).
#include <cmath>
#include <cstdint>
#include <string>

#include "core/preferences.h"
#include "database/dimension_scale.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/object_entities.h"
#include "database/paper_scale.h"
#include "database/text_object_fields.h"
#include "display/redraw.h"
#include "macro/builtins/builtin_dispatch.h"
#include "macro/builtins/builtin_operands.h"
#include "macro/builtins/macro_builtins.h"
#include "database/context_entity_flags.h"
#include "text/dimensions/dim_entity.h"
#include "text/dimensions/dim_regen.h"
#include "text/dimensions/dim_shown_text.h"

namespace krvn {

namespace {
namespace evm_annotations {

using namespace evm_operands;

// Below this the two reals a computed dimension derives from its points
// are rounding noise of an axis-parallel dimension.
constexpr double kDimTiny = 1e-5;
// A dimension's text goes into a string variable of 80 characters (81
// bytes with its length); the variable is named by its address alone, so
// no room is known beyond that.
constexpr int32_t kDimTextChars = 80;

void BuiltinCalcdim(int32_t&) {
  const point p3 = PopPnt();
  const point p2 = PopPnt();
  const point p1 = PopPnt();
  const int32_t address = PopAddr();
  ChangeEnt(address, [&](EntRecord& e) {
    DimEntInit(e, p1, p2, p3);
    EntDimension d = e.dim;
    if (std::fabs(d.txtangle) < kDimTiny) d.txtangle = 0;
    if (std::fabs(d.measlen) < kDimTiny) d.measlen = 0;
    e.dim = d;
    // Shown, not stored: nothing enters the display list.
    ent_draw_dl(e, 1, false);
  });
}

void BuiltinDimText(int32_t&) {
  const int32_t s = PopAddr();
  const EntRecord e = ReadEnt(PopAddr());
  if (Failed() || e.kind != kEntDimension) return;
  evm_wrstr(s, DimShownText(e), kDimTextChars);
}

// The annotation sizes of e converted between drawing and paper units at
// the current plot scale; kinds without such sizes only change their flag.
void ConvertPaperSizes(EntRecord& e, bool toPaper) {
  switch (e.kind) {
    case kEntDimension:
      ent_scaledep(e, toPaper, true);
      break;
    case kEntText: {
      const double size = e.text.size;
      e.text.size = cvpaperdis(false, toPaper, size);
      break;
    }
    case kEntSymbol: {
      mat4 m = e.matrix;
      matpaperscale(m, false, toPaper);
      e.matrix = m;
      const double spacing = e.spacing;
      e.spacing = spacing * cvpaperdis(false, toPaper, 1.0);
      break;
    }
    case kEntPlainText:
    case kEntRtfText: {
      // The macro's record carries no live object: the stored one is
      // loaded for the conversion.
      EntRecord stored;
      if (!isnil(e.addr) && ent_get(stored, e.addr, true)) e.obj.obj = stored.obj.obj;
      TKVEntityObj* obj = ObjectFromId(e.obj.obj);
      if (!obj) break;
      ParaObjectConvertSizes(*obj, true, [toPaper](double v) { return cvpaperdis(false, toPaper, v); });
      obj->ClearEntities(false, true);
      break;
    }
    default:
      break;
  }
}

void BuiltinEntPaperscale(int32_t&) {
  const int32_t address = PopAddr();
  const bool toPaper = evm_popbool();
  ChangeEnt(address, [toPaper](EntRecord& e) {
    if (EntScaleDependent(e) == toPaper) return false;
    ConvertPaperSizes(e, toPaper);
    SetEntScaleDependent(e, toPaper);
    ent_update(e);
    return true;
  });
}

void BuiltinEntIspaper(int32_t&) {
  const EntRecord e = ReadEnt(PopAddr());
  if (!Failed()) evm_pushbool(EntScaleDependent(e));
}

// The dimension line's point: recomputed by the regeneration for a
// dimension in drawing units; a paper-unit dimension keeps its stored
// point, taken to drawing size when its own scaling byte asks for it.
// Other kinds have no such point and leave p as it was.
void BuiltinEntRefpnt(int32_t&) {
  const int32_t p = PopAddr();
  EntRecord e = ReadEnt(PopAddr());
  if (Failed() || e.kind != kEntDimension) return;
  point r{};
  if (!EntScaleDependent(e)) {
    DimRecompute(e);
    const point p3 = e.dim.p3;
    r = p3;
  } else {
    const point p3 = e.dim.p3;
    r = p3;
    if (Prefs.ScaleDependentDimPt3 && e.scaledep != 0) r = ent_scalepoint(r, e, false, false);
  }
  evm_wrpnt(p, r);
}

}  // namespace evm_annotations
}  // namespace

void RegisterAnnotationBuiltins() {
  using namespace evm_annotations;
  RegisterEvmEntries({
      {1, 238, &BuiltinCalcdim},
      {2, 128, &BuiltinDimText},
      {2, 154, &BuiltinEntPaperscale},
      {2, 155, &BuiltinEntIspaper},
      {2, 156, &BuiltinEntRefpnt},
  });
}

}  // namespace krvn
