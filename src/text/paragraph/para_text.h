// Paragraph text objects: multi-line text with a width, alignment, line
// spacing, an optional frame and in-line format codes, kept as an object
// entity of kind 32 (rich) or 31 (plain). The object streams its two
// setting blocks, its text, its font name and its wrap width after the
// point list (database/text_object_fields.h holds the order); Build lays
// the text out (para_layout.h) into ordinary entities on its private layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/drawing_state.h"
#include "core/point.h"
#include "database/object_entities.h"
#include "database/streams.h"
#include "database/text_object_fields.h"

namespace krvn {

#pragma pack(push, 1)
// The first setting block; ParaTextDefaults has the same layout.
struct ParaBlock1 {
  uint8_t FrameOn;
  uint8_t WrapOn;
  uint8_t IsPlain;
  uint8_t reserved;
  uint8_t alignFlags[2];  // the alignment word's first two bytes, carried along
  uint8_t HAlign;         // 0 left, 1 centre, 2 right
  uint8_t VAlign;         // 1 bottom, 2 middle, 3 top
  double Margin;
  double LineSpacing;
  uint8_t FrameVisible;
  double Angle;
  EntProps FrameProps;
};
// The second setting block.
struct ParaBlock2 {
  double TextHeight;
  double Slant;
  double Aspect;
  int32_t Weight;
  uint8_t FontKind;  // 0 vector, 1 TrueType
  TTFFillRec TTFFill;
  uint8_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(ParaBlock1) == para_fields::kBlock1Size && sizeof(ParaBlock2) == para_fields::kBlock2Size);
static_assert(offsetof(ParaBlock1, alignFlags) == 4 && offsetof(ParaBlock1, HAlign) == 6);
static_assert(offsetof(ParaBlock1, VAlign) == 7 && offsetof(ParaBlock1, Margin) == para_fields::kMarginOffset);
static_assert(offsetof(ParaBlock1, LineSpacing) == 16 && offsetof(ParaBlock1, FrameVisible) == 24);
static_assert(offsetof(ParaBlock1, Angle) == 25 && offsetof(ParaBlock1, FrameProps) == 33);
static_assert(offsetof(ParaBlock2, TextHeight) == para_fields::kTextHeightOffset);
static_assert(offsetof(ParaBlock2, Slant) == 8 && offsetof(ParaBlock2, Aspect) == 16);
static_assert(offsetof(ParaBlock2, Weight) == 24 && offsetof(ParaBlock2, FontKind) == para_fields::kFontKindOffset);
static_assert(offsetof(ParaBlock2, TTFFill) == 29 && offsetof(ParaBlock2, reserved) == 39);

// The program's current paragraph settings: every new object copies them,
// the paragraph command copies the object's back after each of its keys.
extern ParaBlock1 ParaTextDefaults;
// Back to the settings of a fresh start (frame off, no wrap, top left, line
// spacing 1, frame visible, the current entity properties for the frame).
void ResetParaTextDefaults();

// The alignment word of a block (its bytes 4..7) and of the drawing.
uint32_t ParaAlignWord(const ParaBlock1& b);
void SetParaAlignWord(ParaBlock1& b, uint32_t word);

// The editor mode in which the spelling check starts by itself.
inline constexpr uint8_t kSpellEditorMode = 2;

// What the editor is asked to do, and its answer.
struct ParaEditRequest {
  uint8_t colour = 1;
  int32_t caption = 0;
  uint8_t mode = 0;  // 0 rich or plain, 1 the raw code string
  bool plain = false;
  bool fromItem = false;
  std::string text;  // in: the code string; out: the edited one
  std::string fontName;
  double height = 1;
};
// Runs the editor modally; true on OK. The default opens TfTextEditor;
// tests put their own answer in (nullptr restores the default).
using ParaEditorRunner = std::function<bool(ParaEditRequest&)>;
void SetParaEditorRunner(ParaEditorRunner runner);
bool RunParaEditor(ParaEditRequest& request);

class TKVRTFText : public TKVEntityObj {
 public:
  TKVRTFText(const EntRecord* e, int32_t kind);
  ~TKVRTFText() override;
  static std::unique_ptr<TKVEntityObj> NewObject(const EntRecord* e, int32_t kind);

  void Build(ObjDrawContext* ctx) override;
  // The generated entities, over the knock-out of the frame's area when
  // the owner asks for one.
  void Draw(const EntRecord& e, ObjDrawContext& ctx, int32_t regen) override;
  void LoadFromEntity(const EntRecord& e) override;
  void AddPropertyItems(TPropertyItemList* items) override;
  void Transform(const mat4& m) override;
  bool AssignFrom(const TKVEntityObj& other) override;
  void AddPoint(point p) override;
  void UpdateEntity(EntRecord& e) override;

  // A mirroring transformation of plain text turns the text (flag 1);
  // everything else goes into the object matrix.
  void TransformFlag(const mat4& m, int32_t flag);

  const std::string& GetText() const { return Text.text; }
  void SetText(const std::string& t) { Text.text = t; }
  const std::string& GetFontName() const { return FontName.text; }
  void SetFontName(const std::string& n) { FontName.text = n; }
  bool HasOrigin() const { return points.Count() >= 1; }
  bool FrameOnOf() const { return Block1.FrameOn != 0; }
  bool Plain() const { return Block1.IsPlain != 0; }

  // From the drawing's current text settings; rich text starts in the
  // default TrueType face.
  void LoadDefaults();
  // Opens the editor (open set) and takes a non-empty result; true when
  // the text changed.
  bool Edit(bool open, bool fromItem, uint8_t mode);
  bool EditIfText(bool fromItem = false, uint8_t mode = 0);
  bool EditFromItem(bool rawGroup);
  // Plain text only: the text style dialog on the object (or, while
  // placing, on the drawing's settings).
  void FontDialog();
  // Direction 1: the object's text with its colour and absolute height
  // codes converted, into text. Direction 0: text converted the other way,
  // stored as the object's text.
  void ConvertCodes(int32_t direction, std::string& text);

  ParaBlock1 Block1;
  ParaBlock2 Block2;
  TStoreString Text;
  TStoreString FontName;
  double WrapWidth = 0;
  // The corners of the last generated frame (x, y), written by Build.
  point FrameCorners[4] = {};
};

class TKVPlainText : public TKVRTFText {
 public:
  explicit TKVPlainText(const EntRecord* e, int32_t kind = kEntPlainText);
  static std::unique_ptr<TKVEntityObj> NewObject(const EntRecord* e, int32_t kind);
};

// Bytes of the owning record that only paragraph text reads: the line
// feed equals the text height (optbytes[0], 1 on); the paper-size flag is
// bit 0 of scaledep, as for texts.
inline bool ParaLineFeedIsHeight(const EntRecord& e) { return e.optbytes[0] == 1; }
inline void SetParaLineFeedIsHeight(EntRecord& e, bool on) { e.optbytes[0] = on ? 1 : 0; }

// Message of a paragraph too large for the list of generated entities.
inline constexpr int32_t kMsgParaTooLarge = 13170;

// While the paragraph command drags a width, frames show even when off.
void SetParaWidthDragging(bool on);
bool ParaWidthDragging();

// The object of a record, when it is paragraph text.
TKVRTFText* ParaTextOf(const EntRecord& e);
// The stored frame corners as 3D points at the object's base elevation, in
// the order corner 4, 3, 1, 2.
void ParaFrameCorners(const TKVRTFText& obj, point out[4]);

// The colour map and unit factor that ConvertCodes applies (set by the
// exchange code; identity and 1 until then).
extern uint8_t ParaColourMap[256];
extern double ParaUnitFactor;
void ResetParaConversion();
// The conversion of one code string, as ConvertCodes does it.
std::string ConvertParaCodes(const std::string& text, int32_t direction);

// Binds the two classes to their registry rows.
void InstallParagraphText();

}  // namespace krvn
