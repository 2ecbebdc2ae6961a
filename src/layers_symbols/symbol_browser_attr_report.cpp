#include "layers_symbols/symbol_browser_attr_report.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "core/short_strings.h"

namespace krvn {

namespace {

int CompareText(const std::string& a, const std::string& b) {
  const std::string x = AnsiUpperCase(a), y = AnsiUpperCase(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// The rows and their quantities reordered together.
void Reorder(AttrReportPage& page, const std::vector<size_t>& order) {
  std::vector<std::vector<std::string>> rows;
  std::vector<int64_t> q;
  rows.reserve(order.size());
  for (size_t i : order) {
    rows.push_back(std::move(page.rows[i]));
    q.push_back(page.quantities[i]);
  }
  page.rows = std::move(rows);
  page.quantities = std::move(q);
}

void TypeColumns(AttrReportPage& page, const NumberFormat& format) {
  page.types.assign(page.columns.size(), CellType::Text);
  for (size_t c = 0; c < page.columns.size(); ++c) {
    bool ints = !page.rows.empty(), reals = !page.rows.empty();
    for (const auto& row : page.rows) {
      const std::string t = CleanNumberText(c < row.size() ? row[c] : std::string(), format);
      int64_t i;
      double d;
      ints = ints && ReadsAsInteger(t, i);
      reals = reals && ReadsAsReal(t, d);
    }
    page.types[c] = ints ? CellType::Integer : reals ? CellType::Real : CellType::Text;
  }
}

}  // namespace

bool ReadsAsInteger(const std::string& text, int64_t& v) {
  if (text.empty() || text.size() > 20) return false;
  errno = 0;
  char* end = nullptr;
  const long long r = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || end != text.c_str() + text.size() || text[0] == ' ') return false;
  v = r;
  return true;
}

bool ReadsAsReal(const std::string& text, double& v) {
  if (text.empty() || text[0] == ' ') return false;
  char* end = nullptr;
  const double r = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(r)) return false;
  v = r;
  return true;
}

std::string CleanNumberText(const std::string& text, const NumberFormat& format) {
  std::string t = text;
  // Each round removes at least one character, so the loop ends.
  for (size_t guard = 0; guard <= text.size(); ++guard) {
    int64_t i;
    double d;
    if (ReadsAsInteger(t, i) || ReadsAsReal(t, d)) break;
    // The first position where the text stops reading as a number.
    size_t at = 0;
    if (at < t.size() && (t[at] == '-' || t[at] == '+')) ++at;
    while (at < t.size() && ((t[at] >= '0' && t[at] <= '9') || t[at] == '.')) ++at;
    if (!format.currency.empty() && t.compare(at, format.currency.size(), format.currency) == 0) {
      t.erase(at, format.currency.size());
    } else if (at < t.size() && t[at] == format.thousands) {
      t.erase(at, 1);
    } else {
      break;
    }
  }
  return t;
}

int CompareCells(const std::string& a, const std::string& b, CellType type, const NumberFormat& format) {
  if (type == CellType::Integer) {
    int64_t x = 0, y = 0;
    if (ReadsAsInteger(CleanNumberText(a, format), x) && ReadsAsInteger(CleanNumberText(b, format), y))
      return x < y ? -1 : (x > y ? 1 : 0);
  } else if (type == CellType::Real) {
    double x = 0, y = 0;
    if (ReadsAsReal(CleanNumberText(a, format), x) && ReadsAsReal(CleanNumberText(b, format), y))
      return x < y ? -1 : (x > y ? 1 : 0);
  }
  return CompareText(a, b);
}

bool SameReportRow(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

void SortReportRows(AttrReportPage& page, int column, CellType type, bool ascending, const NumberFormat& format) {
  std::vector<size_t> order(page.rows.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t i, size_t j) {
    const auto& a = page.rows[i];
    const auto& b = page.rows[j];
    int c = 0;
    if (column < 0) {
      for (size_t k = 0; k < a.size() && k < b.size() && c == 0; ++k) c = CompareText(a[k], b[k]);
    } else {
      const size_t k = static_cast<size_t>(column);
      c = CompareCells(k < a.size() ? a[k] : std::string(), k < b.size() ? b[k] : std::string(), type, format);
    }
    return ascending ? c < 0 : c > 0;
  });
  Reorder(page, order);
}

std::vector<AttrReportPage> BuildAttrReport(const TSymAttTree& tree, bool withLayers, bool quantities,
                                            const std::string& layerCaption, const NumberFormat& format) {
  std::vector<AttrReportPage> pages;
  for (const TSymAttTreeItem& item : tree) {
    if (!item.hasList || item.list.empty()) continue;
    const size_t pairs = (withLayers ? item.list.size() - 1 : item.list.size()) / 2;
    if (pairs == 0) continue;
    std::vector<std::string> tags, values;
    for (size_t i = 0; i < pairs; ++i) {
      tags.push_back(item.list[2 * i]);
      values.push_back(item.list[2 * i + 1]);
    }
    if (withLayers) values.push_back(item.list.back());
    std::string key;
    for (size_t i = 0; i < tags.size(); ++i) key += (i ? "/" : "") + tags[i];
    auto page = std::find_if(pages.begin(), pages.end(), [&](const AttrReportPage& p) { return p.key == key; });
    if (page == pages.end()) {
      AttrReportPage p;
      p.key = key;
      p.columns = tags;
      if (withLayers) p.columns.push_back(layerCaption);
      pages.push_back(std::move(p));
      page = pages.end() - 1;
    }
    page->rows.push_back(std::move(values));
    page->quantities.push_back(1);
  }
  for (AttrReportPage& p : pages) {
    SortReportRows(p, -1, CellType::Text, true, format);
    if (quantities) {
      // Sorted first, so every run of equal rows ends as one row with the
      // run's count; the count is a 64-bit sum.
      for (size_t k = p.rows.size(); k-- > 1;) {
        if (!SameReportRow(p.rows[k], p.rows[k - 1])) continue;
        p.quantities[k - 1] += p.quantities[k];
        p.rows.erase(p.rows.begin() + static_cast<ptrdiff_t>(k));
        p.quantities.erase(p.quantities.begin() + static_cast<ptrdiff_t>(k));
      }
    }
    TypeColumns(p, format);
  }
  return pages;
}

std::string ReportPageText(const AttrReportPage& page, bool quantities, const std::string& quantityCaption) {
  if (page.rows.empty()) return {};
  std::string out;
  for (size_t c = 0; c < page.columns.size(); ++c) out += (c ? "\t" : "") + page.columns[c];
  if (quantities) out += "\t" + quantityCaption;
  for (size_t r = 0; r < page.rows.size(); ++r) {
    out += "\r\n";
    for (size_t c = 0; c < page.rows[r].size(); ++c) out += (c ? "\t" : "") + page.rows[r][c];
    if (quantities) out += "\t" + std::to_string(page.quantities[r]);
  }
  return out;
}

}  // namespace krvn
