// The metafile writer read back record by record: the header's bounds,
// frame, size and counts agree with what follows, the pen and the points
// are the ones drawn, and the reader refuses bytes that are no metafile or
// whose records run past the end.
#include <gtest/gtest.h>

#include "platform/emf_file.h"

namespace krvn::platform {
namespace {

TEST(EmfFileTest, AWrittenPictureReadsBackAsHeaderPenLinesAndEnd) {
  EmfWriter emf(40, 35);
  emf.SelectPen(3, 0x000000);
  emf.MoveTo(0, 10);
  emf.LineTo(10, 10);
  emf.MoveTo(-5, 25);  // points keep their sign
  emf.LineTo(40, 0);
  const std::string bytes = emf.Finish();

  std::vector<EmfRecord> r;
  ASSERT_TRUE(ReadEmfRecords(bytes, r));
  const std::vector<uint32_t> types = {kEmrHeader, kEmrCreatePen,    kEmrSelectObject, kEmrMoveToEx, kEmrLineTo,
                                       kEmrMoveToEx, kEmrLineTo,     kEmrSelectObject, kEmrDeleteObject, kEmrEof};
  ASSERT_EQ(r.size(), types.size());
  for (size_t i = 0; i < types.size(); ++i) EXPECT_EQ(r[i].type, types[i]) << i;

  // Header: bounds, frame in 0.01 mm at 96 dpi, signature, version, bytes,
  // records, handles (the pen and the table's own entry).
  const std::vector<uint32_t>& h = r[0].words;
  ASSERT_EQ(h.size(), (kEmfHeaderSize - 8) / 4);
  EXPECT_EQ((std::vector<uint32_t>(h.begin(), h.begin() + 8)), (std::vector<uint32_t>{0, 0, 40, 35, 0, 0, 1058, 926}));
  EXPECT_EQ(h[8], kEmfSignature);
  EXPECT_EQ(h[9], 0x00010000u);
  EXPECT_EQ(h[10], bytes.size());
  EXPECT_EQ(h[11], types.size());
  EXPECT_EQ(h[12] & 0xFFFF, 2u);

  EXPECT_EQ(r[1].words, (std::vector<uint32_t>{1, 0, 3, 0, 0}));  // handle 1, solid, width 3, black
  EXPECT_EQ(r[2].words, (std::vector<uint32_t>{1}));
  EXPECT_EQ(r[3].words, (std::vector<uint32_t>{0, 10}));
  EXPECT_EQ(r[4].words, (std::vector<uint32_t>{10, 10}));
  EXPECT_EQ(static_cast<int32_t>(r[5].words[0]), -5);
  EXPECT_EQ(r[6].words, (std::vector<uint32_t>{40, 0}));
  EXPECT_EQ(r[8].words, (std::vector<uint32_t>{1}));
  EXPECT_EQ(r[9].words, (std::vector<uint32_t>{0, 16, 20}));
}

TEST(EmfFileTest, TheReaderRefusesWhatIsNoWholeMetafile) {
  EmfWriter emf(10, 10);
  emf.SelectPen(1, 0);
  emf.MoveTo(0, 0);
  emf.LineTo(10, 10);
  const std::string good = emf.Finish();
  std::string badSize = good;
  badSize[kEmfHeaderSize + 4] = 7;  // the pen record's size, not a multiple of 4
  std::string huge = good;
  huge[kEmfHeaderSize + 7] = 0x7F;  // a size far past the end
  const std::string cases[] = {"", "not a metafile at all", good.substr(0, good.size() - 4), good.substr(0, 100),
                               badSize, huge};
  for (const std::string& c : cases) {
    std::vector<EmfRecord> r;
    EXPECT_FALSE(ReadEmfRecords(c, r)) << c.size();
  }
}

}  // namespace
}  // namespace krvn::platform
