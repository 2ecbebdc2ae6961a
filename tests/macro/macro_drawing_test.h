// A drawing with a current layer and an undo buffer, and a macro image open
// on it: for the opcodes and record transfers that reach the drawing.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "macro/machine/macro_machine.h"
#include "macro/machine/run_macro_command.h"
#include "support/drawing_test.h"
#include "support/macro_assembler.h"

namespace krvn::test {

class MacroDrawingTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    UseDefaultProps();
    UseUndo();
    layer = UseLayer();
  }
  void TearDown() override {
    evm_close();
    DrawingTest::TearDown();
  }
  // Opens the image as the run command does.
  void Open(const MacroAssembler& a) {
    const std::string name = "drawing.kmc";
    writeFile(name, a.Bytes());
    ASSERT_TRUE(evm_open(path(name)));
    const std::vector<uint8_t> image = a.Image();
    int32_t entry = 0, base = 0;
    std::memcpy(&entry, image.data() + 4, 4);
    std::memcpy(&base, image.data() + 8, 4);
    evm_setstack(base);
    evm_setpc(entry);
  }
  // Opens and runs until the machine stops; the menu number it delivered.
  int32_t Run(const MacroAssembler& a) {
    Open(a);
    int32_t menu = 0;
    evm_run(menu);
    return menu;
  }
  static int32_t StackUsed() { return EvmRegs.evm_sp - EvmRegs.evm_stackbase; }
  std::vector<uint8_t> StackBytes() const {
    const int32_t n = StackUsed();
    return std::vector<uint8_t>(EvmRegs.evm_memory + EvmRegs.evm_stackbase,
                                EvmRegs.evm_memory + EvmRegs.evm_stackbase + n);
  }
  std::string ErrorLine() const { return sink.line(platform::Panel::Error); }

  LyrRecord layer;
};

}  // namespace krvn::test
