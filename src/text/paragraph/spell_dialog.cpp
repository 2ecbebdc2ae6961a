#include "text/paragraph/spell_dialog.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <filesystem>
#include <fstream>

#include "core/messages.h"
#include "core/settings.h"
#include "platform/cp1252.h"
#include "platform/qt_text.h"
#include "text/paragraph/spell_check.h"
#include "text/paragraph/spell_engine.h"

namespace krvn {

namespace {

constexpr const char* kIniSpeller = "SSCE USer";

QString Msg(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }

SpellDialogHook gHook;

// The modal loop, or the test's hook; the dialog opens at the engine's
// dialog origin when one is set.
int Exec(QDialog& d) {
  int32_t x = 0, y = 0;
  if (SsceDialogOrigin(x, y)) d.move(x, y);
  if (!gHook) return d.exec();
  d.setResult(QDialog::Rejected);
  d.show();
  gHook(d);
  d.hide();
  return d.result();
}

QPushButton* Button(int32_t caption, QGridLayout* grid, int row) {
  auto* b = new QPushButton(Msg(caption));
  grid->addWidget(b, row, 2);
  return b;
}

}  // namespace

TfSpellCheck::TfSpellCheck(SpellCheckSession& session, QWidget* parent) : QDialog(parent), session_(session) {
  setWindowTitle(Msg(13172));
  auto* grid = new QGridLayout(this);
  Context = new QTextEdit;
  Context->setReadOnly(true);
  Context->setMinimumHeight(80);
  Context->setVisible(session.ShowContext());
  grid->addWidget(Context, 0, 0, 1, 2);
  grid->addWidget(new QLabel(Msg(13173)), 1, 0);
  ChangeTo = new QLineEdit;
  grid->addWidget(ChangeTo, 1, 1);
  SuggestionList = new QListWidget;
  grid->addWidget(SuggestionList, 2, 0, 5, 2);
  BtnReplace = Button(13174, grid, 1);
  BtnReplaceAll = Button(13175, grid, 2);
  BtnIgnore = Button(13176, grid, 3);
  BtnIgnoreAll = Button(13177, grid, 4);
  BtnAdd = Button(13178, grid, 5);
  BtnCancel = Button(13179, grid, 6);
  BtnReplace->setDefault(true);
  connect(SuggestionList, &QListWidget::currentTextChanged, ChangeTo, &QLineEdit::setText);
  auto word = [this] { return platform::QStringToCp1252(ChangeTo->text()); };
  connect(BtnReplace, &QPushButton::clicked, this, [this, word] {
    session_.Replace(word());
    ShowCurrent();
  });
  connect(BtnReplaceAll, &QPushButton::clicked, this, [this, word] {
    session_.ReplaceAll(word());
    ShowCurrent();
  });
  connect(BtnIgnore, &QPushButton::clicked, this, [this] {
    session_.Ignore();
    ShowCurrent();
  });
  connect(BtnIgnoreAll, &QPushButton::clicked, this, [this] {
    session_.IgnoreAll();
    ShowCurrent();
  });
  connect(BtnAdd, &QPushButton::clicked, this, [this] {
    session_.Add();
    ShowCurrent();
  });
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  ShowCurrent();
}

void TfSpellCheck::ShowCurrent() {
  platform::SpellProblem p;
  if (!session_.Current(p)) {
    accept();
    return;
  }
  // The word in its context, marked.
  const std::string& t = session_.Text();
  const QString before = platform::Cp1252ToQString(t.substr(0, static_cast<size_t>(p.start))).toHtmlEscaped();
  const QString word = platform::Cp1252ToQString(p.word).toHtmlEscaped();
  const QString after = platform::Cp1252ToQString(t.substr(static_cast<size_t>(p.start + p.length))).toHtmlEscaped();
  Context->setHtml(before + QStringLiteral("<b><font color=\"red\">") + word + QStringLiteral("</font></b>") + after);
  SuggestionList->clear();
  for (const std::string& s : session_.Suggestions()) SuggestionList->addItem(platform::Cp1252ToQString(s));
  if (SuggestionList->count() > 0)
    SuggestionList->setCurrentRow(0);
  else
    ChangeTo->setText(platform::Cp1252ToQString(p.word));
}

bool RunSpellCheckDialog(SpellCheckSession& session) {
  platform::SpellProblem p;
  if (!session.Current(p)) return true;
  TfSpellCheck dialog(session, session.Parent() ? session.Parent() : QApplication::activeWindow());
  return Exec(dialog) == QDialog::Accepted;
}

void SetSpellDialogHook(SpellDialogHook hook) { gHook = std::move(hook); }

void RunUserWordsDialog(const std::string& file, QWidget* parent) {
  QDialog dialog(parent ? parent : QApplication::activeWindow());
  dialog.setWindowTitle(Msg(13180));
  auto* layout = new QVBoxLayout(&dialog);
  auto* edit = new QPlainTextEdit;
  std::string content;
  {
    std::ifstream in(file, std::ios::binary);
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  edit->setPlainText(platform::Cp1252ToQString(content));
  layout->addWidget(edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  edit->setObjectName("Words");
  if (Exec(dialog) != QDialog::Accepted) return;
  // One word a line; blank lines and lines too long to be words go.
  std::string text;
  for (const QString& line : edit->toPlainText().split(QLatin1Char('\n'))) {
    const std::string w = platform::QStringToCp1252(line.trimmed());
    if (w.empty() || w.size() > 100) continue;
    text += w + '\n';
  }
  std::error_code ec;
  const std::filesystem::path parentDir = std::filesystem::path(file).parent_path();
  if (!parentDir.empty()) std::filesystem::create_directories(parentDir, ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

void RunSpellOptionsDialog(QWidget* parent) {
  QDialog dialog(parent ? parent : QApplication::activeWindow());
  dialog.setWindowTitle(Msg(13181));
  auto* layout = new QVBoxLayout(&dialog);
  auto* dynamic = new QCheckBox(Msg(13182));
  auto* zoom = new QCheckBox(Msg(13183));
  dynamic->setObjectName("Dynamic");
  zoom->setObjectName("AutoZoom");
  dynamic->setChecked(Read_Ini_Bool(kIniSpeller, "Dynamic", false));
  zoom->setChecked(Read_Ini_Bool(kIniSpeller, "AutoZoom", false));
  layout->addWidget(dynamic);
  layout->addWidget(zoom);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (Exec(dialog) != QDialog::Accepted) return;
  Write_Ini_Bool(kIniSpeller, "Dynamic", dynamic->isChecked());
  Write_Ini_Bool(kIniSpeller, "AutoZoom", zoom->isChecked());
}

}  // namespace krvn
