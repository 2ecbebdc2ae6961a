// The loader's second service: the memory images of compiled macros that
// the macro machine runs. Each open image is a byte space of addresses 0 up
// to and including kMacroImageLast, held until it is closed; every drawing
// window may keep one open.
//
// The compiled-macro file is our own layout: the image's first bytes as
// they lie, the 12-byte header first (little-endian):
//
//   offset  size  content
//   0       2     format mark: -2 or -1 (signed)
//   2       2     0
//   4       4     entry address: the first program counter
//   8       4     stack base: the address at which the stack starts
//   12      n     the image's bytes from address 12 on
//
// Every image byte the file does not hold is zero. A file shorter than the
// header or longer than the image is no compiled macro: MacroOpen refuses
// it. The header's values are checked by the run command, which names a
// wrong header; the loader only holds the bytes.
#pragma once

#include <cstdint>

namespace krvn {

inline constexpr int32_t kMacroImageLast = 0x7F0000;
inline constexpr int32_t kMacroImageSize = kMacroImageLast + 1;
inline constexpr int32_t kMacroHeaderSize = 12;

// Opens the file named by the zero-terminated program path (leading and
// trailing blanks removed) as a new image; true with its handle, false and
// handle 0 when the file cannot be read or is no compiled macro.
bool MacroOpen(const char* name, int32_t& handle);
// Copies length bytes between the image and buffer. False, and nothing
// copied, for an unknown handle, a negative length or a range that leaves
// the image.
bool Macro_get(int32_t handle, void* buffer, int32_t address, int32_t length);
bool Macro_put(int32_t handle, const void* buffer, int32_t address, int32_t length);
// Releases the image; handle := 0. Nothing for an unknown handle.
void MacroClose(int32_t& handle);

// The image's bytes (kMacroImageSize of them) for a caller that reads and
// writes them in place, taken once per open; null for an unknown handle.
// Valid until the image is closed.
uint8_t* MacroImageBytes(int32_t handle);
// Images open now.
int32_t MacroImagesOpen();

}  // namespace krvn
