#include "plotting/setup/printer_bins.h"

#include <algorithm>
#include <cctype>

#include "platform/printers/printer_service.h"

namespace krvn {

namespace {

bool SameBinName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::vector<std::string> PrinterBinNames() {
  if (platform::CurrentPrinterIndex() < 0 || !platform::HasDeviceMode()) return {};
  return platform::PrinterBins();
}

bool SelectPrinterBin(const std::string& name) {
  if (name.empty()) return false;
  for (const std::string& bin : PrinterBinNames()) {
    if (!SameBinName(bin, name)) continue;
    platform::DeviceMode& mode = platform::CurrentDeviceMode();
    mode.bin = bin;
    mode.fields |= platform::kDmDefaultSource;
    return true;
  }
  return false;
}

}  // namespace krvn
