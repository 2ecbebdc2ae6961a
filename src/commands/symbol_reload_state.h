// Keeping a drawing's definitions in step with their symbol files: menu
// 424 loads a symbol again from its file, replacing the definition in the
// drawing, for template cells picked one after another, for the browser's
// current symbol, or (F1) for the symbol of every placed instance; and the
// small routines the symbol commands share to redraw the instances of one
// symbol, to find whether a selection uses a symbol and to look a symbol up
// by name with a message when the drawing lacks it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "database/iteration_modes.h"
#include "database/symbol_table.h"

namespace krvn {

inline constexpr int32_t kMenuTemplateReload = 424;

// Message numbers.
inline constexpr int32_t kMsgSymbolLead = 282;
inline constexpr int32_t kMsgSymbolNotInDrawing = 1209;
inline constexpr int32_t kPromptReloadCell = 1207;
inline constexpr int32_t kPromptReloadAsk = 1208;
inline constexpr int32_t kPromptReloadAll = 1745;
inline constexpr int32_t kMsgReloadFailed = 1746;
inline constexpr int32_t kPromptReloadingAll = 1747;

// The symbol a browser entry or template entry names: a symbol file's
// path stands for the symbol of the file's name (folder and symbol-file
// extension dropped).
std::string SymbolNameOfEntry(const std::string& entry);

// Erases (mode 0) or draws (1) every instance of the named symbol on the
// layers that are on and unlocked. A break key ends the walk. Nothing
// happens when the drawing has no symbol of that name.
void RedrawSymbolInstances(const std::string& name, int32_t mode);
// Whether an entity the mode chooses uses the named symbol, directly or
// through nested symbols; false when the drawing has no such symbol.
bool SymbolUsedIn(const std::string& name, ModeRecord& mode);
// Erases (0) or draws (1) every instance on the layers that are on, locked
// layers included.
void RedrawAllInstances(int32_t mode);
// The named symbol's definition into r; false (message 282 + name + 1209 on
// the error line) when the drawing has none.
bool LookupSymbolNamed(const std::string& name, SymRec& r);

// Writes the named definition back to the symbol file it came from; false
// when the drawing lacks it, it has no file, or the write failed.
bool SaveSymbolToItsFile(const std::string& name);
// The symbols nested in the named one, depth first, each name once (names
// already in the list are not searched again).
void CollectNestedSymbols(const std::string& name, std::vector<std::string>& list);
// Reloads each named symbol the drawing holds from its file, replacing its
// definition; the number that failed to load.
int32_t ReloadSymbolsByName(const std::vector<std::string>& names);
// The browser's reload of one symbol: its instances erased, the symbol
// (and with INI General "Reload Nested Symbols" the symbols nested in it)
// reloaded, the instances drawn again.
int32_t ReloadSymbolAndNested(const std::string& name);
// The browser's reload of every placed symbol: the symbols of the
// instances on unlocked layers, of all layers or of the layers that are on,
// each reloaded once.
int32_t ReloadAllSymbols(bool allLayers);

struct TemplateReloadStateRec {
  int32_t step;
  SymRec sym;
  int32_t cell;
  PackedShortString<255> name;
  ModeRecord mode;
  lgl_addr nextInstance;
  int32_t returnStep;
  uint8_t fromTemplate;
  union {
    PointRequest point;
    AnswerRequest answer;
    Sym411Request load;
    ValueRequest escape;
  } request;
};

int32_t TemplateReloadSymbol(int32_t menu, uint8_t action, void** record, void** args);
void RegisterSymbolReloadStates();

}  // namespace krvn
