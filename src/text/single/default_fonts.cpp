#include "text/single/default_fonts.h"

#include "core/global_state.h"

namespace krvn {

TDefaultFonts DefaultFonts;

namespace {

void ResetDefaultFonts() { DefaultFonts = TDefaultFonts(); }

const GlobalResetRegistration kReset(&ResetDefaultFonts);

}  // namespace

}  // namespace krvn
