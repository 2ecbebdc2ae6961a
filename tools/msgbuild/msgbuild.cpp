// Builds a message file from its sources: every *.txt in a folder holds lines
// "N|text" (UTF-8; '#' starts a comment line). The result has message N on
// line N as "N|text" + 0xAA, in Windows-1252 with CR LF line ends; numbers that
// no source names get an empty message so that later numbers keep their lines.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/cp1252.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: krvn_msgbuild OUTPUT SOURCE_FOLDER\n";
    return 2;
  }
  std::vector<fs::path> sources;
  for (const auto& e : fs::directory_iterator(argv[2]))
    if (e.is_regular_file() && e.path().extension() == ".txt") sources.push_back(e.path());
  std::sort(sources.begin(), sources.end());

  std::map<long, std::pair<std::string, std::string>> messages;  // number -> text, origin
  bool failed = false;
  for (const auto& src : sources) {
    std::ifstream in(src, std::ios::binary);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
      ++lineNo;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      const auto bar = line.find('|');
      char* end = nullptr;
      const std::string num = line.substr(0, bar);
      const long n = std::strtol(num.c_str(), &end, 10);
      const std::string origin = src.filename().string() + ":" + std::to_string(lineNo);
      if (bar == std::string::npos || num.empty() || *end != '\0' || n < 0 || n > 100000) {
        std::cerr << origin << ": expected N|text\n";
        failed = true;
        continue;
      }
      const std::string text = krvn::platform::Utf8ToCp1252(line.substr(bar + 1));
      if (text.find('\xAA') != std::string::npos || text.size() > 250) {
        std::cerr << origin << ": message " << n << " holds 0xAA or is too long\n";
        failed = true;
      }
      auto [it, inserted] = messages.emplace(n, std::make_pair(text, origin));
      if (!inserted) {
        std::cerr << origin << ": message " << n << " already given at " << it->second.second << "\n";
        failed = true;
      }
    }
  }
  if (failed) return 1;

  const long last = messages.empty() ? 0 : messages.rbegin()->first;
  std::string out;
  for (long n = 0; n <= last; ++n) {
    out += std::to_string(n);
    out += '|';
    auto it = messages.find(n);
    if (it != messages.end()) out += it->second.first;
    out += '\xAA';
    out += "\r\n";
  }
  // Write beside and rename so that a failed build never leaves half a file.
  const std::string tmp = std::string(argv[1]) + ".tmp";
  {
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    o.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!o) {
      std::cerr << "cannot write " << tmp << "\n";
      return 1;
    }
  }
  std::error_code ec;
  fs::rename(tmp, argv[1], ec);
  if (ec) {
    std::cerr << "cannot write " << argv[1] << ": " << ec.message() << "\n";
    return 1;
  }
  return 0;
}
