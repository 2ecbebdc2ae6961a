// The symbol compare window offscreen: symbols no entity uses greyed, the
// drawing's definition and its file drawn side by side, Replace All passing
// over locked layers in one undo step, and Save As going on to the fields
// command also after Cancel.
#include "dialogs/symbol_compare_dialog.h"

#include <map>
#include <sstream>
#include <string>

#include <QtWidgets/QListWidget>

#include "attributes/symfields/symbol_fields.h"
#include "commands/symbol_browser_model.h"
#include "database/entity_init.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "edit2d/line_symbol_fixture.h"
#include "geometry/matrix.h"
#include "layers_symbols/symbol_file_load.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
#include "platform/paths.h"
#include "support/real_window.h"
#include "support/geometry_expect.h"
#include "shell/symbol_browser_frame.h"

namespace krvn::test {
namespace {

int Ink(const QImage& img) {
  if (img.isNull()) return 0;
  const QRgb bg = img.pixel(0, 0);
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) != bg;
  return n;
}

class SymbolCompareDialogTest : public LineSymbolTest {
 protected:
  void SetUp() override {
    LineSymbolTest::SetUp();
    if (HasFatalFailure()) return;
    EnsureApplication();
    door = Define(path("DOOR"), P(4, 2, 0));
    spare = Define(path("SPARE"), P(0, 3, 0));
    ASSERT_EQ(SaveSymbolFile(door, path("DOOR.ksf"), false), kSymFileOk);
    SymRec win = Define(path("WIN"), P(2, 2, 0));
    ASSERT_EQ(SaveSymbolFile(win, path("WIN.ksf"), false), kSymFileOk);
    sym_delete(win);  // the replacement comes from its file
    locked = NewLayer();
    Place(path("DOOR"), 0, layer.addr);
    Place(path("DOOR"), 10, locked.addr);
    lyr_lock(locked.addr, true);
    undo->AddStop();
    TFrameSymBrowse::SetAskHandler([this](const std::string&, const std::string& text, bool) {
      questions.push_back(text);
      return true;
    });
  }
  void TearDown() override {
    TFrameSymBrowse::SetAskHandler(nullptr);
    SetSymbolFileRequest(nullptr);
    SymFileSpaceClose(false);
    LineSymbolTest::TearDown();
  }
  std::map<int, std::string> Instances() {
    std::map<int, std::string> out;
    for (EntRecord e : Entities()) {
      if (e.kind != kEntSymbol) continue;
      const EntSymbol s = e.sym;
      const mat4 m = e.matrix;
      out[static_cast<int>(m.m[3][0])] = s.symname.str();
    }
    return out;
  }
  std::string Bytes() {
    std::ostringstream out;
    for (EntRecord e : Entities()) {
      const auto* p = reinterpret_cast<const uint8_t*>(&e);
      for (size_t i = 0; i < kEntRecordSize; ++i) out << int{p[i]} << ",";
      out << "\n";
    }
    return out.str();
  }

  SymRec door, spare;
  LyrRecord locked;
  std::vector<std::string> questions;
};

TEST_F(SymbolCompareDialogTest, UnusedSymbolsAreGreyAndEachSideIsDrawnWhereItExists) {
  TFSymbDiff d;
  ASSERT_EQ(d.LBSymbols->count(), 2);
  EXPECT_FALSE(d.Unreferenced(path("DOOR")));
  EXPECT_TRUE(d.Unreferenced(path("SPARE")));
  EXPECT_NE(d.LBSymbols->item(0)->foreground().color(), d.LBSymbols->item(1)->foreground().color());

  d.FillList(path("DOOR"));
  EXPECT_GT(Ink(d.InternalImage()), 0);
  EXPECT_GT(Ink(d.ExternalImage()), 0);
  d.FillList(path("SPARE"));
  EXPECT_GT(Ink(d.InternalImage()), 0);
  EXPECT_EQ(Ink(d.ExternalImage()), 0) << "no file: the external side stays empty";
}

TEST_F(SymbolCompareDialogTest, ReplaceAllPassesOverLockedLayersAsOneUndoStep) {
  const std::string before = Bytes();
  SetSymbolFileRequest([this](bool save, const std::string&) { return save ? std::string() : path("WIN.ksf"); });
  TFSymbDiff d;
  d.FillList(path("DOOR"));
  EXPECT_EQ(d.BtnReplaceAllClick(), 1);
  ASSERT_EQ(questions.size(), 1u);
  auto inst = Instances();
  EXPECT_EQ(inst[0], path("WIN"));
  EXPECT_EQ(inst[10], path("DOOR")) << "locked layer";
  undo->AddStop();
  const std::string after = Bytes();
  undo->UndoStep();
  EXPECT_EQ(Bytes(), before);
  undo->RedoStep();
  EXPECT_EQ(Bytes(), after);

  // Cancel in the file request replaces nothing.
  SetSymbolFileRequest([](bool, const std::string&) { return std::string(); });
  EXPECT_EQ(d.BtnReplaceAllClick(), -1);
}

TEST_F(SymbolCompareDialogTest, SaveAsWritesTheFileOrCancelsAndStillNamesTheSymbolForItsFields) {
  SymbolBrowserModel browser;
  // The fields editor follows for the symbol named like the file; cancelled
  // here, so that nothing more is written.
  int edits = 0;
  SetSymEditFieldRunner([&edits](TFSymEditField&) {
    ++edits;
    return false;
  });
  SetSymbolFileRequest([this](bool save, const std::string&) { return save ? path("COPY.ksf") : std::string(); });
  EXPECT_EQ(SaveSymbolAs(door, nullptr), path("COPY.ksf"));
  EXPECT_TRUE(platform::FileExists(path("COPY.ksf")));
  EXPECT_EQ(browser.CurSymbolName(), path("COPY"));
  SetSymbolFileRequest([](bool, const std::string&) { return std::string(); });
  EXPECT_EQ(SaveSymbolAs(door, nullptr), "");
  EXPECT_EQ(browser.CurSymbolName(), "DOOR") << "the file part of the symbol's name";
  EXPECT_EQ(edits, 2);
  SetSymEditFieldRunner(nullptr);
}

}  // namespace
}  // namespace krvn::test
