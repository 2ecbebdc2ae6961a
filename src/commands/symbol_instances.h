// The small routines the symbol commands share about the instances of a
// symbol in the drawing: redrawing the instances of one symbol or of all,
// finding whether a selection uses a symbol, looking a symbol up by name
// with a message when the drawing lacks it, and loading symbols again from
// their files or writing one back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "database/symbol_table.h"

namespace krvn {

// Message numbers.
inline constexpr int32_t kMsgSymbolLead = 282;
inline constexpr int32_t kMsgSymbolNotInDrawing = 1209;

// The walk of the symbol instances on the layers that are on, of the
// unlocked ones only when unlockedOnly is set.
void SymbolInstanceMode(ModeRecord& m, bool unlockedOnly);
// The name of the symbol an instance places.
std::string InstanceSymbolName(const EntRecord& e);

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

}  // namespace krvn
