// Key-macro strings (command aliases, the key files of user toolbars and
// the letter macros), played into the key queue.
//
// Input: the sequence whole; cut to the 255 characters an alias holds.
// Seeds: sequences as users write them, by hand: function keys, typed text
// ended by "$", command codes ended by "#", comments and alias insertions.
//
// Checks: no sequence crashes, over-reads or hangs the player; a sequence
// without "^" leaves the queue untouched; any other replaces the queue by
// key 1, its keys and, when it fits, key 2 (a macro cut short and not to be
// played leaves key 2 alone); the queue never holds more keys than it can.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/key_queue.h"
#include "dialogs/key_macros.h"
#include "fuzz_support.h"

using namespace krvn;
using namespace krvn::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    Seed("keys", "^F1F2S3;text$E");
    Seed("code", "^1234#:T!");
    Seed("comment", std::string("^F1\xAA" " a note\r\nF2"));
    Seed("alias", std::string("^\xA9" "ZOOM\xA9" "F5"));
    Seed("plain", "no macro");
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCase();
  const std::string sequence(reinterpret_cast<const char*>(data), size > 255 ? 255 : size);
  keyqueue_clear();
  Check(keyqueue_put(77), "a key is queued");
  KeyMacroPlay(sequence);
  std::vector<int32_t> keys;
  // Key 2 alone counts as an empty queue: every key is taken as it stands.
  while (keyqueue_haskeys() && keys.size() <= 100000) keys.push_back(keyqueue_get());
  Check(keys.size() <= 100000, "the key queue does not empty");
  if (sequence.find('^') == std::string::npos) {
    Check(keys == std::vector<int32_t>{77}, "a sequence without a caret changed the queue");
    return 0;
  }
  Check(keys.size() < static_cast<size_t>(kKeyQueueSize), "the key queue holds more keys than it can");
  Check(!keys.empty() && (keys.front() == 1 || keys == std::vector<int32_t>{2}),
        "a played sequence does not start with key 1");
  Check(keys.back() == 2 || keys.size() == static_cast<size_t>(kKeyQueueSize) - 1,
        "a played sequence that fits does not end with key 2");
  return 0;
}
