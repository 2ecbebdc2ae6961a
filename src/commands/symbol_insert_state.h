// The commands that find a symbol and hand it to the placement: menu 410
// writes a symbol of the drawing to its symbol file and menu 411 loads a
// symbol file into a symbol record, both for other commands; menu 415 places a symbol chosen
// in the symbol browser or the template window, its grab point taken from
// where the preview was clicked; menu 425 places a symbol chosen from a
// symbol file. The browser and the template window answer through
// SymbolPickSources; until they exist its defaults answer "none", and 415
// then ends at once.
#pragma once

#include <cstdint>
#include <string>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "commands/symbol_pick_sources.h"
#include "core/point.h"
#include "database/symbol_table.h"

namespace krvn {

inline constexpr int32_t kMenuSymSave = 410;
inline constexpr int32_t kMenuSymLoad = 411;
inline constexpr int32_t kMenuSymInsert = 415;
inline constexpr int32_t kMenuSymFileInsert = 425;

// Message numbers.
inline constexpr int32_t kMsgSymFileNotLoaded = 1152;
inline constexpr int32_t kMsgSymFileNotLoadedEnd = 278;
inline constexpr int32_t kPromptSymFile = 1527;
inline constexpr int32_t kFilterSymFile = 2852;

// A click while the browser has a symbol waiting places that symbol: the
// escape-key input state enters menu 415 with the clicked point and the
// request's last option byte set, then takes back the placement's key from
// the request (the int32 behind the point). False, nothing entered, while
// no symbol waits.
bool PlaceWaitingSymbol(point at, Sub415Request* rec, int32_t* next);
// A click in the shown template window places the symbol of its cell
// (menu 415 with the template window's isometric setting). False, nothing
// entered, while the cursor is not in the template.
bool PlaceTemplateSymbol(point at, Sub415Request* rec, int32_t* next);

// The point of the symbol that sticks to the cursor, from where its
// preview in the cell was clicked: the click mapped from the cell onto the
// symbol's extents (fitted to the cell's shape) and snapped to the
// symbol's own entities within a tenth of their diagonal. The view mode and
// matrices are changed for the snap and restored on every way out. False
// for no cell, a symbol under one unit both wide and high, or no snap.
bool GrabPointFromThumbnail(point& pt, int32_t cell, const std::string& name, bool isometric, const SymRec& sym);
// The same for a cell of the template strip of the drawing window: pt is
// the clicked drawing point, the cell's rectangle the one its preview was
// drawn in.
bool GrabPointFromStripCell(point& pt, int32_t cell, bool isometric, const SymRec& sym);
// The same from the cell's rectangle and the click in window pixels.
bool GrabPointInCell(point& pt, const CellRect& cell, double px, double py, bool isometric, const SymRec& sym);

struct SymInsertStateRec {
  int32_t step;
  int32_t cell;
  uint8_t name[256];
  SymRec sym;
  int32_t pickMode;
  uint8_t savedScaleFlag;
  uint8_t folderScale;
  union {
    SymPlaceRequest place;
    Sym411Request load;
  } request;
};

struct SymFileInsertStateRec {
  int32_t step;
  uint8_t fileName[256];
  uint8_t chosen[256];
  SymRec sym;
  point ref;
  uint8_t savedValueEntry;
  union {
    FileNameRequest file;
    SymPlaceRequest place;
    Sym411Request load;
  } request;
};

int32_t InsertSymbolFileState(int32_t menu, uint8_t action, void** record, void** args);
// Menu 410: the symbol of the request is written to the file named there,
// with the symbol-file extension; SaveSymbolFile's result is kept in the
// state record.
int32_t SaveSymbolFileState(int32_t menu, uint8_t action, void** record, void** args);
int32_t SymInsertState(int32_t menu, uint8_t action, void** record, void** args);
int32_t SymFileInsertState(int32_t menu, uint8_t action, void** record, void** args);
void RegisterSymbolInsertStates();

}  // namespace krvn
