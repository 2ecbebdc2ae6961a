// The saved views' combo rules and the table view that prints itself,
// off screen.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPrinter>
#include <QStandardItemModel>

#include "lumbrix/output/save_screenshot_dlg.h"
#include "lumbrix/view/saved_views.h"
#include "support/krvn_test.h"
#include "support/real_window.h"

namespace lumbrix {
namespace {

QComboBox* comboOf(const QStringList& texts) {
  auto* combo = new QComboBox;
  combo->addItems(texts);
  return combo;
}

QStringList textsOf(const QComboBox& combo) {
  QStringList texts;
  for (int i = 0; i < combo.count(); ++i) texts << combo.itemText(i);
  return texts;
}

TEST(OutputSavedViewNames, TheDefaultNameCountsTheEntriesAndSkipsNamesTaken) {
  krvn::test::EnsureApplication();
  QStringList nine, ninetyNine;
  for (int i = 0; i < 9; ++i) nine << QStringLiteral("n%1").arg(i);
  for (int i = 0; i < 99; ++i) ninetyNine << QStringLiteral("n%1").arg(i);
  const struct {
    QStringList entries;
    QString expected;
  } cases[] = {
      {{}, "View 001"},
      {{"a"}, "View 002"},
      {nine, "View 010"},      // the tenth
      {ninetyNine, "View 100"},  // the hundredth
      {{"view 002"}, "View 003"},  // taken in other letters: counted on with the same padding
      {{"View 002", "View 003", "x"}, "View 004"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<QComboBox> combo(comboOf(c.entries));
    EXPECT_EQ(defaultViewNameFor(combo.get(), QStringLiteral("View ")), c.expected) << c.entries.size();
  }
  EXPECT_EQ(defaultViewNameFor(nullptr, QStringLiteral("V")), QStringLiteral("V001"));
}

TEST(OutputSavedViewNames, TheComboSortsByLowerCaseAndKeepsTheLastOfEqualNames) {
  krvn::test::EnsureApplication();
  const struct {
    QStringList in, out;
  } cases[] = {
      {{"b", "A", "c"}, {"A", "b", "c"}},
      {{"Plan", "plan"}, {"plan"}},
      {{"plan", "Plan", "Elevation"}, {"Elevation", "Plan"}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    std::unique_ptr<QComboBox> combo(comboOf(c.in));
    int signals = 0;
    QObject::connect(combo.get(), &QComboBox::currentIndexChanged, [&] { ++signals; });
    sortSavedViewsCombo(combo.get());
    EXPECT_EQ(textsOf(*combo), c.out) << c.in.join(',').toStdString();
    EXPECT_EQ(signals, 0);
  }
}

class OutputPrintView : public krvn::test::KrvnTest {};

TEST_F(OutputPrintView, ThePageSizeLaysTheTableOutBeforeItIsDrawn) {
  krvn::test::EnsureApplication();
  QStandardItemModel model(3, 2);
  model.setItem(0, 0, new QStandardItem(QStringLiteral("GL_VENDOR")));
  PrintView table;
  table.setModel(&model);
  EXPECT_EQ(table.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(table.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(nativePath("table.pdf")));
  table.print(&printer);
  EXPECT_EQ(table.size(), QSize(printer.width(), printer.height()));
  EXPECT_GT(table.width(), 1000);
  table.print(nullptr);  // no printer: nothing
}

}  // namespace
}  // namespace lumbrix
