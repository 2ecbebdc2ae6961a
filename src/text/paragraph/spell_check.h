// The spelling check of the drawing's texts: TKRVNSpeller binds the speller
// of the platform layer to the program's settings (available when INI
// "SpellChecker" is on and a dictionary loads), the check session walks the
// problem words of one text as the check dialog answers, and the spell
// command (menu 601) walks a selection of texts, attribute texts, symbols
// and paragraph texts, shows each text with a problem and writes the
// corrections back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/lgl_addr.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "database/views.h"
#include "platform/speller.h"

class QWidget;

namespace krvn {

inline constexpr int32_t kMenuSpellCheck = 601;
inline constexpr int32_t kMsgNothingChecked = 6587;
inline constexpr int32_t kMsgTextTooLong = 13171;

// One text's problem words, walked in order as the check dialog answers.
class SpellCheckSession {
 public:
  SpellCheckSession(platform::Speller& speller, std::string text);

  const std::string& Text() const { return text_; }
  // The current problem word; false when the walk is done.
  bool Current(platform::SpellProblem& p) const;
  std::vector<std::string> Suggestions() const;

  void Replace(const std::string& with);
  void ReplaceAll(const std::string& with);
  void Ignore();
  void IgnoreAll();
  // The word goes into the user word list.
  void Add();

  int32_t WordsChecked() const { return words_; }
  int32_t WordsChanged() const { return changed_; }

  // How the dialog shows the walk: the word in its text, and its owner.
  void SetShowContext(bool on) { showContext_ = on; }
  bool ShowContext() const { return showContext_; }
  void SetParent(QWidget* parent) { parent_ = parent; }
  QWidget* Parent() const { return parent_; }

  // Each replacement in order, at the positions of the text as it was then.
  struct Edit {
    int32_t start;
    int32_t length;
    std::string with;
  };
  const std::vector<Edit>& Edits() const { return edits_; }

 private:
  void Find(int32_t from);

  platform::Speller& speller_;
  std::string text_;
  platform::SpellProblem current_;
  bool done_ = false;
  int32_t words_ = 0;
  int32_t changed_ = 0;
  std::vector<Edit> edits_;
  bool showContext_ = true;
  QWidget* parent_ = nullptr;
};

// Runs the check dialog on a session; true when it ended with OK (the
// walk done), false when cancelled. Tests put their own answers in
// (nullptr restores the Qt dialog).
using SpellDialogRunner = std::function<bool(SpellCheckSession&)>;
void SetSpellDialogRunner(SpellDialogRunner runner);
bool RunSpellDialog(SpellCheckSession& session);

class TKRVNSpeller {
 public:
  // The program's speller, made on first use.
  static TKRVNSpeller& Get();
  // Frees it (the next Get makes it again, reading the settings anew).
  static void Free();
  // Where the user words are kept; empty: the user's settings folder.
  static void SetUserWordsFile(const std::string& path);
  static std::string UserWordsFile();

  bool Available() const { return available_; }
  // 0 for a blank text, else its word count.
  int32_t CountWords(const std::string& text) const;
  // Silent: true when the text has no problem word (the counts of problem
  // and auto-change words kept). Interactive: the check dialog, the word
  // shown in its text when showContext; true when it ended with OK (the
  // text is then the corrected one).
  bool Check(std::string& text, bool interactive, bool showContext = true);
  int32_t WordsChecked() const { return checked_; }
  int32_t WordsChanged() const { return changed_; }
  int32_t ErrorCount() const { return errors_; }
  int32_t AutoChangeCount() const { return autoChanges_; }
  // The words of the last silent check that change by themselves, applied
  // to the text; their count.
  int32_t ApplyAutoChanges(std::string& text) const;
  bool LexiconGrew() const { return UserLexiconSize() > userWordsAtStart_; }
  int32_t UserLexiconSize() const;
  void ResetLexicons();
  void EditLexicons();
  void Options();

  platform::Speller& Engine();
  // The symbols checked in the current run.
  std::vector<lgl_addr> checkedSymbols;

 private:
  TKRVNSpeller();

  bool available_ = false;
  int16_t sid_ = -1;
  int32_t userWordsAtStart_ = 0;
  int32_t checked_ = 0;
  int32_t changed_ = 0;
  int32_t errors_ = 0;
  int32_t autoChanges_ = 0;
};

// Counters of one run of the check.
struct SpellRunCounters {
  int32_t entities;
  int32_t wordsChecked;
  int32_t wordsChanged;
  uint8_t stop;
  uint8_t zoom;         // zoom to the first text with a problem
  uint8_t shown;        // a text with a problem was shown
  uint8_t viewChanged;
};

// Checks one entity as the spell command does; false when the run is to
// stop (the dialog was cancelled).
bool SpellCheckEntity(EntRecord& e, SpellRunCounters& run);
// The context command: the one entity under the cursor checked, zooming to
// it; message 6587 when it has no word. True when words were checked.
bool SpellCheckContext(EntRecord& e);

struct SpellCommandState {
  int32_t sub;
  int32_t count;
  uint8_t dynamic;
  uint8_t autoZoom;
  uint8_t lexiconGrew;
  uint8_t allLayers;
  SpellRunCounters run;
  ModeRecord mode;
  point fence[515];
  SelEntsMsgRec sel;
  lgl_addr walk;
  ViewRecord savedView;     // the view before the run
  AnswerRequest answer;
  PointRequest pick;
};

int32_t SpellCommand(int32_t menu, uint8_t action, void** record, void** args);
void RegisterSpellStates();

}  // namespace krvn
