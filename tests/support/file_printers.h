// A4 file printers for the tests that print through the real window: each
// job becomes a PDF file in a folder of the test.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/printers/printer_service.h"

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

}  // namespace krvn::test
