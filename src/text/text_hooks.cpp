#include "text/text_hooks.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "database/object_entities.h"
#include "database/text_object_fields.h"
#include "database/upcalls.h"
#include "fonts/font_name_lists.h"
#include "fonts/shx_export.h"
#include "fonts/ttf_fonts.h"

namespace krvn {

namespace {

class TextHooksImpl final : public TextHooks {
 public:
  void BuildFontNameLists() override { krvn::BuildFontNameLists(); }
  void ConvertChrFonts() override { ConvertChrFontsToShx(); }
  bool ObjectText(const EntRecord& e, std::string& text, std::string& fontName, uint8_t& fontKind,
                  double& size) override {
    const TKVEntityObj* obj = ent_istext(e) ? ObjectFromId(e.obj.obj) : nullptr;
    return obj && ParaObjectFields(*obj, text, fontName, fontKind, size);
  }
  bool TrueTypeMetrics(std::string_view family, int32_t& height, int32_t& width) override {
    TFontLogMetric m;
    if (!TrueTypeFamilyFind(family, m)) return false;
    height = m.lfHeight;
    width = m.lfWidth;
    return true;
  }
};
TextHooksImpl g_hooks;

}  // namespace

void InstallTextHooks() { SetTextHooks(&g_hooks); }

}  // namespace krvn
