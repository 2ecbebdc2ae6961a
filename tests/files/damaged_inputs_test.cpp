// Inputs that fuzzing of the drawing readers found harmful, kept as they were
// found (tests/fixtures/repro): each must give a clear error or a sound
// default, leave the drawing file and the current drawing as they were, and
// leave no working file behind.
#include <cstring>
#include <string>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/db_errors.h"
#include "files/drawing_header.h"
#include "files/drawing_names.h"
#include "files/files_fixture.h"
#include "files/open_drawing.h"
#include "files/save_drawing.h"
#include "files/settings_trailer.h"
#include "files/old_drawing_convert.h"
#include "files/version_probe.h"
#include "database/font_properties.h"

namespace krvn::test {
namespace {

class DamagedInputsTest : public FilesTest {
 protected:
  static std::string Repro(const std::string& name) {
    std::string bytes;
    EXPECT_EQ(platform::ReadWholeFile(fixturePath("repro/" + name), bytes), 0) << name;
    return bytes;
  }
  // The header attributes of the active drawing, name and type, in chain order.
  static std::string HeaderAttributes() {
    std::string out;
    AtrRecord r;
    int guard = 0;
    for (lgl_addr a = SavevarHeaderAtrFirst(); !isnil(a) && atr_get(r, a) && ++guard < 1000; a = r.next)
      out += AtrName(r) + ":" + std::to_string(Copy(r.atrtype)) + " ";
    return out;
  }
};

TEST_F(DamagedInputsTest, FailedOpensLeaveNoWorkingFileAndTheDrawingAsItWas) {
  // A drawing of version 03.00 that the conversion refuses, a drawing whose
  // header fails its check after the working file was opened, and one that
  // fails while it is made ready.
  Write_Ini_Bool("General", "Compressed Drawing Files", false);
  FreeFileCompressor();
  ASSERT_TRUE(CreateNewDrawing(WorkFileName(path("Source.kvd"))));
  keepActive();
  ASSERT_TRUE(FlushDrawing(false));
  ASSERT_EQ(WriteDrawingFile(path("Damaged.kvd"), ActiveAddrSpace()->fileName, false), 1);
  std::string damagedHeader = readFile("Damaged.kvd");
  ASSERT_GT(damagedHeader.size(), 100u);
  damagedHeader[64] = 35;  // the signature's length byte
  const struct {
    const char* name;
    std::string bytes;
    int message;
  } cases[] = {{"Old.kvd", Repro("drawing-old-version-leaves-workfile.kvd"), kMsgOlderDrawingRefused},
               {"Damaged.kvd", damagedHeader, kMsgHeaderDamaged},
               // Its stored palette's chain raises a database error as the
               // drawing is made ready (byte 0 is the display harness's).
               {"Palette.kvd", Repro("display-palette-chain-raises.bin").substr(1), kMsgDrawingDamaged},
               // Its current layer cannot be read, which every redraw does.
               {"Layer.kvd", Repro("display-current-layer-raises.bin").substr(1), kMsgDrawingDamaged}};
  for (const auto& c : cases) {
    const std::string& bytes = c.bytes;
    writeFile(c.name, bytes);
    dialogs.clear();
    EXPECT_FALSE(LoadDrawing(path(c.name), WorkFileName(path(c.name)), true, true)) << c.name;
    keepActive();
    ASSERT_FALSE(dialogs.empty()) << c.name;
    EXPECT_EQ(dialogs.back().text, msg_get(c.message)) << c.name;
    EXPECT_FALSE(platform::FileExists(WorkFileName(path(c.name)))) << c.name;
    EXPECT_EQ(readFile(c.name), bytes) << c.name;
  }
}

TEST_F(DamagedInputsTest, CurrentColourOutsideEveryColourNumberGivesTheDefaultTextColours) {
  // Page 0 stores INT_MIN as the current entity colour.
  const std::string bytes = Repro("drawing-header-colour-intmin.kvd");
  writeFile("IntMin.kvd", bytes);
  const bool loaded = LoadDrawing(path("IntMin.kvd"), WorkFileName(path("IntMin.kvd")), true, true);
  keepActive();
  EXPECT_EQ(readFile("IntMin.kvd"), bytes);
  if (!loaded) {
    EXPECT_FALSE(platform::FileExists(WorkFileName(path("IntMin.kvd"))));
    return;
  }
  EXPECT_EQ(Copy(StateRec.props.color), INT32_MIN);
  EXPECT_EQ(TTFOutlineColour(TextFontProps), -1);
  EXPECT_EQ(TTFFillColour(TextFontProps), -1);

  // Colour numbers at the ends of the range still follow the current colour.
  for (const int32_t colour : {1, 255, 1000 + 0xFFFFFF}) {
    StateRec.props.color = colour;
    SetTTFFill(TextFontProps, 0, 1, 0, 0);
    ReadDrawingTTFProp();
    EXPECT_EQ(TTFFillColour(TextFontProps), -colour) << colour;
  }
}

TEST_F(DamagedInputsTest, TrailerWithAnAttributeOfNoKnownTypeChangesNothing) {
  // Byte 0 is the trailer's offset in the layer set file that follows.
  const std::string input = Repro("trailer-attribute-type-raises.bin");
  ASSERT_GT(input.size(), 1u);
  ASSERT_TRUE(CreateNewDrawing(WorkFileName(path("Current.kvd"))));
  keepActive();
  writeFile("damaged.lyr", input.substr(1));

  const SavevarRecord savevar = Savevar;
  const SvRecord sv = Sv;
  const PaletteTable palette = Palette;
  const std::string attributes = HeaderAttributes();
  EXPECT_FALSE(ReadSettingsTrailer(path("damaged.lyr"), static_cast<uint8_t>(input[0])));
  EXPECT_EQ(std::memcmp(Savevar.bytes, savevar.bytes, kSavevarSize), 0);
  EXPECT_EQ(std::memcmp(Sv.bytes, sv.bytes, kSvSize), 0);
  EXPECT_EQ(std::memcmp(Palette.data(), palette.data(), sizeof palette), 0);
  EXPECT_EQ(HeaderAttributes(), attributes);
}

// A drawing whose chains that saving writes along are damaged used to open
// and then fail every save with a database error (the repro input: a link
// of the extended text blob into a page the drawing lacks), or to save by
// writing into blocks that hold other data (a looping blob, a link into a
// free slot, a header attribute chain whose recorded end is another
// record, a style blob that runs into the style chain). Now opening refuses
// it with a clear message, leaving the file as it was and no working file.
TEST_F(DamagedInputsTest, ADrawingThatCouldNotBeSavedIsRefusedAtOpen) {
  Write_Ini_Bool("General", "Compressed Drawing Files", false);
  FreeFileCompressor();
  ASSERT_TRUE(CreateNewDrawing(WorkFileName(path("Source.kvd"))));
  keepActive();
  ASSERT_TRUE(FlushDrawing(false));
  ASSERT_EQ(WriteDrawingFile(path("Sound.kvd"), ActiveAddrSpace()->fileName, false), 1);
  const std::string sound = readFile("Sound.kvd");
  const lgl_addr arch = Savevar.Get<lgl_addr>(kSvrArchRecord);
  const lgl_addr ext = Savevar.Get<lgl_addr>(kSvrExtTextBlock);
  const lgl_addr atrLast = SavevarHeaderAtrLast();
  ASSERT_FALSE(isnil(arch));
  ASSERT_FALSE(isnil(ext));
  ASSERT_FALSE(isnil(atrLast));
  // Byte positions in the file: a Savevar field in page 0, a block's link.
  auto savevarAt = [](size_t offset) { return kHdrSavevar + offset; };
  auto blockAt = [](lgl_addr a) { return static_cast<size_t>(a.page) * kPageSize + static_cast<size_t>(a.offset); };
  auto with = [&](size_t at, lgl_addr value) {
    std::string bytes = sound;
    std::memcpy(bytes.data() + at, &value, sizeof value);
    return bytes;
  };
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"Repro.kvd", Repro("drawing-text-blob-link-beyond-pages.kvd")},
      {"ExtTextLoops.kvd", with(blockAt(ext), ext)},
      {"ExtTextIntoFreeSlot.kvd", with(blockAt(ext), lgl_addr{1, kPageSize - kBlockSize})},
      {"AttributesEndElsewhere.kvd", with(savevarAt(1334), lgl_addr{arch.page, arch.offset})},
      // A block of a stored style's blob links to the style chain's own
      // block (bytes 0 to 4 are the audit harness's): every save freed that
      // block twice.
      {"StyleBlobIntoChain.kvd", Repro("audit-style-blob-link-into-chain.bin").substr(5)},
  };
  for (const auto& c : cases) {
    writeFile(c.name, c.bytes);
    dialogs.clear();
    EXPECT_FALSE(LoadDrawing(path(c.name), WorkFileName(path(c.name)), true, true)) << c.name;
    keepActive();
    ASSERT_FALSE(dialogs.empty()) << c.name;
    EXPECT_EQ(dialogs.back().text, msg_get(kMsgDrawingDamaged)) << c.name;
    EXPECT_FALSE(platform::FileExists(WorkFileName(path(c.name)))) << c.name;
    EXPECT_EQ(readFile(c.name), c.bytes) << c.name;
  }

  // The sound drawing opens and saves as before.
  dialogs.clear();
  ASSERT_TRUE(LoadDrawing(path("Sound.kvd"), WorkFileName(path("Sound.kvd")), true, true));
  keepActive();
  EXPECT_TRUE(dialogs.empty());
  EXPECT_NO_THROW({
    ASSERT_TRUE(FlushDrawing(false));
    EXPECT_EQ(WriteDrawingFile(path("Again.kvd"), ActiveAddrSpace()->fileName, false), 1);
  });
}

}  // namespace
}  // namespace krvn::test
