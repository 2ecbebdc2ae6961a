// The set-up the DXF file tests share: a drawing with the default
// properties, a layer and undo, no pending input and the export settings
// reset before and after each test; for the import tests the DXF section
// asks nothing and takes its assignments from ASSIGN.INI; a hatched circle
// of a one-line pattern written for the test.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/export_driver.h"
#include "exchange/dwg/export_settings.h"
#include "platform/input_pump.h"
#include "display/hatch_patterns.h"
#include "display/hatch_records.h"
#include "exchange/ezdxf_script.h"
#include "support/drawing_test.h"

namespace krvn::test {

class DxfFileTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    UseDefaultProps();
    layer = UseLayer().addr;
    UseUndo();
    platform::ClearPendingInput();
    dxf::DwgExportSettings() = dxf::DwgExportSettingsRec{};
  }
  void TearDown() override {
    platform::ClearPendingInput();
    dxf::DwgExportSettings() = dxf::DwgExportSettingsRec{};
    DrawingTest::TearDown();
  }

  // Every entity deleted; layers and symbols stay.
  void ClearDrawing() {
    for (lgl_addr la = space.firstLayer; !isnil(la);) {
      const LyrRecord l = ReadLayer(la);
      std::vector<EntRecord> all;
      EntRecord e;
      for (lgl_addr a = l.entfirst; !isnil(a) && ent_getin(e, &space, a, false); a = e.next) all.push_back(e);
      for (EntRecord& x : all) ent_del(x);
      la = l.next;
    }
  }

  // The import asks nothing and reads its assignments from ASSIGN.INI.
  void UseQuietImport() {
    Write_Ini_Bool(dxf::kDxfSection, "Interactive", false);
    Write_Ini_String(dxf::kDxfSection, "Settings File", "ASSIGN.INI");
  }

  // The whole drawing written as name in the program folder.
  bool Export(const std::string& name, int32_t release = dxf::kRelease2000) {
    return dxf::DwgExportRun(programDir() + name, release, dxf::kLayerScopeAll);
  }
  // Runs the script on the file, opened as `doc`, after its audit has
  // printed "audit" and the number of errors (and each error).
  EzdxfLines ReadBack(const std::string& file, const std::string& script) {
    const std::string head = "doc = ezdxf.readfile('" + file +
                             "')\nauditor = doc.audit()\nprint('audit', len(auditor.errors))\n"
                             "for e in auditor.errors: print('error', e.message.replace(' ', '_'))\n";
    return RunEzdxf(programDirNative(), head + script);
  }
  // The audit's line says no error; the errors are shown when it does not.
  static void ExpectClean(const EzdxfLines& lines) {
    const EzdxfLines audit = EzdxfWith(lines, "audit");
    ASSERT_EQ(audit.size(), 1u);
    std::string errors;
    for (const auto& l : EzdxfWith(lines, "error")) errors += l[0] + "\n";
    EXPECT_EQ(audit[0][0], "0") << errors;
  }

  // Writes the hatch pattern name.khp of the one segment line and loads it
  // (false if it did not load); adds a circle of centre and radius on the
  // layer, hatched with the pattern. The circle is returned in circle.
  bool AddHatchedCircle(const std::string& name, const std::string& segment, point centre, double radius,
                        EntRecord& circle) {
    setMessageTexts("KrvnWin.Msg", {{kMsgPatternExtension, ".khp"}});
    writeFile("Support Files/Hatch Patterns/" + name + ".khp",
              "[Header]\r\nScale=1\r\nAngle=0\r\nDisplay Scale=1\r\nSegments=1\r\n[Segments]\r\n001=" + segment +
                  "\r\n");
    const bool loaded = LoadHatchPattern(&space, path("Support Files/Hatch Patterns/"), name);
    ent_init(circle, kEntCircle);
    circle.circle.centre = centre;
    circle.circle.radius = radius;
    circle.circle.startang = 0;
    circle.circle.endang = 2 * 3.14159265358979323846;
    AddEntity(circle, layer);
    HatchRec h;
    HatchRecDefaults(h);
    SetHatchRecName(h, name);
    h.fillRule = 1;
    WriteEntHatch(circle, h, 0, false);
    return loaded;
  }

  lgl_addr layer;
};

}  // namespace krvn::test
