// The material editor and the material assignment dialog, run as their
// callers run them (dialog commands 1029, 1023, 1037, 1038 and the
// assignment of one entity, colour, layer or caller's number), the modal
// dialogs answered by code: values typed and clamped, presets, names,
// write-back under the materials' own numbers, the texture scale in inches,
// and the assignments with Undo and Redo.
#include "o2c/materials/material_assign.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <string>
#include <vector>

#include "commands/dialog_commands.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "controls/name_entry_dialog.h"
#include "o2c/export/preview_frames.h"
#include "o2c/materials/material_editor.h"
#include "o2c/materials/material_files.h"
#include "database/material_table.h"
#include "platform/dialogs.h"
#include "style_tables/colours/palette_files.h"
#include "support/command_driver.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class MaterialEditorTest : public CommandTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    InstallMaterials();
    layer = UseLayer().addr;
    UseUndo().AddStop();
    LastMaterialName().clear();
    MaterialClipboard().changed = false;
    platform::SetMessageDialogHandler([this](const std::string& text, int, int) {
      asked.push_back(text);
      return platform::kMrYes;
    });
  }
  void TearDown() override {
    platform::SetMessageDialogHandler(nullptr);
    CommandTest::TearDown();
  }
  int16_t Add(const std::string& name, int32_t opacity = 100) {
    MaterialRec m = MatNoneDefaults();
    SetMatName(m, name);
    m.opacityPct = opacity;
    return matTableGet(&space, m, false);
  }
  MaterialRec Stored(const std::string& name) {
    MaterialRec m = MatZero();
    EXPECT_TRUE(matFindName(&space, name, m)) << name;
    return m;
  }
  EntRecord Line(int16_t material) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p2 = point{10, 0, 0};
    AddEntity(e, layer);
    e = ReadEntity(e.addr);
    e.material = material;
    EXPECT_TRUE(ent_update(e));
    UndoSetStopPoint(undo.get());
    return ReadEntity(e.addr);
  }
  static void Select(QComboBox* combo, const std::string& name) {
    const int at = combo->findText(QString::fromStdString(name), Qt::MatchFixedString);
    ASSERT_GE(at, 0) << name;
    combo->setCurrentIndex(at);
    Q_EMIT combo->activated(at);
  }
  static void Select(QListWidget* list, const std::string& name) {
    const auto found = list->findItems(QString::fromStdString(name), Qt::MatchFixedString);
    ASSERT_FALSE(found.isEmpty()) << name;
    list->setCurrentItem(found.front());
  }
  // Where two images of the drawing first differ ("" when they are equal).
  static std::string Diff(const std::string& a, const std::string& b) {
    if (a == b) return std::string();
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return "sizes " + std::to_string(a.size()) + "/" + std::to_string(b.size()) + ", first difference at " +
           std::to_string(i);
  }
  // Every entity and layer of the drawing as bytes, for Undo and Redo.
  std::string Drawing() {
    std::string out;
    for (const EntRecord& e : StoredEntities()) out.append(reinterpret_cast<const char*>(&e), sizeof e);
    for (lgl_addr a = lyr_first(); !isnil(a); a = lyr_next(a)) {
      LyrRecord l = ReadLayer(a);
      out.append(reinterpret_cast<const char*>(&l), sizeof l);
    }
    return out;
  }
  lgl_addr layer;
  std::vector<std::string> asked;
};

// ---- the editor -----------------------------------------------------------------------------

TEST_F(MaterialEditorTest, TypedValuesAreClampedAndThePresetsSetOnlyTheirFiveValues) {
  Add("Brick", 90);
  MaterialRec brick = Stored("Brick");
  SetMatTexture(brick, "C:\\Tex\\brick.png");
  brick.textureOn = 1;
  brick.diffuseColor = 0x123456;
  matWrite(&space, brick);
  bool shown = false;
  WhenModalShows([&](QWidget* w) {
    auto* editor = dynamic_cast<TFo2cParams*>(w);
    ASSERT_NE(editor, nullptr);
    shown = true;
    Select(editor->CBMaterial, "Brick");
    ASSERT_EQ(editor->Current()->Name(), "Brick");
    EXPECT_EQ(editor->OpaEdit->text(), "90");
    // OK ends and Cancel begins 4 pixels from the middle of the preview.
    const auto sides = [editor] {
      const int mid = editor->FrPreview->mapTo(editor, QPoint(editor->FrPreview->width() / 2, 0)).x();
      return std::pair{mid - editor->OKButton->mapTo(editor, QPoint(editor->OKButton->width(), 0)).x(),
                       editor->CancelButton->mapTo(editor, QPoint(0, 0)).x() - mid};
    };
    for (int i = 0; i < 100 && sides() != std::pair{4, 4}; ++i) QTest::qWait(20);
    EXPECT_EQ(sides(), (std::pair{4, 4}));

    editor->OpaEdit->clear();
    QTest::keyClicks(editor->OpaEdit, "150");
    EXPECT_EQ(editor->OpaEdit->text(), "100");
    EXPECT_EQ(editor->OpacityBar->value(), 100);
    QTest::keyClicks(editor->RefEdit, "x");  // digits only
    editor->HiliteEdit->clear();
    QTest::keyClicks(editor->HiliteEdit, "9999");
    EXPECT_EQ(editor->HiliteEdit->text(), "200") << "at most three digits, clamped to 200";
    EXPECT_EQ(editor->HiliteBar->value(), 200);
    editor->OpacityBar->setValue(50);
    EXPECT_EQ(editor->OpaEdit->text(), "50");
    editor->OpaEdit->clear();
    EXPECT_EQ(editor->OpaEdit->text().toInt(), MatNoneDefaults().opacityPct);

    editor->OpacityBar->setValue(90);
    editor->BtnMatGlass->click();
    EXPECT_EQ(editor->OpaEdit->text(), "30");
    EXPECT_EQ(editor->DifEdit->text(), "40");

    // Texture on, reflection off: no smoothing choice; reflection on gives it.
    EXPECT_TRUE(editor->ChkTextures->isChecked());
    EXPECT_FALSE(editor->ChkSmooth->isEnabled());
    editor->ChkTexRefl->click();
    EXPECT_TRUE(editor->ChkSmooth->isEnabled());
    editor->OKButton->click();
  });
  menu_cmd_run(1029);
  ASSERT_TRUE(shown);
  const MaterialRec after = Stored("Brick");
  EXPECT_EQ(+after.opacityPct, 30);
  EXPECT_EQ(+after.diffusePct, 40);
  EXPECT_EQ(+after.ambientPct, 40);
  EXPECT_EQ(+after.specularPct, 70);
  EXPECT_EQ(+after.highlightSize, 30);
  EXPECT_EQ(+after.diffuseColor, 0x123456) << "colours stay";
  EXPECT_EQ(MatTexture(after), "C:\\Tex\\brick.png") << "the texture stays";
  EXPECT_EQ(+after.textureReflect, 1);
  EXPECT_EQ(LastMaterialName(), "Brick");
}

TEST_F(MaterialEditorTest, OkKeepsEveryMaterialsNumberAndNewOnesTakeTheNext) {
  for (const char* n : {"A", "B", "C", "D", "E"}) Add(n);
  for (const char* n : {"C", "D"}) {
    MaterialRec m = Stored(n);
    matDelete(&space, m);
  }
  const EntRecord e = Line(5);
  WhenModalShows([&](QWidget* w) {
    auto* editor = dynamic_cast<TFo2cParams*>(w);
    ASSERT_NE(editor, nullptr);
    Select(editor->CBMaterial, "E");
    editor->BtnMatGlossy->click();
    WhenModalShows([](QWidget* asked) {
      auto* name = dynamic_cast<TFGetName*>(asked);
      ASSERT_NE(name, nullptr);
      name->EditName->setText("New one");
      name->BtnOkClick();
    });
    editor->BtnNewMat->click();
    EXPECT_EQ(editor->Current()->Name(), "New one");
    editor->OKButton->click();
  });
  menu_cmd_run(1029);
  MaterialRec m;
  ASSERT_TRUE(matFindNum(&space, ReadEntity(e.addr).material, m));
  EXPECT_EQ(MatName(m), "E") << "the entity's material is still named as before";
  EXPECT_EQ(+m.specularPct, 70);
  std::vector<std::string> numbered;
  for (const MaterialRec& r : matList(&space)) numbered.push_back(MatName(r) + "=" + std::to_string(r.number));
  EXPECT_EQ(numbered, (std::vector<std::string>{"A=1", "B=2", "E=5", "New one=6"}));
}

TEST_F(MaterialEditorTest, ANameAnotherMaterialHasIsRefusedItsOwnInOtherLettersIsNot) {
  Add("Brick");
  Add("Glass");
  WhenModalShows([&](QWidget* w) {
    auto* editor = dynamic_cast<TFo2cParams*>(w);
    ASSERT_NE(editor, nullptr);
    Select(editor->CBMaterial, "Brick");
    editor->EditMatNameMulti->setText("GLASS");
    EXPECT_FALSE(editor->EditMaterialNameExit());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], msg_get(kMsgMatNameTaken));
    EXPECT_EQ(editor->Current()->Name(), "Brick");
    editor->EditMatNameMulti->setText("  BRICK ");
    EXPECT_TRUE(editor->EditMaterialNameExit());
    EXPECT_EQ(editor->Current()->Name(), "BRICK");
    EXPECT_EQ(editor->CBMaterial->currentText(), "BRICK");
    // An empty name puts the current one back.
    editor->EditMatNameMulti->setText(" ");
    EXPECT_TRUE(editor->EditMaterialNameExit());
    EXPECT_EQ(editor->EditMatNameMulti->text(), "BRICK");
    editor->OKButton->click();
  });
  menu_cmd_run(1029);
  EXPECT_EQ(GetLoadedMaterials(true, false), (std::vector<std::string>{"BRICK", "Glass"}));
  EXPECT_EQ(asked.size(), 1u);
}

TEST_F(MaterialEditorTest, CancelWritesNothingAndTheNoneEntryIsNeverWritten) {
  Add("Brick");
  WhenModalShows([&](QWidget* w) {
    auto* editor = dynamic_cast<TFo2cParams*>(w);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->Current()->none) << "nothing confirmed yet: the none entry";
    EXPECT_FALSE(editor->OpaEdit->isEnabled());
    Select(editor->CBMaterial, "Brick");
    editor->BtnMatGlass->click();
    // A right click on the preview leaves the dialog up; anywhere else it cancels.
    QTest::mouseClick(editor->FrPreview, Qt::RightButton);
    EXPECT_TRUE(editor->isVisible());
    QTest::mouseClick(editor->OpacityBar, Qt::RightButton);
    EXPECT_FALSE(editor->isVisible());
  });
  menu_cmd_run(1029);
  EXPECT_EQ(+Stored("Brick").opacityPct, 100);
  WhenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->accept(); });
  menu_cmd_run(1029);
  EXPECT_EQ(GetLoadedMaterials(false, false), (std::vector<std::string>{"Brick"}));
}

TEST_F(MaterialEditorTest, UnloadAsksThenActsOnTheDrawingAtOnce) {
  for (const char* n : {"A", "B", "C"}) Add(n);
  const EntRecord e = Line(3);
  WhenModalShows([&](QWidget* w) {
    auto* editor = dynamic_cast<TFo2cParams*>(w);
    ASSERT_NE(editor, nullptr);
    Select(editor->CBMaterial, "B");
    editor->BtnUnload->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rfind(msg_get(kMsgMatUnloadAsk) + "B\"?", 0), 0u) << asked[0];
    EXPECT_LT(editor->CBMaterial->findText("B", Qt::MatchFixedString), 0);
    EXPECT_TRUE(editor->Current()->none);
    editor->CancelButton->click();
  });
  menu_cmd_run(1029);
  std::vector<std::string> numbered;
  for (const MaterialRec& r : matList(&space)) numbered.push_back(MatName(r) + "=" + std::to_string(r.number));
  EXPECT_EQ(numbered, (std::vector<std::string>{"A=1", "C=2"}));
  EXPECT_EQ(ReadEntity(e.addr).material, 2);
}

TEST_F(MaterialEditorTest, TheTextureScaleIsALengthInInches) {
  SetSavevarUnitSystem(7);  // millimetres
  EXPECT_EQ(MatScaleText(1.0), tostr(32.0));
  EXPECT_EQ(MatScaleText(2.0), tostr(64.0));
  EXPECT_EQ(MatScaleText(0.0), tostr(32.0)) << "a scale not above 0 shows as 1";
  struct Typed {
    const char* text;
    bool ok;
    double scale;
  };
  const Typed cases[] = {{"25.4", true, 1.0}, {"76.2", true, 3.0}, {"0", false, 0}, {"", false, 0}, {"abc", false, 0}};
  for (const Typed& c : cases) {
    double scale = -1;
    EXPECT_EQ(MatScaleFromText(c.text, scale), c.ok) << c.text;
    if (c.ok) {
      EXPECT_NEAR(scale, c.scale, 1e-9) << c.text;
    }
  }
  // In the dialog, a refused text brings the last accepted one back.
  Add("Brick");
  WhenModalShows([&](QWidget* w) {
    auto* editor = dynamic_cast<TFo2cParams*>(w);
    ASSERT_NE(editor, nullptr);
    Select(editor->CBMaterial, "Brick");
    editor->ChkTextures->click();
    const QString shown = editor->TexScaleEdit->text();
    editor->TexScaleEdit->setText("0");
    editor->TexScaleEditExit();
    EXPECT_EQ(editor->TexScaleEdit->text(), shown);
    editor->TexScaleEdit->setText("50.8");
    QTest::keyClick(editor->TexScaleEdit, Qt::Key_Return);  // Enter takes the text, then OK
  });
  menu_cmd_run(1029);
  EXPECT_NEAR(Stored("Brick").textureScale, 2.0, 1e-9);
  EXPECT_EQ(+Stored("Brick").textureOn, 1);
}

TEST_F(MaterialEditorTest, TheControlFlagsWord) {
  MaterialRec m = MatZero();
  m.refraction = 10;
  m.textureMask = 1;  // without a texture the sub-options count for nothing
  m.bothFaces = 1;
  EXPECT_EQ(MatControlFlags(m), (9 << 10) | 16 | 64);
  m.textureOn = 1;
  m.textureReflect = 1;
  m.selfIllum = 1;
  EXPECT_EQ(MatControlFlags(m), (9 << 10) | 1 | 2 | 4 | 16 | 32 | 64);
}

TEST_F(MaterialEditorTest, SaveAsWritesAMaterialFileThatReadsBack) {
  Add("Brick", 80);
  const std::string file = GetPathFolder(PATH_O2CMATERIALBASEPATH, true) + "Saved.ini";
  SetMatFileRequest([&](MatFileDialog kind, const std::string&) {
    EXPECT_EQ(kind, MatFileDialog::SaveMaterialFile);
    return std::vector<std::string>{file};
  });
  WhenModalShows([&](QWidget* w) {
    auto* editor = dynamic_cast<TFo2cParams*>(w);
    ASSERT_NE(editor, nullptr);
    Select(editor->CBMaterial, "Brick");
    editor->BtnMatGlossy->click();
    editor->BtnMaterialSaveAs->click();
    editor->CancelButton->click();
  });
  menu_cmd_run(1029);
  SetMatFileRequest(nullptr);
  MaterialRec m;
  ASSERT_TRUE(MatReadIniFile(file, m));
  EXPECT_EQ(MatName(m), "Saved");
  EXPECT_EQ(+m.specularPct, 70);
  EXPECT_EQ(+m.opacityPct, 100);
  EXPECT_EQ(+m.refraction, +MatNoneDefaults().refraction);
}

// ---- the assignment ---------------------------------------------------------------------------

TEST_F(MaterialEditorTest, ColourGridAndPerColourTable) {
  Add("Brick");
  const int16_t glass = Add("Glass");
  bool shown = false;
  WhenModalShows([&](QWidget* w) {
    auto* dialog = dynamic_cast<TFo2cAssign*>(w);
    ASSERT_NE(dialog, nullptr);
    shown = true;
    EXPECT_EQ(dialog->Mode(), 6);
    EXPECT_TRUE(dialog->PColor->isVisible());
    dialog->EditColour(1);
    dialog->BtnColorPrev->click();
    EXPECT_EQ(dialog->EditedColour(), 255);
    dialog->BtnColorNext->click();
    EXPECT_EQ(dialog->EditedColour(), 1);
    // The grid's last cell is colour 255, its first colour 1.
    QWidget* grid = dialog->findChild<QWidget*>("KVColorGrid");
    ASSERT_NE(grid, nullptr);
    const int cell = grid->width() / 15;
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(14 * cell + cell / 2, 16 * cell + cell / 2));
    EXPECT_EQ(dialog->EditedColour(), 255);
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(6 * cell + cell / 2, cell / 2));
    EXPECT_EQ(dialog->EditedColour(), 7);
    Select(dialog->LBMaterial, "Glass");
    dialog->BtnOk->click();
  });
  menu_cmd_run(1038);
  ASSERT_TRUE(shown);
  EXPECT_EQ(SvViewerObjectsBy(), 1);
  ClrIndexTable table{};
  ASSERT_FALSE(isnil(SavevarViewerMaterials()));
  ReadClrIndexTable(&space, SavevarViewerMaterials(), table);
  EXPECT_EQ(table[7], glass);
  EXPECT_EQ(table[8], 0);
}

TEST_F(MaterialEditorTest, TheMaterialOfOneEntityUndoesAndRedoes) {
  Add("Brick");
  const int16_t glass = Add("Glass");
  const EntRecord e = Line(0);
  const std::string before = Drawing();
  WhenModalShows([&](QWidget* w) {
    auto* dialog = dynamic_cast<TFo2cAssign*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->PEntity->isVisible());
    EXPECT_EQ(dialog->LBMaterial->currentItem()->text().toStdString(), msg_get(matUsedMsg(e.color, e.layer)));
    Select(dialog->LBMaterial, "Glass");
    dialog->BtnOk->click();
  });
  MaterialAssignCommand(3, e.addr);
  EXPECT_EQ(ReadEntity(e.addr).material, glass);
  const std::string done = Drawing();
  undo->UndoStep();
  EXPECT_EQ(Diff(Drawing(), before), "");
  undo->RedoStep();
  EXPECT_EQ(Diff(Drawing(), done), "");
  // An entity that cannot be read shows no dialog and changes nothing.
  EXPECT_FALSE(AssignMaterials(3, lgl_addr{999, 0}, std::string(), nullptr));
  EXPECT_FALSE(AssignMaterials(4, lgl_addr{999, 0}, std::string(), nullptr));
  EXPECT_FALSE(AssignMaterials(5, lgl_addr{999, 0}, std::string(), nullptr));
  EXPECT_EQ(Diff(Drawing(), done), "");
}

TEST_F(MaterialEditorTest, LayersByTheirListAndTheLayerOfAnEntity) {
  const int16_t brick = Add("Brick");
  const int16_t glass = Add("Glass");
  const LyrRecord other = NewLayer();
  const EntRecord e = Line(0);
  const std::string before = Drawing();
  WhenModalShows([&](QWidget* w) {
    auto* dialog = dynamic_cast<TFo2cAssign*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Mode(), 2);
    ASSERT_TRUE(dialog->PLayer->isVisible());
    Select(dialog->LBMaterial, "Brick");  // the current layer is selected
    dialog->BtnOk->click();
  });
  menu_cmd_run(1037);
  EXPECT_EQ(SvViewerObjectsBy(), 0);
  const int16_t onLayer = ReadLayer(layer).material, onOther = ReadLayer(other.addr).material;  // packed fields
  EXPECT_EQ(onLayer, brick);
  EXPECT_EQ(onOther, 0);
  const std::string done = Drawing();
  undo->UndoStep();
  EXPECT_EQ(Diff(Drawing(), before), "");
  undo->RedoStep();
  EXPECT_EQ(Diff(Drawing(), done), "");

  // Mode 5: the entity's layer, captioned with its name.
  WhenModalShows([&](QWidget* w) {
    auto* dialog = dynamic_cast<TFo2cAssign*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Mode(), 0);
    EXPECT_EQ(dialog->LBLayer->item(0)->text().toStdString(), LyrFullName(ReadLayer(layer)));
    EXPECT_EQ(dialog->LBMaterial->currentItem()->text(), "Brick");
    Select(dialog->LBMaterial, "Glass");
    dialog->BtnOk->click();
  });
  MaterialAssignCommand(5, e.addr);
  const int16_t layerMaterial = ReadLayer(layer).material;  // a packed field
  EXPECT_EQ(layerMaterial, glass);
  undo->UndoStep();
  EXPECT_EQ(Diff(Drawing(), done), "");
}

TEST_F(MaterialEditorTest, TheCallersNumberLeaveAsIsAndCancel) {
  Add("Brick");
  const int16_t glass = Add("Glass");
  int32_t slot = 7;
  WhenModalShows([&](QWidget* w) {
    auto* dialog = dynamic_cast<TFo2cAssign*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->LBMaterial->currentItem()->text().toStdString(), msg_get(kMsgAssignLeaveAsIs));
    EXPECT_FALSE(dialog->BtnEdit->isEnabled());
    dialog->BtnOk->click();
  });
  EXPECT_TRUE(AssignMaterials(1, NilAddr(), "several", &slot));
  EXPECT_EQ(slot, -1);

  // Edited in the editor, then Cancel: the table and the slot stay.
  slot = glass;
  WhenModalShows([&](QWidget* w) {
    auto* dialog = dynamic_cast<TFo2cAssign*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->LBMaterial->currentItem()->text(), "Glass");
    dialog->EditOne = [](MatObjectList& list, int32_t index) {
      list[static_cast<size_t>(index)]->rec.opacityPct = 20;
      SetMatName(list[static_cast<size_t>(index)]->rec, "Glass 2");
      return true;
    };
    dialog->BtnEdit->click();
    EXPECT_EQ(dialog->LBMaterial->currentItem()->text(), "Glass 2");
    Select(dialog->LBMaterial, "Brick");
    dialog->BtnCancel->click();
  });
  EXPECT_FALSE(AssignMaterials(0, NilAddr(), "one", &slot));
  EXPECT_EQ(slot, glass);
  EXPECT_EQ(GetLoadedMaterials(false, false), (std::vector<std::string>{"Brick", "Glass"}));
  EXPECT_EQ(+Stored("Glass").opacityPct, 100);
}

}  // namespace
}  // namespace krvn::test
