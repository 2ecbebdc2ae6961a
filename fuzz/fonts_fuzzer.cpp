// SHX and CHR vector fonts.
//
// Input: byte 0 chooses the reader (even: SHX, odd: CHR), then the font
// file whole.
// Seeds: the SHX fonts the program ships (made by its own font tool,
// tools/shxfont) and the CHR font of the test fixtures.
//
// Checks: reading never crashes or over-reads; every character code of a
// font that reads is measured and drawn, each shape within its bounded
// number of bytes and nesting, without a hang.
#include <cstddef>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/messages.h"
#include "fonts/chr_font.h"
#include "fonts/shx_image.h"
#include "fonts/shx_shapes.h"
#include "fuzz_support.h"

using namespace krvn;
using namespace krvn::fuzz;

namespace {
constexpr int32_t kMsgChrSignature = 1224;  // the text a CHR file begins with
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const char* folder : {"support/fonts", "tests/fixtures/fonts"})
    for (const auto& entry : fs::directory_iterator(fs::path(KRVN_FUZZ_SOURCE_DIR) / folder, ec)) {
      std::string ext = entry.path().extension().string();
      for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (ext != ".shx" && ext != ".chr") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      Seed(entry.path().filename().string() + ".bin", std::string(1, ext == ".shx" ? '\0' : '\1') + ss.str());
    }
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ResetCase();
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) == 0) {
    ShxImage image;
    if (ReadShxImage(bytes, image) != ShxReadStatus::kOk) return 0;
    size_t segments = 0;
    const ShxSegmentFn count = [&segments](const Point2D&, const Point2D&) { ++segments; };
    for (int code = 0; code < 256; ++code) {
      (void)MeasureShxAdvance(image, static_cast<uint8_t>(code), 1.0);
      Point2D at{0, 0};
      InterpretShape(image, code, at, 1.0, 1.0, &count);
    }
  } else {
    ChrGlyphTable table;
    const ChrFontResult r = ReadChrFont(bytes, msg_get(kMsgChrSignature), true, table);
    if (r.loaded) {
      const auto* first = reinterpret_cast<const char*>(table.data.data());
      for (int code = 0; code < 256; ++code) {
        const std::string_view glyph = ChrGlyphRead(table, static_cast<uint8_t>(code));
        Check(glyph.empty() || (glyph.data() >= first && glyph.data() + glyph.size() <= first + table.data.size()),
              "a glyph outside its table");
      }
    }
  }
  return 0;
}
