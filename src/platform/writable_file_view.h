// A file's first bytes mapped shared for reading and writing: bytes put
// into the view are the file's content for every reader at once, as a
// write through the descriptor would make them, without a call into the
// system. Touching a byte of the view beyond the file's end, or one the
// file system finds no room for, raises SIGBUS: callers map only bytes
// they have reserved (ReserveFileSpace), and copy into the view through
// CopyGuarded, which turns what the file still does to them (an
// input/output error of the disk, the file cut shorter by someone else)
// into a failure they can answer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace krvn::platform {

// nullptr when the view cannot be had.
uint8_t* MapFileForWriting(int fd, size_t bytes);
// Gives back a view of MapFileForWriting with its size; nullptr is ignored.
void ReleaseWritableView(uint8_t* view, size_t bytes);

// Copies n bytes from `from` to `to`, either of which may lie in a file's
// mapping. False when a page of either could not be had (the bytes before
// it may have been copied): the program goes on. Only a fault at those
// bytes, on the calling thread and during the copy, is taken so; any other
// SIGBUS goes where it went before the first guarded copy.
bool CopyGuarded(void* to, const void* from, size_t n);

}  // namespace krvn::platform
