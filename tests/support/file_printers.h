// A4 file printers for the tests that print through the real window: each
// job becomes a PDF file in a folder of the test.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "core/plot_settings.h"
#include "platform/printers/printer_service.h"
#include "plotting/layout/layout_settings.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/printer_attrs.h"
#include "plotting/setup/printer_routines.h"

namespace krvn::test {

// An A4 printer of 150 dots per inch (or dpi) writing into folder (made if
// missing), registered and made known to the printer list.
inline void RegisterA4FilePrinter(const std::string& name, const std::string& folder,
                                  std::vector<std::string> bins = {}, int dpi = 150) {
  std::filesystem::create_directories(folder);
  platform::FilePrinterSpec a4;
  a4.name = name;
  a4.folder = folder;
  a4.papers = {{9, "A4", 2100, 2970}};
  a4.resolution = dpi;
  a4.bins = std::move(bins);
  platform::RegisterFilePrinter(a4);
  platform::RefreshPrinterList();
}

// The drawing plots on the registered printer name: A4 portrait at full
// size, the layout fitted to the drawing's extents.
inline void PlotOnA4FilePrinter(const std::string& name) {
  int32_t index = -1;
  ASSERT_TRUE(FindPrinter(name, index));
  SetSetupPrinterName(name);
  PrintSetup.paperIndex = 0;
  printer_attrs_store();
  SetSavevarPlotPaperIndex(7);  // A4 portrait
  scale_setentry(ScaleTable, 1, 32.0);
  SetSavevarPlotScaleIndex(1);
  SetSavevarLayoutAutoExtents(true);
}

}  // namespace krvn::test
