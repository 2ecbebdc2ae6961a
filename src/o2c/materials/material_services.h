// The material table as the lower layers and macros reach it: the drawing
// store asks for names, numbers and the carrying of materials between
// drawings through its material seam, and macros read the table through
// the exports.
#pragma once

namespace krvn {

// Fills the material services of the lower layers (names, numbers and the
// carrying of materials between drawings) and registers the exports.
void InstallMaterialTable();

}  // namespace krvn
