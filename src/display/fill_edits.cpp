#include "display/fill_edits.h"

#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/export_registry.h"
#include "database/layers.h"
#include "display/fill_images.h"
#include "display/single_entity_draw.h"
#include "style_tables/fills/fill_attributes.h"

namespace krvn {

bool UpdateFillBmpEntityAttribute(EntRecord& e, bool add, AtrRecord atr, bool eraseFirst, bool drawAfterwards) {
  TKVAddrSpace* space = FillSpaceOf(e);
  // The entity is written back at the end; on a layer that refuses it the
  // old fill must not be gone already.
  if (!lyr_writable(e.layer, space)) return false;
  AtrRecord old;
  const bool had = FindFillAttribute(e, old);
  const bool adds = add && EntityKindCanFill(e.kind);
  // An entity that neither loses nor gains a fill is not written (and
  // leaves no undo step behind).
  if (!had && !adds) return false;
  if (eraseFirst) ent_draw_dl(e, 0, true);
  if (had) atr_delent(old, e);
  if (adds) atr_link2entin(atr, e, space);
  const bool ok = ent_update(e);
  if (drawAfterwards) ent_draw_dl(e, 1, true);
  return ok;
}

void DeleteFillBmpAttribute(EntRecord& e) {
  AtrRecord old;
  if (!FindFillAttribute(e, old)) return;
  if (!lyr_writable(e.layer, FillSpaceOf(e))) return;
  ent_draw_dl(e, 0, true);
  atr_delent(old, e);
  ent_update(e);
  ent_draw_dl(e, 1, true);
}

int32_t ApplyFillToSelection(ModeRecord mode, bool add, const AtrRecord& atr) {
  mode_lyrlocked(mode, false);
  int32_t changed = 0;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, mode); ent_get(e, a, false);) {
    ent_next(a, e, mode);
    if (UpdateFillBmpEntityAttribute(e, add, atr, true, true)) ++changed;
  }
  return changed;
}

void RegisterFillExports() {
  KRVN_REGISTER_EXPORT("InitSolidFillAttribute", &InitSolidFillAttribute,
                       "void InitSolidFillAttribute(AtrRecord& rec, int32_t fillColour, int32_t patternStyle, "
                       "int32_t patternColour)");
  KRVN_REGISTER_EXPORT("InitBitmapAttribute", &InitBitmapAttribute,
                       "void InitBitmapAttribute(AtrRecord& rec, FillSettings settings)");
  KRVN_REGISTER_EXPORT("UpdateFillBmpEntityAttribute", &UpdateFillBmpEntityAttribute,
                       "bool UpdateFillBmpEntityAttribute(EntRecord& e, bool add, AtrRecord atr, bool eraseFirst, "
                       "bool drawAfterwards)");
  KRVN_REGISTER_EXPORT("DeleteFillBmpAttribute", &DeleteFillBmpAttribute, "void DeleteFillBmpAttribute(EntRecord& e)");
  KRVN_REGISTER_EXPORT("ImgFileExists", &ImgFileExists, "bool ImgFileExists(std::string& name)");
}

}  // namespace krvn
