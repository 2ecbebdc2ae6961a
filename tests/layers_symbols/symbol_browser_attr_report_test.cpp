// The attribute report of placed symbols: pages by tag combination, equal
// rows merged into counts only when every column is equal, numbers
// recognised through currency signs and thousand separators, and the page
// as clipboard text.
#include "layers_symbols/symbol_browser_attr_report.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace krvn {
namespace {

TSymAttTreeItem Instance(std::vector<std::string> list) { return TSymAttTreeItem{"SYM", true, std::move(list)}; }

using Rows = std::vector<std::vector<std::string>>;

TEST(SymbolBrowserAttrReportTest, RowsMergeOnlyWhenEveryColumnIsEqual) {
  const TSymAttTree tree{
      Instance({"T1", "a", "T2", "b|"}), Instance({"T1", "a|", "T2", "b"}),  // one joined text, two rows
      Instance({"T1", "x", "T2", "y"}),  Instance({"T1", "x", "T2", "y"}),
      Instance({"T2", "x", "T1", "y"}),  // the same tags in another order: another page
      TSymAttTreeItem{"BARE", false, {}},
  };
  const std::vector<AttrReportPage> pages = BuildAttrReport(tree, false, true, "Layer", NumberFormat{});
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].key, "T1/T2");
  EXPECT_EQ(pages[0].rows, (Rows{{"a", "b|"}, {"a|", "b"}, {"x", "y"}}));
  EXPECT_EQ(pages[0].quantities, (std::vector<int64_t>{1, 1, 2}));
  EXPECT_EQ(pages[1].key, "T2/T1");

  // Without quantities nothing merges; with layers, other layers keep rows apart.
  EXPECT_EQ(BuildAttrReport(tree, false, false, "Layer", NumberFormat{})[0].rows.size(), 4u);
  const TSymAttTree layered{Instance({"T", "v", "L1"}), Instance({"T", "v", "L2"}), Instance({"T", "v", "L1"})};
  const AttrReportPage p = BuildAttrReport(layered, true, true, "Layer", NumberFormat{})[0];
  EXPECT_EQ(p.columns, (std::vector<std::string>{"T", "Layer"}));
  EXPECT_EQ(p.rows, (Rows{{"v", "L1"}, {"v", "L2"}}));
  EXPECT_EQ(p.quantities, (std::vector<int64_t>{2, 1}));
  EXPECT_EQ(ReportPageText(p, true, "Qty"), "T\tLayer\tQty\r\nv\tL1\t2\r\nv\tL2\t1");
}

TEST(SymbolBrowserAttrReportTest, NumbersReadThroughCurrencyAndThousandsAndSortAsNumbers) {
  const NumberFormat f{"$", ','};
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"1,200", "1200"}, {"$15", "15"}, {"12abc", "12abc"}, {"1,2,3", "123"}, {"", ""}, {"-4.5", "-4.5"}};
  for (const Case& c : cases) EXPECT_EQ(CleanNumberText(c.in, f), c.out) << c.in;

  const TSymAttTree tree{Instance({"PRICE", "1,200", "NAME", "b"}), Instance({"PRICE", "$15", "NAME", "a"}),
                         Instance({"PRICE", "2.5", "NAME", "c"})};
  AttrReportPage p = BuildAttrReport(tree, false, false, "Layer", f)[0];
  EXPECT_EQ(p.types, (std::vector<CellType>{CellType::Real, CellType::Text}));
  SortReportRows(p, 0, CellType::Integer, true, f);  // 2.5 is no integer: compared as text
  SortReportRows(p, 0, CellType::Real, true, f);
  EXPECT_EQ(p.rows, (Rows{{"2.5", "c"}, {"$15", "a"}, {"1,200", "b"}}));
  SortReportRows(p, 1, CellType::Text, false, f);
  EXPECT_EQ(p.rows[0][1], "c");

  const TSymAttTree ints{Instance({"N", "1,200"}), Instance({"N", "$15"})};
  AttrReportPage q = BuildAttrReport(ints, false, false, "Layer", f)[0];
  EXPECT_EQ(q.types, (std::vector<CellType>{CellType::Integer}));
  SortReportRows(q, 0, CellType::Integer, true, f);
  EXPECT_EQ(q.rows, (Rows{{"$15"}, {"1,200"}}));
  EXPECT_EQ(ReportPageText(AttrReportPage{}, true, "Qty"), "");
}

}  // namespace
}  // namespace krvn
