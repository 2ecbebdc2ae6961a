// Speller dictionaries: a language's .aff and .dic files and the user word
// list, as the spelling check loads them, then a text checked.
//
// Input: four parts separated by NUL bytes: the .aff file, the .dic file,
// the user word list, then the text to check.
// Seeds: a small dictionary by hand (no program file holds one) with a
// suffix rule, user words, and a text with known, unknown and user words.
//
// Checks: no dictionary crashes, over-reads or hangs the loading or the
// check; every problem found is a word of the text at the place it names,
// one the speller says it does not know, and no more problems than words;
// a user word added is known from then on.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/speller.h"

using namespace krvn;
using namespace krvn::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    const std::string aff = "SET ISO8859-1\nTRY esianrtolcdugmphbyfvkwz\nSFX S Y 1\nSFX S 0 s .\n";
    const std::string dic = "3\nwall/S\ndoor/S\nwindow\n";
    Seed("dictionary", aff + '\0' + dic + '\0' + "Korvane\nlintel\n" + '\0' + "Two walls, a door and a lintle.");
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCase();
  const std::string in(reinterpret_cast<const char*>(data), size);
  std::string parts[4];
  size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t nul = i < 3 ? in.find('\0', at) : std::string::npos;
    parts[i] = at <= in.size() ? in.substr(at, nul == std::string::npos ? std::string::npos : nul - at) : std::string();
    at = nul == std::string::npos ? in.size() + 1 : nul + 1;
  }
  WriteCaseFile("Dict/xx_XX.aff", parts[0]);
  WriteCaseFile("Dict/xx_XX.dic", parts[1]);
  WriteCaseFile("user.dic", parts[2]);
  platform::Speller speller;
  if (!speller.Load(CaseDir() + "Dict", "xx_XX", CaseDir() + "user.dic")) return 0;
  const std::string& text = parts[3];
  const int32_t words = speller.WordCount(text);
  const auto problems = speller.Problems(text);
  Check(static_cast<int32_t>(problems.size()) <= words, "more spelling problems than words");
  for (const platform::SpellProblem& p : problems) {
    Check(p.start >= 0 && p.length > 0 && static_cast<size_t>(p.start) + static_cast<size_t>(p.length) <= text.size(),
          "a spelling problem outside the text");
    Check(text.compare(static_cast<size_t>(p.start), static_cast<size_t>(p.length), p.word) == 0,
          "a spelling problem names another word than the text holds there");
    Check(!speller.Known(p.word), "a word found wrong is a word the speller knows");
    (void)speller.Suggestions(p.word);
  }
  if (!problems.empty() && problems.front().word.size() <= 100 && speller.AddUserWord(problems.front().word))
    Check(speller.Known(problems.front().word), "a user word added is not known");
  return 0;
}
