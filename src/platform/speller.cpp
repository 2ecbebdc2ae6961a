#include "platform/speller.h"

#include <hunspell.hxx>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/cp1252.h"

namespace krvn::platform {

namespace {

// User word lines longer than this are not words: they are skipped.
constexpr size_t kMaxUserWord = 100;

bool IsLetter(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  // The letters of Windows-1252's upper half.
  return c == 0x8a || c == 0x8c || c == 0x8e || c == 0x9a || c == 0x9c || c == 0x9e || c == 0x9f ||
         (c >= 0xc0 && c != 0xd7 && c != 0xf7);
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::vector<std::pair<int32_t, int32_t>> SpellWords(std::string_view text) {
  std::vector<std::pair<int32_t, int32_t>> out;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!IsLetter(c) && !IsDigit(c)) {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < n) {
      const auto d = static_cast<unsigned char>(text[j]);
      if (IsLetter(d) || IsDigit(d)) {
        ++j;
        continue;
      }
      // An apostrophe or hyphen between letters stays inside the word.
      if ((d == '\'' || d == '-') && j + 1 < n && IsLetter(static_cast<unsigned char>(text[j + 1]))) {
        j += 2;
        continue;
      }
      break;
    }
    out.emplace_back(static_cast<int32_t>(i), static_cast<int32_t>(j - i));
    i = j;
  }
  return out;
}

struct Speller::Impl {
  std::unique_ptr<Hunspell> engine;
  std::string folder, language, userFile;
  bool utf8 = true;
  std::set<std::string> ignored;
  std::vector<std::string> userWords;

  std::string ToDict(std::string_view w) const { return utf8 ? Cp1252ToUtf8(w) : std::string(w); }
  std::string FromDict(const std::string& w) const { return utf8 ? Utf8ToCp1252(w) : w; }

  bool Open() {
    engine.reset();
    userWords.clear();
    const std::string base = folder.empty() ? language : folder + "/" + language;
    const std::string aff = base + ".aff", dic = base + ".dic";
    for (const std::string& f : {aff, dic}) {
      std::ifstream probe(f, std::ios::binary);
      if (!probe) return false;
    }
    try {
      engine = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
    } catch (...) {
      engine.reset();
      return false;
    }
    const char* enc = engine->get_dict_encoding().c_str();
    const std::string e = Lower(enc ? enc : "");
    utf8 = e == "utf-8" || e == "utf8";
    std::ifstream in(userFile, std::ios::binary);
    std::string line;
    while (in && std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line.size() > kMaxUserWord) continue;
      userWords.push_back(line);
      engine->add(ToDict(line));
    }
    return true;
  }
};

Speller::Speller() : impl_(std::make_unique<Impl>()) {}
Speller::~Speller() = default;

bool Speller::Load(const std::string& folder, const std::string& language, const std::string& userWordsFile) {
  impl_->folder = folder;
  impl_->language = language;
  impl_->userFile = userWordsFile;
  impl_->ignored.clear();
  return impl_->Open();
}

bool Speller::Available() const { return impl_->engine != nullptr; }

bool Speller::Reload() {
  impl_->ignored.clear();
  return impl_->Open();
}

int32_t Speller::WordCount(std::string_view text) const { return static_cast<int32_t>(SpellWords(text).size()); }

bool Speller::Known(std::string_view word) const {
  if (!impl_->engine) return true;
  if (impl_->ignored.count(std::string(word))) return true;
  return impl_->engine->spell(impl_->ToDict(word));
}

std::vector<SpellProblem> Speller::Problems(std::string_view text) const {
  std::vector<SpellProblem> out;
  if (!impl_->engine) return out;
  for (const auto& [start, length] : SpellWords(text)) {
    const std::string_view w = text.substr(static_cast<size_t>(start), static_cast<size_t>(length));
    if (std::any_of(w.begin(), w.end(), [](char c) { return IsDigit(static_cast<unsigned char>(c)); })) continue;
    if (!Known(w)) out.push_back(SpellProblem{start, length, std::string(w)});
  }
  return out;
}

std::vector<std::string> Speller::Suggestions(std::string_view word) const {
  std::vector<std::string> out;
  if (!impl_->engine) return out;
  for (const std::string& s : impl_->engine->suggest(impl_->ToDict(word))) out.push_back(impl_->FromDict(s));
  return out;
}

void Speller::Ignore(std::string_view word) { impl_->ignored.insert(std::string(word)); }

bool Speller::AddUserWord(std::string_view word) {
  if (!impl_->engine || word.empty() || word.size() > kMaxUserWord ||
      word.find_first_of("\r\n") != std::string_view::npos)
    return false;
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(impl_->userFile).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  std::ofstream out(impl_->userFile, std::ios::binary | std::ios::app);
  if (!out) return false;
  out << word << '\n';
  if (!out) return false;
  impl_->userWords.emplace_back(word);
  impl_->engine->add(impl_->ToDict(word));
  return true;
}

int32_t Speller::UserWordCount() const { return static_cast<int32_t>(impl_->userWords.size()); }

}  // namespace krvn::platform
