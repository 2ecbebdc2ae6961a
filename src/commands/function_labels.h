// The twenty function-key labels every interactive state shows, the
// menu-level caption above them, and the two label files they come from.
//
// Keys 1 to 10 are F1 to F10, keys 11 to 20 Shift+F1 to Shift+F10; key 20 is
// the exit key every state labels. Label N > 0 is line N of the first label
// file (named by message 530), label N < 0 line |N| of the second (message
// 88). Each line holds a short caption, a long caption and a hint, cut by
// fixed columns taken from line 2 of the first file.
//
// A state labels its keys in this order: Lblsinit; Lblseti or lblsetti (or
// the text forms) for each key it uses; lblson1; wrtlvli; then its prompt.
// The keys themselves are drawn by a LabelSink: the main window's key column,
// or the recording sink of a headless run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace krvn {

inline constexpr int kLabelKeyCount = 20;
inline constexpr int kExitKey = 20;
// The exit key's label (key 20 of every state).
inline constexpr int32_t kExitLabel = 233;
// What a label outside its file reads, caption and hint alike.
inline constexpr const char* kMissingLabel = "********";
// Messages naming the two label files.
inline constexpr int32_t kMsgFirstLabelFile = 530;
inline constexpr int32_t kMsgSecondLabelFile = 88;

// State byte of a key. Of 1, 2, 4, 8 and 0x20 the first set in that order
// decides the style; 0x10 adds an underline to it.
inline constexpr uint8_t kLblUnlabelled = 0;
inline constexpr uint8_t kLblPlain = 1;
inline constexpr uint8_t kLblOn = 2;
inline constexpr uint8_t kLblOff = 4;
inline constexpr uint8_t kLblSpecial = 8;
inline constexpr uint8_t kLblUnderline = 0x10;
inline constexpr uint8_t kLblTitle = 0x20;

// The deciding style of a state byte (one of 1, 2, 4, 8, 0x20, or 0 when
// none is set); the underline bit is not part of it.
uint8_t LabelStyle(uint8_t state);

// ---- where the keys are shown ------------------------------------------------------

// What one key's button shows.
struct KeyButton {
  bool visible = false;         // the button is shown
  std::string caption;
  std::string hint;             // the tooltip is enabled when not empty
  uint8_t state = kLblUnlabelled;
  bool keyNameVisible = false;  // the "F1" ... "S0" label beside it
};

class LabelSink {
 public:
  virtual ~LabelSink() = default;
  // Updates are suspended between these two; endUpdate repaints when asked.
  virtual void beginUpdate() {}
  virtual void endUpdate(bool /*repaint*/) {}
  // key 1 to 20.
  virtual void showKey(int key, const KeyButton& button) = 0;
  // The menu-level caption, centred over the keys.
  virtual void setLevelCaption(const std::string& caption) = 0;
  // The caption's text as the window holds it.
  virtual std::string levelCaption() const = 0;
};

// Keeps what a window would show: the twenty buttons and the caption.
class RecordingLabelSink : public LabelSink {
 public:
  void beginUpdate() override { ++updates; }
  void endUpdate(bool repaint) override { repaints += repaint ? 1 : 0; }
  void showKey(int key, const KeyButton& button) override;
  void setLevelCaption(const std::string& caption) override { level = caption; }
  std::string levelCaption() const override { return level; }

  // key 1 to 20; keys outside read as an empty button.
  const KeyButton& button(int key) const;
  // The caption of a key as the user sees it: empty when its button is hidden.
  std::string shownCaption(int key) const;

  KeyButton keys[kLabelKeyCount];
  std::string level;
  int updates = 0;
  int repaints = 0;
};

// The sink in use; a recording one until the main window or a test installs
// another. The caller keeps ownership; nullptr puts the recording one back.
LabelSink& CurrentLabelSink();
LabelSink* SetLabelSink(LabelSink* sink);

// ---- the label files ---------------------------------------------------------------

// (Re)loads both files and the settings "ShortLabels", "SuppressLabels" and
// "ShowLabelNumbers". A missing file leaves its list empty.
void lbl_files_load();
// Field k (0 short caption, 1 long caption, 2 hint) of label N, trimmed;
// "********" past the end of its file, for label 0 and when the columns
// cannot be taken from the first file.
std::string lbl_field(int32_t n, int k);
// Field 0 or 1 by the ShortLabels setting.
std::string lbl_caption(int32_t n);
std::string lbl_hint(int32_t n);
// True when label N is a line of its file.
bool lbl_exists(int32_t n);
// The label numbers looked up since the last clear (or load) that neither
// file holds, each once, in the order first asked. Users see "********" on
// such a key; this list lets a check of the shipped files name the numbers.
std::vector<int32_t> lbl_missing();
void lbl_missing_clear();

// ---- the exported label functions (key 1 to 20) ----------------------------------

void Lblsinit();
// A blank caption (after trimming) clears the key: no caption, no hint, not
// shown; the toggle and style setters then leave it cleared.
void Lblset(int32_t key, const std::string& caption, const std::string& hint);
void LblMsg(int32_t key, const std::string& hint);
void Lblseti(int32_t key, int32_t label);
void lblsetti(int32_t key, int32_t label, bool on);
void Lblsett(int32_t key, const std::string& caption, bool on, const std::string& hint);
void lblsettf(int32_t key, const std::string& caption, int32_t style, const std::string& hint);
void lblson(bool repaint);
void lblson1();
void lblsinit1();
void wrtlvl(const std::string& caption, int32_t label);
void wrtlvli(int32_t label);
// The zero-terminated forms of the macro interface.
void Lblset_C(int32_t key, const char* caption, const char* hint);
void Lblsett_C(int32_t key, const char* caption, bool on, const char* hint);
void lblsettf_C(int32_t key, const char* caption, int32_t style, const char* hint);
void LblMsg_C(int32_t key, const char* hint);
void wrtlvl_C(const char* caption, int32_t label);
// Registers the functions above.
void RegisterLabelExports();

// ---- the key state -----------------------------------------------------------------

// The key's caption when its button is visible, else empty.
std::string lbl_caption_get(int32_t key);
std::string lbl_hint_get(int32_t key);
bool lbl_key_on(int32_t key);
void lbl_toggle_set(int32_t key, bool on);
void lbl_underline(int32_t key);
void lbl_title_set(int32_t key, const std::string& caption, const std::string& hint);
// Hides the key's button at once and clears its state byte.
void lbl_key_hide(int32_t key);
void lbl_hint_msg(int32_t key, int32_t message);
// The label number the key was last labelled from by number; 0 when cleared.
int32_t lbl_key_code(int32_t key);
uint8_t lbl_key_state(int32_t key);
int32_t lbl_level_num();
void lbl_level_num_set(int32_t label);
// The last menu-level caption shown, at most 81 characters.
void lbl_level_get(std::string& out);

// ---- label sets --------------------------------------------------------------------

#pragma pack(push, 1)
struct LabelSetKey {
  uint8_t captionLen;  // short string of up to 255 characters
  char caption[255];
  uint8_t state;
  int32_t code;
  uint8_t hintLen;  // short string of up to 255 characters
  char hint[255];
};
struct LabelSet {
  int32_t context;  // the user-defined toolbar's context index
  uint8_t levelLen; // short string of up to 20 characters
  char level[20];
  LabelSetKey keys[kLabelKeyCount];
};
#pragma pack(pop)
static_assert(sizeof(LabelSetKey) == 517);
static_assert(offsetof(LabelSetKey, state) == 256);
static_assert(offsetof(LabelSetKey, code) == 257);
static_assert(offsetof(LabelSetKey, hintLen) == 261);
static_assert(offsetof(LabelSet, levelLen) == 4);
static_assert(offsetof(LabelSet, keys) == 25);
static_assert(sizeof(LabelSet) == 25 + 20 * 517);

void lbl_save(LabelSet& out);
void lbl_restore(const LabelSet& set, bool show);

// Re-labels the toggle keys whose setting may have changed elsewhere.
void lbl_refresh_toggles();

// ---- the label-file editor ---------------------------------------------------------

void lbl_text_set(int32_t n, const std::string& shortCaption, const std::string& longCaption,
                  const std::string& hint);
// Saves the first list, then the second; with report, a box after each file.
// True when the second file was saved.
bool lbl_files_save(bool report);
struct LabelListRow {
  int32_t number = 0;
  std::string fields[3];
  std::string level;  // the menu-level caption (rows of the current labels only)
};
std::vector<LabelListRow> lbl_list_fill(bool currentOnly);
// k = 0 or 1.
int32_t lbl_field_width(int k);
bool lbl_field_width_set(int k, int32_t width);

// ---- the store's questions ---------------------------------------------------------

// Makes the labels answer the store's questions about the menu-level caption
// and label captions (undo step names, label texts in composed strings).
void InstallCommandHooks();

}  // namespace krvn
