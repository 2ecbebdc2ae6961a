// The lines of a drawing's chains, read once in about the order the store
// holds them and kept for the walk of the whole drawing that follows in
// chain order. In a large plan that walk found each record on a page of
// its own, and reading them there took threads of their own half the
// zoom's processor time. The lines of a plan mostly share all but their
// ends: a line is kept as its ends and the number of its head, each
// distinct head (with the ends' elevations) kept once.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/lgl_addr.h"
#include "database/address_space.h"
#include "database/entity_layout.h"
#include "database/entity_record.h"
#include "database/pages_shown.h"

namespace krvn {

namespace platform {
class FaultsAside;
}

// Lines taken from kept lines since start-up.
int64_t KeptLinesRead();

class KeptLines {
 public:
  // A line's record: the head's four blocks, then its kind block.
  static constexpr int32_t kBlocks = kEntHeaderBlocks + 1;

  KeptLines();
  ~KeptLines();
  // It stays where it is made: a thread may be reading into it.
  KeptLines(const KeptLines&) = delete;
  KeptLines& operator=(const KeptLines&) = delete;

  // Reads the lines of chains of these many entities on a thread of its
  // own, the store's pages as they show now (ShowPagesToThreads): the
  // entities are fed to it one by one, each chain's in its order, as a walk
  // of the store in file order finds them, while that walk reads on. False,
  // keeping nothing, where threads cannot read the store.
  bool Begin(TKVAddrSpace* space, const std::vector<size_t>& counts);
  void Feed(size_t chain, size_t at, lgl_addr addr);
  // No more entities come.
  void EndFeed();
  // Begin, every entity of chains fed, the chains' first entities first,
  // then their second and so on, and EndFeed.
  void ReadAside(TKVAddrSpace* space, const std::vector<std::vector<lgl_addr>>& chains);
  // Waits for the reading aside to read what it was fed. What it read holds
  // where no write reached a page since it began, unless the drawing's
  // file was saved meanwhile: then nothing is kept.
  void Wait();
  // Ends the reading aside where it is: the lines read so far are kept.
  void Stop();
  bool Reading() const { return Left() > 0; }
  // The entities fed that the reading aside has still to read.
  size_t Left() const;
  // The space's pages go: every reading aside of it ends first.
  static void SpaceReleased(const TKVAddrSpace* space);

  bool Has(size_t chain, size_t at) const {
    if (chain >= chains_.size() || at >= chains_[chain].count) return false;
    const uint32_t p = chains_[chain].pieces[at / kPieceLines];
    return p != kNoPiece && pieces_[p].heads[at % kPieceLines] != 0;
  }
  // Forgets one line: its record was written since it was kept.
  void Drop(size_t chain, size_t at);
  // The lines of chain kept.
  size_t Kept(size_t chain) const;
  size_t ChainCount() const { return chains_.size(); }

  // The record of the kept line chain[at] (chain holding the chain's
  // entities in order) as ReadEntityRecord reads it; false when none is
  // kept there.
  bool Read(size_t c, const std::vector<lgl_addr>& chain, size_t at, EntRecord& e) const;

 private:
  // What a line's record reads as but its address, links and the plan's
  // coordinates of its ends.
  static constexpr size_t kLineBytes = kEntHeaderSize + sizeof(EntLine);
  struct Head {
    uint8_t record[kLineBytes];
  };
  // The bytes of the blocks that make a head, in words.
  static constexpr size_t kKeyWords = 28;
  using Key = std::array<uint64_t, kKeyWords>;
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  struct Ends {
    double x1, y1, x2, y2;
  };
  // The lines of a chain are kept in pieces taken from the room in the
  // order the walk reaches them: the walk of a plan's layers in file order
  // reaches all chains at once, and the room is filled in front to back
  // beside it.
  static constexpr size_t kPieceLines = 1024;
  static constexpr uint32_t kNoPiece = ~uint32_t{0};
  struct Piece {
    Ends ends[kPieceLines];
    uint32_t heads[kPieceLines];  // 0 for none, else the head's number plus one
  };
  // The lines the walk read last of each chain, written to their piece a
  // stage at a time: the walk reaches every chain of a plan at once, and
  // writing each line into its piece missed the cache for every other.
  static constexpr size_t kStaged = 64;
  static_assert(kPieceLines % kStaged == 0);
  struct Stage {
    Ends ends[kStaged] = {};
    uint32_t heads[kStaged] = {};
    bool any = false;
  };
  struct Chain {
    size_t count = 0;
    size_t stageFrom = 0;  // the place of the stage's first line; count once the walk is over
    std::vector<uint32_t> pieces;  // by kPieceLines entities
    size_t kept = 0;
    lgl_addr last{};      // the entity visited last, at lastAt
    lgl_addr lastNext{};  // the stored next of that entity, when it was kept
    size_t lastAt = 0;
    bool lastKept = false;
    uint32_t recent[4] = {0, 0, 0, 0};  // heads the chain took lately, most recent first
  };

  // Room for chains of these many entities, none kept; false, keeping
  // nothing, when the memory cannot be had.
  bool Reserve(const std::vector<size_t>& counts);
  // The reading visits every entity of chain in its order (at counts them
  // from its first): with its first five blocks where they could be read,
  // else with none. A line is kept only where those read as a line alone
  // and its stored links to the entities before and after it are those of
  // the chain it is in.
  void Visit(size_t chain, size_t at, lgl_addr addr, const uint8_t* blocks);
  // After the last visit: the chains' last lines are kept only if they end
  // their chains.
  void Finish();
  static bool SameKey(const Key& key, const uint8_t* blocks);
  static void KeyOf(const uint8_t* blocks, Key& key);
  uint32_t HeadOf(Chain& c, const uint8_t* blocks, lgl_addr addr);
  void Unstage(size_t chain);
  void Free();
  void ReadShown();
  void Hand(bool last);

  void* block_ = nullptr;
  size_t bytes_ = 0;
  Piece* pieces_ = nullptr;  // in block_
  uint32_t pieceCount_ = 0;
  uint32_t piecesTaken_ = 0;
  std::unique_ptr<platform::FaultsAside> faults_;
  std::vector<Chain> chains_;
  std::vector<Stage> stages_;  // by chain, while the walk visits
  std::vector<Key> keys_;  // by head: what of the blocks makes it
  std::vector<Head> heads_;
  std::unordered_map<Key, uint32_t, KeyHash> byKey_;
  bool full_ = false;  // too many distinct heads: no more lines are kept

  // The reading aside: the pages as the thread sees them, and the entities
  // fed to it. The thread touches nothing of the space.
  struct Fed {
    uint32_t chain, at;
    lgl_addr addr;
  };
  // Entities handed to the thread at once.
  static constexpr size_t kFedAtOnce = 4096;
  TKVAddrSpace* space_ = nullptr;
  AddrSpaceId spaceId_ = 0;
  FileShown shown_;
  PagesForThreads view_;
  std::vector<Fed> fed_;  // on the feeding thread, until handed
  std::mutex lock_;
  std::condition_variable handedMore_;
  std::deque<std::vector<Fed>> handed_;
  std::vector<std::vector<Fed>> spent_;  // read, for the feeding thread to fill again
  bool ended_ = false;
  size_t fedCount_ = 0;             // on the feeding thread
  std::atomic<size_t> read_{0};     // by the thread, now and then
  std::atomic<bool> done_{false};
  std::atomic<bool> stop_{false};
  std::thread aside_;
};

}  // namespace krvn
