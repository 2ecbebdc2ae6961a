// Builds a compiled macro image from its readable text form.
//
//   krvn_macroasm <source.kms> <image.kmc>
//
// One statement a line; ';' starts a comment. Numbers are decimal, 0x hex
// or reals (with a '.'); a name stands for a constant (.equ) or a label,
// and NAME+N or NAME-N adds an offset to it.
//
//   .equ NAME value        a constant
//   .entry ADDR            where the machine starts (default 0x100)
//   .stack ADDR            the stack's base (default 0x10000)
//   .at ADDR               where the following code goes
//   .str ADDR "text"       a short string at a fixed address
//   .int/.long/.real ADDR value
//   name:                  a label at the assembly position
//   pushi/pushl/pushr/pushb value, pusha ADDR-or-label
//   pushstr ADDR [high [low]]     a string operand
//   jmp/jf/jt label, call label [level], ret [n], retval r [n]
//   ldabs/stabs n ADDR, ldind/stind/adjsp/dup n, ldvar n level ofs,
//   stvar n level ofs, varaddr level ofs, index size ofs, line n
//   builtin TABLE ENTRY    an escape into built-in table 1, 2 or 3
//   op N                   an opcode by number, without operands
//   op_xxx / getpoint ...  an opcode by name, without operands
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/macro_assembler.h"

namespace {

using krvn::test::MacroAssembler;

struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i])) || line[i] == ',') {
      ++i;
    } else if (line[i] == ';') {
      break;
    } else if (line[i] == '"') {
      const size_t end = line.find('"', i + 1);
      if (end == std::string::npos) throw SourceError("a string without its closing quote");
      words.push_back(line.substr(i, end - i + 1));
      i = end + 1;
    } else {
      size_t end = i;
      while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])) && line[end] != ',' &&
             line[end] != ';')
        ++end;
      words.push_back(line.substr(i, end - i));
      i = end;
    }
  }
  return words;
}

class Assembler {
 public:
  // Two passes: the first places the labels, the second writes the image
  // with every label known (so that pusha may name a later label's address).
  void Run(const std::vector<std::string>& lines) {
    for (int pass = 0; pass < 2; ++pass) {
      m_ = MacroAssembler();
      consts_.clear();
      final_ = pass == 1;
      for (size_t n = 0; n < lines.size(); ++n) {
        try {
          Statement(Split(lines[n]));
        } catch (const std::exception& e) {
          throw SourceError("line " + std::to_string(n + 1) + ": " + e.what());
        }
      }
    }
  }
  const MacroAssembler& Image() const { return m_; }

 private:
  double Value(const std::string& word) const {
    if (word.empty()) throw SourceError("a value is missing");
    const size_t op = word.find_first_of("+-", 1);
    if (op != std::string::npos && !std::isdigit(static_cast<unsigned char>(word[0])) && word[0] != '-') {
      const double base = Value(word.substr(0, op));
      const double ofs = Value(word.substr(op + 1));
      return word[op] == '+' ? base + ofs : base - ofs;
    }
    if (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-' || word[0] == '.') {
      char* end = nullptr;
      const bool real = word.find('.') != std::string::npos && word.find("0x") == std::string::npos;
      const double v = real ? std::strtod(word.c_str(), &end) : static_cast<double>(std::strtol(word.c_str(), &end, 0));
      if (*end != '\0') throw SourceError("not a number: " + word);
      return v;
    }
    if (auto it = consts_.find(word); it != consts_.end()) return it->second;
    if (auto it = labels_.find(word); it != labels_.end()) return it->second;
    if (!final_) return 0;  // a label defined further on
    throw SourceError("no constant or label named " + word);
  }
  int32_t Int(const std::vector<std::string>& w, size_t i, int32_t fallback = 0) const {
    if (i >= w.size()) return fallback;
    return static_cast<int32_t>(Value(w[i]));
  }
  static void Need(const std::vector<std::string>& w, size_t n) {
    if (w.size() != n + 1) throw SourceError(w[0] + " takes " + std::to_string(n) + " operand(s)");
  }
  static std::string Quoted(const std::string& word) {
    if (word.size() < 2 || word.front() != '"') throw SourceError("a quoted text is expected");
    return word.substr(1, word.size() - 2);
  }

  void Statement(const std::vector<std::string>& w) {
    if (w.empty()) return;
    const std::string& s = w[0];
    if (s.back() == ':' && w.size() == 1) {
      const std::string name = s.substr(0, s.size() - 1);
      if (final_ && labels_.at(name) != m_.Here()) throw SourceError("label " + name + " moved");
      labels_[name] = m_.Here();
      m_.Label(name);
      return;
    }
    if (s == ".equ") { Need(w, 2); consts_[w[1]] = Value(w[2]); return; }
    if (s == ".entry") { Need(w, 1); m_.Entry(Int(w, 1)); return; }
    if (s == ".stack") { Need(w, 1); m_.StackBase(Int(w, 1)); return; }
    if (s == ".at") { Need(w, 1); m_.At(Int(w, 1)); return; }
    if (s == ".str") { Need(w, 2); m_.StrAt(Int(w, 1), Quoted(w[2])); return; }
    if (s == ".int") { Need(w, 2); m_.IntAt(Int(w, 1), static_cast<int16_t>(Int(w, 2))); return; }
    if (s == ".long") { Need(w, 2); m_.LongAt(Int(w, 1), Int(w, 2)); return; }
    if (s == ".real") { Need(w, 2); m_.RealAt(Int(w, 1), static_cast<float>(Value(w[2]))); return; }
    const auto i16 = [&](size_t i) { return static_cast<int16_t>(Int(w, i)); };
    const auto u16 = [&](size_t i, int32_t d = 0) { return static_cast<uint16_t>(Int(w, i, d)); };
    if (s == "pushi") { Need(w, 1); m_.PushI(i16(1)); return; }
    if (s == "pushl") { Need(w, 1); m_.PushL(Int(w, 1)); return; }
    if (s == "pushr") { Need(w, 1); m_.PushR(static_cast<float>(Value(w[1]))); return; }
    if (s == "pushb") { Need(w, 1); m_.PushB(static_cast<uint8_t>(Int(w, 1))); return; }
    if (s == "pusha") { Need(w, 1); m_.PushA(Int(w, 1)); return; }
    if (s == "pushstr") {
      if (w.size() < 2 || w.size() > 4) throw SourceError("pushstr takes an address and up to two bounds");
      m_.PushStr(Int(w, 1), static_cast<int16_t>(Int(w, 2, 255)), static_cast<int16_t>(Int(w, 3, 0)));
      return;
    }
    if (s == "jmp") { Need(w, 1); m_.Jmp(w[1]); return; }
    if (s == "jf") { Need(w, 1); m_.Jf(w[1]); return; }
    if (s == "jt") { Need(w, 1); m_.Jt(w[1]); return; }
    if (s == "call") { m_.Call(w.at(1), u16(2)); return; }
    if (s == "ret") { m_.Ret(u16(1)); return; }
    if (s == "retval") { m_.RetVal(u16(1), u16(2)); return; }
    if (s == "ldabs") { Need(w, 2); m_.LdAbs(i16(1), Int(w, 2)); return; }
    if (s == "stabs") { Need(w, 2); m_.StAbs(i16(1), Int(w, 2)); return; }
    if (s == "ldind") { Need(w, 1); m_.LdInd(i16(1)); return; }
    if (s == "stind") { Need(w, 1); m_.StInd(i16(1)); return; }
    if (s == "adjsp") { Need(w, 1); m_.AdjSp(i16(1)); return; }
    if (s == "dup") { Need(w, 1); m_.Dup(i16(1)); return; }
    if (s == "ldvar") { Need(w, 3); m_.LdVar(i16(1), i16(2), i16(3)); return; }
    if (s == "stvar") { Need(w, 3); m_.StVar(i16(1), u16(2), u16(3)); return; }
    if (s == "varaddr") { Need(w, 2); m_.VarAddr(u16(1), u16(2)); return; }
    if (s == "index") { Need(w, 2); m_.Index(i16(1), i16(2)); return; }
    if (s == "line") { m_.Line(u16(1), u16(2)); return; }
    if (s == "builtin") {
      Need(w, 2);
      const int table = Int(w, 1);
      if (table < 1 || table > 3) throw SourceError("built-in tables are 1, 2 and 3");
      m_.Builtin(table, static_cast<uint8_t>(Int(w, 2)));
      return;
    }
    if (s == "op") {
      Need(w, 1);
      const int32_t code = Int(w, 1);
      if (code < 0 || code > 255) throw SourceError("an opcode is 0 to 255");
      m_.Op(code);
      return;
    }
    Need(w, 0);
    m_.Op(s);  // throws for an unknown name
  }

  MacroAssembler m_;
  std::map<std::string, double> consts_;
  std::map<std::string, int32_t> labels_;
  bool final_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: krvn_macroasm <source> <image>\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  Assembler a;
  try {
    a.Run(lines);
    const std::string bytes = a.Image().Bytes();
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) throw SourceError(std::string(argv[2]) + ": cannot be written");
  } catch (const std::exception& e) {
    std::cerr << argv[1] << ": " << e.what() << "\n";
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
