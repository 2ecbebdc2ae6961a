// The dialogs of the spelling check: the check dialog (the problem word in
// its text, suggestions, Replace, Replace all, Ignore, Ignore all, Add,
// Cancel), the user word list editor and the options.
#pragma once

#include <functional>
#include <string>

#include <QtWidgets/QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace krvn {

class SpellCheckSession;

class TfSpellCheck : public QDialog {
 public:
  TfSpellCheck(SpellCheckSession& session, QWidget* parent = nullptr);

  // Shows the current word, or accepts when the walk is done.
  void ShowCurrent();

  QTextEdit* Context = nullptr;
  QLineEdit* ChangeTo = nullptr;
  QListWidget* SuggestionList = nullptr;
  QPushButton* BtnReplace = nullptr;
  QPushButton* BtnReplaceAll = nullptr;
  QPushButton* BtnIgnore = nullptr;
  QPushButton* BtnIgnoreAll = nullptr;
  QPushButton* BtnAdd = nullptr;
  QPushButton* BtnCancel = nullptr;

 private:
  SpellCheckSession& session_;
};

// True when the walk ended (OK); false when cancelled.
bool RunSpellCheckDialog(SpellCheckSession& session);
// The user words as one list to edit; saved on OK. Lines over 100
// characters are not words and are dropped.
void RunUserWordsDialog(const std::string& file, QWidget* parent = nullptr);
// The options of the check (dynamic checking and zooming).
void RunSpellOptionsDialog(QWidget* parent = nullptr);

// In place of the modal loop (tests): the hook gets each dialog of the
// spelling check shown, clicks or fills what it wants and closes it;
// nullptr restores the modal loop.
using SpellDialogHook = std::function<void(QDialog&)>;
void SetSpellDialogHook(SpellDialogHook hook);

}  // namespace krvn
