// The exchange services of the DWG/DXF import.
#include "exchange/dwg/dwg_exchange.h"

#include <string>

#include "exchange/dwg/import_dwg_file.h"
#include "shell/exchange_services.h"

namespace krvn::dxf {

namespace {

class DwgExchangeServices : public ExchangeServices {
 public:
  bool ImportFile(const std::string& fileName) override { return ImportDwgFile(fileName); }
};

}  // namespace

void InstallDwgExchangeServices() {
  static DwgExchangeServices services;
  SetExchangeServices(&services);
}

}  // namespace krvn::dxf
