// Reading a style file through the INI class. A style file of 200 keys in
// ten sections (integers, reals, booleans and names, as the wall, door and
// window style files hold them) is read key by key through one TKVIniFile,
// as a style reader does; in the same run the same file is read and parsed
// once the plain way (the whole file read, every line split into a trimmed
// name and value). Target: reading the 200 keys costs at most 3 times the
// plain read and parse. Fails when the ratio is missed.
//
// Looking up one key: 100,000 questions for one key of the same file through
// one TKVIniFile, against the same key looked up 100,000 times in a std::map
// of the file's keys, both giving the value as a string. Target: at most 3
// times the map. The same questions asked each through a new object (as
// every Read_Ini_* call does) are reported beside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/ini_file.h"
#include "platform/paths.h"

namespace {

using namespace krvn;
using Clock = std::chrono::steady_clock;

constexpr int kSections = 10;
constexpr int kKeysPerSection = 20;
constexpr int kReadsPerRound = 200;

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

struct StyleKey {
  std::string section;
  std::string key;
  int kind;  // 0 integer, 1 real, 2 boolean, 3 text
  bool flag;  // a boolean's value
};

// The style file in a folder of its own, and the keys it holds in order.
struct StyleFile {
  std::filesystem::path folder;
  std::string name;  // program form
  std::vector<StyleKey> keys;

  StyleFile() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "krvnbench-ini-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return;
    folder = tmpl;
    std::string text = "; Window style written by the benchmark\r\n";
    for (int s = 0; s < kSections; ++s) {
      const std::string section = "Section " + std::to_string(s);
      text += "[" + section + "]\r\n";
      for (int k = 0; k < kKeysPerSection; ++k) {
        const int kind = k % 4;
        const std::string key = "Key Name " + std::to_string(s) + "_" + std::to_string(k);
        const std::string value = kind == 0   ? std::to_string(1280 + k * 37)
                                  : kind == 1 ? std::to_string(k) + ".125"
                                  : kind == 2 ? std::to_string(k / 4 % 2)
                                              : "Standard Window Sash " + std::to_string(k);
        text += key + "=" + value + "\r\n";
        keys.push_back({section, key, kind, k / 4 % 2 == 1});
      }
      text += "\r\n";
    }
    name = platform::FromNativePath((folder / "Bench.kwd").string());
    if (platform::WriteWholeFile(name, text) != 0) name.clear();
  }
  ~StyleFile() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

// The plain way: the file read whole, each line split at its first '='
// into a trimmed name and value.
size_t PlainReadAndParse(const std::string& fileName) {
  std::string bytes;
  if (platform::ReadWholeFile(fileName, bytes) != 0) return 0;
  std::vector<std::pair<std::string, std::string>> pairs;
  const auto trim = [](std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
  };
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    const std::string_view line = trim(std::string_view(bytes).substr(start, end - start));
    const size_t eq = line.find('=');
    if (eq != std::string_view::npos) pairs.emplace_back(trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
    start = end + 1;
  }
  return pairs.size();
}

size_t ReadEveryKey(const StyleFile& f) {
  const TKVIniFile ini(f.name);
  size_t found = 0;
  for (const StyleKey& k : f.keys) {
    switch (k.kind) {
      case 0: found += ini.ReadInteger(k.section, k.key, -1) != -1; break;
      case 1: found += ini.ReadFloat(k.section, k.key, -1.0) != -1.0; break;
      case 2: found += ini.ReadBool(k.section, k.key, !k.flag) == k.flag; break;
      default: found += !ini.ReadString(k.section, k.key, "").empty(); break;
    }
  }
  return found;
}

void BM_StyleFileRead(benchmark::State& state) {
  const StyleFile f;
  if (f.name.empty() || f.keys.size() != size_t(kSections * kKeysPerSection)) {
    state.SkipWithError("the style file could not be written");
    return;
  }
  double ini = 0.0, plain = 0.0;
  size_t keys = 0, pairs = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < kReadsPerRound; ++i) pairs += PlainReadAndParse(f.name);
    plain += Seconds(t0);
    t0 = Clock::now();
    for (int i = 0; i < kReadsPerRound; ++i) keys += ReadEveryKey(f);
    ini += Seconds(t0);
  }
  const double rounds = static_cast<double>(state.iterations()) * kReadsPerRound;
  if (pairs != keys) {
    state.SkipWithError("the INI class did not find every key");
    return;
  }
  const double ratio = ini / plain;
  state.counters["keys"] = static_cast<double>(keys) / rounds;
  state.counters["ini_us"] = ini / rounds * 1e6;
  state.counters["plain_us"] = plain / rounds * 1e6;
  state.counters["ratio"] = ratio;
  if (ratio > 3.0)
    state.SkipWithError(("reading 200 keys costs " + std::to_string(ratio) + " times one plain read and parse (" +
                         std::to_string(ini / rounds * 1e6) + " us against " +
                         std::to_string(plain / rounds * 1e6) + " us), more than 3")
                            .c_str());
}
BENCHMARK(BM_StyleFileRead)->Unit(benchmark::kMillisecond)->Iterations(20);

constexpr int kLookUps = 100000;

void BM_OneKeyLookUp(benchmark::State& state) {
  const StyleFile f;
  if (f.name.empty() || f.keys.size() != size_t(kSections * kKeysPerSection)) {
    state.SkipWithError("the style file could not be written");
    return;
  }
  std::map<std::string, std::string> plain;
  {
    const TKVIniFile load(f.name);
    for (const StyleKey& k : f.keys) plain[k.section + '\n' + k.key] = load.ReadString(k.section, k.key, "");
  }
  const StyleKey& one = f.keys[f.keys.size() / 2 + 7];
  const std::string mapKey = one.section + '\n' + one.key;
  const TKVIniFile ini(f.name);
  double onObject = 0.0, inMap = 0.0, newObjects = 0.0;
  size_t chars = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < kLookUps; ++i) {
      const std::string v = plain.find(mapKey)->second;
      chars += v.size();
      benchmark::DoNotOptimize(v.data());
    }
    inMap += Seconds(t0);
    t0 = Clock::now();
    for (int i = 0; i < kLookUps; ++i) {
      const std::string v = ini.ReadString(one.section, one.key, "");
      chars -= v.size();
      benchmark::DoNotOptimize(v.data());
    }
    onObject += Seconds(t0);
    t0 = Clock::now();
    for (int i = 0; i < kLookUps / 10; ++i) {
      const std::string v = TKVIniFile(f.name).ReadString(one.section, one.key, "");
      benchmark::DoNotOptimize(v.data());
    }
    newObjects += Seconds(t0) * 10;
  }
  const double n = static_cast<double>(state.iterations()) * kLookUps;
  if (chars != 0) {
    state.SkipWithError("the INI class and the map disagree on the value");
    return;
  }
  const double ratio = onObject / inMap;
  state.counters["map_ns"] = inMap / n * 1e9;
  state.counters["ini_ns"] = onObject / n * 1e9;
  state.counters["new_object_ns"] = newObjects / n * 1e9;
  state.counters["ratio"] = ratio;
  state.counters["new_object_ratio"] = newObjects / inMap;
  if (ratio > 3.0)
    state.SkipWithError(("one key costs " + std::to_string(ratio) + " times a std::map look-up, more than 3").c_str());
}
BENCHMARK(BM_OneKeyLookUp)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
