// Undo records of entities and their voids, with the entity images they keep
// and the byte comparisons that decide whether a write changed anything.
//
// An image keeps only the parts of an entity a record needs: the common
// header (kind up to aux4) and the kind's data part, each as raw bytes of the
// packed entity record, so that restoring an image gives back the exact bytes
// that were captured. The texts that live in stored strings (a symbol
// instance's attribute text, the three texts of an attribute text) and the
// saved object of an object entity travel beside the bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/lgl_addr.h"
#include "database/entity_record.h"
#include "database/streams.h"
#include "database/undo_control.h"
#include "database/undo_record_base.h"

namespace krvn {

class TKVUndoBuf;

// The lengths of the entity header part and of each kind's data part.
struct TEntityInfo {
  int32_t headerSize = 0;
  int32_t dataSize[kEntKindMax + 1] = {};
  // 0 for a number that is no kind.
  int32_t DataSize(int32_t kind) const { return kind >= 0 && kind <= kEntKindMax ? dataSize[kind] : 0; }
};
const TEntityInfo& EntityInfo();

// Parts of an image.
inline constexpr int kImageHeader = 1;
inline constexpr int kImageBody = 2;
inline constexpr int kImageBoth = 3;

// A byte range of an entity record that a comparison clears before it
// compares again.
struct TDataHole {
  int32_t start;
  int32_t length;
};

class TKVUndoRecEnt;

// The entity image of a change, addition or deletion.
class TEntChangeData {
 public:
  explicit TEntChangeData(const TKVUndoRecEnt* ownerRec) : owner(ownerRec) {}
  TEntChangeData(const TEntChangeData&) = delete;
  TEntChangeData& operator=(const TEntChangeData&) = delete;

  // Copies the parts (kImageHeader, kImageBody or both) of e. With a
  // buffer the selection bits are cut to the sets it tracks.
  void Capture(const EntRecord& e, int parts, const TKVUndoBuf* buf);
  // Writes the parts the image holds over e; e keeps its own address, links
  // and attribute chain. With a buffer the addresses the image restores are
  // mapped through it. next and prev get the image's links (nil without a
  // header).
  void Restore(EntRecord& e, int parts, const TKVUndoBuf* buf, lgl_addr* next = nullptr,
               lgl_addr* prev = nullptr) const;

  bool HasHeader() const { return headerSize > 0; }
  bool HasBody() const { return bodySize > 0 || objectStream != nullptr; }
  bool Empty() const { return !HasHeader() && !HasBody(); }
  // Fields of the header image.
  lgl_addr ImagePrev() const;
  lgl_addr ImageLayer() const;
  bool ImageGroupEnd() const;
  int32_t ImageKind() const { return header.empty() ? 0 : header[0]; }

  const TKVUndoRecEnt* owner;
  uint16_t headerSize = 0;
  std::vector<uint8_t> header;
  uint16_t bodySize = 0;
  std::vector<uint8_t> body;
  int32_t bodyKind = 0;  // the kind whose data part body holds
  std::unique_ptr<TKVStream> objectStream;
  std::unique_ptr<std::vector<std::string>> texts;
};

// Whether a write of nw over old changes the header, the selection bits of
// sets outside tracked, the group-end flag and the attribute chain ends not
// counting.
bool UndoHeaderEqual(const EntRecord& old, const EntRecord& nw, uint32_t tracked);
// Whether the data parts are equal, bytes beyond the used length of
// variable-length fields not counting.
bool UndoBodyEqual(const EntRecord& old, const EntRecord& nw);
// Puts the entity at addr directly after the entity at prev in its layer's
// chain (first when prev is nil). voidClass of the calling record: voids are
// never moved.
void UndoRepositionAfter(int voidClass, lgl_addr prev, lgl_addr addr);
// Brings the entity's memberships in the buffer's tracked sets to bits.
void UndoSyncSets(const TKVUndoBuf* buf, EntRecord& e, int32_t bits);
// The common body of the change recorders: cls 0 a full change, 1 a header
// change, 2 a polyline void change. True when the image differs from the
// stored entity, and whenever nothing could be compared.
inline constexpr int kChangeFull = 0;
inline constexpr int kChangeHeader = 1;
inline constexpr int kChangePlineVoid = 2;
bool UndoRecordEntChange(TKVUndoBuf& buf, const EntRecord& image, int cls);

// ---- change records -----------------------------------------------------------------

class TKVUndoRecChangeEnt : public TKVUndoRecEnt {
 public:
  // The states are left empty: the recorder captures the parts that changed.
  TKVUndoRecChangeEnt(TKVUndoBuf* owner, const EntRecord& image)
      : TKVUndoRecEnt(owner, image), oldState(this), newState(this) {}
  int CheckAppend(TKVUndoRecBase* prev) override;
  void Apply(bool redo) override;
  std::string Describe() const override;
  const char* ClassName() const override { return "TKVUndoRecChangeEnt"; }

  TEntChangeData oldState;
  TEntChangeData newState;
};

class TKVUndoRecChangeEntHdr : public TKVUndoRecChangeEnt {
 public:
  using TKVUndoRecChangeEnt::TKVUndoRecChangeEnt;
  const char* ClassName() const override { return "TKVUndoRecChangeEntHdr"; }
};

class TKVUndoRecChangePlineVoid : public TKVUndoRecChangeEnt {
 public:
  using TKVUndoRecChangeEnt::TKVUndoRecChangeEnt;
  const char* ClassName() const override { return "TKVUndoRecChangePlineVoid"; }
  int VoidClass() const override { return 2; }
};

// ---- additions and deletions ----------------------------------------------------------

class TKVUndoRecAddDelEnt : public TKVUndoRecEnt {
 public:
  // The image takes both parts of e.
  TKVUndoRecAddDelEnt(TKVUndoBuf* owner, const EntRecord& e);
  void Apply(bool redo) override;
  std::string Describe() const override;
  const char* ClassName() const override { return "TKVUndoRecAddDelEnt"; }
  virtual bool IsAdd() const = 0;

  TEntChangeData image;

 protected:
  void AddBack(bool redo);
  void Remove(bool redo);
  virtual lgl_addr Master() const;
};

class TKVUndoRecAddEnt : public TKVUndoRecAddDelEnt {
 public:
  using TKVUndoRecAddDelEnt::TKVUndoRecAddDelEnt;
  bool IsAdd() const override { return true; }
  const char* ClassName() const override { return "TKVUndoRecAddEnt"; }
};

class TKVUndoRecDelEnt : public TKVUndoRecAddDelEnt {
 public:
  using TKVUndoRecAddDelEnt::TKVUndoRecAddDelEnt;
  bool IsAdd() const override { return false; }
  const char* ClassName() const override { return "TKVUndoRecDelEnt"; }
};

// A void of a parent entity (master).
class TKVUndoRecSubEntity : public TKVUndoRecAddDelEnt {
 public:
  TKVUndoRecSubEntity(TKVUndoBuf* owner, const EntRecord& v, lgl_addr parent)
      : TKVUndoRecAddDelEnt(owner, v), master(parent) {}
  std::string Describe() const override;
  const char* ClassName() const override { return "TKVUndoRecSubEntity"; }

  lgl_addr master;

 protected:
  lgl_addr Master() const override { return master; }
};

class TKVUndoRecAddDelVoid : public TKVUndoRecSubEntity {
 public:
  using TKVUndoRecSubEntity::TKVUndoRecSubEntity;
  int VoidClass() const override { return 1; }
  const char* ClassName() const override { return "TKVUndoRecAddDelVoid"; }
};
class TKVUndoRecAddVoid : public TKVUndoRecAddDelVoid {
 public:
  using TKVUndoRecAddDelVoid::TKVUndoRecAddDelVoid;
  bool IsAdd() const override { return true; }
  const char* ClassName() const override { return "TKVUndoRecAddVoid"; }
};
class TKVUndoRecDelVoid : public TKVUndoRecAddDelVoid {
 public:
  using TKVUndoRecAddDelVoid::TKVUndoRecAddDelVoid;
  bool IsAdd() const override { return false; }
  const char* ClassName() const override { return "TKVUndoRecDelVoid"; }
};

class TKVUndoRecAddDelPlineVoid : public TKVUndoRecSubEntity {
 public:
  using TKVUndoRecSubEntity::TKVUndoRecSubEntity;
  int VoidClass() const override { return 2; }
  const char* ClassName() const override { return "TKVUndoRecAddDelPlineVoid"; }
};
class TKVUndoRecAddPlineVoid : public TKVUndoRecAddDelPlineVoid {
 public:
  using TKVUndoRecAddDelPlineVoid::TKVUndoRecAddDelPlineVoid;
  bool IsAdd() const override { return true; }
  const char* ClassName() const override { return "TKVUndoRecAddPlineVoid"; }
};
class TKVUndoRecDelPlineVoid : public TKVUndoRecAddDelPlineVoid {
 public:
  using TKVUndoRecAddDelPlineVoid::TKVUndoRecAddDelPlineVoid;
  bool IsAdd() const override { return false; }
  const char* ClassName() const override { return "TKVUndoRecDelPlineVoid"; }
};

// ---- other entity records ----------------------------------------------------------------

class TKVUndoChangeEntLayer : public TKVUndoRecEnt {
 public:
  TKVUndoChangeEntLayer(TKVUndoBuf* owner, const EntRecord& e, lgl_addr oldLyr, lgl_addr newPrv,
                        lgl_addr oldPrv, lgl_addr newLyr)
      : TKVUndoRecEnt(owner, e), oldLayer(oldLyr), newLayer(newLyr), oldPrev(oldPrv), newPrev(newPrv) {}
  void Apply(bool redo) override;
  std::string Describe() const override;
  const char* ClassName() const override { return "TKVUndoChangeEntLayer"; }

  lgl_addr oldLayer, newLayer, oldPrev, newPrev;
};

class TKVUndoRecLinkEnts : public TKVUndoRecEnt {
 public:
  // anchor: the entity moved now follows it.
  TKVUndoRecLinkEnts(TKVUndoBuf* owner, const EntRecord& movedEnt, const EntRecord& anchor);
  void Apply(bool redo) override;
  std::string Describe() const override;
  const char* ClassName() const override { return "TKVUndoRecLinkEnts"; }

  lgl_addr movedPrev;
  lgl_addr movedLayer;
  std::unique_ptr<TKVUndoRecEnt> moved;
};

class TKVUndoEntStopLinkRec : public TKVUndoRecEnt {
 public:
  TKVUndoEntStopLinkRec(TKVUndoBuf* owner, const EntRecord& e, bool flag)
      : TKVUndoRecEnt(owner, e), newFlag(flag) {}
  void Apply(bool redo) override;
  std::string Describe() const override;
  const char* ClassName() const override { return "TKVUndoEntStopLinkRec"; }
  bool IsGroupMark() const override { return true; }

  bool newFlag;
};

class TKVUndoRecDrawEnt : public TKVUndoRecEnt {
 public:
  TKVUndoRecDrawEnt(TKVUndoBuf* owner, const EntRecord& e, int32_t drawMode, bool displayList)
      : TKVUndoRecEnt(owner, e), mode(drawMode), toDisplayList(displayList) {}
  int CheckAppend(TKVUndoRecBase* prev) override;
  void Apply(bool redo) override;
  std::string Describe() const override;
  const char* ClassName() const override { return "TKVUndoRecDrawEnt"; }

  int32_t mode;  // 1 draw, 0 erase
  bool toDisplayList;
};

class TKVUndoRecHighlightEnt : public TKVUndoRecEnt {
 public:
  TKVUndoRecHighlightEnt(TKVUndoBuf* owner, const EntRecord& e, bool onFlag, bool setChangeFlag, bool blackPass,
                         bool whitePass)
      : TKVUndoRecEnt(owner, e), on(onFlag), setChange(setChangeFlag), black(blackPass), white(whitePass) {}
  void Apply(bool redo) override;
  std::string Describe() const override;
  const char* ClassName() const override { return "TKVUndoRecHighlightEnt"; }

  bool on, setChange, black, white;
};

class TKVUndoRecEditSymAttributes : public TKVUndoRecEnt {
 public:
  TKVUndoRecEditSymAttributes(TKVUndoBuf* owner, const EntRecord& e, std::string oldTxt, std::string newTxt)
      : TKVUndoRecEnt(owner, e), oldText(std::move(oldTxt)), newText(std::move(newTxt)) {}
  void Apply(bool redo) override;
  std::string Describe() const override;
  const char* ClassName() const override { return "TKVUndoRecEditSymAttributes"; }

  std::string oldText, newText;
};

class TKVUndoRecAddDelXREFData : public TKVUndoRecEnt {
 public:
  using TKVUndoRecEnt::TKVUndoRecEnt;
  void Apply(bool redo) override;
  std::string Describe() const override;
  const char* ClassName() const override { return "TKVUndoRecAddDelXREFData"; }
  virtual bool IsAdd() const = 0;
};
class TKVUndoRecAddXREFData : public TKVUndoRecAddDelXREFData {
 public:
  using TKVUndoRecAddDelXREFData::TKVUndoRecAddDelXREFData;
  bool IsAdd() const override { return true; }
  const char* ClassName() const override { return "TKVUndoRecAddXREFData"; }
};
class TKVUndoRecDelXREFData : public TKVUndoRecAddDelXREFData {
 public:
  using TKVUndoRecAddDelXREFData::TKVUndoRecAddDelXREFData;
  bool IsAdd() const override { return false; }
  const char* ClassName() const override { return "TKVUndoRecDelXREFData"; }
};

}  // namespace krvn
