// Import and export from the real File menu: each item's file dialog shows
// the type list and entry its INI key remembers, the chosen entry becomes
// the format passed to the exchange services, the chosen file's folder is
// remembered only when the run succeeds, an existing file is replaced only
// after a yes, and the main window will not close while an import runs.
// Until the exchange services are built, every format reports that it is
// not available and leaves the drawing and the settings as they were.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtTest/QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/folders.h"
#include "exchange/dwg/assign_form.h"
#include "exchange/dwg/assign_table.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "files/file_crunch.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "shell/drawform.h"
#include "files/exchange_services.h"
#include "shell/import_export_commands.h"
#include "commands/key_input.h"
#include "shell/main_window.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

// Records what the commands ask of the exchange services, and the progress
// state each call ran in.
struct RecordingExchange : ExchangeServices {
  std::vector<std::string> calls;
  std::vector<int32_t> states;
  bool result = true;
  std::function<void()> during;

  bool Record(const std::string& call) {
    calls.push_back(call);
    states.push_back(CommandProgressState());
    if (during) during();
    return result;
  }
  bool ImportFile(const std::string& f) override { return Record("import " + f); }
  bool ExportDrawing(const std::string& f, int32_t code, int32_t mode, const DrawingExportOptions& o) override {
    return Record("drawing " + f + " " + std::to_string(code) + " " + std::to_string(mode) + " " +
                  (o.flattenAll ? "flat" : "-"));
  }
  bool ExportRayTrace(const std::string& f) override { return Record("ray " + f); }
  bool ExportStl(const std::string& f) override { return Record("stl " + f); }
  bool ExportModel(const std::string& f, bool symbols, int32_t version) override {
    return Record("model " + f + " " + std::to_string(version) + (symbols ? " symbols" : " -"));
  }
  bool WriteObjectViewerScene(const std::string& f) override { return Record("scene " + f); }
  void RunViewer(const std::string& f) override { Record("viewer " + f); }
  void ExportForViewer() override { Record("for viewer"); }
};

class ImportExportGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    ASSERT_NE(newDrawing("Plan.kvd"), nullptr);
    fs::create_directories(drawingFile("Out"));
  }
  void TearDown() override {
    SetExchangeServices(nullptr);
    TfFileCrunch::ShowHook() = nullptr;
    RealWindowTest::TearDown();
  }

  // The file dialog that shows next: what it offers, then answered with
  // the type entry (1-based; 0 keeps the one shown) and file, or cancelled
  // when the file is empty. setOption ticks the dialog's option box.
  struct Shown {
    bool asked = false;
    int entries = 0;
    int offered = 0;  // the entry selected when the dialog showed
    QString title;
    QStringList filters;
  };
  void answer(Shown& shown, int entry, const std::string& nativeFile, std::function<void(QFileDialog*)> setOption = {}) {
    whenModalShows([&shown, entry, nativeFile, setOption](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr) << "a file dialog was expected";
      shown.asked = true;
      shown.title = dialog->windowTitle();
      const QStringList filters = dialog->nameFilters();
      shown.entries = static_cast<int>(filters.size());
      shown.filters = filters;
      shown.offered = static_cast<int>(filters.indexOf(dialog->selectedNameFilter())) + 1;
      if (nativeFile.empty()) {
        dialog->reject();
        return;
      }
      if (entry > 0) dialog->selectNameFilter(filters[entry - 1]);
      if (setOption) setOption(dialog);
      dialog->selectFile(QString::fromStdString(nativeFile));
      static_cast<QDialog*>(dialog)->accept();
    });
  }
  static std::string folderOf(int32_t entry) { return AnsiUpperCase(GetPathFolder(entry, false)); }
  std::string outFolder() const { return AnsiUpperCase(platform::FromNativePath(drawingFile("Out")) + "\\"); }
  std::string outFile(const std::string& name) const { return platform::FromNativePath(drawingFile("Out/" + name)); }

  // The active drawing as text: its layers and their entities.
  static std::string Drawing() {
    std::ostringstream out;
    TKVAddrSpace* space = ActiveAddrSpace();
    LyrRecord l;
    int guard = 0;
    for (lgl_addr la = space->firstLayer; !isnil(la) && ReadLayerRecord(space, la, l) && guard++ < 1000;
         la = l.next) {
      out << "layer " << GetFullLayerName(l) << "\n";
      EntRecord e;
      for (lgl_addr a = l.entfirst; !isnil(a) && ent_getin(e, space, a, false); a = e.next)
        out << "  " << int{e.kind} << "\n";
    }
    return out.str();
  }
  static void AddLine(point from = {0, 0, 0}, point to = {100, 50, 0}) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = from;
    e.line.p2 = to;
    ASSERT_TRUE(ent_add(e));
  }

  RecordingExchange exchange;
};

TEST_F(ImportExportGuiTest, TheDrawingExportPassesTheChosenTypesFormatCodeAndRemembersTypeFolderAndOption) {
  struct Case {
    const char* item;
    int entry;
    std::string call;  // after the file name
    int lastExport;    // "Last Export" afterwards
    int entries;
    int offered;
  };
  // The remembered entry is 3 before each run; entry 6 has no code of its
  // own, and the DWF export neither reads nor writes the key.
  const Case cases[] = {
      {"mDwgAll", 1, " 32 2 flat", 1, 9, 3},   {"mDwgOn", 6, " 15 1 flat", 6, 9, 3},
      {"mDxfAll", 9, " 12 2 flat", 9, 9, 3},   {"mDxfOn", 2, " 27 1 flat", 2, 9, 3},
      {"mDwfAll", 0, " 0 2 flat", 3, 1, 1},    {"mDwfOn", 0, " 0 1 flat", 3, 1, 1},
  };
  SetExchangeServices(&exchange);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    exchange.calls.clear();
    exchange.states.clear();
    Write_Ini_Integer("DXF_DWG", "Last Export", 3);
    Write_Ini_Bool("DXF_DWG", "Flatten All Entities", false);
    SetPathFolder(programDir(), PATH_DXF, true);
    Shown shown;
    answer(shown, c.entry, drawingFile("Out/Plan.x"), [](QFileDialog* d) {
      QCheckBox* flatten = d->findChild<QCheckBox*>("CBFlattenAll");
      ASSERT_NE(flatten, nullptr);
      EXPECT_FALSE(flatten->isChecked());
      flatten->setChecked(true);
    });
    menu(c.item);
    ASSERT_TRUE(shown.asked);
    EXPECT_EQ(shown.title.toStdString(), msg_get(2775));
    EXPECT_EQ(shown.entries, c.entries);
    EXPECT_EQ(shown.offered, c.offered);
    ASSERT_EQ(exchange.calls.size(), 1u);
    EXPECT_EQ(exchange.calls[0], "drawing " + outFile("Plan.x") + c.call);
    EXPECT_EQ(exchange.states[0], 10);
    EXPECT_EQ(CommandProgressState(), 0);
    EXPECT_EQ(Read_Ini_Integer("DXF_DWG", "Last Export", 0), c.lastExport);
    EXPECT_TRUE(Read_Ini_Bool("DXF_DWG", "Flatten All Entities", false));
    EXPECT_EQ(folderOf(PATH_DXF), outFolder());
  }
}

TEST_F(ImportExportGuiTest, ACancelledDialogAFailedExportOrAReplaceAnsweredNoKeepTheRememberedFolder) {
  SetExchangeServices(&exchange);
  Write_Ini_Integer("DXF_DWG", "Last Export", 4);
  SetPathFolder(programDir(), PATH_DXF, true);
  const std::string before = folderOf(PATH_DXF);

  Shown shown;
  answer(shown, 1, "");
  menu("mDwgAll");
  EXPECT_TRUE(shown.asked);
  EXPECT_TRUE(exchange.calls.empty());
  EXPECT_EQ(Read_Ini_Integer("DXF_DWG", "Last Export", 0), 4);
  EXPECT_EQ(CommandProgressState(), 0);

  // An existing file: No ends the command, Yes replaces it.
  const std::string existing = drawingFile("Out/Old.dwg");
  { std::ofstream(existing) << "old"; }
  for (int reply : {platform::kMrNo, platform::kMrYes}) {
    dialogs.clear();
    dialogAnswers = {reply};
    answer(shown, 2, existing);
    menu("mDwgOn");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].buttons, platform::kMbYesNo);
    EXPECT_EQ(exchange.calls.size(), reply == platform::kMrYes ? 1u : 0u);
  }
  EXPECT_EQ(folderOf(PATH_DXF), outFolder());

  // The exporter fails: the folder stays where it was.
  SetPathFolder(programDir(), PATH_DXF, true);
  exchange.result = false;
  answer(shown, 1, drawingFile("Out/New.dwg"));
  menu("mDwgAll");
  EXPECT_EQ(exchange.calls.size(), 2u);
  EXPECT_EQ(folderOf(PATH_DXF), before);
  EXPECT_EQ(CommandProgressState(), 0);
}

TEST_F(ImportExportGuiTest, WithoutTheExchangeServicesEveryFormatReportsItselfUnavailableAndChangesNothing) {
  // The program starts with the DXF exchange installed; this case is about
  // the shell's own default.
  SetExchangeServices(nullptr);
  AddLine();
  const std::string drawing = Drawing();
  SetPathFolder(programDir(), PATH_DXF, true);
  const std::string folders[] = {folderOf(PATH_DXF), folderOf(PATH_KVRENDER), folderOf(PATH_O2C),
                                 folderOf(PATH_SKETCHUP)};
  struct Case {
    const char* item;
    std::string file;  // the file dialog's answer; "" when none shows
  };
  const Case cases[] = {{"mDwgAll", drawingFile("Out/A.dwg")},
                        {"mDxfOn", drawingFile("Out/A.dxf")},
                        {"mDwfAll", drawingFile("Out/A.dwf")},
                        {"mExportskp", drawingFile("Out/A.skp")}};
  // VRML, STL, the ray-trace scene, the scene and 3DS exports are the
  // shell's own: they are no longer among the formats that report
  // themselves unavailable.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    dialogs.clear();
    Shown shown;
    if (!c.file.empty()) answer(shown, 0, c.file);
    menu(c.item);
    EXPECT_EQ(shown.asked, !c.file.empty());
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, msg_get(kMsgFormatNotAvailable));
    EXPECT_EQ(Drawing(), drawing);
    EXPECT_EQ(CommandProgressState(), 0);
    if (!c.file.empty()) {
      EXPECT_FALSE(fs::exists(c.file));
    }
  }
  EXPECT_EQ(folderOf(PATH_KVRENDER), folders[1]);
  EXPECT_EQ(folderOf(PATH_O2C), folders[2]);
  EXPECT_EQ(folderOf(PATH_SKETCHUP), folders[3]);
}

TEST_F(ImportExportGuiTest, AnotherProgramsFileImportsInStateTenWhileTheMainWindowRefusesToClose) {
  SetExchangeServices(&exchange);
  Write_Ini_Integer("General", "Last Import Type", 4);
  { std::ofstream(drawingFile("Out/Site.dxf")) << "0\nEOF\n"; }
  wrtmsg("before the import", true);
  bool closed = true;
  exchange.during = [&] { closed = mainWindow().close(); };
  Shown shown;
  answer(shown, 2, drawingFile("Out/Site.dxf"));
  menu("mImport");
  ASSERT_TRUE(shown.asked);
  EXPECT_EQ(shown.entries, 4);
  EXPECT_EQ(shown.offered, 4);
  // The drawing entry names the program's major version.
  EXPECT_TRUE(shown.filters[2].contains("21")) << shown.filters[2].toStdString();
  EXPECT_FALSE(shown.filters[2].contains("??"));
  ASSERT_EQ(exchange.calls.size(), 1u);
  EXPECT_EQ(exchange.calls[0], "import " + AnsiUpperCase(outFile("Site.dxf")));
  EXPECT_EQ(exchange.states[0], 10);
  EXPECT_FALSE(closed);
  EXPECT_TRUE(mainWindow().isVisible());
  EXPECT_EQ(CommandProgressState(), 0);
  EXPECT_EQ(Read_Ini_Integer("General", "Last Import Type", 0), 2);
  EXPECT_EQ(folderOf(PATH_DXF), outFolder());
  EXPECT_EQ(messageLine(), "before the import");
}

// File > Import of a DXF file with "Interactive" on shows the assignment
// dialog; its OK button imports the file's layers and entities, and one
// Undo takes the whole import away, Redo brings it back.
TEST_F(ImportExportGuiTest, ADxfFileImportsThroughTheAssignmentDialogAsOneUndoStep) {
  ASSERT_EQ(platform::WriteWholeFile(dxf::AssignSettingsFilePath(), "[DEFAULTS]\r\n"), 0);
  Write_Ini_Bool("DXF_DWG", "Interactive", true);
  fs::copy_file(std::string(KRVN_TEST_FIXTURES_DIR) + "/dxf/r12_kinds.dxf", drawingFile("Out/Kinds.dxf"));
  AddLine();
  UndoSetStopPoint(GetCurrentUndoBuf());
  const std::string before = Drawing();
  bool formShown = false;
  std::function<void(QWidget*)> onForm = [&](QWidget* w) {
    auto* form = dynamic_cast<dxf::TAssignForm*>(w);
    if (!form) {
      whenModalShows(onForm);  // the file dialog on its way out
      return;
    }
    formShown = true;
    QTest::mouseClick(form->BtnOk, Qt::LeftButton);
  };
  whenModalShows([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(QString::fromStdString(drawingFile("Out/Kinds.dxf")));
    whenModalShows(onForm);
    static_cast<QDialog*>(dialog)->accept();
  });
  menu("mImport");
  EXPECT_TRUE(formShown);
  const std::string imported = Drawing();
  EXPECT_NE(imported, before);
  EXPECT_NE(imported.find("layer WALLS"), std::string::npos) << imported;
  menu("mEditUndo");
  EXPECT_EQ(Drawing(), before);
  menu("mEditRedo");
  EXPECT_EQ(Drawing(), imported);
}

TEST_F(ImportExportGuiTest, ADrawingFileImportsThroughTheImportWindowNotTheExchangeAndIsFittedIntoView) {
  // A line far outside the new drawing's view.
  const point far1{400000, 300000, 0}, far2{401000, 300500, 0};
  AddLine(far1, far2);
  menu("mSave");
  ASSERT_TRUE(fs::exists(drawingFile("Plan.kvd")));
  ASSERT_NE(newDrawing("Second.kvd"), nullptr);
  const QRect area = canvas()->rect();
  ASSERT_FALSE(area.contains(pixelOf(far1)));
  SetExchangeServices(&exchange);
  const std::string empty = Drawing();
  bool windowShown = false;
  TfFileCrunch::ShowHook() = [&](TfFileCrunch& f) {
    windowShown = f.ImportMode();
    f.accept();
  };
  Shown shown;
  answer(shown, 3, drawingFile("Plan.kvd"));
  menu("mImport");
  ASSERT_TRUE(shown.asked);
  EXPECT_TRUE(windowShown);
  EXPECT_TRUE(exchange.calls.empty());
  const std::string after = Drawing();
  EXPECT_NE(after, empty);
  EXPECT_NE(after.find("  " + std::to_string(int{kEntLine})), std::string::npos) << after;
  // The extents fill the window edge to edge.
  const QRect fitted = area.adjusted(-1, -1, 1, 1);
  EXPECT_TRUE(fitted.contains(pixelOf(far1)));
  EXPECT_TRUE(fitted.contains(pixelOf(far2)));
  EXPECT_GT(inkAlong(screen(), pixelOf(far1), pixelOf(far2), 2), 0.8);
  EXPECT_EQ(CommandProgressState(), 0);
}

TEST_F(ImportExportGuiTest, SceneAndModelExportsUseTheirOwnFoldersAndTheModelVersionOfTheChosenType) {
  SetExchangeServices(&exchange);
  struct Case {
    const char* item;
    int entry;
    int32_t folder;
    std::string file;
    std::string call;
  };
  const Case cases[] = {{"mRay", 0, PATH_KVRENDER, "A.pov", "ray " + outFile("A.pov")},
                        {"mExportSTL", 0, PATH_O2C, "A.stl", "stl " + outFile("A.stl")},
                        {"mExportskp", 8, PATH_SKETCHUP, "A.skp", "model " + outFile("A.skp") + " 8 symbols"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    exchange.calls.clear();
    Shown shown;
    answer(shown, c.entry, drawingFile("Out/" + c.file), [](QFileDialog* d) {
      if (auto* item = d->findChild<QRadioButton*>("RBSkpXrefs1")) item->setChecked(true);
    });
    menu(c.item);
    ASSERT_EQ(exchange.calls.size(), 1u);
    EXPECT_EQ(exchange.calls[0], c.call);
    EXPECT_EQ(folderOf(c.folder), outFolder());
  }
  EXPECT_EQ(Read_Ini_Integer("SketchUp", "Last Export", 0), 8);
  EXPECT_TRUE(Read_Ini_Bool("SketchUp", "Export XRefs as Symbols", false));

  // The model dialog offers the remembered entry next time; a failed export
  // keeps the folder but still remembers the choices.
  SetPathFolder(programDir(), PATH_SKETCHUP, true);
  const std::string folder = folderOf(PATH_SKETCHUP);
  exchange.result = false;
  Shown shown;
  answer(shown, 1, drawingFile("Out/B.skp"), [](QFileDialog* d) {
    d->findChild<QRadioButton*>("RBSkpXrefs0")->setChecked(true);
  });
  menu("mExportskp");
  EXPECT_EQ(shown.offered, 8);
  EXPECT_EQ(shown.entries, 9);
  EXPECT_EQ(exchange.calls.back(), "model " + outFile("B.skp") + " 2019 -");
  EXPECT_EQ(folderOf(PATH_SKETCHUP), folder);
  EXPECT_EQ(Read_Ini_Integer("SketchUp", "Last Export", 0), 1);
  EXPECT_FALSE(Read_Ini_Bool("SketchUp", "Export XRefs as Symbols", true));
}

TEST_F(ImportExportGuiTest, TheViewerHandOverWritesSceneOrImageIntoTheExportFolderAndShowsIt) {
  SetExchangeServices(&exchange);
  SetPathFolder(platform::FromNativePath(drawingFile("Out")), PATH_DXF, true);
  const std::string folder = GetPathFolder(PATH_DXF, true);
  ViewerSceneHandOver();
  EXPECT_EQ(exchange.calls, (std::vector<std::string>{"scene " + folder + "Plan.o2c", "viewer " + folder + "Plan.o2c"}));

  // A scene that could not be written starts no viewer.
  exchange.calls.clear();
  exchange.result = false;
  ViewerSceneHandOver();
  EXPECT_EQ(exchange.calls, (std::vector<std::string>{"scene " + folder + "Plan.o2c"}));

  exchange.calls.clear();
  ViewerImageHandOver();
  EXPECT_TRUE(platform::FileExists(folder + "Plan.bmp"));
  EXPECT_EQ(exchange.calls, (std::vector<std::string>{"viewer " + folder + "Plan.bmp"}));

  // The items, which the menus show only with the viewer installed, run
  // these hand-overs; the DWG one is the exchange's own.
  exchange.result = true;
  for (const char* item : {"mViewEz3D", "mViewEzBmp", "mShaderViewEzBmp", "mViewEz2D"}) {
    SCOPED_TRACE(item);
    exchange.calls.clear();
    MenuHandler run = ImportExportCommandHandler(&mainWindow(), item);
    ASSERT_TRUE(run);
    run(nullptr);
    ASSERT_FALSE(exchange.calls.empty());
    EXPECT_EQ(exchange.calls.back(), item == std::string("mViewEz2D") ? "for viewer"
                                     : item == std::string("mViewEz3D") ? "viewer " + folder + "Plan.o2c"
                                                                       : "viewer " + folder + "Plan.bmp");
  }
}

// The in-house item shows only with its INI switch and writes the pictures
// of the shipped vector fonts below the fonts folder.
class FontMetafilesGuiTest : public ImportExportGuiTest {
 protected:
  void beforeMainWindow() override { Write_Ini_Bool("InHouseTesting", "SHX2EMF", true); }
};

TEST_F(FontMetafilesGuiTest, TheInHouseItemWritesAFolderOfPicturesPerFont) {
  menu("mCHREMF");
  const fs::path root = nativePath("Fonts/EMF");
  ASSERT_TRUE(fs::is_directory(root));
  int folders = 0;
  for (const fs::directory_entry& font : fs::directory_iterator(root)) {
    ++folders;
    EXPECT_TRUE(fs::exists(font.path() / "065.emf")) << font.path();
    EXPECT_FALSE(fs::exists(font.path() / "032.emf")) << font.path();
  }
  EXPECT_GE(folders, 1);
}

TEST_F(ImportExportGuiTest, WithoutItsSwitchTheInHouseItemIsNotThere) {
  EXPECT_EQ(mainWindow().FindMenuItem("mCHREMF", false), nullptr);
}

}  // namespace
}  // namespace krvn::test
