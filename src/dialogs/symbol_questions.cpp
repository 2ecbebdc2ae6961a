#include "dialogs/symbol_questions.h"

#include <QtWidgets/QMessageBox>

#include "platform/qt_text.h"

namespace krvn {

namespace {

SymbolQuestionHandler g_handler;

}  // namespace

void SetSymbolQuestionHandler(SymbolQuestionHandler handler) { g_handler = std::move(handler); }

bool AskSymbolQuestion(QWidget* parent, const std::string& caption, const std::string& text, bool question) {
  if (g_handler) return g_handler(caption, text, question);
  if (!question) {
    QMessageBox::information(parent, platform::Cp1252ToQString(caption), platform::Cp1252ToQString(text));
    return true;
  }
  return QMessageBox::question(parent, platform::Cp1252ToQString(caption), platform::Cp1252ToQString(text),
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace krvn
