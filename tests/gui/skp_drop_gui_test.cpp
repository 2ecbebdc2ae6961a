// A SketchUp model dropped on the drawing window: imported by the plug-in
// as a symbol and placed where the user clicks; a file of SketchUp itself
// is refused with our message and the drawing stays as it was.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "commands/state_machine.h"
#include "database/address_space.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "files/xref_instances.h"
#include "support/drawing_test.h"
#include "exchange/sketchup/skp_import_bridge.h"
#include "database/symbol_table.h"
#include "platform/message_sink.h"
#include "shell/drawform.h"
#include "shell/main_window.h"
#include "su_api.h"
#include "support/real_window.h"
#include "file_drop.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

// The texts written on the message line while it records, passed on to
// the window's own line.
class MessageLineRecorder : public platform::MessageSink {
 public:
  MessageLineRecorder() : shown_(platform::CurrentMessageSink()) { platform::SetMessageSink(this); }
  ~MessageLineRecorder() override { Stop(); }
  void Stop() {
    if (recording_) platform::SetMessageSink(&shown_);
    recording_ = false;
  }
  bool Wrote(const std::string& text) const { return std::find(lines_.begin(), lines_.end(), "  " + text) != lines_.end(); }
  std::string Lines() const {
    std::string all;
    for (const std::string& l : lines_) all += l + "\n";
    return all;
  }
  void setPanelText(platform::Panel panel, const std::string& text, int number) override {
    if (panel == platform::Panel::Message) lines_.push_back(text);
    shown_.setPanelText(panel, text, number);
  }
  std::string panelText(platform::Panel panel) const override { return shown_.panelText(panel); }
  void repaintPanel(platform::Panel panel) override { shown_.repaintPanel(panel); }
  void setMessageIcon(bool prompt) override { shown_.setMessageIcon(prompt); }
  bool messageIconIsPrompt() const override { return shown_.messageIconIsPrompt(); }
  bool inputFieldVisible() const override { return shown_.inputFieldVisible(); }
  void hideInputField() override { shown_.hideInputField(); }
  bool hasCoordinateBar() const override { return shown_.hasCoordinateBar(); }
  bool coordinateBarOneLine() const override { return shown_.coordinateBarOneLine(); }
  void setCoordinateBarText(const std::string& text) override { shown_.setCoordinateBarText(text); }

 private:
  platform::MessageSink& shown_;
  std::vector<std::string> lines_;
  bool recording_ = true;
};

class SkpDropGuiTest : public FileDropTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    const fs::path folder = nativePath("SketchUp/Import-Export");
    fs::create_directories(folder / "Support Files");
    fs::copy_file(KRVN_SKP_IMPORTER, folder / kSkpImporterLibrary, fs::copy_options::overwrite_existing);
    fs::copy_file(KRVN_SKP_MESSAGES, folder / "Support Files" / "KvSkpImporter_Messages.txt",
                  fs::copy_options::overwrite_existing);
    // The extension the drop recognises a model by.
    setMessageTexts("KrvnWin.Msg", {{4763, "skp"}, {kMsgSkpCannotRead, "cannot be read"}});
  }

  // A box of one face in a group, saved by the model layer.
  std::string WriteBox() {
    SUModelRef model = SU_INVALID;
    SUModelCreate(&model);
    SUEntitiesRef top = SU_INVALID;
    SUModelGetEntities(model, &top);
    SUGroupRef g = SU_INVALID;
    SUGroupCreate(&g);
    SUGroupSetName(g, "Lid");
    SUEntitiesRef es = SU_INVALID;
    SUGroupGetEntities(g, &es);
    SUGeometryInputRef in = SU_INVALID;
    SUGeometryInputCreate(&in);
    SULoopInputRef loop = SU_INVALID;
    SULoopInputCreate(&loop);
    const SUPoint3D pts[] = {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}};
    for (size_t i = 0; i < 4; ++i) {
      SUGeometryInputAddVertex(in, &pts[i]);
      SULoopInputAddVertexIndex(loop, i);
    }
    size_t face = 0;
    SUGeometryInputAddFace(in, &loop, &face);
    SUEntitiesFill(es, in, true);
    SUGeometryInputRelease(&in);
    SUEntitiesAddGroup(top, g);
    const std::string file = nativePath("box.skp");
    EXPECT_EQ(SUModelSaveToFileWithVersion(model, file.c_str(), SUModelVersion_SU2015), SU_ERROR_NONE);
    SUModelRelease(&model);
    return file;
  }

  static int Instances(const std::string& name) {
    int n = 0;
    ModeRecord m;
    mode_init(m);
    mode_lyr(m, 2);
    EntRecord e;
    lgl_addr a{};
    for (ent_first(a, m); ent_get(e, a, false); ent_next(a, e, m))
      if (e.kind == 11 && e.sym.symname.str() == name) ++n;
    return n;
  }
};

TEST_F(SkpDropGuiTest, ADroppedModelIsPlacedAsASymbol) {
  ASSERT_NE(newDrawing("Site"), nullptr);
  const std::string file = WriteBox();
  Drop(file);
  click(canvas()->rect().center());
  settle();
  EXPECT_EQ(Instances("box"), 1);
  SymRec lid;
  EXPECT_TRUE(FindSymbolByName(ActiveAddrSpace(), "box_Group#0_Lid", lid));
}

TEST_F(SkpDropGuiTest, AFileOfSketchUpItselfIsRefusedAndNothingChanges) {
  ASSERT_NE(newDrawing("Site"), nullptr);
  std::string bytes = "\xff\xfe\xff\x0e";
  for (char c : std::string("SketchUp Model")) bytes += std::string{c, '\0'};
  bytes += std::string(64, '\0');
  writeFile("theirs.skp", bytes);
  const size_t before = dialogs.size();
  Drop(nativePath("theirs.skp"));
  settle();
  ASSERT_EQ(dialogs.size(), before + 1);
  EXPECT_EQ(dialogs.back().text, "cannot be read");
  EXPECT_EQ(Instances("theirs"), 0);
  SymRec none;
  EXPECT_FALSE(FindSymbolByName(ActiveAddrSpace(), "theirs", none));
}

// An importer without its compatibility export cannot say whether it reads
// the model: the model goes to the converter without a word, and the copy
// the converter writes is what is imported and placed. Without a converter
// the import fails on the message line, with no message box.
TEST_F(SkpDropGuiTest, AnImporterThatCannotTellHandsTheModelToTheConverter) {
  const fs::path plugins = nativePath("SketchUp/Import-Export");
  fs::copy_file(KRVN_TEST_SKP_NO_COMPATIBILITY, plugins / kSkpImporterLibrary, fs::copy_options::overwrite_existing);
  const fs::path converter = plugins / kSkpConverterSubFolder / kSkpConverterProgram;
  const fs::path called = nativePath("converter-arguments.txt");
  for (const bool installed : {false, true}) {
    SCOPED_TRACE(installed ? "with the converter" : "without it");
    fs::remove_all(converter.parent_path());
    if (installed) {
      fs::create_directories(converter.parent_path());
      writeFile(std::string("SketchUp/Import-Export/") + kSkpConverterSubFolder + "/" + kSkpConverterProgram,
                "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + called.string() + "'\ncp \"$1\" \"$3\"\n");
      fs::permissions(converter, fs::perms::owner_all);
    }
    ASSERT_NE(newDrawing(installed ? "Site2" : "Site1"), nullptr);
    const std::string file = WriteBox();
    const size_t before = dialogs.size();
    MessageLineRecorder said;
    Drop(file);
    settle();
    said.Stop();
    click(canvas()->rect().center());
    settle();
    int placed = 0;
    for (const EntRecord& e : StoredEntities()) placed += e.kind == kEntSymbol;
    if (!installed) {
      EXPECT_EQ(dialogs.size(), before) << "no message box";
      EXPECT_TRUE(said.Wrote("Unable to import SketchUp file.")) << said.Lines();
      EXPECT_EQ(placed, 0);
      continue;
    }
    EXPECT_EQ(dialogs.size(), before) << "no message on the way to the converter";
    EXPECT_EQ(placed, 1);
    std::istringstream args(readFile("converter-arguments.txt"));
    std::string model, version, copy;
    std::getline(args, model);
    std::getline(args, version);
    std::getline(args, copy);
    EXPECT_EQ(model, file);
    EXPECT_EQ(version, "2015");
    EXPECT_EQ(fs::path(copy).extension(), ".skp");
    EXPECT_TRUE(fs::exists(copy)) << "the copy stays";
  }
}

// The reference menu's model item: the model chosen in the file dialog is
// placed where the user clicks as a reference that shows the model's face;
// the drawing takes no symbol of it; Undo takes the reference back and Redo
// places it again.
TEST_F(SkpDropGuiTest, AModelIsPlacedAsAReferenceFromTheMenu) {
  ASSERT_NE(newDrawing("Site.kvd"), nullptr);
  gridSnapOff();
  const std::string file = WriteBox();
  answerFileDialog(file);
  menu("mInsertXRefSKP");
  settle();
  click(canvas()->rect().center());
  settle();

  std::vector<EntRecord> refs;
  for (const EntRecord& e : StoredEntities())
    if (e.kind == kEntXRef) refs.push_back(e);
  ASSERT_EQ(refs.size(), 1u);
  TKVAddrSpace* shown = xref_space(refs[0]);
  ASSERT_NE(shown, nullptr);
  int instances = 0;
  for (lgl_addr l = shown->firstLayer; !isnil(l);) {
    LyrRecord r;
    if (!ReadLayerRecord(shown, l, r)) break;
    EntRecord e;
    lgl_addr a = r.entfirst;
    for (int32_t i = 0; i < r.entcount && ent_getin(e, shown, a, false); ++i, a = e.next)
      instances += e.kind == kEntSymbol && e.sym.symname.str() == "box_Group#0_Lid";
    {
      const auto nextCopy = r.next;
      l = nextCopy;
    }
  }
  EXPECT_EQ(instances, 1);
  SymRec none;
  EXPECT_FALSE(FindSymbolByName(ActiveAddrSpace(), "box", none));
  EXPECT_FALSE(FindSymbolByName(ActiveAddrSpace(), "box_Group#0_Lid", none));

  const auto references = [] {
    int n = 0;
    for (const EntRecord& e : StoredEntities()) n += e.kind == kEntXRef;
    return n;
  };
  menu("mEditUndo");
  settle();
  EXPECT_EQ(references(), 0);
  menu("mEditRedo");
  settle();
  EXPECT_EQ(references(), 1);
  EXPECT_FALSE(FindSymbolByName(ActiveAddrSpace(), "box", none));
}

}  // namespace
}  // namespace krvn::test
