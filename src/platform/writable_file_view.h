// A file's first bytes mapped shared for reading and writing: bytes put
// into the view are the file's content for every reader at once, as a
// write through the descriptor would make them, without a call into the
// system. Touching a byte of the view beyond the file's end, or one the
// file system finds no room for, stops the program: callers map only bytes
// they have reserved (ReserveFileSpace) and keep the file that long.
#pragma once

#include <cstddef>
#include <cstdint>

namespace krvn::platform {

// nullptr when the view cannot be had.
uint8_t* MapFileForWriting(int fd, size_t bytes);
// Gives back a view of MapFileForWriting with its size; nullptr is ignored.
void ReleaseWritableView(uint8_t* view, size_t bytes);

}  // namespace krvn::platform
