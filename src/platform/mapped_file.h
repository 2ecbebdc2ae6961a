// The working file the drawing store pages through: its descriptor opened
// for the access the store needs, what the system tells of it, and a view of
// its bytes mapped for reading. Descriptors are plain ints, as the store
// keeps them (0 and below are no file of the store's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace krvn::platform {

enum class FileAccess {
  kRead,       // reading only
  kReadWrite,  // reading and writing an existing file
  kCreate,     // reading and writing a file made empty (or new)
};

// The descriptor, closed on exec; -1 with errno set when it cannot be opened.
int OpenFileDescriptor(const std::string& nativePath, FileAccess access);
void CloseFileDescriptor(int fd);
// Whether the descriptor was opened for reading only (false when the system
// cannot tell).
bool DescriptorReadOnly(int fd);

// What the system tells of an open file: error is 0 or the errno of the
// question, and then nothing else is known.
struct FileFacts {
  int error = 0;
  bool regular = false;
  int64_t size = 0;
};
FileFacts DescribeFile(int fd);

// The file's first bytes shared and read-only, so that the view shows every
// write made through the descriptor; nullptr when it cannot be had.
const uint8_t* MapFileForReading(int fd, size_t bytes);
// Gives back a view of MapFileForReading with its size; nullptr is ignored.
void ReleaseFileView(const uint8_t* view, size_t bytes);

}  // namespace krvn::platform
