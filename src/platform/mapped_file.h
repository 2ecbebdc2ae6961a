// The working file the drawing store pages through, as a view of its bytes
// mapped for reading, and whether its descriptor may write. Descriptors are
// plain ints, as the store keeps them (opened and closed through file_io).
#pragma once

#include <cstddef>
#include <cstdint>

namespace krvn::platform {

// Whether the descriptor was opened for reading only (false when the system
// cannot tell).
bool DescriptorReadOnly(int fd);

// The file's first bytes shared and read-only, so that the view shows every
// write made through the descriptor; nullptr when it cannot be had.
const uint8_t* MapFileForReading(int fd, size_t bytes);
// Gives back a view of MapFileForReading with its size; nullptr is ignored.
void ReleaseFileView(const uint8_t* view, size_t bytes);
// Fills the page tables of a view's first bytes at once, reading what the
// system's cache does not hold: for a caller about to read all of them,
// before it reads them, a large view in parts on a few threads side by
// side. Every byte given must lie inside the file (a read past its end is
// a fault of the process). A hint: nothing is reported.
void PrefaultFileView(const uint8_t* view, size_t bytes);
// Lets the view's pages go from the process's memory while the view stays:
// a later read of it reads the file's bytes again. nullptr is ignored.
void DropFileViewPages(const uint8_t* view, size_t bytes);

}  // namespace krvn::platform
