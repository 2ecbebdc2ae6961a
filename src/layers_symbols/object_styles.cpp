#include "layers_symbols/object_styles.h"

#include <string>

#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"

namespace krvn {

bool SymbolDefined(std::string_view fileName, TKVAddrSpace* space) {
  if (!space) return false;
  std::string_view name = fileName;
  const size_t slash = name.find_last_of("\\/");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  SymRec r;
  if (!name.empty() && FindSymbolByName(space, std::string(name), r)) return true;
  std::string file(fileName);
  return FindSymbolFile(file, true);
}

}  // namespace krvn
