// Binding a reference into the drawing: its content becomes a symbol with
// an instance where the reference was, or ordinary entities copied onto
// layers of the drawing (exploded). Either way the bind is one undo step,
// and a referenced drawing that has a password is bound only with it.
#pragma once

#include <cstdint>
#include <string>

#include "core/point.h"
#include "database/entity_record.h"
#include "geometry/matrix.h"
#include "database/symbol_table.h"

namespace krvn {

// Message numbers.
inline constexpr int32_t kMsgXrefBindLayerLocked = 5016;
inline constexpr int32_t kMsgXrefBindAsk = 4576;
inline constexpr int32_t kMsgXrefBindAsk2 = 4577;

// Attribute names.
inline constexpr const char* kXrefMatrixAtr = "XREF-MATRIX";
inline constexpr const char* kXrefEmatAtr = "XREF-EMAT";
// The reference a hidden-line symbol and its instance were made from.
inline constexpr const char* kXrefSourceAtr = "KV-XREF";
// Hidden-line source bit of a symbol instance's display flags (dispflags):
// its symbol is the hidden-line image of a reference.
inline constexpr uint8_t kSymFromXrefBit = 2;
inline constexpr const char* kLayerNameContinuationAtr = "*KVLYRNAMEX";

struct XrefBindOptions {
  bool listedLayersOnly = false;  // only the layers the instance shows
  mat4 extra = IdentityMatrix();  // after the instance's own matrix
  bool keep = false;              // the instance stays (nested binds)
  bool highlighted = false;
  bool asSymbol = false;          // else exploded onto layers
  bool replace = false;           // erase before, delete after
  int32_t symbolMode = 0;         // 1: place the instance anyway, 2: also no password question
  uint8_t tempMark = 0;           // the placed instance's temporary mark (DeleteTempSymbols)

  static mat4 IdentityMatrix() {
    mat4 m;
    setident(m);
    return m;
  }
};

// False only when the referenced drawing's password was not given.
bool xref_bind(const EntRecord& instance, const XrefBindOptions& options);
// The symbol of a loaded instance, named after its display name (or
// "DISPNAME"), "(1)", "(2)" ... added while the name is taken.
bool xref_symbol_from_instance(const EntRecord& instance, SymRec& out, bool noNestedExpansion);
// The referenced drawing's symbols the drawing lacks, nested references'
// too.
void xref_copy_symbols(const EntRecord& instance);
bool xref_has_content(const EntRecord& instance);
inline bool xref_is_empty(const EntRecord& instance) { return !xref_has_content(instance); }
void xref_hatch_rescale(const EntRecord& e, const mat4& M, point rotation, double spacingFactor);
// The active drawing's layer of that full name (case and outer blanks
// ignored, at most 81 characters compared).
bool lyr_find_full(const std::string& fullName, lgl_addr& addr);
// Binds every reference on a layer that is on as a symbol beside it; the
// references stay. Answers the previous value of the second switch. The
// placed instances carry tempMark (DeleteTempSymbols removes those of 1).
bool xref_bind_all_symbols(bool optionA, bool optionB, uint8_t tempMark = 0);
// The two switches symbol creation reads while bind-all runs.
bool XrefBindAllOptionA();
bool XrefBindAllOptionB();

// The hidden-line symbol of an instance as the current view shows it: a
// symbol of its visible lines and an instance of it on the reference's
// layer; the reference stays. Its result word: 0 converted, -1 the user
// broke off, anything else not converted. made, when given, receives the
// new instance's address (nil unless converted).
int32_t xref_to_symbol(const EntRecord& instance, lgl_addr* made = nullptr);

// "XREF-MATRIX"/"XREF-EMAT": the 128 bytes of a matrix in the attribute's
// value area, the first byte then set to 128.
bool XrefMatrixAtrPut(EntRecord& e, const char* name, const mat4& M);
bool XrefMatrixAtrGet(const EntRecord& e, const char* name, mat4& M);

}  // namespace krvn
