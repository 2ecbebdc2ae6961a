#include "layers_symbols/object_styles.h"

#include <string>

#include "core/drawing_state.h"
#include "database/symbol_table.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class ObjectStylesTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    layer = UseLayer();
  }
  LyrRecord layer;
};

TEST_F(ObjectStylesTest, SymbolDefinedByTheFileName) {
  lgl_addr a;
  ASSERT_TRUE(sym_appendCur(a));
  SymRec r;
  sym_mustget(r, a);
  SetSymName(r, "Door");
  sym_update(r);
  EXPECT_TRUE(SymbolDefined("C:\\SYMBOLS\\DOOR.SM3", &space));
  EXPECT_TRUE(SymbolDefined("door.other", &space));
  EXPECT_FALSE(SymbolDefined("WINDOW.SM3", &space));
  EXPECT_FALSE(SymbolDefined("", &space));
}

}  // namespace
}  // namespace krvn
