// Unpacking a Pack-and-Go archive.
//
// Input: byte 0 the request (bits 0-1: destination mode 0, 1, 2 or the
// INI's; bit 2: a batch caller with nobody to ask), then the archive whole
// (count, then per file: name length, name, size, zlib stream).
// Seeds: an archive of a drawing, a bitmap and a pen table written by the
// program, under each request.
//
// Checks: nothing is ever written outside the case folder (a question is
// answered No, a batch caller never chooses mode 2 here); a refused or
// damaged archive writes nothing; no exception escapes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/archive.h"
#include "fuzz_drawing.h"
#include "fuzz_support.h"

using namespace krvn;
using namespace krvn::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    SavedNewDrawing("House.kvd", true);
    WriteCaseFile("b.bmp", "BM bitmap");
    WriteCaseFile("c.pen", std::string(300, 'c'));
    Check(WriteArchive({CaseDir() + "House.kvd", CaseDir() + "b.bmp", CaseDir() + "c.pen"},
                       CaseDir() + "pack.kpk") == ArchiveStatus::Ok,
          "writing an archive");
    const std::string archive = ReadCaseFile("pack.kpk");
    for (char request = 0; request < 8; ++request)
      Seed("three-files-" + std::to_string(request) + ".bin", std::string(1, request) + archive);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ResetCase();
  WriteCaseFile("out/pack.kpk", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  const std::string before = FilesBelowProgramDir();
  ArchiveRequest request;
  const int mode = data[0] & 3;
  request.mode = mode == 3 ? kArchiveModeFromIni : mode;
  request.userPresent = (data[0] & 4) == 0;
  if (!request.userPresent && request.mode == 2) request.mode = kArchiveModeFromIni;  // never past the sandbox
  std::string drawing;
  ArchiveStatus status = ArchiveStatus::Ok;
  const bool ok = ExtractArchive(CaseDir() + "out\\pack.kpk", drawing, &status, request);
  Check(ok == (status == ArchiveStatus::Ok), "the result disagrees with the status");
  const std::string after = FilesBelowProgramDir();
  if (status == ArchiveStatus::Damaged || status == ArchiveStatus::RefusedName ||
      status == ArchiveStatus::Protected || status == ArchiveStatus::NotAgreed)
    Check(after == before, "a refused archive wrote a file");
  // Whatever was written lies in the archive's folder.
  const std::string inside = Native(CaseDir() + "out") + "/";
  for (size_t at = 0, end; (end = after.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string f = after.substr(at, end - at);
    if (before.find(f + "\n") == std::string::npos) Check(f.rfind(inside, 0) == 0, "a file written outside");
  }
  return 0;
}
