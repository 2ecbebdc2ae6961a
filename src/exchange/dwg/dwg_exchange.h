// The drawing-interchange part of the shell's exchange services: files of
// another program imported into the active drawing. What is not built
// keeps the shell's default answer.
#pragma once

namespace krvn::dxf {

// Installs the program-wide instance.
void InstallDwgExchangeServices();

}  // namespace krvn::dxf
