// The built-in families of the macro language that run inside the program:
// files and folders, strings and numbers, arithmetic and geometry, entities,
// iteration modes and selection sets. Each family enters its routines in
// the opcode table and the built-in tables; the machine's installer calls
// RegisterMacroBuiltins once (the tests' fixtures too; later calls enter
// the same routines again).
#pragma once

#include <cstdint>
#include <string>

#include "core/point.h"
#include "core/text_files.h"
#include "database/iteration_modes.h"

namespace krvn {

void RegisterMacroBuiltins();
// The exports of the families (movemode, msgget), entered with the rest of
// the exported API.
void RegisterMacroBuiltinExports();
void RegisterModeExports();
void RegisterFileExports();

void RegisterStringBuiltins();
void RegisterMathBuiltins();
void RegisterFileBuiltins();
void RegisterEntityBuiltins();
void RegisterAnnotationBuiltins();
void RegisterModeBuiltins();
void RegisterLayerBuiltins();
void RegisterAttributeBuiltins();
void RegisterViewBuiltins();
void RegisterProgramBuiltins();
void RegisterFenceBuiltins();
void RegisterVertexBuiltins();
void RegisterScreenBuiltins();
void RegisterPlotBuiltins();
void RegisterScreenExports();
void RegisterMaterialExports();

// Writes a string result into a macro variable of the given room: the
// text is cut to the built-in's own limit and to the variable's room
// (B - A; a negative room holds nothing).
void EvmStoreString(int32_t address, const std::string& text, int32_t room, int32_t limit);

// The files a macro opened: the slots of the core's file table that belong
// to the running macro. A file-control record naming any other slot is
// refused; EvmCloseMacroFiles closes what the macro left open.
void EvmAdoptFile(int16_t slot);
void EvmForgetFile(int16_t slot);
bool EvmOwnsFile(int16_t slot);
void EvmCloseMacroFiles();
int32_t EvmOpenFileCount();

// Text n of a message file opened with the record (its record length set
// to a line and its end): the text before the 0xAA mark, blanks trimmed;
// "" when the line holds no mark.
void MsgGetText(TFileCtlRec& f, int32_t n, std::string& text);

// Moves every entity the mode yields by (dx, dy, dz), erasing and drawing
// each and writing it back; the number moved. The walk steps on before an
// entity moves, so a move cannot change what it visits next.
int32_t movemode(ModeRecord m, double dx, double dy, double dz);

// Plan segments from point start to point end (1-based) of an array of 256
// points, and back to start when closed, through the display's line
// routine; nothing unless 1 <= start and end <= 256.
inline constexpr int32_t kDrawlinesPoints = 256;
void drawlines(int32_t start, int32_t end, bool closed, const point* points, int32_t colour, int32_t style);

}  // namespace krvn
