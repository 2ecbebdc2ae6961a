// The calling form of every exported function: what a macro library or
// plug-in built against krvn_api.h may pass and receive.
//
// - integers int32_t, booleans bool, reals double, drawing addresses lgl_addr
//   and points by value; the packed records of database/ by value or const&;
//   var parameters by reference or pointer; hidden results returned by value;
// - an input short string is `const uint8_t*`: a length byte, then that many
//   characters; an output short string is `uint8_t*` followed by an int32_t
//   maximum (the characters the buffer holds after its length byte), or a
//   256-byte buffer where no maximum travels;
// - zero-terminated strings (`_C` entries) are `const char*` in, and `char*`
//   of 256 bytes out;
// - no std:: type, default argument or overload; one plain function per name.
//
// No exception leaves an entry: the boundary reports a fault of the forwarded
// work as the command loop does and hands back the entry's failure result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "database/export_registry.h"

namespace krvn::api {

// ---- strings across the boundary ---------------------------------------------

// The text of an input short string; "" for a null pointer.
std::string ShortIn(const uint8_t* s);
// Writes text as a short string cut to max characters (max above 255 counts
// as 255). A null buffer or a negative maximum writes nothing.
void ShortOut(uint8_t* dest, int32_t max, std::string_view text);
// A 256-byte output short string: up to 255 characters.
inline void ShortOut255(uint8_t* dest, std::string_view text) { ShortOut(dest, 255, text); }
// The characters of an output short string the caller passed in, as a
// default or as the text to edit in place; "" for a null buffer.
std::string ShortCurrent(const uint8_t* s, int32_t max);

// The first 255 characters of a zero-terminated string; "" for null.
std::string CIn(const char* s);
// Writes up to 255 characters and a zero byte; the buffer holds 256 bytes.
void COut(char* dest, std::string_view text);

// ---- the boundary ------------------------------------------------------------
//
// ExportGuard, GuardedExport and ExportFailure of database/export_registry.h
// are the boundary: every entry registered here runs its work through them.

// Registers an export-form entry: the function behind the boundary.
#define KRVN_REGISTER_EXPORT_FORM(name, fn, signature)                                                      \
  ::krvn::RegisterExportForm(name, reinterpret_cast<::krvn::ExportFn>(::krvn::GuardedExport<fn>), signature, \
                             ::krvn::ExportTypeName<decltype(::krvn::GuardedExport<fn>)>())

// Registers an export-form entry whose signature text passes by pointer
// what the function takes by reference: the entry registered is the thunk of
// the pointer form, so a caller's pointer type is the entry's own.
#define KRVN_REGISTER_EXPORT_FORM_POINTERS(name, fn, signature) \
  ::krvn::RegisterExportFormAs<::krvn::ExportPointerFormOf<fn>, fn>(name, signature)

}  // namespace krvn::api
