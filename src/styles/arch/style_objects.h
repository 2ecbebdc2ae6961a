// Wall, door and window styles: the records of Parts of a style object, their
// built-in defaults, their serialised form inside a drawing and their style
// files. A style does not hold its own name: its list entry does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/address_space.h"
#include "styles/arch/style_ini.h"
#include "styles/arch/style_records.h"

namespace krvn {

// A style's kind character is the entity kind of the objects using it.
inline constexpr uint8_t kStyleWall = 34;    // '"'
inline constexpr uint8_t kStyleDoor = 35;    // '#'
inline constexpr uint8_t kStyleWindow = 36;  // '$'

// Message numbers (negative: the second message file).
inline constexpr int32_t kMsgDefaultWallStyle = 4734;
inline constexpr int32_t kMsgDefaultDoorStyle = 4735;
inline constexpr int32_t kMsgDefaultWindowStyle = 4736;
inline constexpr int32_t kMsgStyleNameRefused = 4716;
inline constexpr int32_t kMsgEmptyStyleName = 4799;
inline constexpr int32_t kMsgStyleFileMissing = 4801;
inline constexpr int32_t kMsgStyleFileExists = -1537;
inline constexpr int32_t kMsgDoorStyleExt = -1538;
inline constexpr int32_t kMsgDoorStyleFilter = -1539;
inline constexpr int32_t kMsgDoorStyleSaveTitle = -1540;
inline constexpr int32_t kMsgWindowStyleExt = -1541;
inline constexpr int32_t kMsgWindowStyleFilter = -1542;
inline constexpr int32_t kMsgWindowStyleSaveTitle = -1543;
inline constexpr int32_t kMsgStyleFileNotWritable = -1544;
inline constexpr int32_t kMsgWallStyleExt = -1548;
inline constexpr int32_t kMsgWallStyleFilter = -1549;
inline constexpr int32_t kMsgWallStyleSaveTitle = -1550;
inline constexpr int32_t kMsgBadWallStyleFile = -1551;
inline constexpr int32_t kMsgBadDoorStyleFile = -1552;
inline constexpr int32_t kMsgBadWindowStyleFile = -1553;

// Index 0, 1, 2 of the three kinds; -1 for any other character. A stored
// kind below 30 is read as that value plus 30.
int32_t StyleKindIndex(uint8_t kind);
// The style-file extension of a kind, with its dot.
std::string StyleFileExtension(uint8_t kind);
// "Custom Settings" of the main INI: the default style of a kind. With
// fullPath the style file in the types folder, else the bare style name.
std::string GetDefaultStyleFile(uint8_t kind, bool fullPath);
// "Default Wall Offset": the offset of every wall line but the first.
double DefaultWallOffset();
// "External Types"/"LoadedStylesOnTop".
bool LoadedStylesOnTop();

class TStyleStringListObject {
 public:
  TStyleStringListObject(uint8_t kind, TKVAddrSpace* space) : kind_(kind), space_(space) {}
  virtual ~TStyleStringListObject() = default;
  TStyleStringListObject(const TStyleStringListObject&) = delete;
  TStyleStringListObject& operator=(const TStyleStringListObject&) = delete;

  virtual void SetDefaults() = 0;
  // The serialised style under a name: kind, name length, name, record.
  virtual std::vector<uint8_t> SaveToBuffer(const std::string& name) const = 0;
  virtual bool LoadFromFile(const std::string& path, TExternalLoadedFiles* external) = 0;
  // Copies another style of the same class; nothing for another class.
  virtual void Assign(const TStyleStringListObject& source) = 0;
  virtual bool SaveToFile(std::string& path, bool askName) = 0;
  // Line types, window line styles, materials and symbols of source's
  // numbering become the target's.
  virtual void RemapFrom(TKVAddrSpace* target, TKVAddrSpace* source) = 0;
  // Every entity-properties record the style holds.
  virtual std::vector<EntProps> AllProps() const = 0;

  uint8_t Kind() const { return kind_; }
  TKVAddrSpace* Space() const { return space_; }

 protected:
  friend std::unique_ptr<TStyleStringListObject> CreateFromBuffer(TKVAddrSpace*, std::string&,
                                                                       const uint8_t*, size_t, TKVAddrSpace*);
  // The body of reading a blob: name and record; the record keeps its
  // defaults where the blob holds fewer bytes.
  virtual void ReadBuffer(std::string& name, const uint8_t* data, size_t size) = 0;

  uint8_t kind_;
  TKVAddrSpace* space_;
};

// A new style of the kind at its built-in defaults, then, with loadDefault,
// read from the kind's default style file when that exists.
std::unique_ptr<TStyleStringListObject> NewStyleObject(uint8_t kind, TKVAddrSpace* space, bool loadDefault);
// A style read from a blob of sourceSpace into space; null for a blob too
// short to name its kind or of another kind. name receives the stored name.
std::unique_ptr<TStyleStringListObject> CreateFromBuffer(TKVAddrSpace* space, std::string& name,
                                                              const uint8_t* data, size_t size,
                                                              TKVAddrSpace* sourceSpace);
// Whether two styles hold the same stored values.
bool SameStyleValues(const TStyleStringListObject& a, const TStyleStringListObject& b);

// The save dialog of the three SaveToFile operations; false when cancelled,
// declined or not writable.
bool AskSaveFileName(int32_t titleMessage, int32_t filterMessage, std::string& path);

// ---- walls -----------------------------------------------------------------------------------------

class TWallStyleObj final : public TStyleStringListObject {
 public:
  explicit TWallStyleObj(TKVAddrSpace* space);

  void SetDefaults() override;
  std::vector<uint8_t> SaveToBuffer(const std::string& name) const override;
  bool LoadFromFile(const std::string& path, TExternalLoadedFiles* external) override;
  void Assign(const TStyleStringListObject& source) override;
  bool SaveToFile(std::string& path, bool askName) override;
  void RemapFrom(TKVAddrSpace* target, TKVAddrSpace* source) override;
  std::vector<EntProps> AllProps() const override;

  WallLineRecord& LineRec(int32_t index) { return lines_.at(static_cast<size_t>(index)); }
  const WallLineRecord& LineRec(int32_t index) const { return lines_.at(static_cast<size_t>(index)); }
  // Cavity k (1 "Inside", 2 "Outside", 3 "Center") keeps its hatch, fill
  // and materials in the line record before it: the last line record's
  // cavity fields are never used. The style file, the dialog and the wall
  // outline all go through this one mapping.
  WallLineRecord& CavityRec(int32_t cavity) { return LineRec(cavity - 1); }
  const WallLineRecord& CavityRec(int32_t cavity) const { return LineRec(cavity - 1); }
  WallStyleSettings& Settings() { return settings_; }
  const WallStyleSettings& Settings() const { return settings_; }
  int32_t LineCount() const { return settings_.nLines; }
  int32_t RefLine() const;
  void SetWallSide(int32_t value);
  void SetLineCount(int32_t n);
  double TotalOffset() const;

 protected:
  void ReadBuffer(std::string& name, const uint8_t* data, size_t size) override;

 private:
  void InitLine(int32_t i);
  void InitCavity(int32_t i);
  bool WriteFile(const std::string& path);

  WallStyleSettings settings_{};
  std::vector<WallLineRecord> lines_;
};

// The one rule that keeps a stored reference line in range: below -2 is -1,
// at or beyond the line count the last line. Walls use it too.
int32_t ClampWallSide(int32_t wallSide, int32_t nLines);

// ---- doors and windows -------------------------------------------------------------------------------

class TDoorStyleObj final : public TStyleStringListObject {
 public:
  explicit TDoorStyleObj(TKVAddrSpace* space);

  void SetDefaults() override;
  std::vector<uint8_t> SaveToBuffer(const std::string& name) const override;
  bool LoadFromFile(const std::string& path, TExternalLoadedFiles* external) override;
  void Assign(const TStyleStringListObject& source) override;
  bool SaveToFile(std::string& path, bool askName) override;
  void RemapFrom(TKVAddrSpace* target, TKVAddrSpace* source) override;
  std::vector<EntProps> AllProps() const override;

  DoorStyleRecord& Rec() { return rec_; }
  const DoorStyleRecord& Rec() const { return rec_; }

 protected:
  void ReadBuffer(std::string& name, const uint8_t* data, size_t size) override;

 private:
  DoorStyleRecord rec_{};
};

class TWindowStyleObj final : public TStyleStringListObject {
 public:
  explicit TWindowStyleObj(TKVAddrSpace* space);

  void SetDefaults() override;
  std::vector<uint8_t> SaveToBuffer(const std::string& name) const override;
  bool LoadFromFile(const std::string& path, TExternalLoadedFiles* external) override;
  void Assign(const TStyleStringListObject& source) override;
  bool SaveToFile(std::string& path, bool askName) override;
  void RemapFrom(TKVAddrSpace* target, TKVAddrSpace* source) override;
  std::vector<EntProps> AllProps() const override;

  WindowStyleRecord& Rec() { return rec_; }
  const WindowStyleRecord& Rec() const { return rec_; }
  // Drawings before the plan switches took their present meaning.
  void InvertPlanSwitches();

 protected:
  void ReadBuffer(std::string& name, const uint8_t* data, size_t size) override;

 private:
  WindowStyleRecord rec_{};
};

}  // namespace krvn
