// The spelling engine as the program calls it: one engine per program run
// over the hunspell speller of the platform layer. A text to check is
// opened as a block, its words are walked from a cursor, a word can be
// replaced in place; the engine's own dialogs (check, user words,
// options) are Qt dialogs. Negative results are errors, as the callers
// test them; the check's result is a set of bits.
#pragma once

#include <cstdint>
#include <string>

class QWidget;

namespace krvn {

namespace platform {
class Speller;
}

// Errors.
inline constexpr int16_t kSsceNoEngine = -1;    // no dictionary loaded
inline constexpr int16_t kSsceBadBlock = -2;    // no such open block
inline constexpr int16_t kSsceBadArgument = -3;
inline constexpr int16_t kSsceCancelled = -4;   // the check dialog was cancelled
inline constexpr int16_t kSsceNoLexicon = -5;

// Result bits of SSCE_CheckString.
inline constexpr int32_t kSsceMisspelled = 1;
inline constexpr int32_t kSsceAutoChange = 2;   // a word the session replaces by itself
inline constexpr int32_t kSsceEndOfText = 64;

// The user lexicon's identity as SSCE_GetLexId answers it.
inline constexpr int16_t kSsceUserLexId = 1;

struct SsceBlockInfo {
  int32_t length = 0;  // characters of the block's text
  int32_t words = 0;
  int32_t cursor = 0;
};

// Loading and freeing the engine: the dictionary language.aff/.dic in a
// folder and the user word file. False (the engine unavailable) when the
// dictionary cannot be read.
bool SsceLoad(const std::string& folder, const std::string& language, const std::string& userWordsFile);
void SsceUnload();
bool SsceLoaded();
// The engine's speller, for the check dialog's walk; nullptr when not
// loaded.
platform::Speller* SsceSpeller();

// Where the engine keeps its options (the program's main INI file).
int16_t SSCE_SetIniFile(const std::string& file);
const std::string& SsceIniFile();
// The handle of the calls below; negative when the engine is not loaded.
int16_t SSCE_GetSid();

// Blocks: a copy of a text with its own cursor.
int16_t SSCE_OpenBlock(int16_t sid, const std::string& text);
int16_t SSCE_GetBlockInfo(int16_t sid, int16_t block, SsceBlockInfo& info);
int16_t SSCE_CloseBlock(int16_t sid, int16_t block);

// The next word with a problem at or after cursor: the cursor moves to the
// word's start, word is the word and other the replacement of an
// auto-change word. kSsceEndOfText when there is none.
int32_t SSCE_CheckString(int16_t sid, const std::string& text, int32_t& cursor, std::string& word,
                         std::string& other);
// Replaces the word that starts at cursor; the text's length after, or an
// error when no word starts there.
int32_t SSCE_ReplaceStringWord(int16_t sid, std::string& text, int32_t cursor, const std::string& with);

// The check dialog on a text (the word shown in its context when asked):
// the corrected text's length, kSsceCancelled when the user cancelled.
int32_t SSCE_CheckBlockDlg(QWidget* parent, std::string& text, bool showContext);
// Words checked and changed by the last check dialog.
void SSCE_GetStatistics(int32_t& checked, int32_t& changed);
// A word the session changes by itself from now on (Replace all).
void SsceAddAutoChange(const std::string& word, const std::string& with);
bool SsceAutoChangeOf(const std::string& word, std::string& with);

int16_t SSCE_EditLexDlg(QWidget* parent);
int16_t SSCE_OptionsDlg(QWidget* parent);
// Where the engine's dialogs open, in screen coordinates.
int16_t SSCE_SetDialogOrigin(int32_t x, int32_t y);
bool SsceDialogOrigin(int32_t& x, int32_t& y);

// The lexicon of a file: kSsceUserLexId for the user word file.
int16_t SSCE_GetLexId(const std::string& file);
// The number of words of a lexicon.
int16_t SSCE_GetLexInfo(int16_t sid, int16_t lexId, int32_t& size);
// Reads the lexicons again; the session's ignored and auto-change words go.
int16_t SSCE_ResetLex();

}  // namespace krvn
