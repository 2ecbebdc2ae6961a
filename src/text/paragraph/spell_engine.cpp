#include "text/paragraph/spell_engine.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/speller.h"
#include "text/paragraph/spell_check.h"
#include "text/paragraph/spell_dialog.h"

namespace krvn {

namespace {

constexpr int16_t kSid = 1;

struct Block {
  std::string text;
  int32_t cursor = 0;
};

struct Engine {
  std::unique_ptr<platform::Speller> speller;
  std::string userFile;
  std::string iniFile;
  std::map<int16_t, Block> blocks;
  int16_t nextBlock = 1;
  // Replace-all pairs of the session, in the order they were given.
  std::vector<std::pair<std::string, std::string>> autoChange;
  int32_t checked = 0;
  int32_t changed = 0;
  bool originSet = false;
  int32_t originX = 0;
  int32_t originY = 0;
};

Engine& E() {
  static Engine engine;
  return engine;
}

bool SidOk(int16_t sid) { return sid == kSid && SsceLoaded(); }

const std::string* AutoChangeOf(const std::string& word) {
  for (const auto& [from, to] : E().autoChange)
    if (from == word) return &to;
  return nullptr;
}

}  // namespace

bool SsceLoad(const std::string& folder, const std::string& language, const std::string& userWordsFile) {
  Engine& e = E();
  e.speller = std::make_unique<platform::Speller>();
  e.userFile = userWordsFile;
  e.blocks.clear();
  e.autoChange.clear();
  e.checked = e.changed = 0;
  if (!e.speller->Load(folder, language, userWordsFile)) e.speller.reset();
  return e.speller != nullptr;
}

void SsceUnload() {
  Engine& e = E();
  e.speller.reset();
  e.blocks.clear();
  e.autoChange.clear();
  e.originSet = false;
}

bool SsceLoaded() { return E().speller && E().speller->Available(); }

platform::Speller* SsceSpeller() { return SsceLoaded() ? E().speller.get() : nullptr; }

int16_t SSCE_SetIniFile(const std::string& file) {
  E().iniFile = file;
  return 0;
}

const std::string& SsceIniFile() { return E().iniFile; }

int16_t SSCE_GetSid() { return SsceLoaded() ? kSid : kSsceNoEngine; }

int16_t SSCE_OpenBlock(int16_t sid, const std::string& text) {
  if (!SidOk(sid)) return kSsceNoEngine;
  Engine& e = E();
  // Block numbers stay positive; a number in use is never handed out twice.
  for (int guard = 0; guard < 32767 && e.blocks.count(e.nextBlock); ++guard)
    e.nextBlock = static_cast<int16_t>(e.nextBlock == 32767 ? 1 : e.nextBlock + 1);
  if (e.blocks.count(e.nextBlock)) return kSsceBadArgument;
  const int16_t id = e.nextBlock;
  e.blocks[id] = Block{text, 0};
  e.nextBlock = static_cast<int16_t>(id == 32767 ? 1 : id + 1);
  return id;
}

int16_t SSCE_GetBlockInfo(int16_t sid, int16_t block, SsceBlockInfo& info) {
  if (!SidOk(sid)) return kSsceNoEngine;
  const auto it = E().blocks.find(block);
  if (it == E().blocks.end()) return kSsceBadBlock;
  info.length = static_cast<int32_t>(it->second.text.size());
  info.words = E().speller->WordCount(it->second.text);
  info.cursor = it->second.cursor;
  return 0;
}

int16_t SSCE_CloseBlock(int16_t sid, int16_t block) {
  if (!SidOk(sid)) return kSsceNoEngine;
  return E().blocks.erase(block) ? 0 : kSsceBadBlock;
}

int32_t SSCE_CheckString(int16_t sid, const std::string& text, int32_t& cursor, std::string& word,
                         std::string& other) {
  if (!SidOk(sid)) return kSsceNoEngine;
  if (cursor < 0) return kSsceBadArgument;
  word.clear();
  other.clear();
  for (const platform::SpellProblem& p : E().speller->Problems(text)) {
    if (p.start < cursor) continue;
    cursor = p.start;
    word = p.word;
    if (const std::string* to = AutoChangeOf(p.word)) {
      other = *to;
      return kSsceMisspelled | kSsceAutoChange;
    }
    return kSsceMisspelled;
  }
  cursor = static_cast<int32_t>(text.size());
  return kSsceEndOfText;
}

int32_t SSCE_ReplaceStringWord(int16_t sid, std::string& text, int32_t cursor, const std::string& with) {
  if (!SidOk(sid)) return kSsceNoEngine;
  for (const auto& [start, length] : platform::SpellWords(text)) {
    if (start != cursor) continue;
    text.replace(static_cast<size_t>(start), static_cast<size_t>(length), with);
    return static_cast<int32_t>(text.size());
  }
  return kSsceBadArgument;
}

int32_t SSCE_CheckBlockDlg(QWidget* parent, std::string& text, bool showContext) {
  Engine& e = E();
  e.checked = e.changed = 0;
  if (!SsceLoaded()) return kSsceNoEngine;
  SpellCheckSession session(*e.speller, text);
  session.SetShowContext(showContext);
  session.SetParent(parent);
  const bool ok = RunSpellDialog(session);
  e.checked = session.WordsChecked();
  e.changed = session.WordsChanged();
  if (!ok) return kSsceCancelled;
  text = session.Text();
  return static_cast<int32_t>(text.size());
}

void SSCE_GetStatistics(int32_t& checked, int32_t& changed) {
  checked = E().checked;
  changed = E().changed;
}

void SsceAddAutoChange(const std::string& word, const std::string& with) {
  Engine& e = E();
  for (auto& pair : e.autoChange)
    if (pair.first == word) {
      pair.second = with;
      return;
    }
  e.autoChange.emplace_back(word, with);
}

bool SsceAutoChangeOf(const std::string& word, std::string& with) {
  const std::string* to = AutoChangeOf(word);
  if (to) with = *to;
  return to != nullptr;
}

int16_t SSCE_EditLexDlg(QWidget* parent) {
  if (!SsceLoaded()) return kSsceNoEngine;
  RunUserWordsDialog(E().userFile, parent);
  return SSCE_ResetLex();
}

int16_t SSCE_OptionsDlg(QWidget* parent) {
  if (!SsceLoaded()) return kSsceNoEngine;
  RunSpellOptionsDialog(parent);
  return 0;
}

int16_t SSCE_SetDialogOrigin(int32_t x, int32_t y) {
  Engine& e = E();
  e.originSet = true;
  e.originX = x;
  e.originY = y;
  return 0;
}

bool SsceDialogOrigin(int32_t& x, int32_t& y) {
  x = E().originX;
  y = E().originY;
  return E().originSet;
}

int16_t SSCE_GetLexId(const std::string& file) {
  if (!SsceLoaded()) return kSsceNoEngine;
  return !file.empty() && file == E().userFile ? kSsceUserLexId : kSsceNoLexicon;
}

int16_t SSCE_GetLexInfo(int16_t sid, int16_t lexId, int32_t& size) {
  size = 0;
  if (!SidOk(sid)) return kSsceNoEngine;
  if (lexId != kSsceUserLexId) return kSsceNoLexicon;
  size = E().speller->UserWordCount();
  return 0;
}

int16_t SSCE_ResetLex() {
  if (!SsceLoaded()) return kSsceNoEngine;
  E().autoChange.clear();
  return E().speller->Reload() ? 0 : kSsceNoEngine;
}

}  // namespace krvn
