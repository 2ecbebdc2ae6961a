// ezdxf, a DXF reader and writer independent of ours, run as a Python
// script by Debian's own interpreter (the one that has the package). The
// script's lines of output come back split into words.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace krvn::test {

using EzdxfLines = std::vector<std::vector<std::string>>;

// Runs the script in folder (written there as a file, the folder its
// working directory). A script that fails adds a test failure with its
// error output and gives no lines.
inline EzdxfLines RunEzdxf(const std::string& folder, const std::string& script) {
  const std::string file = folder + "/ezdxf_script.py";
  {
    std::ofstream out(file, std::ios::binary);
    out << "import sys, ezdxf\n" << script;
  }
  const std::string command = "cd '" + folder + "' && /usr/bin/python3 ezdxf_script.py 2>ezdxf_script.err";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot start /usr/bin/python3";
    return {};
  }
  std::string text;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) text.append(buf, n);
  const int status = pclose(pipe);
  if (status != 0) {
    std::ifstream err(folder + "/ezdxf_script.err");
    std::stringstream s;
    s << err.rdbuf();
    ADD_FAILURE() << "ezdxf script failed:\n" << s.str();
    return {};
  }
  EzdxfLines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (!w.empty()) lines.push_back(std::move(w));
  }
  return lines;
}

// The lines whose first word is key, without it.
inline EzdxfLines EzdxfWith(const EzdxfLines& lines, const std::string& key) {
  EzdxfLines out;
  for (const std::vector<std::string>& l : lines)
    if (l.front() == key) out.emplace_back(l.begin() + 1, l.end());
  return out;
}

}  // namespace krvn::test
