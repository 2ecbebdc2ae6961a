// Unpacking a compressed drawing file.
//
// Input: the compressed file whole: 255 bytes of text header ("(" size ")"
// at its start), then one zlib stream.
// Seeds: a new drawing's working file compressed by the program in save
// formats 0 and 4.
//
// Checks: the result agrees with the code (0, or 101 to 107); a success
// gives a target of exactly the header's size; a failure leaves no target
// and no temporary file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/drawing_names.h"
#include "files/file_compressor.h"
#include "files/new_drawing.h"
#include "files/open_drawing.h"
#include "fuzz_drawing.h"
#include "fuzz_support.h"
#include "platform/paths.h"

using namespace krvn;
using namespace krvn::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    SavedNewDrawing("Seed.kvd", false);
    for (const int32_t format : {0, 4}) {
      Check(GetFileCompressor().Compress(CaseDir() + "Seed.kvd", CaseDir() + "Seed.kvz", format), "compressing");
      Seed("new-format-" + std::to_string(format) + ".kvd", ReadCaseFile("Seed.kvz"));
    }
    FreeFileCompressor();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCase();
  WriteCaseFile("In.kvd", std::string(reinterpret_cast<const char*>(data), size));
  const std::string before = FilesBelowProgramDir();
  int32_t code = -1;
  const bool ok = GetFileCompressor().Extract(CaseDir() + "In.kvd", CaseDir() + "Out.kvw", code);
  Check(ok == (code == 0), "the result disagrees with the code");
  Check(code == 0 || (code >= 101 && code <= 107), "a code outside the table");
  if (ok) {
    const std::string header(reinterpret_cast<const char*>(data), size < 255 ? size : 255);
    const size_t close = header.find(')');
    Check(close != std::string::npos, "unpacked without a size");
    const long long expected = std::strtoll(header.substr(1, close - 1).c_str(), nullptr, 10);
    Check(platform::FileSize(CaseDir() + "Out.kvw") == expected, "the unpacked size differs from the header's");
  } else {
    Check(FilesBelowProgramDir() == before, "a failed unpacking left a file");
  }
  FreeFileCompressor();
  return 0;
}
