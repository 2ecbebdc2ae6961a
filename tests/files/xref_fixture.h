// The fixture of the reference tests: drawings written by the case itself
// (a new drawing, a few lines, saved as a user saves it), one address-space
// list as a drawing window owns it, and the reference hooks installed.
#pragma once

#include <sys/stat.h>
#include <utime.h>

#include <memory>
#include <string>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/views.h"
#include "files/drawing_names.h"
#include "files/file_compressor.h"
#include "files/files_fixture.h"
#include "files/new_drawing.h"
#include "files/open_drawing.h"
#include "files/save_drawing.h"
#include "files/xref_attributes.h"
#include "files/xref_hooks.h"
#include "files/xref_instances.h"
#include "files/xref_spaces.h"
#include "geometry/matrix.h"
#include "platform/paths.h"

namespace krvn::test {

class XrefTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    if (HasFatalFailure()) return;
    SetFileHooks(&hooks);
    list = std::make_unique<TXRefAddrSpcList>();
    SetCurrentXRefList(list.get());
    XrefSettings() = XrefOptions{};
    setMessageTexts("KrvnWin.Msg", {{kMsgXrefMissing, "Reference missing"},
                                    {kMsgXrefCircularList, "Circular references"},
                                    {kMsgXrefNestedMissingA, "Nested missing in "},
                                    {kMsgXrefNestedMissingB, "."}});
  }
  void TearDown() override {
    list->Clear();
    SetCurrentXRefList(nullptr);
    FilesTest::TearDown();
  }

  // A new drawing made active under name, its window's list told its name.
  void NewDrawing(const std::string& name) {
    ForceFolder(FolderOf(name));
    ASSERT_TRUE(CreateNewDrawing(WorkFileName(name)));
    keepActive();
    list->SetDrawingName(name);
  }
  // Lines (i, 0) - (i, 10) on the current layer.
  void AddLines(int count, double at = 0) {
    for (int i = 0; i < count; ++i) {
      EntRecord e;
      ent_init(e, kEntLine);
      e.line.p1 = {at + i, 0, 0};
      e.line.p2 = {at + i, 10, 0};
      ASSERT_TRUE(ent_add(e));
    }
  }
  // A saved drawing of one line with the saved views PLAN, SHEET1 (a sheet)
  // and DETAIL; the active space afterwards is that drawing.
  void SavedDrawingWithViews(const std::string& name) {
    NewDrawing(name);
    AddLines(1);
    for (const char* view : {"PLAN", "SHEET1", "DETAIL"}) {
      ViewRecord v;
      view_init(v);
      SetViewName(v, view);
      v.isSheet = std::string(view) == "SHEET1" ? 1 : 0;
      lgl_addr first = SvFirstView(), last = SvLastView();
      ASSERT_TRUE(view_new(v, first, last, false));
      SetSvFirstView(first);
      SetSvLastView(last);
    }
    Save(name);
  }
  void Save(const std::string& name) {
    ASSERT_TRUE(FlushDrawing(false));
    ASSERT_EQ(WriteDrawingFile(name, ActiveAddrSpace()->fileName, false), 1);
  }
  // Saves the active drawing as pages, as a large drawing is stored, and
  // opens it as File > Open opens one: its working file is copied in the
  // background. The active space afterwards is that drawing.
  [[nodiscard]] bool SaveAndOpenAsLarge(const std::string& name) {
    GetFileCompressor().compress = false;
    Save(name);
    if (HasFatalFailure()) return false;
    list->Clear();
    if (!LoadDrawing(name, WorkFileName(name) + "x", true, true)) return false;
    keepActive();
    return true;
  }
  // A saved drawing of lines; the active space afterwards is that drawing.
  void SavedDrawing(const std::string& name, int lines) {
    NewDrawing(name);
    AddLines(lines);
    Save(name);
  }
  // An instance referencing file at the identity, added to the active
  // drawing as placement adds it, attached and loaded.
  EntRecord AddInstance(const std::string& file, uint8_t mode = 0) {
    EntRecord e;
    ent_init(e, kEntXRef);
    e.xref.xrefpath.set(FileNameOf(file));
    e.xref.xrefopt3 = mode;
    e.xref.xrefidx = list->LoadAddrSpc(file, mode);
    EXPECT_TRUE(ent_add(e));
    XrefAtrAddText(e, kXrefPathAtr, xref_storedpath(file), kAtrLongString);
    xref_default_layers(e);
    xref_extents(e, true);
    EntRecord fresh;
    EXPECT_TRUE(ent_get(fresh, e.addr, false));
    return fresh;
  }
  // Moves the file's time stamp on by seconds.
  void Touch(const std::string& relative, int seconds) {
    struct stat st {};
    ASSERT_EQ(::stat(nativePath(relative).c_str(), &st), 0);
    utimbuf t{st.st_atime + seconds, st.st_mtime + seconds};
    ASSERT_EQ(::utime(nativePath(relative).c_str(), &t), 0);
  }

  XrefFileHooks hooks;
  std::unique_ptr<TXRefAddrSpcList> list;
};

}  // namespace krvn::test
