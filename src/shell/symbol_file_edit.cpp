#include "shell/symbol_file_edit.h"

#include "database/address_space.h"
#include "database/symbol_table.h"
#include "files/exchange_services.h"
#include "layers_symbols/symbol_files.h"
#include "platform/paths.h"

namespace krvn {

bool EditSymbolOfFile(const std::string& name, const std::string& file) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return false;
  SymRec r;
  if (!FindSymbolByName(space, name, r)) {
    if (!platform::FileExists(file) || InsertSymbolFile(r, file, name, false) != kSymFileOk) return false;
    if (!FindSymbolByName(space, name, r)) return false;
  }
  return Exchange().SymbolEditOpen(r);
}

}  // namespace krvn
