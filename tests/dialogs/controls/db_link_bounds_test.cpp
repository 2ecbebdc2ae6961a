// Database links whose field numbers come from a damaged or hand-made
// drawing: the column a link names stays a column, whatever the number.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "controls/db_link.h"
#include "platform/paths.h"
#include "support/krvn_test.h"

namespace krvn::test {
namespace {

class DbLinkBoundsTest : public KrvnTest {};

// The repro: the field text of a link, then the lines of its table.
TEST_F(DbLinkBoundsTest, TheLowestFieldNumberNamesAColumnNoRowHas) {
  std::string repro;
  ASSERT_EQ(platform::ReadWholeFile(fixturePath("repro/dblink-field-intmin-column.bin"), repro), 0);
  const size_t eol = repro.find('\n');
  ASSERT_NE(eol, std::string::npos);
  const std::string field = repro.substr(1, eol - 1);
  ASSERT_EQ(field, "-2147483648");
  writeFile("DOORS.CSV", repro.substr(eol + 1));

  const struct {
    std::string number;
    int32_t field;
    int32_t column;
  } cases[] = {
      {field, INT32_MIN, static_cast<int32_t>(kTableColumnMax + 1)},
      {"2147483647", INT32_MAX, static_cast<int32_t>(kTableColumnMax + 1)},
      {"-2", -2, 2},
      {"1", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    TDBLinkInfo link = TDBLinkInfo::CreateFromText(path("DOORS.CSV") + "|" + c.number);
    EXPECT_EQ(link.Field, c.field);
    EXPECT_EQ(link.Column(), c.column);
    // The stored number is written back as it was read.
    EXPECT_EQ(link.AsText(), path("DOORS.CSV") + "|" + c.number);
  }
  TDBLinkInfo link = TDBLinkInfo::CreateFromText(path("DOORS.CSV") + "|" + field);
  ASSERT_TRUE(link.IsLookupField());
  std::vector<std::string> row{"left over"};
  EXPECT_FALSE(link.FindRow("D1", row));
  EXPECT_TRUE(row.empty());
  EXPECT_TRUE(link.Loaded);
  // The same table by its first column finds the row.
  TDBLinkInfo first = TDBLinkInfo::CreateFromText(path("DOORS.CSV") + "|-1");
  ASSERT_TRUE(first.FindRow("D2", row));
  EXPECT_EQ(row, (std::vector<std::string>{"D2", "1000"}));
}

}  // namespace
}  // namespace krvn::test
