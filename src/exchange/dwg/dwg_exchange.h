// The drawing-interchange part of the shell's exchange services: files of
// another program imported into the active drawing. What is not built
// keeps the shell's default answer.
#pragma once

#include <cstdint>
#include <string>

namespace krvn {
struct DrawingExportOptions;
}

namespace krvn::dxf {

// Installs the program-wide instance.
void InstallDwgExchangeServices();

// The drawing export with the dialog's answers: the options set, the unit
// type replaced for the run, the file written.
bool DwgExportWithOptions(const std::string& fileName, int32_t releaseCode, int32_t layerScope,
                          const DrawingExportOptions& options);

}  // namespace krvn::dxf
