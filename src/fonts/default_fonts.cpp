#include "fonts/default_fonts.h"

#include "core/global_state.h"

namespace krvn {

TDefaultFonts DefaultFonts;

namespace {

void ResetDefaultFonts() { DefaultFonts = TDefaultFonts(); }

KRVN_GLOBAL_RESET(&ResetDefaultFonts);

}  // namespace

}  // namespace krvn
