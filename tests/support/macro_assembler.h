// An assembler for compiled macro images, for the tests and benchmarks of
// the macro machine. Code is written by opcode name at the assembly
// position, with its inline operands; jumps and calls may name labels that
// are defined before or after them; data goes to fixed addresses. The
// image's header (format mark, 0, entry, stack base) comes first, and the
// file holds the image up to its last written byte, as the loader reads it.
//
//   MacroAssembler a;
//   a.Entry(0x100).StackBase(0x1000);
//   a.At(0x100).PushI(7).PushI(3).Op("op_subi").StAbs(2, 0x800).Op("op_halt");
//   a.Write(path);
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace krvn::test {

// The opcodes by name.
inline int OpcodeByName(const std::string& name) {
  static const std::map<std::string, int> codes = {
      {"op_addi", 0},     {"op_subi", 1},      {"op_muli", 2},     {"op_divi", 3},     {"op_modi", 4},
      {"op_negi", 5},     {"op_absi", 6},      {"op_addr", 14},    {"op_subr", 15},    {"op_mulr", 16},
      {"op_divr", 17},    {"op_modr", 18},     {"op_negr", 19},    {"op_absr", 20},    {"op_addb", 21},
      {"op_subb", 22},    {"op_mulb", 23},     {"op_divb", 24},    {"op_modb", 25},    {"op_negb", 26},
      {"op_gti", 28},     {"op_lti", 29},      {"op_gei", 30},     {"op_lei", 31},     {"op_gtr", 36},
      {"op_ltr", 37},     {"op_ger", 38},      {"op_ler", 39},     {"op_gtb", 40},     {"op_ltb", 41},
      {"op_geb", 42},     {"op_leb", 43},      {"op_eqblk", 46},   {"op_neblk", 47},   {"op_not", 48},
      {"op_jf", 49},      {"op_jnever", 50},   {"op_jt", 51},      {"op_jmp", 52},     {"op_jind", 53},
      {"op_ldind", 54},   {"op_ldabs", 55},    {"op_stind", 56},   {"op_stabs", 57},   {"op_ldvar", 58},
      {"op_stvar", 59},   {"op_pushi", 60},    {"op_pushl", 61},   {"op_pushr", 62},   {"op_pushb", 63},
      {"op_pusha", 64},   {"op_addofs", 65},   {"op_halt", 66},    {"op_call", 67},    {"op_ret", 68},
      {"op_retval", 69},  {"op_abort", 70},    {"op_mini", 71},    {"op_move", 72},    {"op_dup", 73},
      {"op_adjsp", 74},   {"op_index", 75},    {"op_varaddr", 76}, {"op_line", 77},    {"op_sin", 83},
      {"op_cos", 84},     {"op_arctan", 85},   {"op_round", 86},   {"op_trunc", 87},   {"op_itor", 88},
      {"op_keys", 99},    {"op_btoi", 117},    {"op_itob", 118},   {"op_radians", 120}, {"op_degrees", 121},
      {"op_lblsinit", 126}, {"op_lblson", 128}, {"op_redraw", 134}, {"op_beep", 149},  {"op_minr", 179},
      {"op_maxr", 180},   {"op_wrtlyr", 207},  {"op_wrtscl", 208}, {"op_refresh", 232}, {"op_scramble", 233},
      {"op_version", 241}, {"op_random", 247}, {"op_randomi", 248}, {"getint", 92},     {"getdis", 93},
      {"getreal", 94},    {"getang", 95},      {"getpoint", 96},   {"getchar", 119},   {"builtin_proc", 222},
      {"builtin_func", 223}, {"builtin_cmd", 224}, {"op_none", 229},
  };
  auto it = codes.find(name);
  if (it == codes.end()) throw std::invalid_argument("no opcode named " + name);
  return it->second;
}

class MacroAssembler {
 public:
  // ---- the header ----
  MacroAssembler& Mark(int16_t mark, int16_t second = 0) {
    mark_ = mark;
    second_ = second;
    return *this;
  }
  MacroAssembler& Entry(int32_t address) {
    entry_ = address;
    return *this;
  }
  MacroAssembler& StackBase(int32_t address) {
    stackBase_ = address;
    return *this;
  }

  // ---- where code goes ----
  MacroAssembler& At(int32_t address) {
    pc_ = address;
    return *this;
  }
  int32_t Here() const { return pc_; }
  MacroAssembler& Label(const std::string& name) {
    labels_[name] = pc_;
    return *this;
  }
  int32_t LabelAt(const std::string& name) const { return labels_.at(name); }

  // ---- opcodes and operands ----
  MacroAssembler& Op(const std::string& name) { return Byte(static_cast<uint8_t>(OpcodeByName(name))); }
  MacroAssembler& Op(int code) { return Byte(static_cast<uint8_t>(code)); }
  MacroAssembler& Byte(uint8_t v) { return Put(&v, 1); }
  MacroAssembler& I16(int16_t v) { return Put(&v, 2); }
  MacroAssembler& U16(uint16_t v) { return Put(&v, 2); }
  MacroAssembler& L32(int32_t v) { return Put(&v, 4); }
  MacroAssembler& R32(float v) { return Put(&v, 4); }
  // The 4-byte address of a label, fixed up once the image is built.
  MacroAssembler& Target(const std::string& label) {
    fixups_.emplace_back(pc_, label);
    return L32(0);
  }

  MacroAssembler& PushI(int16_t v) { return Op("op_pushi").I16(v); }
  MacroAssembler& PushL(int32_t v) { return Op("op_pushl").L32(v); }
  MacroAssembler& PushR(float v) { return Op("op_pushr").R32(v); }
  MacroAssembler& PushB(uint8_t v) { return Op("op_pushb").Byte(v); }
  MacroAssembler& PushA(int32_t address) { return Op("op_pusha").L32(address); }
  MacroAssembler& PushLabel(const std::string& label) { return Op("op_pusha").Target(label); }
  // A string operand: high bound B, low bound A, then the address on top.
  MacroAssembler& PushStr(int32_t address, int16_t high = 255, int16_t low = 0) {
    return PushI(high).PushI(low).PushA(address);
  }
  MacroAssembler& Jmp(const std::string& label) { return Op("op_jmp").Target(label); }
  MacroAssembler& Jf(const std::string& label) { return Op("op_jf").Target(label); }
  MacroAssembler& Jt(const std::string& label) { return Op("op_jt").Target(label); }
  MacroAssembler& Call(const std::string& label, uint16_t level = 0) { return Op("op_call").Target(label).U16(level); }
  MacroAssembler& Ret(uint16_t argBytes = 0) { return Op("op_ret").U16(argBytes); }
  MacroAssembler& RetVal(uint16_t resultBytes, uint16_t argBytes = 0) {
    return Op("op_retval").U16(resultBytes).U16(argBytes);
  }
  MacroAssembler& LdVar(int16_t n, int16_t level, int16_t offset) { return Op("op_ldvar").I16(n).I16(level).I16(offset); }
  MacroAssembler& StVar(int16_t n, uint16_t level, uint16_t offset) {
    return Op("op_stvar").I16(n).U16(level).U16(offset);
  }
  MacroAssembler& VarAddr(uint16_t level, uint16_t offset) { return Op("op_varaddr").U16(level).U16(offset); }
  MacroAssembler& LdAbs(int16_t n, int32_t address) { return Op("op_ldabs").I16(n).L32(address); }
  MacroAssembler& StAbs(int16_t n, int32_t address) { return Op("op_stabs").I16(n).L32(address); }
  MacroAssembler& LdInd(int16_t n) { return Op("op_ldind").I16(n); }
  MacroAssembler& StInd(int16_t n) { return Op("op_stind").I16(n); }
  MacroAssembler& AdjSp(int16_t n) { return Op("op_adjsp").I16(n); }
  MacroAssembler& Dup(int16_t n) { return Op("op_dup").I16(n); }
  MacroAssembler& Index(int16_t size, int16_t offset) { return Op("op_index").I16(size).I16(offset); }
  MacroAssembler& Line(uint16_t line, uint16_t second = 0) { return Op("op_line").U16(line).U16(second); }
  // An escape into built-in table 1, 2 or 3.
  MacroAssembler& Builtin(int table, uint8_t entry) { return Op(221 + table).Byte(entry); }

  // ---- data at fixed addresses (the assembly position is kept) ----
  MacroAssembler& DataAt(int32_t address, const void* bytes, size_t n) {
    Grow(address + static_cast<int64_t>(n));
    std::memcpy(image_.data() + address, bytes, n);
    return *this;
  }
  MacroAssembler& LongAt(int32_t address, int32_t v) { return DataAt(address, &v, 4); }
  MacroAssembler& IntAt(int32_t address, int16_t v) { return DataAt(address, &v, 2); }
  MacroAssembler& RealAt(int32_t address, float v) { return DataAt(address, &v, 4); }
  MacroAssembler& StrAt(int32_t address, const std::string& text) {
    const uint8_t n = static_cast<uint8_t>(text.size());
    DataAt(address, &n, 1);
    return DataAt(address + 1, text.data(), text.size());
  }

  // The image's bytes up to the last one written, header and fix-ups in.
  std::vector<uint8_t> Image() const {
    std::vector<uint8_t> out = image_;
    if (out.size() < 12) out.resize(12, 0);
    std::memcpy(out.data(), &mark_, 2);
    std::memcpy(out.data() + 2, &second_, 2);
    std::memcpy(out.data() + 4, &entry_, 4);
    std::memcpy(out.data() + 8, &stackBase_, 4);
    for (const auto& [at, label] : fixups_) {
      auto it = labels_.find(label);
      if (it == labels_.end()) throw std::invalid_argument("no label " + label);
      std::memcpy(out.data() + at, &it->second, 4);
    }
    return out;
  }
  std::string Bytes() const {
    const std::vector<uint8_t> image = Image();
    return std::string(reinterpret_cast<const char*>(image.data()), image.size());
  }
  // Writes the compiled-macro file (a native path).
  void Write(const std::string& nativePath) const {
    std::ofstream(nativePath, std::ios::binary | std::ios::trunc) << Bytes();
  }

 private:
  MacroAssembler& Put(const void* bytes, size_t n) {
    DataAt(pc_, bytes, n);
    pc_ += static_cast<int32_t>(n);
    return *this;
  }
  void Grow(int64_t end) {
    if (end > static_cast<int64_t>(image_.size())) image_.resize(static_cast<size_t>(end), 0);
  }

  int16_t mark_ = -1;
  int16_t second_ = 0;
  int32_t entry_ = 0x100;
  int32_t stackBase_ = 0x10000;
  int32_t pc_ = 0x100;
  std::vector<uint8_t> image_;
  std::map<std::string, int32_t> labels_;
  std::vector<std::pair<int32_t, std::string>> fixups_;
};

}  // namespace krvn::test
