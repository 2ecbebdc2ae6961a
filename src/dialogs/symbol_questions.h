// The questions and reports of the symbol browser and the symbol compare
// window, which reload and replace the same symbols: message boxes, unless
// a test answers them in their place.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace krvn {

// question false: an information box, the answer is ignored.
using SymbolQuestionHandler = std::function<bool(const std::string& caption, const std::string& text, bool question)>;
// nullptr restores the message boxes.
void SetSymbolQuestionHandler(SymbolQuestionHandler handler);
// True for Yes, and always after a report.
bool AskSymbolQuestion(QWidget* parent, const std::string& caption, const std::string& text, bool question);

}  // namespace krvn
