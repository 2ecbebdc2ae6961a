// Clip copies and outlines of references and symbol instances, the
// reference file an entity names, and the symbol editing windows: a symbol
// opened as a temporary drawing of its own, with the list that remembers
// which drawing each edited symbol came from.
#pragma once

#include <cstdint>
#include <string>

#include "database/entity_record.h"
#include "geometry/matrix.h"
#include "database/symbol_table.h"

namespace krvn::dxf {

// The extension of symbol files, with its point.
inline constexpr int32_t kMsgSymbolEditExt = 4145;

// A closed polyline along the entity's clip (its polygon when it has one
// contour of more than two points, else the rectangle of "KV-XCLIP_MIN"
// and "KV-XCLIP_MAX", counter-clockwise from the minimum), at the Z of the
// entity's insertion point, added on the entity's layer. The layer is
// unlocked for it; its former lock word comes back in lockWord for the
// caller to restore. False, with nothing changed, without the two clip
// corners.
bool xclipOutlineMake(const EntRecord& e, EntRecord& outline, int32_t& lockWord);

// The source's clip onto the target, transformed by m. Nothing without the
// source's two clip corners.
void xclipCopyAttrs(const EntRecord& source, EntRecord& target, const mat4& m);

// The entity's "KV-XREF" value; false when it has none.
bool EntXrefName(const EntRecord& e, std::string& name);

// The active drawing's file (its window's reference list names it); empty
// without one.
std::string ActiveDrawingFileName();

// Replaces the instance by a reference to the active drawing's own file
// with the instance's matrix, showing the layers of the symbol's entities.
// False, with nothing changed, without a definition or a drawing file.
bool SymbolToSelfXref(EntRecord& instance);

// Turns the instance of a symbol made from a reference back into that
// reference: the symbol's "KV-XREF" file, its "XREF-MATRIX" times the
// instance's "XREF-EMAT" times the instance's matrix, the layers the symbol
// lists and its reference settings. False, with nothing changed, without a
// definition or a reference file.
bool SymbolToXref(EntRecord& instance);

// Writes the symbol as the drawing file and replaces the instance by a
// reference of it that shows every layer of that drawing; a self-reference
// placeholder in a drawing with a file becomes a reference of the drawing
// itself. False, with the instance kept, when the file was not written.
bool SymbolToXrefFile(EntRecord& instance, const std::string& fileName);

// Messages of the question about self-reference placeholders.
inline constexpr int32_t kMsgSelfXrefQuestion1 = 5195;
inline constexpr int32_t kMsgSelfXrefQuestion2 = 5196;
inline constexpr int32_t kMsgSelfXrefSaved = 5197;
// After an import: when any layer holds an instance of a self-reference
// placeholder, asks whether to turn them into references of the drawing
// itself (the drawing saved under a name first); on yes, and while the
// drawing's file exists, every such instance is converted and the
// placeholders no longer used are purged.
void ImportSelfReferencePlaceholders();

// Writes the symbol's contents as a drawing file.
bool SymbolToDrawingFile(const SymRec& symbol, const std::string& fileName);

// ---- the symbol editing windows ---------------------------------------------------------

// The drawing an edited symbol came from: the list of symbol file = drawing
// caption pairs lives as long as the program.
void SymbolEditSetOwner(const std::string& symbolFile, const std::string& ownerCaption);
// The owner's file name, upper case, without folder; empty when none.
std::string SymbolEditOwner(const std::string& symbolFile);
// Drops every pair whose symbol file or drawing is fileName (any case).
void SymbolEditForget(const std::string& fileName);
// The free temporary drawing in the swap folder for the symbol: its name
// followed by the first of 0, 1, 2 ... that no file there has yet.
std::string SymbolEditTempName(const std::string& symbolName);
// Opens the symbol in an editing window: the one already open is brought
// to the front; else the symbol is written to a temporary drawing, the pair
// remembered and the temporary drawing handed over to be opened under the
// symbol file's name. False when nothing was opened.
bool SymbolEditOpen(const SymRec& symbol);

// The symbol editor's save: the editing drawing's entities become the
// symbol named after symbolFile, remembering the current layer; toFile
// writes it as that symbol file, else it replaces the symbol of that name
// in the drawing it was opened from (when that drawing's window is open).
// The symbol leaves the editing drawing again. 1 written, 2 not.
inline constexpr int32_t kSymbolEditWritten = 1;
inline constexpr int32_t kSymbolEditNotWritten = 2;
int32_t SymbolEditSave(const std::string& symbolFile, bool toFile);

}  // namespace krvn::dxf
