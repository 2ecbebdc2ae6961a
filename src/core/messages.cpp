#include "core/messages.h"

#include <stdexcept>

#include "core/global_state.h"
#include "core/message_generation.h"

namespace krvn {

namespace {

struct MessageLists {
  std::vector<std::string> main;
  std::vector<std::string> second;
  bool debugNumbers = false;
  uint64_t generation = 0;
};

MessageLists& Lists() {
  static MessageLists lists;
  return lists;
}

void ResetMessages() {
  ++Lists().generation;
  Lists().main.clear();
  Lists().second.clear();
  Lists().debugNumbers = false;
}
KRVN_GLOBAL_RESET(&ResetMessages);

std::string Cut(const std::string& s, size_t max) { return s.substr(0, max); }

}  // namespace

void msg_load_lines(const std::string& bytes, std::vector<std::string>& list) {
  list.clear();
  size_t start = 0;
  const size_t n = bytes.size();
  while (start < n) {
    size_t i = start;
    while (i < n && bytes[i] != '\r' && bytes[i] != '\n') ++i;
    list.push_back(bytes.substr(start, i - start));
    if (i < n && bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n')
      start = i + 2;
    else
      start = i + 1;
  }
}

void msg_load_list(bool second, const std::string& bytes) {
  msg_load_lines(bytes, second ? Lists().second : Lists().main);
  ++Lists().generation;
}

void msg_clear() {
  ++Lists().generation;
  Lists().main.clear();
  Lists().second.clear();
}

std::string msg_text(const std::string& rawLine) {
  const std::string line = Cut(rawLine, 255);
  const size_t bar = line.find('|');
  const size_t p = bar == std::string::npos ? 0 : bar + 1;
  const size_t aa = line.find('\xAA');
  const size_t q = aa == std::string::npos ? line.size() : aa;
  return p < q ? line.substr(p, q - p) : std::string();
}

void msg_lookup(int32_t index, std::string& dest, int max, const std::vector<std::string>& list) {
  const size_t width = max < 0 ? 0 : static_cast<size_t>(max);
  if (index < 0) throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  if (static_cast<size_t>(index) >= list.size()) {
    dest = Cut(kMsgUnreadable, width);
    return;
  }
  dest = Cut(msg_text(list[static_cast<size_t>(index)]), width);
  if (Lists().debugNumbers) {
    std::string t = "(" + std::to_string(static_cast<int64_t>(index) + 1) + ") " + dest;
    dest = Cut(Cut(t, 255), width);
  }
}

void msg_get1(int32_t index, std::string& dest, int max) { msg_lookup(index, dest, max, Lists().main); }
void msg_get3(int32_t index, std::string& dest, int max) { msg_lookup(index, dest, max, Lists().second); }

void msg_get(int32_t n, std::string& dest) {
  if (n > 0)
    msg_get1(n, dest, 255);
  else
    msg_get3(n == INT32_MIN ? INT32_MAX : -n, dest, 255);
}

std::string msg_get(int32_t n) {
  std::string s;
  msg_get(n, s);
  return s;
}

bool MsgDebugNumbers() { return Lists().debugNumbers; }
void SetMsgDebugNumbers(bool on) {
  if (Lists().debugNumbers != on) ++Lists().generation;
  Lists().debugNumbers = on;
}
uint64_t msg_text_generation() { return Lists().generation; }
size_t MainMessageCount() { return Lists().main.size(); }
size_t SecondMessageCount() { return Lists().second.size(); }

}  // namespace krvn
