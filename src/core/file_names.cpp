#include "core/file_names.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/short_strings.h"
#include "platform/paths.h"

namespace krvn {

namespace {

bool MatchFrom(std::string_view p, std::string_view n) {
  // Iterative match with one backtrack point for the last "*": linear
  // enough for file names, and no recursion a long mask could deepen.
  size_t i = 0, j = 0, star = std::string_view::npos, mark = 0;
  while (j < n.size()) {
    if (i < p.size() && (p[i] == '?' || AnsiUpper(p[i]) == AnsiUpper(n[j]))) {
      ++i;
      ++j;
    } else if (i < p.size() && p[i] == '*') {
      star = i++;
      mark = j;
    } else if (star != std::string_view::npos) {
      i = star + 1;
      j = ++mark;
    } else {
      return false;
    }
  }
  while (i < p.size() && p[i] == '*') ++i;
  return i == p.size();
}

std::string WithoutExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

bool FileMaskMatches(std::string_view pattern, std::string_view name) { return MatchFrom(pattern, name); }

void FindFileNames(std::vector<std::string>& list, std::string_view mask, bool sorted, bool keepExtension,
                   bool clearFirst) {
  if (clearFirst) list.clear();
  const size_t cut = mask.find_last_of("\\/");
  const std::string folder(cut == std::string_view::npos ? std::string_view(".") : mask.substr(0, cut));
  const std::string_view pattern = cut == std::string_view::npos ? mask : mask.substr(cut + 1);
  if (pattern.empty()) return;
  std::vector<std::string> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(platform::ToNativePath(folder.empty() ? "\\" : folder), ec), end;
       !ec && it != end; it.increment(ec)) {
    const std::string file = platform::FromNativePath(it->path().filename().string());
    if (FileMaskMatches(pattern, file)) found.push_back(file);
  }
  // The folder's own order is arbitrary on Linux: take the names in a
  // fixed order so that unsorted lists come out the same every time.
  std::sort(found.begin(), found.end());
  const auto greater = [](const std::string& a, const std::string& b) { return AnsiUpperCase(a) > AnsiUpperCase(b); };
  for (const std::string& file : found) {
    const std::string name = keepExtension ? file : WithoutExtension(file);
    if (std::any_of(list.begin(), list.end(), [&](const std::string& s) { return SameTextIgnoringCase(s, name); }))
      continue;
    if (!sorted) {
      list.push_back(name);
      continue;
    }
    size_t at = list.size();
    while (at > 0 && greater(list[at - 1], name)) --at;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), name);
  }
}

}  // namespace krvn
