// What every harness shares: a program folder of its own in the temporary
// folder (frozen message files, INI, the drawing defaults), the global state
// reset before each input as at program start, dialogs answered as nobody is
// there to answer them, and the seeds a harness writes when the environment
// variable KRVN_FUZZ_SEEDS names a folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace krvn::fuzz {

// Once per process, from LLVMFuzzerInitialize. writeSeeds runs once, after
// the folder is made, when KRVN_FUZZ_SEEDS is set; it makes files through
// the program's own writers and hands them to Seed. widgets makes the
// application one that windows can be built in.
void Start(const std::function<void()>& writeSeeds = {}, bool widgets = false);

// Before each input: the global state as at program start (the drawing file
// and style services the drawing window installs included), the case folder
// empty, the message files loaded.
void ResetCase();

// The program folder in program form with a trailing backslash, and the
// case folder below it ("case\", emptied by ResetCase).
std::string ProgramDir();
std::string CaseDir();
// The native path of a program path.
std::string Native(const std::string& programPath);

// Files below the case folder (relative, '/' separators).
void WriteCaseFile(const std::string& relative, std::string_view bytes);
std::string ReadCaseFile(const std::string& relative);
bool CaseFileExists(const std::string& relative);
// Every regular file below the program folder, native and sorted: what a
// reader wrote or left behind.
std::string FilesBelowProgramDir();

// Sets message lines of the program folder's copy of the main message file
// (numbers whose frozen texts are empty, such as file names) and reloads
// the messages; after Start, before the first input or inside a case.
void SetMessageTexts(const std::vector<std::pair<int, std::string>>& texts);

// Stores one seed (only while the seeds are written).
void Seed(const std::string& name, std::string_view bytes);
// Every file of a folder as a seed of its own name (files the tests read).
void SeedFilesOf(const std::string& folder);

// A broken promise of a reader: reported and the process stops, so the
// fuzzer keeps the input.
[[noreturn]] void Fail(const char* what);
inline void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

}  // namespace krvn::fuzz
