// Drawings whose stored display settings fuzzing found harmful, kept as
// they were found (tests/fixtures/repro): drawing them must give a bounded
// picture, never an overflow or a hang.
#include <numbers>
#include <string>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "display/entity_draw.h"
#include "display/pipeline.h"
#include "files/drawing_names.h"
#include "files/files_fixture.h"
#include "files/open_drawing.h"

namespace krvn::test {
namespace {

class DamagedDrawingDisplayTest : public FilesTest {
 protected:
  static void Count(PipeCtx& c, point, point, const mat4&, const PipePen&, int32_t, TKVAddrSpace*) {
    ++*static_cast<size_t*>(c.owner);
  }
};

TEST_F(DamagedDrawingDisplayTest, SegmentCountBeyondAnyIntDrawsAWallOfBoundedSegments) {
  // Byte 0 holds the replay's flags; the drawing file follows. Its header
  // stores a segment count of 822,083,620, which times the curve quality
  // exceeds every int.
  std::string input;
  ASSERT_EQ(platform::ReadWholeFile(fixturePath("repro/display-sv-segcount-overflow.bin"), input), 0);
  writeFile("Segments.kvd", input.substr(1));
  ASSERT_TRUE(LoadDrawing(path("Segments.kvd"), WorkFileName(path("Segments.kvd")), true, true));
  keepActive();
  ASSERT_EQ(SvSegCount(), 822083620);
  ASSERT_GT(static_cast<double>(SvSegCount()) * SavevarCurveQuality(), 2147483647.0);

  EntRecord wall;
  ent_init(wall, kEntCircle);
  wall.circle.centre = point{0, 0, 0};
  wall.circle.radius = 10;
  wall.circle.startang = 0;
  wall.circle.endang = 2 * std::numbers::pi;
  wall.circle.z2 = 30;
  PipeCtx c;
  pipe_reset(c);  // the drawing's own settings
  c.view_mode = 3;
  c.draw_edges = 1;
  c.show_ltypes = 0;
  size_t segments = 0;
  c.owner = &segments;
  draw_ent(c, wall, 1, false, view_matrix, &Count, &pipe_null_point);
  // Bottom, top and vertical for each of the most segments a curve gets;
  // the drawing's own switches add a few marks of their own.
  EXPECT_GE(segments, 3u * 21600u);
  EXPECT_LE(segments, 3u * 21600u + 8u);

  // A sane count still follows the curve quality.
  pipe_reset(c);
  c.view_mode = 3;
  c.show_ltypes = 0;
  c.seg_count = 8;
  c.curve_quality = 2.0;
  segments = 0;
  c.owner = &segments;
  draw_ent(c, wall, 1, false, view_matrix, &Count, &pipe_null_point);
  EXPECT_EQ(segments, 3u * 16u);
}

}  // namespace
}  // namespace krvn::test
