// Spelling over hunspell: a dictionary (.aff and .dic pair) of a language
// in a folder, a user word list kept as a plain file (one word a line), and
// the words ignored for the session. Texts are Windows-1252 as the drawing
// keeps them; words reach the dictionary in its own encoding.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace krvn::platform {

// A word of a text with a problem: where it starts and how long it is.
struct SpellProblem {
  int32_t start = 0;
  int32_t length = 0;
  std::string word;
};

class Speller {
 public:
  Speller();
  ~Speller();
  Speller(const Speller&) = delete;
  Speller& operator=(const Speller&) = delete;

  // Loads folder/language.aff and .dic and the user words; false (the
  // speller unavailable) when the dictionary cannot be read.
  bool Load(const std::string& folder, const std::string& language, const std::string& userWordsFile);
  bool Available() const;
  // Drops the session's ignored words and reads dictionary and user words
  // again.
  bool Reload();

  // Words of the text (runs of letters, with inner apostrophes and hyphens).
  int32_t WordCount(std::string_view text) const;
  // The words the dictionary does not know, in order; words with digits
  // and ignored words are no problem.
  std::vector<SpellProblem> Problems(std::string_view text) const;
  bool Known(std::string_view word) const;
  std::vector<std::string> Suggestions(std::string_view word) const;

  // Ignored for the rest of the session.
  void Ignore(std::string_view word);
  // Known from now on and kept in the user word file; false when the word
  // cannot be kept (empty, over 100 characters, or the file not written).
  bool AddUserWord(std::string_view word);
  int32_t UserWordCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The words of a text as (start, length) pairs.
std::vector<std::pair<int32_t, int32_t>> SpellWords(std::string_view text);

}  // namespace krvn::platform
