#include "layers_symbols/symbol_browser_listing.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "core/folders.h"
#include "core/short_strings.h"
#include "platform/paths.h"

namespace krvn {

namespace {

constexpr size_t kMaxNameLength = 255;

int CompareIgnoringCase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto low = [](char ch) {
      return ch >= 'A' && ch <= 'Z' ? static_cast<unsigned char>(ch - 'A' + 'a') : static_cast<unsigned char>(ch);
    };
    const unsigned char x = low(a[i]), y = low(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

void SortIgnoringCase(std::vector<std::string>& list) {
  std::sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
    const int c = CompareIgnoringCase(a, b);
    return c != 0 ? c < 0 : a < b;
  });
}

std::vector<std::string> SymbolFolderListing(std::string& folder) {
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  std::vector<std::string> out;
  std::error_code ec;
  std::filesystem::directory_iterator it(platform::ToNativePath(folder), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = platform::FromNativePath(it->path().filename().string());
    if (name.size() > kMaxNameLength) continue;
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0 || !IsPreviewFileExt(name.substr(dot), true)) continue;
    out.push_back(folder + name.substr(0, dot));
  }
  SortIgnoringCase(out);
  // Names are resolved without regard to case, so "Door.ksf" and "DOOR.sym"
  // are one symbol: one cell.
  out.erase(std::unique(out.begin(), out.end(),
                        [](const std::string& a, const std::string& b) { return CompareIgnoringCase(a, b) == 0; }),
            out.end());
  return out;
}

std::string DefaultSymbolFolder() {
  std::string folder = GetPathFolder(PATH_SYM_INSERT, true);
  if (!SymbolFolderListing(folder).empty()) return folder;
  std::vector<std::string> subFolders;
  std::error_code ec;
  std::filesystem::directory_iterator it(platform::ToNativePath(folder), ec), end;
  for (; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec)) subFolders.push_back(folder + platform::FromNativePath(it->path().filename().string()));
  SortIgnoringCase(subFolders);
  for (std::string& sub : subFolders)
    if (!SymbolFolderListing(sub).empty()) return sub;
  return folder;
}

void AutoDivisions(BrowseSource source, int32_t n, int32_t maxX, int32_t maxY, int32_t& x, int32_t& y) {
  const int32_t a0 = static_cast<int32_t>(std::ceil(n / 10.0));
  if (source == BrowseSource::Drawing) {
    y = std::min(a0 > 0 ? static_cast<int32_t>(std::ceil(static_cast<double>(n) / a0)) : 0, maxY);
    x = std::min(a0, maxX);
  } else {
    x = std::max(std::min(a0, maxX), 1);
    y = std::min(static_cast<int32_t>(std::ceil(static_cast<double>(n) / x)), maxY);
  }
}

bool BrowserCellAt(double x, double y, const std::vector<double>& columnRight, const std::vector<double>& rowEdge,
                   int32_t firstIndex, int32_t listingCount, int32_t& cell, int32_t& index) {
  cell = index = -1;
  const int32_t cols = static_cast<int32_t>(columnRight.size());
  const int32_t rows = static_cast<int32_t>(rowEdge.size());
  if (listingCount <= 0 || cols < 1 || rows < 1) return false;
  // A point beyond the last column or row is on no cell (it does not wrap
  // round to the first).
  int32_t c = 0, r = 0;
  while (c < cols && !(x < columnRight[static_cast<size_t>(c)])) ++c;
  while (r < rows && !(y < rowEdge[static_cast<size_t>(r)])) ++r;
  if (x < 0 || y < 0 || c == cols || r == rows) return false;
  cell = c + r * cols;
  index = firstIndex - 1 + cell;
  return index >= 0 && index < listingCount;
}

}  // namespace krvn
