#include "layers_symbols/symbol_template_report.h"

#include <cctype>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "database/attributes.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/symbol_table.h"

namespace krvn {

namespace {

bool FieldChar(char c) { return c >= '!' && c <= '~'; }

bool AddOverflows(int64_t a, int64_t b, int64_t& out) { return __builtin_add_overflow(a, b, &out); }
bool SubOverflows(int64_t a, int64_t b, int64_t& out) { return __builtin_sub_overflow(a, b, &out); }
bool MulOverflows(int64_t a, int64_t b, int64_t& out) { return __builtin_mul_overflow(a, b, &out); }

ReportValue Real(double r) {
  ReportValue v;
  v.real = true;
  v.r = r;
  return v;
}

// Integer with integer stays an integer unless it leaves 64 bits; anything
// real makes the result real.
ReportValue Apply(char op, const ReportValue& a, const ReportValue& b) {
  if (!a.real && !b.real) {
    ReportValue v;
    bool over = false;
    switch (op) {
      case '+': over = AddOverflows(a.i, b.i, v.i); break;
      case '-': over = SubOverflows(a.i, b.i, v.i); break;
      case '*': over = MulOverflows(a.i, b.i, v.i); break;
      default:
        if (b.i == -1 && a.i == std::numeric_limits<int64_t>::min()) over = true;
        else v.i = a.i / b.i;
        break;
    }
    if (!over) return v;
  }
  const double x = a.AsReal(), y = b.AsReal();
  switch (op) {
    case '+': return Real(x + y);
    case '-': return Real(x - y);
    case '*': return Real(x * y);
    default: return Real(x / y);
  }
}

bool IsZero(const ReportValue& v) { return v.real ? v.r == 0 : v.i == 0; }

}  // namespace

std::string ReportNumberText(const ReportValue& v) {
  if (!v.real) return std::to_string(v.i);
  double scaled = v.r * 100;
  constexpr double kLimit = 9.0e18;
  if (!std::isfinite(scaled)) scaled = 0;
  if (scaled > kLimit) scaled = kLimit;
  if (scaled < -kLimit) scaled = -kLimit;
  const int prev = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const long long n = std::llrint(scaled);
  std::fesetround(prev);
  std::string digits = std::to_string(n < 0 ? -static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n));
  while (digits.size() < 3) digits.insert(digits.begin(), '0');
  digits.insert(digits.size() - 2, 1, '.');
  if (n < 0) digits.insert(digits.begin(), '-');
  return digits;
}

// One formula being read: tokens left to right, one pushed back.
struct TemplateReport::Eval {
  enum Kind { kNumber, kText, kTotal, kField, kOp, kEnd, kError };
  struct Token {
    Kind kind = kEnd;
    ReportValue value;
    std::string text;
    char c = 0;
  };

  Eval(TemplateReport& owner, std::string formula) : report(owner), f(std::move(formula)) {}

  TemplateReport& report;
  std::string f;
  size_t pos = 0;
  const ReportRow* row = nullptr;
  bool pushed = false;
  Token back;
  bool stop = false;

  Token Next() {
    if (pushed) {
      pushed = false;
      return back;
    }
    while (pos < f.size()) {
      const char ch = f[pos];
      if (static_cast<unsigned char>(ch) <= ' ' || static_cast<unsigned char>(ch) > '~') {
        ++pos;
        continue;
      }
      if (ch == '\\') {
        // The alignment: the formula is read on to its letter.
        while (pos < f.size() && f[pos] != 'L' && f[pos] != 'R' && f[pos] != 'C') ++pos;
        if (pos < f.size()) ++pos;
        continue;
      }
      break;
    }
    Token t;
    if (pos >= f.size() || f[pos] == '!') return t;
    const char ch = f[pos];
    if ((ch >= '0' && ch <= '9') || ch == '.') return Number();
    if (ch == '\'') {
      const size_t end = f.find('\'', pos + 1);
      if (end == std::string::npos) return Error();
      t.kind = kText;
      t.text = f.substr(pos + 1, std::min<size_t>(end - pos - 1, 80));
      pos = end + 1;
      return t;
    }
    if (ch == '<') return Attribute();
    if (ch == '[') {
      if (pos + 2 >= f.size() || f[pos + 2] != ']' || !FieldChar(f[pos + 1])) return Error();
      t.kind = kTotal;
      t.c = f[pos + 1];
      pos += 3;
      return t;
    }
    ++pos;
    t.c = ch;
    t.kind = (ch == '+' || ch == '-' || ch == '*' || ch == '/' || ch == '(' || ch == ')') ? kOp : kField;
    return t;
  }
  Token Error() {
    Token t;
    t.kind = kError;
    pos = f.size();
    return t;
  }
  Token Number() {
    size_t end = pos;
    while (end < f.size() && ((f[end] >= '0' && f[end] <= '9') || f[end] == '.')) ++end;
    const std::string s = f.substr(pos, end - pos);
    pos = end;
    Token t;
    t.kind = kNumber;
    if (s.find('.') == std::string::npos && s.size() <= 10) {
      const long long v = std::strtoll(s.c_str(), nullptr, 10);
      if (v <= std::numeric_limits<int32_t>::max()) {
        t.value.i = v;
        return t;
      }
    }
    char* stopAt = nullptr;
    const double d = std::strtod(s.c_str(), &stopAt);
    if (s == "." || !stopAt || *stopAt != '\0') return Error();
    t.value = Real(d);
    return t;
  }
  Token Attribute() {
    const size_t end = f.find('>', pos + 1);
    if (end == std::string::npos || !row) return Error();
    const std::string name = f.substr(pos + 1, end - pos - 1);
    pos = end + 1;
    Token t;
    if (name == "#") {
      t.kind = kNumber;
      t.value.i = row->instances;
      return t;
    }
    bool isText = false;
    if (!report.attrs_ || !report.attrs_(row->name, name, t.value, t.text, isText)) return Error();
    t.kind = isText ? kText : kNumber;
    return t;
  }

  // A factor; a token that is none stops the evaluation with no value.
  ReportValue Factor(Token t) {
    switch (t.kind) {
      case kNumber: return t.value;
      case kField: return report.SlotOf(t.c).value;
      case kTotal: return report.SlotOf(t.c).total;
      case kOp:
        if (t.c == '(') {
          const ReportValue v = Expression(Next());
          if (stop) return v;
          const Token close = Next();
          if (close.kind != kOp || close.c != ')') stop = true;
          return v;
        }
        break;
      default: break;
    }
    stop = true;
    return ReportValue{};
  }
  ReportValue Term(Token first) {
    ReportValue v = Factor(std::move(first));
    while (!stop) {
      const Token t = Next();
      if (t.kind != kOp || (t.c != '*' && t.c != '/')) {
        back = t;
        pushed = true;
        break;
      }
      const ReportValue rhs = Factor(Next());
      if (stop) break;
      if (t.c == '/' && IsZero(rhs)) {
        stop = true;
        break;
      }
      v = Apply(t.c, v, rhs);
    }
    return v;
  }
  ReportValue Expression(Token first) {
    ReportValue v = Term(std::move(first));
    while (!stop) {
      const Token t = Next();
      if (t.kind != kOp || (t.c != '+' && t.c != '-')) {
        back = t;
        pushed = true;
        break;
      }
      const ReportValue rhs = Term(Next());
      if (stop) break;
      v = Apply(t.c, v, rhs);
    }
    return v;
  }
};

TemplateReport::TemplateReport(ReportAttrLookup attrs) : attrs_(std::move(attrs)) {}

void TemplateReport::PutText(const std::string& text, int32_t column, int32_t width, bool right, int32_t line) {
  if (line < 0 || line >= kReportMaxLines) return;
  while (static_cast<int32_t>(lines_.size()) <= line) lines_.emplace_back(kReportLineWidth, ' ');
  std::string& target = lines_[static_cast<size_t>(line)];
  const int64_t len = static_cast<int64_t>(text.size());
  const int64_t start = right ? int64_t{column} + width - len : column;
  for (int64_t k = 0; k < len && k < width; ++k) {
    const int64_t at = start + k;
    if (at >= 0 && at < kReportLineWidth) target[static_cast<size_t>(at)] = text[static_cast<size_t>(k)];
  }
}

std::string TemplateReport::ParseLayoutLine(const std::string& source, int32_t lineNo, bool repeated,
                                            int32_t& repeatedFields) {
  std::string line = source.substr(0, kReportLayoutWidth);
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] != '@') {
      ++i;
      continue;
    }
    const size_t at = i;
    line[i++] = ' ';
    if (i >= line.size() || !FieldChar(line[i]) || line[i] == '@') continue;
    const char c = line[i];
    line[i++] = ' ';
    int32_t width = 2;
    while (i < line.size() && line[i] == c) {
      line[i++] = ' ';
      ++width;
    }
    ReportSlot& slot = SlotOf(c);
    if (repeated && !slot.repeated) ++repeatedFields;
    slot.column = static_cast<int32_t>(at);
    slot.width = width;
    slot.line = lineNo;
    slot.repeated = repeated;
  }
  return line;
}

void TemplateReport::EvalDefinition(const std::string& def, int32_t row, const ReportRow* symbol) {
  const char c = def[0];
  Eval e(*this, def.substr(2, kReportFormulaWidth - 2));
  e.row = symbol;
  // The alignment a formula asks for, wherever it stands in it.
  char align = 0;
  for (size_t b = e.f.find('\\'); b != std::string::npos && !align; b = e.f.find('\\', b + 1)) {
    const size_t letter = e.f.find_first_of("LRC", b);
    if (letter != std::string::npos) align = e.f[letter];
  }
  ReportSlot& slot = SlotOf(c);
  Eval::Token first = e.Next();
  if (first.kind == Eval::kError) return;
  if (first.kind == Eval::kText) {
    PutText(first.text, slot.column, slot.width, align == 'R', slot.line + row);
    return;
  }
  const ReportValue result = e.Expression(std::move(first));
  PutText(ReportNumberText(result), slot.column, slot.width, align != 'L' && align != 'C', slot.line + row);
  slot.value = result;
  slot.total = row == 0 ? result : Apply('+', slot.total, result);
}

int32_t TemplateReport::Run(const std::vector<std::string>& formLines, const std::vector<ReportRow>& rows) {
  lines_.clear();
  const size_t count = std::min(formLines.size(), kReportMaxFormLines);
  const int32_t j = static_cast<int32_t>(std::min<size_t>(rows.size(), kReportMaxLines));
  size_t i = 0;
  int32_t n = 0;
  int32_t repeatedFields = 0;
  int blockMarks = 0;
  std::vector<std::pair<std::string, int32_t>> layout;
  for (; i < count && (formLines[i].empty() || formLines[i][0] != '-'); ++i) {
    const std::string& line = formLines[i];
    if (!line.empty() && line[0] == '*') {
      ++blockMarks;
      continue;
    }
    if (line.empty()) continue;
    const bool inBlock = blockMarks == 1;
    const std::string parsed = ParseLayoutLine(line, n, inBlock, repeatedFields);
    const int32_t copies = inBlock ? j : 1;
    layout.emplace_back(parsed, copies);
    n += copies;
    if (n > kReportMaxLines) break;
  }
  // The definitions of repeated fields wait in a table of fixed size: a
  // form with more such fields is refused whole rather than overrun it.
  if (repeatedFields > kReportMaxRepeated) return kMsgReportTooManyRepeated;
  int32_t at = 0;
  for (const auto& [text, copies] : layout)
    for (int32_t k = 0; k < copies; ++k) PutText(text, 0, static_cast<int32_t>(kReportLayoutWidth), false, at++);

  std::vector<std::string> waiting;
  bool rowsDone = false;
  for (; i < count; ++i) {
    const std::string& line = formLines[i];
    if (line.size() < 3 || line[1] != '=' || !FieldChar(line[0])) continue;
    if (!SlotOf(line[0]).repeated) {
      EvalDefinition(line, 0, nullptr);
      continue;
    }
    if (rowsDone) continue;
    waiting.push_back(line);
    if (static_cast<int32_t>(waiting.size()) != repeatedFields) continue;
    int32_t r = 0;
    for (const ReportRow& row : rows) {
      for (const std::string& def : waiting) EvalDefinition(def, r, &row);
      ++r;
    }
    rowsDone = true;
  }
  return 0;
}

bool DrawingSymbolAttribute(const std::string& symbol, const std::string& attr, ReportValue& num, std::string& text,
                            bool& isText) {
  TKVAddrSpace* space = ActiveAddrSpace();
  SymRec def;
  AtrRecord a;
  if (!space || !FindSymbolByName(space, symbol, def) || !atr_findin(space, def.atrfirst, attr, a)) return false;
  isText = false;
  switch (a.atrtype) {
    case kAtrInteger: num = ReportValue{}; num.i = a.value.intVal; return true;
    case kAtrReal: num = ReportValue{}; num.real = true; num.r = a.value.realVal; return true;
    case kAtrString:
    case kAtrLongString:
      isText = true;
      text = AtrString(a);
      return true;
    default: return false;
  }
}

std::map<std::string, int32_t> SymbolInstanceCounts(int32_t scope) {
  std::map<std::string, int32_t> counts;
  if (!ActiveAddrSpace()) return counts;
  ModeRecord m;
  mode_init(m);
  if (scope == 1) mode_lyr(m, kWalkLayersOn);
  else if (scope == 2) mode_lyr(m, kWalkAllLayers);
  mode_enttype(m, kEntSymbol);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    if (e.kind != kEntSymbol) continue;
    std::string name = EntSymbol{e.sym}.symname.str();
    SymNameStripExt(name);
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    ++counts[name];
  }
  return counts;
}

std::vector<std::string> TemplateReport::Lines() const {
  std::vector<std::string> out;
  out.reserve(lines_.size());
  for (const std::string& l : lines_) {
    const size_t end = l.find_last_not_of(' ');
    out.push_back(end == std::string::npos ? std::string() : l.substr(0, end + 1));
  }
  return out;
}

}  // namespace krvn
