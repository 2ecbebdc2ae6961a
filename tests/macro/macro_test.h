// The fixture of the macro machine's tests: images assembled, written as
// compiled-macro files into the program folder, opened through the loader
// as the run command opens them and stepped; the image's bytes are read
// through the loader before the image closes.
#pragma once

#include <cstdint>
#include <string>
#include <cstring>
#include <vector>

#include "core/messages.h"
#include "files/kv_loader_macro.h"
#include "macro/machine/macro_machine.h"
#include "macro/machine/run_macro_command.h"
#include "support/krvn_test.h"
#include "support/macro_assembler.h"

namespace krvn::test {

class MacroTest : public KrvnTest {
 protected:
  void TearDown() override {
    evm_close();
    KrvnTest::TearDown();
  }

  // Writes the image as "name" in the program folder; its program path.
  std::string WriteMacro(const MacroAssembler& a, const std::string& name = "test.kmc") {
    writeFile(name, a.Bytes());
    return path(name);
  }
  // Opens the image and sets the machine at its entry, as the run command
  // does; false when it cannot be opened or its header is wrong.
  bool Open(const MacroAssembler& a) {
    if (!evm_open(WriteMacro(a))) return false;
    uint8_t header[kMacroHeaderSize];
    Macro_get(EvmRegs.evm_image, header, 0, kMacroHeaderSize);
    if (!EvmHeaderValid(header)) return false;
    int32_t entry = 0, base = 0;
    std::memcpy(&entry, header + 4, 4);
    std::memcpy(&base, header + 8, 4);
    evm_setstack(base);
    evm_setpc(entry);
    return true;
  }
  // Opens and runs until the machine stops; the menu number it delivered.
  int32_t Run(const MacroAssembler& a) {
    if (!Open(a)) {
      ADD_FAILURE() << "the image did not open";
      return -1;
    }
    int32_t menu = 0;
    evm_run(menu);
    return menu;
  }
  std::vector<uint8_t> ImageBytes(int32_t address, int32_t n) const {
    std::vector<uint8_t> out(static_cast<size_t>(n));
    EXPECT_TRUE(Macro_get(EvmRegs.evm_image, out.data(), address, n));
    return out;
  }
  template <typename T>
  T ImageValue(int32_t address) const {
    T v{};
    EXPECT_TRUE(Macro_get(EvmRegs.evm_image, &v, address, static_cast<int32_t>(sizeof v)));
    return v;
  }
  std::string ErrorLine() const { return sink.line(platform::Panel::Error); }
  // Between the cases of a table: the error line keeps its text until
  // something writes it again, so a case that expects none starts blank.
  void ClearErrorLine() {
    sink.setPanelText(platform::Panel::Error, "", platform::kNoMessageNumber);
    sink.writes.clear();
  }
  // The error line of machine error n at line marker line.
  static std::string ErrorText(int32_t n, int32_t line = 0) {
    std::string text = msg_get(n) + " " + std::to_string(line);
    if (text.size() > kEvmErrorWidth) text.resize(kEvmErrorWidth);
    return text;
  }
  // Bytes on the stack.
  static int32_t StackUsed() { return EvmRegs.evm_sp - EvmRegs.evm_stackbase; }
};

}  // namespace krvn::test
