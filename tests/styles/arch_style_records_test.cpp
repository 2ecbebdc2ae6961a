// Wall, door and window style records: their serialised form, the blobs of
// other record sizes, the style files and their key conventions.
#include <cstring>

#include "core/ini_file.h"
#include "styles/arch/style_objects.h"
#include "styles/arch_style_fixture.h"

namespace krvn::test {
namespace {

using ArchStyleRecords = ArchStyleTest;

TEST_F(ArchStyleRecords, SerialisedFormsHaveTheirSizesAndPrefix) {
  TWallStyleObj wall(&space);
  wall.SetLineCount(4);
  const auto w = wall.SaveToBuffer("W4");
  ASSERT_EQ(w.size(), 2u + 753u);
  // Kind, name, settings size 10, settings (4 lines, reference -1, the
  // three outside flags set), line size 184.
  EXPECT_EQ(SpacedHex(w.data(), 19), "22 02 00 57 34 0a 00 04 00 ff 01 01 01 00 00 00 00 b8 00");

  TDoorStyleObj door(&space);
  const auto d = door.SaveToBuffer("Oak");
  ASSERT_EQ(d.size(), 3u + 1709u);
  EXPECT_EQ(SpacedHex(d.data(), 8), "23 03 00 4f 61 6b a8 06");

  TWindowStyleObj window(&space);
  const auto n = window.SaveToBuffer("Pine");
  ASSERT_EQ(n.size(), 4u + 1525u);
  EXPECT_EQ(SpacedHex(n.data() + 7, 2), "f0 05");
}

TEST_F(ArchStyleRecords, BlobsOfOtherRecordSizesReadWithoutOverrun) {
  TDoorStyleObj source(&space);
  source.Rec().doorType = 4;
  source.Rec().knobHeight = 999;
  auto blob = source.SaveToBuffer("Oak");

  // A longer stored record: the surplus is skipped.
  std::vector<uint8_t> longer = blob;
  const uint16_t longSize = 1800;
  std::memcpy(longer.data() + 6, &longSize, 2);
  longer.resize(longer.size() + 96, 0xEE);
  std::string name;
  auto a = CreateFromBuffer(&space, name, longer.data(), longer.size(), &space);
  ASSERT_TRUE(a);
  EXPECT_EQ(name, "Oak");
  EXPECT_TRUE(SameStyleValues(*a, source));

  // A shorter one (and a blob cut short): the rest keeps its defaults.
  for (size_t keep : {size_t{8 + 100}, size_t{8 + 30}}) {
    std::vector<uint8_t> shorter(blob.begin(), blob.begin() + static_cast<long>(keep));
    const uint16_t shortSize = 100;
    std::memcpy(shorter.data() + 6, &shortSize, 2);
    auto b = CreateFromBuffer(&space, name, shorter.data(), shorter.size(), &space);
    ASSERT_TRUE(b);
    const auto& r = dynamic_cast<TDoorStyleObj&>(*b).Rec();
    EXPECT_EQ(Copy(r.knobHeight), 1248.0);
    EXPECT_EQ(Copy(r.doorType), keep > 8 + 4 ? 4 : 0);
  }

  // A wall blob claiming 60000 lines keeps four and reads no further.
  TWallStyleObj wall(&space);
  auto w = wall.SaveToBuffer("W");
  w[6] = 0x60;
  w[7] = 0xEA;
  auto c = CreateFromBuffer(&space, name, w.data(), w.size(), &space);
  ASSERT_TRUE(c);
  EXPECT_EQ(dynamic_cast<TWallStyleObj&>(*c).LineCount(), 4);

  const uint8_t unknown[] = {9, 0, 0};
  EXPECT_FALSE(CreateFromBuffer(&space, name, unknown, sizeof unknown, &space));
}

TEST_F(ArchStyleRecords, WindowBlobTakesTheCurrentBaseElevation) {
  TWindowStyleObj window(&space);
  const auto blob = window.SaveToBuffer("W");
  SetSavevarZBase(77.0);
  std::string name;
  auto back = CreateFromBuffer(&space, name, blob.data(), blob.size(), &space);
  EXPECT_EQ(dynamic_cast<TWindowStyleObj&>(*back).Rec().planElevation, 77.0);
}

TEST_F(ArchStyleRecords, LineTypesMapByNameIntoAnotherDrawing) {
  TKVMemoryStream otherStream;
  TKVAddrSpace other;
  ASSERT_TRUE(addrSpcCreate("other", &other, &otherStream));
  InstallBuiltinWinLineStyles(&other);
  Put(other, 9, Def("Dots", 2));
  Put(space, 7, Def("Dots", 2));

  TWallStyleObj wall(&other);
  wall.SetLineCount(4);
  for (int i = 0; i < 4; ++i) {
    EntProps p = wall.LineRec(i).props;
    p.ltype = i == 2 ? 9 : 1;
    wall.LineRec(i).props = p;
  }
  const auto blob = wall.SaveToBuffer("Brick");
  ASSERT_EQ(blob.size(), 5u + 753u);
  std::string name;
  auto here = CreateFromBuffer(&space, name, blob.data(), blob.size(), &other);
  const auto& w = dynamic_cast<TWallStyleObj&>(*here);
  EXPECT_EQ(w.LineRec(2).props.ltype, 7);
  EXPECT_EQ(w.LineRec(1).props.ltype, 1);
  addrSpcClose(&other, false, false);
}

// ---- wall style files ----------------------------------------------------------------------------------

TEST_F(ArchStyleRecords, WallFileLineCountAndReferenceLine) {
  TWallStyleObj wall(&space);
  EXPECT_FALSE(wall.LoadFromFile(StyleFile("five.kwl", "[General]\r\nVersion=2.0\r\nNLines=5\r\n"), nullptr));
  EXPECT_EQ(LastDialog(), "Bad wall file");

  struct Case {
    int nLines, wallSide, stored;
  } cases[] = {{3, 7, 2}, {3, -5, -1}, {3, -2, -2}, {4, 1, 1}, {2, 300, 1}};
  for (const Case& c : cases) {
    const std::string file = StyleFile("side.kwl", "[General]\r\nVersion=2.0\r\nNLines=" + std::to_string(c.nLines) +
                                                       "\r\nWallSide=" + std::to_string(c.wallSide) + "\r\n");
    ASSERT_TRUE(wall.LoadFromFile(file, nullptr));
    EXPECT_EQ(wall.Settings().wallSide, c.stored) << c.nLines << " lines, side " << c.wallSide;
    EXPECT_EQ(wall.RefLine(), c.stored);
  }
  // The walls clamp the same way.
  EXPECT_EQ(ClampWallSide(7, 3), 2);
  EXPECT_EQ(ClampWallSide(-3, 3), -1);
}

TEST_F(ArchStyleRecords, WallFileOfTheOlderFormat) {
  TWallStyleObj wall(&space);
  const std::string file = StyleFile("old.kwl",
                                     "[General]\r\nNLines=2\r\n[Line 2]\r\nInheritFromEntity=0\r\n"
                                     "OffsetDistance=-96\r\nLine 2Material=Brick\r\nLine 2Color=0\r\n"
                                     "Line 2LineWidth=-3\r\n"
                                     "[Cavities]\r\nCaps Inherit From Inside Wall=TRUE\r\n");
  ASSERT_TRUE(wall.LoadFromFile(file, nullptr));
  EXPECT_EQ(wall.LineRec(1).offsetDistance, 96.0);
  EXPECT_EQ(wall.LineRec(1).props.color, 1);
  EXPECT_EQ(wall.LineRec(1).props.weight, 3);
  EXPECT_EQ(Copy(wall.LineRec(1).props.material), 3);
  EXPECT_EQ(wall.Settings().capsInheritInside, 1);
  EXPECT_EQ(wall.Settings().capsInheritOutside, 0);
  EXPECT_EQ(wall.Settings().openingsInheritOutside, 1);
  EXPECT_EQ(wall.LineRec(0).coverMaterial, 3);
  EXPECT_EQ(wall.LineRec(0).capMaterial, 3);
  EXPECT_EQ(wall.LineRec(0).openingMaterial, 3);
}

TEST_F(ArchStyleRecords, WallFileCavities) {
  // The drawing's hatch settings, which new cavity records start from.
  SetSvHatchPattern("BRICK");
  SetSavevarHatchScale(48.0);
  SetSavevarHatchAngle(0.25);
  TWallStyleObj wall(&space);
  const std::string file = StyleFile("cav.kwl",
                                     "[General]\r\nVersion=2.0\r\nNLines=3\r\n"
                                     "[Cavities]\r\nOpenings Inherit From Outside Wall=TRUE\r\n"
                                     "Caps Inherit From Outside Wall=FALSE\r\nCovers Inherit From Outside Wall=no\r\n"
                                     "Outside Opening Material=Oak\r\nOutside Cover Material=Oak\r\n"
                                     "[Hatching]\r\nScale_Inside=0\r\nPatternName_Outside=ANSI31\r\n");
  ASSERT_TRUE(wall.LoadFromFile(file, nullptr));
  EXPECT_EQ(wall.CavityRec(2).openingMaterial, 0);
  EXPECT_EQ(wall.CavityRec(2).coverMaterial, 5);
  EXPECT_EQ(wall.CavityRec(1).hatchScale, 48.0);   // kept: the drawing's scale at creation
  EXPECT_EQ(wall.CavityRec(2).hatchScale, 200.0);  // missing
  EXPECT_EQ(wall.CavityRec(1).patternName.str(), "BRICK");
  EXPECT_EQ(wall.CavityRec(2).patternName.str(), "ANSI31");
  EXPECT_EQ(wall.CavityRec(1).hatchAngle, 0.0);
  // A cavity added later starts from the drawing's pattern, scale and angle.
  wall.SetLineCount(4);
  EXPECT_EQ(wall.CavityRec(3).patternName.str(), "BRICK");
  EXPECT_EQ(wall.CavityRec(3).hatchScale, 48.0);
  EXPECT_EQ(wall.CavityRec(3).hatchAngle, 0.25);
}

TEST_F(ArchStyleRecords, GrowingAWallResetsTheInheritFlags) {
  TWallStyleObj wall(&space);
  wall.Settings().coversInheritInside = 1;
  wall.Settings().capsInheritOutside = 0;
  wall.SetLineCount(3);
  const WallStyleSettings s = wall.Settings();
  EXPECT_EQ(s.coversInheritOutside + s.capsInheritOutside + s.openingsInheritOutside, 3);
  EXPECT_EQ(s.coversInheritInside + s.capsInheritInside + s.openingsInheritInside, 0);
  EXPECT_EQ(wall.LineRec(2).offsetDistance, 144.0);
  EXPECT_EQ(wall.TotalOffset(), 288.0);
}

TEST_F(ArchStyleRecords, WallStyleSavedAndReadBackFieldForField) {
  Put(space, 6, Def("Dots", 2));
  TWallStyleObj wall(&space);
  wall.SetLineCount(4);
  wall.SetWallSide(2);
  wall.Settings().coversInheritInside = 1;
  wall.Settings().capsInheritOutside = 0;
  for (int i = 0; i < 4; ++i) {
    WallLineRecord& r = wall.LineRec(i);
    r.inheritFromEntity = i % 2;
    EntProps p = r.props;
    p.color = 20 + i;
    p.ltype = i == 1 ? 6 : 2;
    p.weight = 3;
    p.material = i == 2 ? 5 : 0;
    r.props = p;
    r.offsetDistance = i ? 100.0 + i : 0.0;
    if (i == 3) continue;  // the last line bounds no cavity of its own
    r.doHatch = 1;
    r.hatchScale = 2.5;
    r.patternName.set("ANSI31");
    r.fillPattern = i;
    r.capMaterial = i == 0 ? 3 : 0;
  }
  std::string file = TypesPath("saved.kwl");
  ASSERT_TRUE(wall.SaveToFile(file, false));
  TWallStyleObj back(&space);
  ASSERT_TRUE(back.LoadFromFile(file, nullptr));
  // Lines that inherit keep their default properties: the file names none.
  for (int i : {1, 3}) {
    EntProps p = back.LineRec(i).props;
    p.color = 20 + i;
    p.ltype = i == 1 ? 6 : 2;
    p.weight = 3;
    back.LineRec(i).props = p;
  }
  EXPECT_TRUE(SameStyleValues(wall, back));
}

// ---- door and window style files --------------------------------------------------------------------

TEST_F(ArchStyleRecords, DoorFileTypesAndDefaults) {
  TDoorStyleObj door(&space);
  EXPECT_FALSE(door.LoadFromFile(StyleFile("d7.kdr", "[General]\r\nDoor Type=7\r\n"), nullptr));
  EXPECT_EQ(LastDialog(), "Bad door file");
  door.Rec().doorHeight = 1;
  TExternalLoadedFiles loads(&space);
  EXPECT_FALSE(door.LoadFromFile(StyleFile("d7.kdr", "[General]\r\nDoor Type=-1\r\n"), &loads));
  EXPECT_EQ(door.Rec().doorHeight, 2560.0);  // back at its defaults

  ASSERT_TRUE(door.LoadFromFile(StyleFile("d6.kdr", "[General]\r\nDoor Type=6\r\n"
                                                    "[Door]\r\nUser Defined=0\r\nSymbol Name 3D=Leaf\r\n"),
                                nullptr));
  TDoorStyleObj fresh(&space);
  fresh.Rec().doorType = 6;
  EXPECT_TRUE(SameStyleValues(door, fresh));
  EXPECT_EQ(door.Rec().doorUserDefined, 0);
  EXPECT_EQ(door.Rec().doorSymbol3D.str(), "");
}

TEST_F(ArchStyleRecords, DoorAndWindowSavedAndReadBackFieldForField) {
  Put(space, 8, Def("Hidden2", 3));
  TDoorStyleObj door(&space);
  DoorStyleRecord& d = door.Rec();
  d.doorType = 3;
  d.fixedWidth = 900;
  d.percentOpen2D = 45;
  d.swingType = 1;
  EntProps knob = d.knob;
  knob.ltype = 8;
  knob.material = 5;
  knob.weight = 4;
  d.knob = knob;
  d.panelCount = 6;
  std::string file = TypesPath("oak.kdr");
  ASSERT_TRUE(door.SaveToFile(file, false));
  TDoorStyleObj doorBack(&space);
  ASSERT_TRUE(doorBack.LoadFromFile(file, nullptr));
  EXPECT_TRUE(SameStyleValues(door, doorBack));

  TWindowStyleObj window(&space);
  WindowStyleRecord& w = window.Rec();
  w.windowType = 5;
  w.quantity = 3;
  w.muntinsEdge = 2;
  w.doGlass2d = 0;
  w.paneHorzLower = 7;
  file = TypesPath("pine.kwd");
  ASSERT_TRUE(window.SaveToFile(file, false));
  TWindowStyleObj windowBack(&space);
  ASSERT_TRUE(windowBack.LoadFromFile(file, nullptr));
  EXPECT_TRUE(SameStyleValues(window, windowBack));
}

TEST_F(ArchStyleRecords, WindowFileValuesAndOlderPlanSwitches) {
  TWindowStyleObj window(&space);
  EXPECT_FALSE(window.LoadFromFile(StyleFile("w6.kwd", "[General]\r\nWindow Type=6\r\n"), nullptr));
  EXPECT_EQ(LastDialog(), "Bad window file");

  const std::string text =
      "[General]\r\nWindow Type=5\r\nQuantity=0\r\n[Panes]\r\nPaneHorzLower=-2\r\nPaneHorz=0\r\n"
      "[Glass]\r\nNoGlass2d=1\r\n";
  std::string file = StyleFile("old.kwd", text);
  ASSERT_TRUE(window.LoadFromFile(file, nullptr));
  EXPECT_EQ(window.Rec().windowType, 5);
  EXPECT_EQ(window.Rec().quantity, 1);
  EXPECT_EQ(window.Rec().paneHorzLower, 1);
  EXPECT_EQ(window.Rec().paneHorz, 0);
  EXPECT_EQ(window.Rec().doGlass2d, 0);
  // Reading converts in memory only: the user's file is as it was.
  EXPECT_EQ(FileBytes(file), text);

  ASSERT_TRUE(window.SaveToFile(file, false));
  TKVIniFile ini(file);
  EXPECT_EQ(ini.ReadString("Glass", "DoGlass2d", "?"), "0");
  EXPECT_FALSE(ini.ValueExists("Glass", "NoGlass2d"));
}

TEST_F(ArchStyleRecords, WordAndNumericBooleans) {
  writeFile("Support Files/b.ini", "[S]\r\nA=yes\r\nB=Default\r\nC=true\r\nD= \r\nE=x\r\nF=2\r\n");
  TKVIniFile ini(path("Support Files/b.ini"));
  EXPECT_FALSE(IniReadBoolDef(ini, "S", "A", true));
  EXPECT_TRUE(IniReadBoolDef(ini, "S", "B", true));
  EXPECT_TRUE(IniReadBoolDef(ini, "S", "C", false));
  EXPECT_TRUE(IniReadBoolDef(ini, "S", "D", true));
  uint8_t v = 1;
  ReadBoolVar(ini, "S", "E", v);
  EXPECT_EQ(v, 1);
  v = 0;
  ReadBoolVar(ini, "S", "F", v);
  EXPECT_EQ(v, 1);
}

TEST_F(ArchStyleRecords, EntityPropertiesKeys) {
  writeFile("Support Files/p.ini",
            "[Casing]\r\nCasingColor=300\r\nCasingLinetype=Dots\r\nCasingLineWidth=-3\r\n"
            "CasingLineSpacing=-12.5\r\nCasingMaterial=Brick.ini\r\n"
            "[Trim]\r\nTrimColor=0\r\nTrimMaterial=Missing\r\n");
  WriteType("Dots", FileText(2, {"0.125 100", "0.25 -0.5"}));
  TKVIniFile ini(path("Support Files/p.ini"));
  EntProps p{};
  p.ltype = 1;
  TExternalLoadedFiles loads(&space);
  ReadEntProps(ini, "Casing", p, &space, &loads);
  EXPECT_EQ(Copy(p.color), 1);
  EXPECT_EQ(Copy(p.weight), 3);
  EXPECT_EQ(Copy(p.spacing), 12.5);
  EXPECT_EQ(Copy(p.material), 3);
  EXPECT_GE(Copy(p.ltype), 5);
  ASSERT_EQ(loads.LineTypes().size(), 1u);
  EntProps t{};
  ReadEntProps(ini, "Trim", t, &space, &loads);
  EXPECT_EQ(Copy(t.color), 1);
  EXPECT_EQ(Copy(t.material), 0);
  // Nothing uses the loaded line type: it leaves the drawing again.
  loads.MarkUsed(true, {t});
  int32_t number = 0;
  EXPECT_FALSE(FindLineType(&space, "Dots", number));
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

// The style files the installation ships read as the built-in defaults.
TEST_F(ArchStyleRecords, ShippedDefaultStyleFilesHoldTheDefaults) {
  const std::string folder = std::string(KRVN_TEST_FIXTURES_DIR) + "/../../support/Support Files/";
  // New cavities start from the drawing's hatch settings; the shipped file
  // holds those of a drawing whose hatch scale is 1.
  SetSavevarHatchScale(1.0);
  TWallStyleObj wall(&space), freshWall(&space);
  TDoorStyleObj door(&space), freshDoor(&space);
  TWindowStyleObj window(&space), freshWindow(&space);
  ASSERT_TRUE(wall.LoadFromFile(platform::FromNativePath(folder + "Standard Wall.kwl"), nullptr));
  ASSERT_TRUE(door.LoadFromFile(platform::FromNativePath(folder + "Standard Door.kdr"), nullptr));
  ASSERT_TRUE(window.LoadFromFile(platform::FromNativePath(folder + "Standard Window.kwd"), nullptr));
  EXPECT_TRUE(SameStyleValues(wall, freshWall));
  EXPECT_TRUE(SameStyleValues(door, freshDoor));
  EXPECT_TRUE(SameStyleValues(window, freshWindow));
}

}  // namespace
}  // namespace krvn::test
